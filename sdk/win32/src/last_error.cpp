#include <windows.h>

namespace {
// Windows keeps the last error per thread.
thread_local DWORD last_error = ERROR_SUCCESS;
}  // namespace

extern "C" {

DWORD WINAPI GetLastError(void) {
  return last_error;
}

void WINAPI SetLastError(DWORD dwErrCode) {
  last_error = dwErrCode;
}

}  // extern "C"
