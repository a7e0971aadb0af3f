// Basic Windows types, as the Windows headers declare them. Off Windows the integer types keep
// their Windows widths (LONG and DWORD are 32 bits, as on every Windows target), so records
// keep the sizes the platform gives them.
#ifndef MARLIN_SDK_WIN32_WINDEF_H
#define MARLIN_SDK_WIN32_WINDEF_H

#include <cstddef>
#include <cstdint>

// Every entry point of the platform layer is exported from its shared library; on ELF the
// same visibility attribute serves the definition and the import.
#define DECLSPEC_IMPORT __attribute__((visibility("default")))
#define WINBASEAPI DECLSPEC_IMPORT
#define WINUSERAPI DECLSPEC_IMPORT
#define WINGDIAPI DECLSPEC_IMPORT
#define WINCOMMDLGAPI DECLSPEC_IMPORT
#define SHSTDAPI_(type) extern "C" DECLSPEC_IMPORT type
// Calling conventions are an x86 Windows matter; the other targets have one convention.
#define WINAPI
#define APIENTRY WINAPI
#define CALLBACK
#define FAR
#define NEAR
#define CONST const

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef int INT;
typedef unsigned int UINT;
typedef char CHAR;
typedef std::intptr_t INT_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;

// Narrow characters only: the generic-text names map to the ANSI forms.
typedef CHAR TCHAR;
typedef LPSTR LPTSTR;
typedef LPCSTR LPCTSTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define MAX_PATH 260

typedef void* HANDLE;
#define DECLARE_HANDLE(name) \
  struct name##__ {          \
    int unused;              \
  };                         \
  typedef struct name##__* name
DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HBITMAP);
typedef void* HGDIOBJ;

// The real header declares FARPROC as INT_PTR (WINAPI*)(). Off Windows GCC's
// -Wcast-function-type lets only the generic void (*)() be cast to a concrete entry-point type
// without a warning; callers always cast the result before calling, so nothing else changes.
typedef void (*FARPROC)();

#endif  // MARLIN_SDK_WIN32_WINDEF_H
