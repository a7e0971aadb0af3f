#pragma once

// MARLIN_SANITIZER_ALLOCATOR: defined when AddressSanitizer's allocator stands in for the C
// library's, so that its settings and its blocks' mappings are not the C library's.
#if defined(__SANITIZE_ADDRESS__)
#define MARLIN_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MARLIN_SANITIZER_ALLOCATOR 1
#endif
#endif
