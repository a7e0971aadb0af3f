// The output options off Windows: the desktop service of the platform layer asks the user.
#include <marlin_desktop.h>

#include <string>
#include <vector>

#include "ZRVTK.h"
#include "library_error.h"
#include "output_options.h"

namespace zrlib {

OptionsAnswer AskOutputOptions(int& option, HWND /*owner*/) {
  marlin::desktop::Service* desktop = marlin::desktop::GetService();
  if (desktop == nullptr) {
    return OptionsAnswer::kChosen;
  }
  // The order matters: the service's answer is an index that goes into `option` unmapped, so ASCII
  // must sit at 0 and BINARY at 1.
  const std::vector<std::string> choices = {kAsciiChoice, kBinaryChoice};
  const int preselected = IsKnownOption(option) ? option : ZRVTK::OPTION_BINARY;
  const std::optional<int> choice =
      desktop->Choose(kOptionsTitle, kOptionsPrompt, choices, preselected);
  // A cancel records no error, so the library error keeps whatever text it had.
  if (!choice) {
    return OptionsAnswer::kCancelled;
  }
  // Checked before it is stored: an answer of 2, say, sets the error and leaves `option`
  // untouched.
  if (!IsKnownOption(*choice)) {
    SetLibraryError("The options dialog answered with an unknown choice (" +
                    std::to_string(*choice) + ")");
    return OptionsAnswer::kCancelled;
  }
  option = *choice;
  return OptionsAnswer::kChosen;
}

}  // namespace zrlib
