#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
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
};

enum class Section { kGlobals = 1, kTree = 2, kTessellation = 3 };

FileLayout read_layout(std::span<const std::uint8_t> file);

// An inflated section. Its buffer grows with realloc, which moves large blocks by remapping
// pages rather than copying them, so inflating never holds two copies of a section.
class InflatedSection {
 public:
  InflatedSection() = default;
  std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  void release() {
    data_.reset();
    size_ = 0;
  }

 private:
  friend InflatedSection inflate_section(std::span<const std::uint8_t>, std::uint32_t, const char*);
  struct Free {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t, Free> data_;
  std::size_t size_ = 0;
};

// Inflates the zlib stream starting at `offset` (up to its end marker).
InflatedSection inflate_section(std::span<const std::uint8_t> file, std::uint32_t offset,
                                const char* section);

}  // namespace prc
