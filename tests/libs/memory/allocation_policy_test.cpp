/*
 * Checks through glibc's mallinfo2 counters that, after ReuseFreedBlocks, a block below
 * kHeapBlockLimit comes from the heap and stays there once freed, while a larger one still gets
 * its own mapping. The counter hblkhd holds the bytes in separately mapped blocks and arena the
 * bytes of the heap, so readings around an allocation or a free show where the block went. Without
 * glibc's allocator the test is skipped.
 */
#include "marlin/allocation_policy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "sanitizer_allocator.h"

namespace {

TEST(AllocationPolicy, BlocksBelowTheLimitComeFromTheHeapAndStayForReuseOnceFreed) {
#if !defined(__GLIBC__)
  GTEST_SKIP() << "the policy is glibc's allocator settings";
#elif defined(MARLIN_SANITIZER_ALLOCATOR)
  GTEST_SKIP() << "the sanitizer's allocator stands in for glibc's here";
#else
  ASSERT_TRUE(marlin::ReuseFreedBlocks());
  const std::size_t mapped_before = mallinfo2().hblkhd;

  void* below = std::malloc(marlin::kHeapBlockLimit / 2);
  ASSERT_NE(below, nullptr);
  std::memset(below, 1, marlin::kHeapBlockLimit / 2);
  EXPECT_EQ(mallinfo2().hblkhd, mapped_before) << "a block below the limit got its own mapping";

  void* above = std::malloc(marlin::kHeapBlockLimit + (1u << 20));
  ASSERT_NE(above, nullptr);
  EXPECT_GE(mallinfo2().hblkhd, mapped_before + marlin::kHeapBlockLimit)
      << "a block above the limit must stay a mapping of its own, given back when freed";
  std::free(above);
  EXPECT_EQ(mallinfo2().hblkhd, mapped_before);

  // Read while the block is still held, so that a heap trimmed by the free would show as a smaller
  // arena.
  const std::size_t heap = mallinfo2().arena;
  std::free(below);
  // The freed block stays with the process and serves the next allocation of its size: the
  // heap neither shrinks nor grows.
  EXPECT_EQ(mallinfo2().arena, heap) << "the freed block was given back";
  void* again = std::malloc(marlin::kHeapBlockLimit / 2);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(mallinfo2().arena, heap) << "the freed block was not reused";
  EXPECT_EQ(mallinfo2().hblkhd, mapped_before);
  std::free(again);
#endif
}

}  // namespace
