#include "marlin/allocation_policy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace marlin {

void ReuseFreedBlocks() noexcept {
#if defined(__GLIBC__)
  (void)mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlockLimit));
  (void)mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeBytes));
#endif
}

}  // namespace marlin
