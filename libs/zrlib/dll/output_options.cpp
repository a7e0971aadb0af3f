#include "output_options.h"

#include <marlin_desktop.h>

#include <string>
#include <vector>

#include "ZRVTK.h"
#include "library_error.h"

namespace zrlib {
namespace {

bool IsKnownOption(int option) {
  return option == ZRVTK::OPTION_ASCII || option == ZRVTK::OPTION_BINARY;
}

}  // namespace

OptionsAnswer AskOutputOptions(int& option) {
  marlin::desktop::Service* desktop = marlin::desktop::GetService();
  if (desktop == nullptr) {
    return OptionsAnswer::kChosen;
  }
  const std::vector<std::string> choices = {kAsciiChoice, kBinaryChoice};
  const int preselected = IsKnownOption(option) ? option : ZRVTK::OPTION_BINARY;
  const std::optional<int> choice =
      desktop->Choose(kOptionsTitle, kOptionsPrompt, choices, preselected);
  if (!choice) {
    return OptionsAnswer::kCancelled;
  }
  if (!IsKnownOption(*choice)) {
    SetLibraryError("The options dialog answered with an unknown choice (" +
                    std::to_string(*choice) + ")");
    return OptionsAnswer::kCancelled;
  }
  option = *choice;
  return OptionsAnswer::kChosen;
}

std::optional<std::string> CheckWriteArguments(int option, int reserved) {
  if (!IsKnownOption(option)) {
    return "Unknown output option " + std::to_string(option) + " (0 is ASCII, 1 is BINARY)";
  }
  if (reserved != 0) {
    return "Unsupported value " + std::to_string(reserved) +
           " of the reserved argument (it must be 0)";
  }
  return std::nullopt;
}

vtk::Encoding EncodingOf(int option) {
  return option == ZRVTK::OPTION_ASCII ? vtk::Encoding::kAscii : vtk::Encoding::kBinary;
}

}  // namespace zrlib
