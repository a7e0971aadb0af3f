#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "prc/model.h"

namespace prc_info {

// What prc-info reports about one tessellation.
struct TessellationSummary {
  std::size_t file_structure = 0;
  std::size_t index = 0;
  std::uint32_t type = 0;
  std::size_t points = 0;
  std::size_t triangles = 0;  // after expanding every face layout (3D tessellations only)
  std::size_t normals = 0;
  bool must_recalculate_normals = false;
  std::size_t texture_coordinates = 0;
  std::size_t faces = 0;
  std::vector<std::uint32_t> face_layouts;  // distinct used_entities_flag values, in order
  std::size_t wire_indices = 0;
  bool mesh = false;                 // a 3D triangle tessellation: stored (172) or decoded (173)
  std::size_t stored_triangles = 0;  // highly compressed (173) not decoded: not counted
  std::string not_decoded;           // and why
};

// One occurrence reached from the roots, with what hangs below it.
struct OccurrenceNode {
  std::size_t file_structure = 0;
  std::uint32_t index = 0;
  std::string name;
  std::uint32_t location = 0;             // type of its placement (202 or 207), 0 = none
  bool cycle = false;                     // already on the path from the root: not followed again
  std::vector<OccurrenceNode> prototype;  // zero or one
  std::vector<OccurrenceNode> external_data;  // zero or one
  std::vector<OccurrenceNode> sons;
  bool has_part = false;
  std::uint32_t part = 0;
  std::string unresolved;  // a reference that leads nowhere
};

struct Totals {
  std::size_t file_structures = 0;
  std::size_t occurrences = 0;
  std::size_t parts = 0;
  std::size_t items = 0;  // representation items, set members included
  std::size_t items_without_tessellation = 0;
  std::size_t tessellations = 0;
  std::size_t tessellations_3d = 0;
  std::size_t points = 0;     // of 3D tessellations
  std::size_t triangles = 0;  // of 3D tessellations
};

struct Summary {
  std::vector<TessellationSummary> tessellations;
  std::vector<OccurrenceNode> roots;
  bool tree_truncated = false;
  Totals totals;
};

// Builds the summary; fails (with the reason in `error`) when a 3D tessellation's faces cannot
// be expanded.
bool summarize(const prc::File& file, Summary& summary, std::string& error);

const char* item_kind(std::uint32_t type);
const char* tessellation_kind(std::uint32_t type);

}  // namespace prc_info
