/*
 * Collects bytes in one fixed buffer that empties into the sink; one refused write makes all later
 * calls fail.
 */
#include "chunk_writer.h"

#include <algorithm>
#include <span>

namespace zrlib::vtk {

ChunkWriter::ChunkWriter(ByteSink& sink)
    : sink_(sink), buffer_(std::make_unique_for_overwrite<char[]>(kChunkSize)) {}

char* ChunkWriter::Reserve(std::size_t bytes) {
  if (kChunkSize - used_ < bytes && !Flush()) {
    return nullptr;
  }
  return failed_ ? nullptr : buffer_.get() + used_;
}

bool ChunkWriter::Append(std::string_view text) {
  while (!text.empty()) {
    // Asking for one byte flushes only a full buffer, so each pass copies at least one character.
    char* out = Reserve(1);
    if (out == nullptr) {
      return false;
    }
    const std::size_t n = std::min(text.size(), kChunkSize - used_);
    std::copy_n(text.data(), n, out);
    used_ += n;
    text.remove_prefix(n);
  }
  return !failed_;
}

bool ChunkWriter::Flush() {
  if (failed_) {
    return false;
  }
  if (used_ > 0 && !sink_.Write(std::span<const char>(buffer_.get(), used_))) {
    failed_ = true;
  }
  // Reset after a refusal too: those bytes are dropped, never retried.
  used_ = 0;
  return !failed_;
}

}  // namespace zrlib::vtk
