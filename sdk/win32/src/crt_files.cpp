// fopen and _unlink of the Windows runtime: a backslash separates directories, and a file held
// open with a sharing mode (shared_files.cpp) cannot be deleted.
#include <io.h>
#include <unistd.h>

#include <cerrno>

// The redirections are for callers; here the POSIX functions themselves are meant.
#undef fopen

#include "entry_guard.h"
#include "shared_files.h"
#include "windows_path.h"

using marlin::win32::ToPosixPath;

extern "C" {

std::FILE* marlin_crt_fopen(const char* filename, const char* mode) {
  return marlin::win32::GuardCrtEntry(static_cast<std::FILE*>(nullptr), [&]() -> std::FILE* {
    if (filename == nullptr || mode == nullptr) {
      errno = EINVAL;
      return nullptr;
    }
    return std::fopen(ToPosixPath(filename).c_str(), mode);
  });
}

int _unlink(const char* filename) {
  return marlin::win32::GuardCrtEntry(-1, [&]() -> int {
    if (filename == nullptr) {
      errno = EINVAL;
      return -1;
    }
    return marlin::win32::UnlinkUnlessHeld(ToPosixPath(filename));
  });
}

}  // extern "C"
