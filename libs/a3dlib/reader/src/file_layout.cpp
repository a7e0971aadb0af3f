/*
 * Reads the byte-aligned frame of a PRC file: the file header, the section offsets of each file
 * structure, and the short header at each structure's first offset. read_layout() walks the file
 * header front to back with a bounds-checked cursor, then opens another cursor per file structure,
 * which relies on the offsets having been checked by then. It also leaves a sorted list of starts,
 * from which compressed_bound() works out how far a section can reach. Input that does not fit
 * ends in a FormatError.
 */
#include "file_layout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "prc/error.h"

namespace prc {
namespace {

// Keeps position_ within the data by passing every read through need() first. It borrows both the
// bytes and the `what` text, so they must outlive the cursor, and the starting offset must not lie
// past the end, or the unsigned subtraction in left() would wrap.
class ByteCursor {
 public:
  ByteCursor(std::span<const std::uint8_t> data, std::size_t offset, const char* what)
      : data_(data), position_(offset), what_(what) {}

  std::uint32_t u32() {
    need(4);
    const std::uint8_t* p = data_.data() + position_;
    position_ += 4;
    // Assembled lowest byte first, whatever the host's byte order: 01 02 00 00 gives 513.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
  }

  UniqueId uuid() {
    UniqueId id;
    for (auto& w : id.words) {
      w = u32();
    }
    return id;
  }

  void magic() {
    need(3);
    if (std::memcmp(data_.data() + position_, "PRC", 3) != 0) {
      throw FormatError(std::string("not a PRC file (no PRC magic in the ") + what_ + ")");
    }
    position_ += 3;
  }

  void skip(std::size_t bytes) {
    need(bytes);
    position_ += bytes;
  }

  // Uncompressed files (pictures): a count, then each as a size and that many bytes.
  void skip_uncompressed_files() {
    const std::uint32_t count = u32();
    for (std::uint32_t i = 0; i < count; ++i) {
      // The count needs no check of its own: each round takes at least the four size bytes, so an
      // excessive count soon ends in the truncation error.
      skip(u32());
    }
  }

  std::size_t left() const { return data_.size() - position_; }

 private:
  void need(std::size_t bytes) const {
    // Compared with what is left, because position_ + bytes could overflow.
    if (bytes > left()) {
      throw FormatError(std::string("truncated ") + what_ + " at byte " +
                        std::to_string(position_));
    }
  }

  std::span<const std::uint8_t> data_;
  std::size_t position_;
  const char* what_;
};

}  // namespace

FileLayout read_layout(std::span<const std::uint8_t> file) {
  ByteCursor in(file, 0, "file header");
  FileLayout layout;
  in.magic();
  layout.minimal_version_for_read = in.u32();
  layout.authoring_version = in.u32();
  layout.uuid = in.uuid();
  layout.application_uuid = in.uuid();
  const std::uint32_t count = in.u32();
  constexpr std::size_t kEntryBytes = 16 + 4 + 4 + 6 * 4;
  // Bounds the count before resize() allocates for it. An entry takes 48 bytes, so with 100 bytes
  // left a count of 3 is refused.
  if (count == 0 || count > in.left() / kEntryBytes) {
    throw FormatError("invalid file structure count " + std::to_string(count) +
                      " in the file header");
  }
  layout.file_structures.resize(count);
  for (FileStructureLayout& fs : layout.file_structures) {
    fs.uuid = in.uuid();
    in.u32();  // reserved
    const std::uint32_t offsets = in.u32();
    if (offsets != 6) {
      throw FormatError("file structure with " + std::to_string(offsets) +
                        " section offsets in the file header (expected 6)");
    }
    for (std::uint32_t& offset : fs.offsets) {
      offset = in.u32();
      if (offset >= file.size()) {
        throw FormatError("section offset " + std::to_string(offset) +
                          " outside the file in the file header");
      }
    }
  }
  layout.model_file_start = in.u32();
  layout.model_file_end = in.u32();
  if (layout.model_file_start >= file.size()) {
    throw FormatError("model file offset " + std::to_string(layout.model_file_start) +
                      " outside the file in the file header");
  }
  in.skip_uncompressed_files();

  // Every section is a zlib stream of its own: two starting at one byte mean a corrupt header
  // (and would have the same data inflated and read again and again).
  std::vector<std::uint32_t> starts{layout.model_file_start};
  for (const FileStructureLayout& fs : layout.file_structures) {
    // Offsets 4 and 5, geometry and extra, are left out, so they may repeat another start.
    starts.insert(starts.end(), fs.offsets.begin(), fs.offsets.begin() + 4);
  }
  std::sort(starts.begin(), starts.end());
  const auto repeated = std::adjacent_find(starts.begin(), starts.end());
  if (repeated != starts.end()) {
    throw FormatError("two sections start at byte " + std::to_string(*repeated) +
                      " in the file header");
  }

  for (const FileStructureLayout& fs : layout.file_structures) {
    layout.starts.insert(layout.starts.end(), fs.offsets.begin(), fs.offsets.end());
  }
  layout.starts.push_back(layout.model_file_start);
  // Every offset is below the file size, so this sorts last and gives the last section an end.
  layout.starts.push_back(file.size());
  std::sort(layout.starts.begin(), layout.starts.end());

  for (FileStructureLayout& fs : layout.file_structures) {
    ByteCursor header(file, fs.offsets[0], "file structure header");
    header.magic();
    fs.minimal_version_for_read = header.u32();
    fs.authoring_version = header.u32();
    fs.header_uuid = header.uuid();
    fs.application_uuid = header.uuid();
    header.skip_uncompressed_files();
  }
  return layout;
}

std::size_t FileLayout::compressed_bound(std::uint32_t start) const {
  // upper_bound passes over entries equal to `start`: with starts 100, 400, 400, 900, the section
  // at 400 gets 500 bytes. A start at or past the file size gets 0.
  const auto next = std::upper_bound(starts.begin(), starts.end(), std::size_t{start});
  return next == starts.end() ? 0 : *next - start;
}

}  // namespace prc
