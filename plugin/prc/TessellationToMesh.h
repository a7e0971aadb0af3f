// Turns one 3D tessellation into one openNURBS mesh of points and triangles and appends it
// to the mesh collection.
#pragma once

#include <A3DSDKIncludes.h>
#include <opennurbs.h>

#include "Placement.h"

// Non-zero when a mesh was appended; 0 after a failure, with the last error set and the
// collection as it was. Points are placed with `placement` in double precision before
// they are stored as single-precision vertices.
int ConvertTessellation(const A3DTessBase* tessellation, ON_ClassArray<ON_Mesh>& meshes,
                        const Placement& placement);
