// Generic-text mappings, narrow characters only.
#ifndef MARLIN_SDK_WIN32_TCHAR_H
#define MARLIN_SDK_WIN32_TCHAR_H

#include "windef.h"

#define _T(x) x
#define _TEXT(x) x

#endif  // MARLIN_SDK_WIN32_TCHAR_H
