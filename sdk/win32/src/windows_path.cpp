/*
 * Helpers that treat paths and names purely as text and never touch the file system.
 */
#include "windows_path.h"

#include <algorithm>

namespace marlin::win32 {

std::string ToPosixPath(std::string_view windows_path) {
  std::string path(windows_path);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string_view FileNamePart(std::string_view path) {
  const auto last = std::find_if(path.rbegin(), path.rend(), IsPathSeparator);
  // For "a\b/c.dll" the distance is 4, leaving "c.dll"; without a separator it is 0 and the whole
  // path remains.
  return path.substr(static_cast<std::size_t>(path.rend() - last));
}

bool HasPathSeparator(std::string_view path) {
  return std::any_of(path.begin(), path.end(), IsPathSeparator);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  };
  // Sizes are compared first because this form of std::equal would read past the end of a shorter
  // b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace marlin::win32
