// Whether a path can name the file an export writes: refused before anything is converted, each
// case with its own reason.
#ifndef MARLIN_HOST_APP_OUTPUT_PATH_H
#define MARLIN_HOST_APP_OUTPUT_PATH_H

#include <optional>
#include <string>

namespace marlin::host {

struct OutputPath {
  std::string path;    // the file to write: the default extension added where the name has none
  std::string reason;  // non-empty: the path cannot be written, and why (one line)
};

// Checks the path as given (an empty one, one ending in a separator, a directory, a device or
// another file that is not a regular file, one too long for the file system) and, once the
// default extension has been added, the file name that results (which must not be a directory
// or a special file either), and that its folder exists.
OutputPath CheckOutputPath(const std::string& given, const std::string& default_ext);

}  // namespace marlin::host

#endif  // MARLIN_HOST_APP_OUTPUT_PATH_H
