/*
 * Finds the compressed sections through the offsets in the PRC header and inflates them one after
 * another, with zlib or, if built in, libdeflate. Both ways share the offset walk and a
 * caller-owned scratch buffer that grows but never shrinks, so a repeated call on the same file no
 * longer pays for growth. Each section overwrites the one before; only the byte counts are added
 * up.
 */
#include "section_inflation.h"

#include <zlib.h>

#include <stdexcept>

#if MARLIN_HAVE_LIBDEFLATE
#include <libdeflate.h>

#include <memory>
#endif

namespace marlin::bench {
namespace {

uint32_t U32(std::span<const uint8_t> b, size_t at) {
  if (at + 4 > b.size()) {
    throw std::runtime_error("PRC header truncated");
  }
  // The top byte is widened first, because a value of 128 or more shifted by 24 would not fit in
  // int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Where every compressed section starts: per file structure globals, tree, tessellation,
// geometry and extra geometry; then the model file.
std::vector<size_t> SectionOffsets(std::span<const uint8_t> file) {
  constexpr size_t kFileStructureCount = 3 + 4 + 4 + 16 + 16;
  const uint32_t fileStructures = U32(file, kFileStructureCount);
  std::vector<size_t> offsets;
  size_t at = kFileStructureCount + 4;
  for (uint32_t i = 0; i < fileStructures; ++i) {
    const size_t table = at + 16 + 8;  // after the UUID, reserved word and offset count
    // Starts at 1 to pass over the first of the six table entries. The first record begins at byte
    // 47, its table at 71, the offsets read at 75 to 91, and the next record at 95.
    for (int section = 1; section <= 5; ++section) {
      offsets.push_back(U32(file, table + 4 * section));
    }
    at += 16 + 4 + 4 + 6 * 4;
  }
  offsets.push_back(U32(file, at));
  // Checked here once, so that file.size() - offset cannot wrap in either inflater.
  for (const size_t offset : offsets) {
    if (offset >= file.size()) {
      throw std::runtime_error("section offset outside the file");
    }
  }
  return offsets;
}

uint64_t InflateAt(std::span<const uint8_t> file, size_t offset, std::vector<uint8_t>& scratch) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    throw std::runtime_error("inflateInit failed");
  }
  // zlib does not write through next_in.
  z.next_in = const_cast<Bytef*>(file.data() + offset);
  // Only the start of a section is known, so the rest of the file is offered and zlib stops at the
  // end of the stream.
  z.avail_in = static_cast<uInt>(file.size() - offset);
  uint64_t produced = 0;
  int rc = Z_OK;
  while (rc == Z_OK) {
    // Output space must remain on every call, or inflate could make no progress and a good section
    // would be reported as corrupt.
    if (produced == scratch.size()) {
      scratch.resize(scratch.empty() ? (1 << 20) : scratch.size() * 2);
    }
    // Set anew each round, since resize may have moved the buffer.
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
  uint64_t total = 0;
  for (const size_t offset : SectionOffsets(file)) {
    total += InflateAt(file, offset, scratch);
  }
  return total;
}

uint64_t InflateAllSectionsWithLibdeflate(std::span<const uint8_t> file,
                                          std::vector<uint8_t>& scratch) {
#if MARLIN_HAVE_LIBDEFLATE
  struct Free {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
  };
  const std::unique_ptr<libdeflate_decompressor, Free> decompressor(
      libdeflate_alloc_decompressor());
  if (decompressor == nullptr) {
    throw std::bad_alloc();
  }
  uint64_t total = 0;
  for (const size_t offset : SectionOffsets(file)) {
    // A one-shot call cannot resume, so a section that does not fit starts over: 3 MiB with an
    // empty scratch fails at 1 and 2 MiB and succeeds at 4.
    for (;;) {
      if (scratch.empty()) {
        scratch.resize(1 << 20);
      }
      size_t produced = 0;
      const libdeflate_result result =
          libdeflate_zlib_decompress(decompressor.get(), file.data() + offset, file.size() - offset,
                                     scratch.data(), scratch.size(), &produced);
      if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
        scratch.resize(scratch.size() * 2);
        continue;
      }
      if (result != LIBDEFLATE_SUCCESS) {
        throw std::runtime_error("corrupt section");
      }
      total += produced;
      break;
    }
  }
  return total;
#else
  (void)file;
  (void)scratch;
  throw std::runtime_error("built without libdeflate");
#endif
}

}  // namespace marlin::bench
