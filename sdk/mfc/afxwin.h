// MFC's application object, windows and message maps, as far as the plug-in and the stand-in
// modules use them. On Windows the library's own headers are used instead.
#ifndef MARLIN_SDK_MFC_AFXWIN_H
#define MARLIN_SDK_MFC_AFXWIN_H

#include "afx.h"

// Message maps route window messages to handlers; nothing here receives window messages, so
// a class declares an (empty) map exactly as on Windows and the macros produce nothing.
#define DECLARE_MESSAGE_MAP()
#define BEGIN_MESSAGE_MAP(theClass, baseClass)
#define END_MESSAGE_MAP()

class CCmdTarget {
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;
};

class CWnd : public CCmdTarget {
 public:
  HWND m_hWnd = nullptr;
};

// The application object of a module: one static instance, built when the module is loaded
// and destroyed when it is unloaded. AfxGetApp gives the module's own object, as MFC's module
// state does for a regular DLL.
class CWinApp : public CCmdTarget {
 public:
  // The name is kept as given; it may be null.
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  LPCTSTR m_pszAppName;
};

// The application object of the calling module, or null when it has none.
CWinApp* AfxGetApp();

#endif  // MARLIN_SDK_MFC_AFXWIN_H
