// Text that came from outside (a document's damaged bytes in qpdf's warnings, a 3D library's
// reason, a file's name) made safe to print as part of one terminal line.
#pragma once

#include <string>
#include <string_view>

namespace marlin {

// Keeps printable ASCII and well-formed UTF-8 as they are; every other byte (control
// characters such as a line break or the escape that starts a terminal command, DEL, C1
// controls, bytes that are not UTF-8) becomes "\xNN".
std::string PrintableText(std::string_view text);

}  // namespace marlin
