/*
 * Finds the program's folder by looking for plug_ins beside the executable, falling back on the
 * relative path. An empty path means the executable could not be located, and the library search
 * is then left as it is.
 */
#include "install_layout.h"

#include <windows.h>

#include <system_error>

#ifndef MARLIN_PRIVATE_DIR_FROM_BIN
#define MARLIN_PRIVATE_DIR_FROM_BIN "../lib/marlin"
#endif

namespace marlin::host {
namespace {

namespace fs = std::filesystem;

fs::path ExecutableDirectory() {
#ifdef _WIN32
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A path cut short at MAX_PATH names another folder: no folder rather than a wrong one.
  return length > 0 && length < MAX_PATH ? fs::path(path).parent_path() : fs::path();
#else
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : exe.parent_path();
#endif
}

}  // namespace

fs::path ApplicationDirectory() {
  const fs::path exe_dir = ExecutableDirectory();
  std::error_code error;
  // The empty test comes first: with an empty folder the lookup would search the working directory
  // for plug_ins.
  if (exe_dir.empty() || fs::is_directory(exe_dir / "plug_ins", error)) {
    return exe_dir;
  }
  // Resolved as text only: /opt/bin with ../lib/marlin gives /opt/lib/marlin, whether or not it
  // exists.
  return (exe_dir / MARLIN_PRIVATE_DIR_FROM_BIN).lexically_normal();
}

void UseApplicationDirectoryForLibraries() {
  const fs::path directory = ApplicationDirectory();
  if (!directory.empty() && directory != ExecutableDirectory()) {
    SetDllDirectoryA(directory.string().c_str());
  }
}

}  // namespace marlin::host
