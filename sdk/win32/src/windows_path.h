// Windows path and name conventions, for the layer's own use.
#ifndef MARLIN_SDK_WIN32_SRC_WINDOWS_PATH_H
#define MARLIN_SDK_WIN32_SRC_WINDOWS_PATH_H

#include <string>
#include <string_view>

namespace marlin::win32 {

// Windows takes both '\' and '/' as directory separators.
inline bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}

// The same path with every backslash turned into the POSIX separator.
std::string ToPosixPath(std::string_view windows_path);

// The part after the last separator of either kind.
std::string_view FileNamePart(std::string_view path);

bool HasPathSeparator(std::string_view path);

// ASCII comparison without regard to case, as Windows compares module and variable names.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace marlin::win32

#endif  // MARLIN_SDK_WIN32_SRC_WINDOWS_PATH_H
