// GetModuleHandleA and GetModuleFileNameA: loaded modules by name, and their paths.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "entry_guard.h"
#include "loaded_modules.h"

using marlin::win32::ExecutablePath;
using marlin::win32::FindLoadedModulePath;
using marlin::win32::HandleOfLoadedModule;
using marlin::win32::PathOfModule;

extern "C" {

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  return marlin::win32::GuardWinEntry(static_cast<HMODULE>(nullptr), [&]() -> HMODULE {
    const auto path = lpModuleName == nullptr ? std::optional(ExecutablePath())
                                              : FindLoadedModulePath(lpModuleName);
    HMODULE module = path ? HandleOfLoadedModule(*path) : nullptr;
    if (module == nullptr) {
      SetLastError(ERROR_MOD_NOT_FOUND);
    }
    return module;
  });
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  return marlin::win32::GuardWinEntry(DWORD{0}, [&]() -> DWORD {
    const auto path = hModule == nullptr ? std::optional(ExecutablePath()) : PathOfModule(hModule);
    if (!path || path->empty()) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    if (lpFilename == nullptr || nSize == 0) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    // Like Windows: a path that does not fit is cut to nSize - 1 characters, still terminated,
    // and the result is nSize with ERROR_INSUFFICIENT_BUFFER.
    const std::size_t copied = std::min<std::size_t>(path->size(), nSize - 1);
    std::memcpy(lpFilename, path->data(), copied);
    lpFilename[copied] = '\0';
    if (copied < path->size()) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return nSize;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(copied);
  });
}

}  // extern "C"
