#pragma once

#include <string>

#include "file_replacement.h"

namespace zrlib {

// Whether the file under `path` may be replaced, as the save dialog that chose the path decided:
// kKeep when no file had that name when it was chosen, kReplace otherwise (a file there was
// confirmed for replacing, or the path did not come from the last save dialog).
ExistingFile ExistingFileRuleFor(const std::string& path);

}  // namespace zrlib
