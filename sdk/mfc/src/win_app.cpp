#include <afxwin.h>

namespace {
// Each module links its own copy of this library, so this is the calling module's application.
CWinApp* current_app = nullptr;
}  // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pszAppName(lpszAppName) {
  current_app = this;
}

CWinApp::~CWinApp() {
  if (current_app == this) {
    current_app = nullptr;
  }
}

CWinApp* AfxGetApp() {
  return current_app;
}
