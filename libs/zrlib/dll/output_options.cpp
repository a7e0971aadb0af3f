/*
 * Validates the integer arguments of an export and maps the option to an encoding.
 */
#include "output_options.h"

#include <string>

#include "ZRVTK.h"

namespace zrlib {

bool IsKnownOption(int option) {
  return option == ZRVTK::OPTION_ASCII || option == ZRVTK::OPTION_BINARY;
}

marlin::Expected<void> CheckWriteArguments(int option, int reserved) {
  if (!IsKnownOption(option)) {
    return marlin::Error{"Unknown output option " + std::to_string(option) +
                         " (0 is ASCII, 1 is BINARY)"};
  }
  if (reserved != 0) {
    return marlin::Error{"Unsupported value " + std::to_string(reserved) +
                         " of the reserved argument (it must be 0)"};
  }
  return {};
}

// Reports no error: whatever is not OPTION_ASCII becomes binary, even 7, so CheckWriteArguments
// has to accept the value first.
vtk::Encoding EncodingOf(int option) {
  return option == ZRVTK::OPTION_ASCII ? vtk::Encoding::kAscii : vtk::Encoding::kBinary;
}

}  // namespace zrlib
