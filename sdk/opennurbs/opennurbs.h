// The subset of the openNURBS toolkit (release 200707180) that Marlin uses: points, meshes
// and the class array that holds the mesh collection. Names, member layout and semantics
// follow openNURBS, including its quirks (SetTriangle reports the face's validity, not
// whether it was stored).
#pragma once

#include "opennurbs_array.h"
#include "opennurbs_mesh.h"
#include "opennurbs_point.h"
