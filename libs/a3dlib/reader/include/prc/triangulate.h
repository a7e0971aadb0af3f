#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "prc/error.h"
#include "prc/model.h"

namespace prc {

// One face's share of the expanded triangles.
struct ExpandedFace {
  std::uint32_t used_entities_flag = 0;
  std::size_t first_triangle = 0;
  std::size_t triangle_count = 0;
};

// The triangles of a TESS_3D with every face layout expanded. Corners are numbers, not
// entries: point n is coordinates[3n..3n+2], normal n is normals[3n..3n+2]. `normals` is
// empty when the tessellation stores none (its normals must be recalculated); `textures`
// holds each corner's first texture entry (an offset into texture_coordinates) and is empty
// when no face is textured (corners of untextured faces in a mixed tessellation get ~0u).
struct TriangleSet {
  std::vector<std::array<std::uint32_t, 3>> points;
  std::vector<std::array<std::uint32_t, 3>> normals;
  std::vector<std::array<std::uint32_t, 3>> textures;
  std::vector<ExpandedFace> faces;
};

// Expands the face records of `tess` into triangles. Fans emit (v0, vi, vi+1); strips emit
// (vi, vi+1, vi+2) for even i and (vi+1, vi, vi+2) for odd i, so all keep one winding.
// - A point entry is the offset of the point's x value: a multiple of 3 naming a stored point.
//   Normal and texture entries that name nothing stored are kept as ~0u (not needed for the
//   triangles).
// - Only one-normal fans and strips keep flags in the high bits of their point counts.
// - Faces are read in order and never share entries: a face starting inside the stretch of
//   the face before it is refused. Where normals must be recalculated, a stored start that
//   still counts the absent normal entries of the face before it is read as that face's end.
// - Without face records the whole array is plain triangles (a normal entry before each
//   corner when normals are stored); a trailing incomplete triangle is not read.
// Fails with a reason on reserved layouts, entries naming a missing point, overlapping faces
// and stretches running past the index array.
Expected<TriangleSet> expand_triangles(const Tess3D& tess);

// Number of triangles the faces describe, without expanding them (no index checks).
std::size_t count_triangles(const Tess3D& tess);

}  // namespace prc
