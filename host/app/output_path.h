// Whether a path can name the file an export writes: refused before anything is converted, each
// case with its own reason.
#pragma once

#include <string>

#include "marlin/expected.h"

namespace marlin::host {

// Checks the path as given (an empty one, one ending in a separator, a directory, a device or
// another file that is not a regular file, one too long for the file system) and, once the
// default extension has been added, the file name that results (which must not be a directory
// or a special file either), and that its folder exists. Gives the file to write (the default
// extension added where the name has none), or why the path cannot be written (one line).
Expected<std::string> CheckOutputPath(const std::string& given, const std::string& default_ext);

}  // namespace marlin::host
