// The debugger's channel: the desktop service hears what the modules say there.
#include <marlin_desktop.h>
#include <windows.h>

#include <cstdio>

extern "C" {

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
  if (lpOutputString == nullptr) {
    return;
  }
  if (marlin::desktop::Service* service = marlin::desktop::GetService()) {
    service->DebugOutput(lpOutputString);
    return;
  }
  std::fputs(lpOutputString, stderr);
}

}  // extern "C"
