// Resources of a module, message boxes and the dialog results.
#ifndef MARLIN_SDK_WIN32_WINUSER_H
#define MARLIN_SDK_WIN32_WINUSER_H

#include "windef.h"

// An integer resource identifier travels in the low word of a name pointer.
#define IS_INTRESOURCE(_r) ((((ULONG_PTR)(_r)) >> 16) == 0)
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define RT_BITMAP MAKEINTRESOURCE(2)

#define IDOK 1
#define IDCANCEL 2

#define MB_OK 0x00000000L
#define MB_ICONERROR 0x00000010L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

extern "C" {

// Loads the bitmap resource lpBitmapName of the module hInstance. Off Windows the bitmap keeps
// the resource's own format: GetObjectA reports its bit depth, GetDIBits reads its pixels.
WINUSERAPI HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);

// Shows the text through the desktop service (marlin_desktop.h) and returns IDOK.
WINUSERAPI int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

}  // extern "C"

#define LoadBitmap LoadBitmapA
#define MessageBox MessageBoxA

#endif  // MARLIN_SDK_WIN32_WINUSER_H
