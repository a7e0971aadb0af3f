// The Windows API as far as the plug-in and the stand-in modules use it, for builds off
// Windows. On Windows the platform's own headers are used instead.
#ifndef MARLIN_SDK_WIN32_WINDOWS_H
#define MARLIN_SDK_WIN32_WINDOWS_H

#include "commdlg.h"
#include "winbase.h"
#include "windef.h"
#include "winerror.h"
#include "wingdi.h"
#include "winuser.h"

#define LoadLibraryEx LoadLibraryExA
#define SetDllDirectory SetDllDirectoryA
#define GetModuleHandle GetModuleHandleA
#define GetModuleFileName GetModuleFileNameA

#endif  // MARLIN_SDK_WIN32_WINDOWS_H
