// Off Windows the platform layer remembers what its save dialog decided.
#include <marlin_desktop.h>

#include "chosen_target.h"

namespace zrlib {

ExistingFile ExistingFileRuleFor(const std::string& path) {
  return marlin::desktop::ReplacementChosenFor(path.c_str()) ==
                 marlin::desktop::Replacement::kNotConfirmed
             ? ExistingFile::kKeep
             : ExistingFile::kReplace;
}

}  // namespace zrlib
