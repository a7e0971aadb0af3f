#pragma once

// Rebuilds the mesh of a highly compressed tessellation from its stored fields: points from the
// predicted deltas, triangles from the edge-status traversal, normals from the stored angles.
#include "compressed_fields.h"
#include "prc/error.h"
#include "prc/model.h"

namespace prc {

// The mesh as a 3D tessellation with one triangle face record per face, or why it was not
// rebuilt (a path the decoder does not take, or fields that do not fit together).
Expected<Tess3D> decode_compressed_mesh(const CompressedTessellationFields& fields);

}  // namespace prc
