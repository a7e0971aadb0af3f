#include <marlin_desktop.h>
#include <shellapi.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "windows_path.h"

namespace {

HINSTANCE ShellResult(INT_PTR code) {
  return reinterpret_cast<HINSTANCE>(code);
}

}  // namespace

SHSTDAPI_(HINSTANCE)
ShellExecuteA(HWND /*hwnd*/, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR /*lpParameters*/,
              LPCSTR lpDirectory, INT /*nShowCmd*/) {
  namespace fs = std::filesystem;
  // Only the default verb, "open", has a meaning here.
  if (lpOperation != nullptr && std::string_view(lpOperation) != "open") {
    return ShellResult(SE_ERR_NOASSOC);
  }
  if (lpFile == nullptr || *lpFile == '\0') {
    return ShellResult(SE_ERR_FNF);
  }
  fs::path file = marlin::win32::ToPosixPath(lpFile);
  if (file.is_relative() && lpDirectory != nullptr && *lpDirectory != '\0') {
    file = fs::path(marlin::win32::ToPosixPath(lpDirectory)) / file;
  }
  std::error_code error;
  if (!fs::exists(file, error)) {
    return ShellResult(SE_ERR_FNF);
  }
  auto* service = marlin::desktop::GetService();
  if (service == nullptr) {
    return ShellResult(SE_ERR_NOASSOC);
  }
  return ShellResult(service->OpenDocument(file.string()));
}
