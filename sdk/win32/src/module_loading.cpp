// LoadLibraryExA, GetProcAddress and FreeLibrary over the dynamic loader.
#include <dlfcn.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "entry_guard.h"
#include "loaded_modules.h"
#include "windows_path.h"

namespace {

namespace fs = std::filesystem;
using marlin::win32::ExecutablePath;
using marlin::win32::FindLoadedModulePath;
using marlin::win32::HasPathSeparator;
using marlin::win32::PathOfModule;
using marlin::win32::SymbolBelongsToModule;
using marlin::win32::ToPosixPath;

// The directory SetDllDirectoryA added, empty when none.
std::string& DllDirectory() {
  static std::string directory;
  return directory;
}

// Directories searched for a name without a directory part: the executable's directory, the
// one SetDllDirectoryA added, then those of LD_LIBRARY_PATH. Empty entries (the current directory
// to the dynamic loader) are skipped, so a module is never picked up from wherever the process
// happens to run.
std::vector<fs::path> SearchDirectories() {
  std::vector<fs::path> directories{fs::path(ExecutablePath()).parent_path()};
  if (!DllDirectory().empty()) {
    directories.emplace_back(DllDirectory());
  }
  const char* library_path = std::getenv("LD_LIBRARY_PATH");
  std::string_view rest = library_path ? library_path : "";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const auto entry = rest.substr(0, colon);
    if (!entry.empty()) {
      directories.emplace_back(entry);
    }
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return directories;
}

std::optional<fs::path> FindModuleFile(std::string_view file_name) {
  for (const auto& directory : SearchDirectories()) {
    std::error_code error;
    auto candidate = directory / file_name;
    if (fs::is_regular_file(candidate, error)) {
      return candidate;
    }
  }
  return std::nullopt;
}

HMODULE OpenModule(const fs::path& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // The file is there but cannot be mapped (wrong format, missing dependency or symbol):
    // a broken installation, worth a line for whoever runs it.
    const char* reason = dlerror();
    std::fprintf(stderr, "LoadLibraryExA: %s\n", reason ? reason : path.c_str());
    SetLastError(ERROR_BAD_EXE_FORMAT);
  }
  return static_cast<HMODULE>(handle);
}

}  // namespace

extern "C" {

HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD /*dwFlags*/) {
  return marlin::win32::GuardWinEntry(static_cast<HMODULE>(nullptr), [&]() -> HMODULE {
    if (lpLibFileName == nullptr || *lpLibFileName == '\0' || hFile != nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    const std::string_view name = lpLibFileName;
    std::optional<fs::path> path;
    if (HasPathSeparator(name)) {
      std::error_code error;
      path = fs::absolute(ToPosixPath(name), error);
      if (error || !fs::is_regular_file(*path, error)) {
        path.reset();
      }
    } else if (auto loaded = FindLoadedModulePath(name)) {
      path = *loaded;  // a module of that name is already loaded: that one is used
    } else {
      path = FindModuleFile(name);
    }
    if (!path) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    return OpenModule(*path);
  });
}

BOOL WINAPI SetDllDirectoryA(LPCSTR lpPathName) {
  return marlin::win32::GuardWinEntry(FALSE, [&]() -> BOOL {
    DllDirectory() = lpPathName == nullptr ? std::string() : ToPosixPath(lpPathName);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  });
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  // Lookups by ordinal (a number in place of the name) have no counterpart off Windows.
  if (hModule == nullptr || lpProcName == nullptr || IS_INTRESOURCE(lpProcName)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* symbol = dlsym(hModule, lpProcName);
  // dlsym also searches the module's dependencies; Windows looks only at the module's own
  // exports, and so does this function.
  if (symbol == nullptr || !SymbolBelongsToModule(hModule, symbol)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  return marlin::win32::GuardWinEntry(FALSE, [&]() -> BOOL {
    if (!PathOfModule(hLibModule)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    return dlclose(hLibModule) == 0 ? TRUE : FALSE;
  });
}

}  // extern "C"
