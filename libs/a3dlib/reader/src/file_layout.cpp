#include "file_layout.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "prc/error.h"

namespace prc {
namespace {

// A section may inflate to at most this much; beyond it the file is treated as corrupt rather
// than exhausting memory.
constexpr std::size_t kMaxSectionBytes = std::size_t{1} << 30;

class ByteCursor {
 public:
  ByteCursor(std::span<const std::uint8_t> data, std::size_t offset, const char* what)
      : data_(data), position_(offset), what_(what) {}

  std::uint32_t u32() {
    need(4);
    const std::uint8_t* p = data_.data() + position_;
    position_ += 4;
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
      skip(u32());
    }
  }

  std::size_t left() const { return data_.size() - position_; }

 private:
  void need(std::size_t bytes) const {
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
    starts.insert(starts.end(), fs.offsets.begin(), fs.offsets.begin() + 4);
  }
  std::sort(starts.begin(), starts.end());
  const auto repeated = std::adjacent_find(starts.begin(), starts.end());
  if (repeated != starts.end()) {
    throw FormatError("two sections start at byte " + std::to_string(*repeated) +
                      " in the file header");
  }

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

InflatedSection inflate_section(std::span<const std::uint8_t> file, std::uint32_t offset,
                                const char* section) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    throw FormatError("cannot start inflating");
  }
  InflatedSection out;
  std::size_t capacity = 0;
  const std::uint8_t* input = file.data() + offset;
  std::size_t input_left = file.size() - offset;
  int status = Z_OK;
  while (status == Z_OK) {
    if (out.size_ == capacity) {
      if (capacity >= kMaxSectionBytes) {
        inflateEnd(&stream);
        throw FormatError(std::string("corrupt ") + section + " section (inflates beyond " +
                          std::to_string(kMaxSectionBytes >> 20) + " MiB)");
      }
      const std::size_t grown =
          std::min(kMaxSectionBytes, std::max<std::size_t>(std::size_t{64} << 10, capacity * 2));
      auto* data = static_cast<std::uint8_t*>(std::realloc(out.data_.get(), grown));
      if (data == nullptr) {
        inflateEnd(&stream);
        throw std::bad_alloc();
      }
      out.data_.release();
      out.data_.reset(data);
      capacity = grown;
    }
    const uInt in_now = static_cast<uInt>(std::min<std::size_t>(input_left, 1u << 30));
    const uInt out_now = static_cast<uInt>(std::min<std::size_t>(capacity - out.size_, 1u << 30));
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = in_now;
    stream.next_out = out.data_.get() + out.size_;
    stream.avail_out = out_now;
    status = inflate(&stream, Z_NO_FLUSH);
    input += in_now - stream.avail_in;
    input_left -= in_now - stream.avail_in;
    out.size_ += out_now - stream.avail_out;
    if (status == Z_BUF_ERROR && stream.avail_out != 0) {
      break;  // input ran out before the end of the stream
    }
    if (status == Z_BUF_ERROR) {
      status = Z_OK;
    }
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) {
    throw FormatError(std::string("corrupt ") + section + " section at byte " +
                      std::to_string(offset) + " (" +
                      (status == Z_BUF_ERROR ? "compressed data ends early" : "zlib error") + ")");
  }
  if (out.size_ < capacity && out.size_ > 0) {
    // Give back the unused tail (shrinking in place).
    if (auto* data = static_cast<std::uint8_t*>(std::realloc(out.data_.get(), out.size_))) {
      out.data_.release();
      out.data_.reset(data);
    }
  }
  return out;
}

}  // namespace prc
