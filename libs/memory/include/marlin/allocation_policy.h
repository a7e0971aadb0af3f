#pragma once

#include <cstddef>

namespace marlin {

// Blocks below this size come from the process's heap, not from mappings of their own.
inline constexpr std::size_t kHeapBlockLimit = std::size_t{32} << 20;
// Up to this much freed memory at the heap's top stays with the process.
inline constexpr std::size_t kKeptFreeBytes = std::size_t{64} << 20;

// Lets the blocks an export frees (the decoded stream, the PRC file's bytes, the inflated
// sections) serve the blocks it allocates next, instead of giving them back to the system and
// faulting fresh zeroed pages in for the next: blocks below kHeapBlockLimit come from the heap,
// and the heap keeps up to kKeptFreeBytes free at its top. Larger blocks still get mappings of
// their own, given back as soon as they are freed. Call it once at start. True when the C
// library took the settings; false where it has none (anything but glibc) or refused them.
bool ReuseFreedBlocks() noexcept;

}  // namespace marlin
