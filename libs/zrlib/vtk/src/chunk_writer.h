#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "zrlib/vtk/byte_sink.h"

namespace zrlib::vtk {

// Gathers output in one large buffer and hands it to the sink a chunk at a time, so the
// encoders write straight into memory and the sink sees few, large writes.
class ChunkWriter {
 public:
  static constexpr std::size_t kChunkSize = std::size_t{1} << 20;

  explicit ChunkWriter(ByteSink& sink);

  // Room for at least `bytes` (at most kChunkSize) more bytes; write into it and then call
  // Commit with the end of what was written. Null once the sink has refused a chunk.
  char* Reserve(std::size_t bytes);
  void Commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
  // Free room in the current chunk after the last Reserve.
  std::size_t Free() const { return kChunkSize - used_; }

  bool Append(std::string_view text);
  // Hands everything buffered to the sink; false if the sink refused any chunk.
  bool Flush();

 private:
  ByteSink& sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace zrlib::vtk
