#include "LastError.h"

namespace {

// Empty when the module is loaded and never cleared afterwards.
CString& LastErrorText() {
  static CString text;
  return text;
}

}  // namespace

void SetLastErrorMessage(const CString& message) {
  LastErrorText() = message;
}

CString GetLastErrorMessage() {
  return LastErrorText();
}
