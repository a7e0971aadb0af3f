#include <marlin_desktop.h>
#include <windows.h>

#include <cstdio>

extern "C" {

int WINAPI MessageBoxA(HWND /*hWnd*/, LPCSTR lpText, LPCSTR lpCaption, UINT /*uType*/) {
  // Windows titles a message box without a caption "Error".
  const char* title = lpCaption != nullptr ? lpCaption : "Error";
  const char* text = lpText != nullptr ? lpText : "";
  if (auto* service = marlin::desktop::GetService()) {
    service->ShowMessage(title, text);
  } else {
    std::fprintf(stderr, "%s: %s\n", title, text);
  }
  return IDOK;
}

}  // extern "C"
