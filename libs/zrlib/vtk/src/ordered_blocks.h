#pragma once

#include <cstddef>
#include <functional>

#include "zrlib/vtk/byte_sink.h"

namespace zrlib::vtk {

// Writes `encode(block, out)` for every block in [0, block_count) into buffers of
// `block_bytes` and hands each finished block to the sink, in block order. `encode` writes at
// most block_bytes bytes at `out` and returns how many it wrote; it must depend on the block
// number alone, be safe to run for different blocks at once, and not throw: a helper thread
// has nowhere to hand an exception to (the writer's encoders only format into the buffer).
//
// With `threads` above 1, that many threads encode (the calling thread and threads - 1
// helpers) while the calling thread also writes, so the output is the same bytes as with one
// thread; only the calling thread ever calls the sink. Stops at the first refused block and
// returns false; helpers have ended when this returns.
[[nodiscard]] bool WriteOrderedBlocks(std::size_t block_count, std::size_t block_bytes,
                                      const std::function<std::size_t(std::size_t, char*)>& encode,
                                      ByteSink& sink, unsigned threads);

}  // namespace zrlib::vtk
