// Ready-made inputs: large grid meshes and one-mesh models.
#pragma once

#include <cstdint>

#include "prcwriter/model.h"

namespace prcwriter {

struct GridOptions {
  bool normals = false;   // one normal per point; else normals must be recalculated
  bool textured = false;  // one uv per point, Triangle Textured layout
  double spacing = 0.1;
};

// A height-field grid of exactly `triangles` triangles in one face (Triangle layout, or
// Triangle Textured). Rows of w cells (w about sqrt(triangles / 2)); the last row may be
// partly used, so the point count is (w + 1) x (rows + 1).
Tess3D GridTess(uint64_t triangles, const GridOptions& options = {});

// One file structure, one part with one PolyBrepModel on `tessellation`, one occurrence
// that is the root.
Model SingleMeshModel(Tessellation tessellation);

}  // namespace prcwriter
