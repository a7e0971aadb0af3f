// MFC's standard dialogs: the file dialog. On Windows the library's own headers are used
// instead.
#ifndef MARLIN_SDK_MFC_AFXDLGS_H
#define MARLIN_SDK_MFC_AFXDLGS_H

#include <array>
#include <string>

#include "afxwin.h"

class CDialog : public CWnd {
 public:
  virtual INT_PTR DoModal() = 0;
};

class CCommonDialog : public CDialog {};

// The open or save file dialog over GetOpenFileNameA / GetSaveFileNameA. The filter is given in
// MFC's bar-separated form ("Name (*.x)|*.x||") and handed to the dialog NUL-separated.
class CFileDialog : public CCommonDialog {
 public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                       LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr, DWORD dwSize = 0);

  // IDOK when a file was chosen, IDCANCEL otherwise.
  INT_PTR DoModal() override;

  // The full path of the chosen file, extension included.
  CString GetPathName() const;
  // The file name with its extension, without the directory.
  CString GetFileName() const;
  // The extension without its dot; empty when the name has none.
  CString GetFileExt() const;

  OPENFILENAMEA m_ofn;

 private:
  BOOL m_bOpenFileDialog;
  std::string m_strDefExt;
  std::string m_strFilter;  // NUL-separated, with embedded NULs
  std::array<TCHAR, MAX_PATH> m_szFileName{};
  std::array<TCHAR, MAX_PATH> m_szFileTitle{};
};

#endif  // MARLIN_SDK_MFC_AFXDLGS_H
