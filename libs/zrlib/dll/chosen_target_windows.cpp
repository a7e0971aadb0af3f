// On Windows the common dialog keeps nothing of its decision that this library could read: a
// file there when the writing starts is replaced, one that appears while it writes is not.
#include "chosen_target.h"

namespace zrlib {

ExistingFile ExistingFileRuleFor(const std::string& /*path*/) {
  return ExistingFile::kReplace;
}

}  // namespace zrlib
