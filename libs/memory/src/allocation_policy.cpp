#include "marlin/allocation_policy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace marlin {

bool ReuseFreedBlocks() noexcept {
#if defined(__GLIBC__)
  const bool threshold = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlockLimit)) == 1;
  const bool trim = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeBytes)) == 1;
  return threshold && trim;
#else
  return false;
#endif
}

}  // namespace marlin
