#pragma once

#include <string>

namespace zrlib {

// The text of the library's last failure, as ZRVTK::GetError hands it out. Process-wide, as
// the library is; guarded, so a caller on another thread sees a whole message.
void SetLibraryError(std::string text);
std::string LibraryError();

}  // namespace zrlib
