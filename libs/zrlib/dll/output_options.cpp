#include "output_options.h"

#include <string>

#include "ZRVTK.h"

namespace zrlib {

bool IsKnownOption(int option) {
  return option == ZRVTK::OPTION_ASCII || option == ZRVTK::OPTION_BINARY;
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
