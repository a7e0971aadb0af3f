// Module loading and lookup, the thread's last error, and the debugger's output.
#ifndef MARLIN_SDK_WIN32_WINBASE_H
#define MARLIN_SDK_WIN32_WINBASE_H

#include "windef.h"

#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008

extern "C" {

WINBASEAPI DWORD WINAPI GetLastError(void);
WINBASEAPI void WINAPI SetLastError(DWORD dwErrCode);

// A name without a directory is searched for in the directory of the running executable, then
// in the directory set with SetDllDirectoryA, then in the directories of LD_LIBRARY_PATH (the
// search path of the environment); a module already
// loaded under that file name is found first, as Windows does. A name with a directory is used
// as given, backslashes included. hFile must be null.
WINBASEAPI HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
// Adds one directory to the search of LoadLibraryExA, after the executable's; null or an empty
// name takes it away again.
WINBASEAPI BOOL WINAPI SetDllDirectoryA(LPCSTR lpPathName);
WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule);
// Finds a loaded module by its file name ("Marlin.api"), without regard to case, or by its full
// path; null gives the executable. The module's reference count is not changed.
WINBASEAPI HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
// Full path of the module, or of the executable for null; the result is truncated to nSize - 1
// characters (ERROR_INSUFFICIENT_BUFFER, returns nSize) when the buffer is too small.
WINBASEAPI DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

// Hands a text to whoever listens to the process's debugging output: the desktop service's
// DebugOutput (marlin_desktop.h), or standard error when no service is installed.
WINBASEAPI void WINAPI OutputDebugStringA(LPCSTR lpOutputString);

}  // extern "C"

#endif  // MARLIN_SDK_WIN32_WINBASE_H
