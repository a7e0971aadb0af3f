#pragma once

#include <windows.h>

#include <string>

namespace zrlib {

// The system's text for a Windows error code, without its closing period and line break
// ("There is not enough space on the disk"); "system error N" when there is none.
std::string SystemMessage(DWORD error);

}  // namespace zrlib
