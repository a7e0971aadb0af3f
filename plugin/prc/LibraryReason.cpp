#include "LibraryReason.h"

namespace {

CString& KeptReason() {
  static CString reason;
  return reason;
}

}  // namespace

A3DInt32 A3D_API_CALL KeepLibraryReason(const A3DUTF8Char* message) {
  // Called from inside the library: nothing may escape back into it.
  try {
    KeptReason() = message != nullptr ? CString(message) : CString();
  } catch (...) {
    ClearLibraryReason();
  }
  return 0;
}

void ClearLibraryReason() {
  KeptReason() = CString();
}

CString LibraryReason() {
  return KeptReason();
}
