// Face-layout cases for both expanders of triangulated index arrays: the PRC reader's (behind
// prc-info) and the plug-in's (behind the export). Both must read every case alike: the same
// triangles, or both refuse. The cases are plain numbers, free of either side's types.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace face_layouts {

using Triangle = std::array<std::uint32_t, 3>;

// Every case's tessellation stores this many points, normals (when it stores normals at all)
// and texture coordinate doubles.
inline constexpr std::uint32_t kPoints = 8;
inline constexpr std::uint32_t kNormals = 8;
inline constexpr std::uint32_t kTextureDoubles = 16;
inline constexpr std::uint32_t kNone = ~std::uint32_t{0};
inline constexpr std::uint32_t kSingle = 0x40000000;  // one normal for a whole fan or strip

// Entries as stored: points and normals by the offset of their x value, texture
// coordinates by the offset of their u value.
constexpr std::uint32_t P(std::uint32_t point) {
  return 3 * point;
}
constexpr std::uint32_t N(std::uint32_t normal) {
  return 3 * normal;
}
constexpr std::uint32_t T(std::uint32_t uv) {
  return 2 * uv;
}

struct Face {
  std::uint32_t flags = 0;
  std::uint32_t start = 0;
  std::vector<std::uint32_t> sizes;
  std::uint32_t texture_indexes = 0;
};

struct Case {
  const char* name;
  bool normals;  // stored; false: normals must be recalculated and no normal entries are stored
  std::vector<Face> faces;  // empty: no face records
  std::vector<std::uint32_t> entries;
  std::optional<std::vector<Triangle>> triangles;  // point numbers; none: refused
  // Normal numbers per corner where the case pins them (kNone: the entry names no normal).
  std::optional<std::vector<Triangle>> normals_per_corner = std::nullopt;
};

const std::vector<Case>& Cases();

}  // namespace face_layouts
