/*
 * Opens a document through the desktop service, standing in for the shell's own launcher. The verb
 * and the name are checked first, then the path is put in POSIX form and must exist before the
 * service is asked. Every outcome travels back as a number inside an HINSTANCE, which is not a
 * real handle.
 */
#include <marlin_desktop.h>
#include <shellapi.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "entry_guard.h"
#include "windows_path.h"

namespace {

HINSTANCE ShellResult(INT_PTR code) {
  return reinterpret_cast<HINSTANCE>(code);
}

}  // namespace

SHSTDAPI_(HINSTANCE)
ShellExecuteA(HWND /*hwnd*/, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR /*lpParameters*/,
              LPCSTR lpDirectory, INT /*nShowCmd*/) {
  // 0: the system is out of memory or resources.
  return marlin::win32::GuardWinEntry(ShellResult(0), [&]() -> HINSTANCE {
    namespace fs = std::filesystem;
    // Only the default verb, "open", has a meaning here.
    if (lpOperation != nullptr && std::string_view(lpOperation) != "open") {
      return ShellResult(SE_ERR_NOASSOC);
    }
    if (lpFile == nullptr || *lpFile == '\0') {
      return ShellResult(SE_ERR_FNF);
    }
    fs::path file = marlin::win32::ToPosixPath(lpFile);
    // An absolute name ignores lpDirectory; "docs\a.pdf" with "/home" becomes "/home/docs/a.pdf".
    if (file.is_relative() && lpDirectory != nullptr && *lpDirectory != '\0') {
      file = fs::path(marlin::win32::ToPosixPath(lpDirectory)) / file;
    }
    std::error_code error;
    // With the error_code overload a failed query yields false instead of throwing, so it also
    // ends as SE_ERR_FNF.
    if (!fs::exists(file, error)) {
      return ShellResult(SE_ERR_FNF);
    }
    auto* service = marlin::desktop::GetService();
    if (service == nullptr) {
      return ShellResult(SE_ERR_NOASSOC);
    }
    return ShellResult(service->OpenDocument(file.string()));
  });
}
