#pragma once

#include <cstddef>
#include <iterator>

namespace marlin {

// Blocks from this size up are advised: each holds at least one whole huge page (2 MiB on
// x86-64 and arm64 with 4 KiB pages) wherever it starts.
inline constexpr std::size_t kHugePageBlockBytes = std::size_t{4} << 20;

// Asks the system to back the block [data, data + bytes) with huge pages where it offers them
// on request (Linux's transparent huge pages). A block filled once then costs one page fault
// per huge page instead of one per page. Call it before the block is first written: pages
// already touched stay as they are. The advice covers the block's pages, rounded outward, so
// that a block with a mapping of its own stays one mapping and can still grow in place.
// Contents never change; smaller blocks, a refusal and other systems change nothing.
void AdviseHugePages(void* data, std::size_t bytes) noexcept;

// Makes room for `capacity` elements in a vector-like container, advising huge pages for a
// large new block before anything is written to it: the elements it holds move into the new
// block after the advice.
template <class Vector>
void ReserveLarge(Vector& v, std::size_t capacity) {
  if (capacity <= v.capacity()) {
    return;
  }
  using Value = typename Vector::value_type;
  if (v.empty()) {
    v.reserve(capacity);
    AdviseHugePages(v.data(), v.capacity() * sizeof(Value));
    return;
  }
  Vector grown;
  grown.reserve(capacity);
  AdviseHugePages(grown.data(), grown.capacity() * sizeof(Value));
  grown.insert(grown.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  v.swap(grown);
}

}  // namespace marlin
