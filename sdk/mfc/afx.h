// The core of the MFC class library as far as the plug-in and the stand-in modules use it:
// the narrow-character string CString. On Windows the library's own headers are used instead.
#ifndef MARLIN_SDK_MFC_AFX_H
#define MARLIN_SDK_MFC_AFX_H

#include <tchar.h>
#include <windows.h>

#include "afxstr.h"

#endif  // MARLIN_SDK_MFC_AFX_H
