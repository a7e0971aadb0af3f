#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "prc/types.h"

namespace prc {

// The byte-aligned frame of a PRC file: where each file structure's sections and the model file
// start. Offsets are checked to lie inside the file.
struct FileStructureLayout {
  UniqueId uuid;
  std::array<std::uint32_t, 6> offsets{};  // header, globals, tree, tessellation, geometry, extra
  // From the file structure's own header:
  std::uint32_t minimal_version_for_read = 0;
  std::uint32_t authoring_version = 0;
  UniqueId header_uuid;
  UniqueId application_uuid;
};

struct FileLayout {
  std::uint32_t minimal_version_for_read = 0;
  std::uint32_t authoring_version = 0;
  UniqueId uuid;
  UniqueId application_uuid;
  std::vector<FileStructureLayout> file_structures;
  std::uint32_t model_file_start = 0;
  std::uint32_t model_file_end = 0;
  // Where every section and file structure header starts, ascending, then the file's size.
  std::vector<std::size_t> starts;

  // How many bytes the section starting at `start` can occupy at most: up to the next start.
  std::size_t compressed_bound(std::uint32_t start) const;
};

enum class Section { kGlobals = 1, kTree = 2, kTessellation = 3 };

FileLayout read_layout(std::span<const std::uint8_t> file);

}  // namespace prc
