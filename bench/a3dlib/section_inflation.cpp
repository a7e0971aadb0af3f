#include "section_inflation.h"

#include <zlib.h>

#include <stdexcept>

namespace marlin::bench {
namespace {

uint32_t U32(std::span<const uint8_t> b, size_t at) {
  if (at + 4 > b.size()) {
    throw std::runtime_error("PRC header truncated");
  }
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint64_t InflateAt(std::span<const uint8_t> file, size_t offset, std::vector<uint8_t>& scratch) {
  if (offset >= file.size()) {
    throw std::runtime_error("section offset outside the file");
  }
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    throw std::runtime_error("inflateInit failed");
  }
  // zlib does not write through next_in.
  z.next_in = const_cast<Bytef*>(file.data() + offset);
  z.avail_in = static_cast<uInt>(file.size() - offset);
  uint64_t produced = 0;
  int rc = Z_OK;
  while (rc == Z_OK) {
    if (produced == scratch.size()) {
      scratch.resize(scratch.empty() ? (1 << 20) : scratch.size() * 2);
    }
    z.next_out = scratch.data() + produced;
    z.avail_out = static_cast<uInt>(scratch.size() - produced);
    rc = inflate(&z, Z_NO_FLUSH);
    produced = scratch.size() - z.avail_out;
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) {
    throw std::runtime_error("corrupt section");
  }
  return produced;
}

}  // namespace

uint64_t InflateAllSections(std::span<const uint8_t> file, std::vector<uint8_t>& scratch) {
  constexpr size_t kFileStructureCount = 3 + 4 + 4 + 16 + 16;
  const uint32_t fileStructures = U32(file, kFileStructureCount);
  uint64_t total = 0;
  size_t at = kFileStructureCount + 4;
  for (uint32_t i = 0; i < fileStructures; ++i) {
    const size_t offsets = at + 16 + 8;  // after the UUID, reserved word and offset count
    for (int section = 1; section <= 5; ++section) {
      total += InflateAt(file, U32(file, offsets + 4 * section), scratch);
    }
    at += 16 + 4 + 4 + 6 * 4;
  }
  total += InflateAt(file, U32(file, at), scratch);
  return total;
}

}  // namespace marlin::bench
