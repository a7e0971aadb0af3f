#pragma once

#include <cstddef>

namespace marlin {

// Blocks from this size up are worth backing with huge pages: below it, a block holds no whole
// huge page once its start is rounded up.
inline constexpr std::size_t kHugePageBlockBytes = std::size_t{4} << 20;

// Asks the system to back the whole huge pages inside [data, data + bytes) with huge pages
// where it offers them on request (Linux's transparent huge pages). A block filled once then
// costs one page fault per 2 MiB instead of one per 4 KiB. Call it before the block is first
// written. Contents never change; smaller blocks, a refusal and other systems change nothing.
void AdviseHugePages(void* data, std::size_t bytes) noexcept;

// Reserves room for `capacity` elements in a vector-like container and advises huge pages for
// the whole block when it is large.
template <class Vector>
void ReserveLarge(Vector& v, std::size_t capacity) {
  v.reserve(capacity);
  AdviseHugePages(v.data(), v.capacity() * sizeof(typename Vector::value_type));
}

}  // namespace marlin
