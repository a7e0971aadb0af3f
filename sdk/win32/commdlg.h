// The common file dialogs. Off Windows the save dialog is answered by the desktop service
// (marlin_desktop.h) that the host installs.
#ifndef MARLIN_SDK_WIN32_COMMDLG_H
#define MARLIN_SDK_WIN32_COMMDLG_H

#include "windef.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000

#define FNERR_BUFFERTOOSMALL 0x3003
#define CDERR_MEMALLOCFAILURE 0x0009

typedef struct tagOFNA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of NUL-terminated name and pattern, ended by an empty string
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;  // in: initial file name; out: the chosen path
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
} OPENFILENAMEA, *LPOPENFILENAMEA;

typedef OPENFILENAMEA OPENFILENAME;
typedef LPOPENFILENAMEA LPOPENFILENAME;

extern "C" {

// TRUE when the user chose a file; its path is in lpstrFile, with lpstrDefExt appended when the
// chosen name has no extension. FALSE when cancelled, or when the path does not fit in nMaxFile
// (then CommDlgExtendedError gives FNERR_BUFFERTOOSMALL).
WINCOMMDLGAPI BOOL APIENTRY GetSaveFileNameA(LPOPENFILENAMEA lpofn);
// Off Windows no file is ever opened through a dialog: always FALSE, as if cancelled.
WINCOMMDLGAPI BOOL APIENTRY GetOpenFileNameA(LPOPENFILENAMEA lpofn);
// The reason of the last dialog's FALSE; 0 when the user cancelled.
WINCOMMDLGAPI DWORD APIENTRY CommDlgExtendedError(void);

}  // extern "C"

#define GetSaveFileName GetSaveFileNameA
#define GetOpenFileName GetOpenFileNameA

#endif  // MARLIN_SDK_WIN32_COMMDLG_H
