// The C entry points of this layer are called from other modules, which expect a result and
// never an exception. The work inside some of them allocates (a path converted, a module
// looked up); should memory run out there, the call fails as its Windows or C runtime
// counterpart fails for lack of memory.
#pragma once

#include <windows.h>

#include <cerrno>

namespace marlin::win32 {

// A Windows API entry point: `failure`, with ERROR_NOT_ENOUGH_MEMORY as the thread's last error.
template <typename Result, typename Body>
Result GuardWinEntry(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failure;
  }
}

// A C runtime entry point: `failure`, with errno ENOMEM.
template <typename Result, typename Body>
Result GuardCrtEntry(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    errno = ENOMEM;
    return failure;
  }
}

}  // namespace marlin::win32
