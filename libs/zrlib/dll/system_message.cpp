/*
 * Turns a Windows error code into text fit for embedding in a longer message.
 */
#include "system_message.h"

#include <string>

namespace zrlib {

std::string SystemMessage(DWORD error) {
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer in `text`, hence the cast and the LocalFree.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string message;
  if (length != 0 && text != nullptr) {
    message.assign(text, length);
  }
  if (text != nullptr) {
    LocalFree(text);
  }
  // "Access is denied.\r\n" becomes "Access is denied"; a text of nothing else ends up empty and
  // gets the numeric fallback.
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) {
    message = "system error " + std::to_string(error);
  }
  return message;
}

}  // namespace zrlib
