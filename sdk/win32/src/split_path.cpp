// _splitpath of the Windows runtime.
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "windows_path.h"

namespace {

using marlin::win32::IsPathSeparator;

// The parts are views into the caller's path, valid only while that text lives. Joined in this
// order they give the path back unchanged.
struct PathParts {
  std::string_view drive;
  std::string_view dir;
  std::string_view fname;
  std::string_view ext;
};

// "C:\a.b\c.tar.gz" splits into "C:", "\a.b\", "c.tar" and ".gz".
PathParts Split(std::string_view path) {
  PathParts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = path.substr(0, 2);
    path.remove_prefix(2);
  }
  const auto last_separator = std::find_if(path.rbegin(), path.rend(), IsPathSeparator);
  // Counts the characters up to and including the last separator, or 0 when there is none, which
  // leaves dir empty.
  const auto dir_length = static_cast<std::size_t>(path.rend() - last_separator);
  parts.dir = path.substr(0, dir_length);
  path.remove_prefix(dir_length);
  // The extension starts at the last dot of the file name; dots in directories do not count.
  const auto dot = path.rfind('.');
  // Without a dot, npos makes substr take the whole rest as the name.
  parts.fname = path.substr(0, dot);
  parts.ext = dot == std::string_view::npos ? std::string_view() : path.substr(dot);
  return parts;
}

// Strictly less, to leave room for the terminating null. A null buffer means the caller does not
// want that part.
bool Fits(const char* buffer, std::string_view part, std::size_t capacity) {
  return buffer == nullptr || part.size() < capacity;
}

void Store(char* buffer, std::string_view part) {
  if (buffer != nullptr) {
    std::copy(part.begin(), part.end(), buffer);
    buffer[part.size()] = '\0';
  }
}

}  // namespace

extern "C" {

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  const PathParts parts = Split(path != nullptr ? path : "");
  // All sizes are checked before anything is stored, so a failure leaves every supplied buffer
  // empty rather than some filled.
  const bool all_fit = Fits(drive, parts.drive, _MAX_DRIVE) && Fits(dir, parts.dir, _MAX_DIR) &&
                       Fits(fname, parts.fname, _MAX_FNAME) && Fits(ext, parts.ext, _MAX_EXT);
  if (path == nullptr || !all_fit) {
    errno = path == nullptr ? EINVAL : ERANGE;
    Store(drive, {});
    Store(dir, {});
    Store(fname, {});
    Store(ext, {});
    return;
  }
  Store(drive, parts.drive);
  Store(dir, parts.dir);
  Store(fname, parts.fname);
  Store(ext, parts.ext);
}

}  // extern "C"
