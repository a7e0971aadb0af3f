// Binds the 3D library for the length of one export, around the document walk.
#pragma once

#include <PIHeaders.h>
#include <opennurbs.h>

// Non-zero when the whole walk succeeded; 0 after a failure, with the last error set.
int ConvertDocumentToMeshes(AVDoc document, ON_ClassArray<ON_Mesh>& meshes);
