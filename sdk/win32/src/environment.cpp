// getenv as Windows answers it: variable names match without regard to case.
#include <io.h>

#include <string_view>

#include "windows_path.h"

extern "C" char** environ;

using marlin::win32::EqualsIgnoringCase;

extern "C" {

char* marlin_crt_getenv(const char* name) {
  if (name == nullptr || *name == '\0') {
    return nullptr;
  }
  const std::string_view wanted = name;
  // Windows keeps one variable per name; a POSIX environment may hold several that differ only
  // in case (TEMP and temp). The one spelled exactly as asked wins, else the first in order.
  char* first_match = nullptr;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    const auto equals = variable.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    const auto variable_name = variable.substr(0, equals);
    char* value = *entry + equals + 1;
    if (variable_name == wanted) {
      return value;
    }
    if (first_match == nullptr && EqualsIgnoringCase(variable_name, wanted)) {
      first_match = value;
    }
  }
  return first_match;
}

}  // extern "C"
