// Opening a document with the application registered for it.
#ifndef MARLIN_SDK_WIN32_SHELLAPI_H
#define MARLIN_SDK_WIN32_SHELLAPI_H

#include "windows.h"

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// The verb "open" (or null) hands the file to the desktop service (marlin_desktop.h). Like
// Windows it returns a value above 32 on success and an error code otherwise: SE_ERR_FNF (2)
// when the file does not exist, SE_ERR_NOASSOC (31) for another verb or when nothing can open it.
SHSTDAPI_(HINSTANCE)
ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
              INT nShowCmd);

#define ShellExecute ShellExecuteA

#endif  // MARLIN_SDK_WIN32_SHELLAPI_H
