#pragma once

// The stored fields of a highly compressed tessellation (173), as read, before the mesh is
// rebuilt from them.
#include <array>
#include <cstdint>
#include <vector>

namespace prc {

struct CompressedTessellationFields {
  bool is_calculated = false;
  bool has_faces = false;
  double tolerance = 0;
  std::array<double, 3> origin{};
  std::vector<std::int32_t> point_deltas;  // quantised, three per new point
  std::vector<std::uint32_t> edge_status;  // per triangle: 1 = right neighbour, 2 = left
  std::vector<std::int64_t> triangle_faces;
  std::uint32_t face_count = 0;  // largest face number + 1
  std::vector<std::uint8_t> point_is_reference;
  std::vector<std::int64_t> point_references;  // vertex numbers of earlier points

  bool must_recalculate_normals = false;
  std::vector<std::uint8_t> normal_is_reversed;  // per triangle, when recalculated
  double crease_angle = 0;
  std::uint8_t normals_recalculation_flags = 0;
  std::uint8_t normal_angle_bits = 0;
  std::vector<std::uint8_t> normal_binary;   // the per-vertex normal bits
  std::vector<std::uint32_t> normal_angles;  // quantised angles
  std::vector<std::uint8_t> face_is_planar;  // per face

  bool has_point_colors = false;
  bool has_multiple_line_attributes = false;
  std::vector<std::uint32_t> line_attributes;
  bool is_textured = false;
  bool has_behaviours = false;
};

class SectionReader;
struct Tessellation;
// Reads the fields after the type code, in stream order; fails on anything inconsistent.
CompressedTessellationFields read_compressed_fields(SectionReader& r);
// The fields, then the mesh rebuilt from them: a 3D tessellation, or (when the mesh cannot be
// rebuilt) the stated counts with the reason.
void read_compressed_tessellation(SectionReader& r, Tessellation& tess);

}  // namespace prc
