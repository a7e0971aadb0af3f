/*
 * Writes trace lines to stderr while tracing is on, and formats numbers as upper-case hexadecimal
 * without leading zeros.
 */
#include "trace.h"

#include <cstdio>

namespace marlin::host {

void Trace::Line(const std::string& text) const {
  if (enabled_) {
    std::fprintf(stderr, "marlin: trace: %s\n", text.c_str());
  }
}

std::string Hex(ASUns32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

}  // namespace marlin::host
