// The common file dialogs, answered by the desktop service.
#include <marlin_desktop.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "windows_path.h"

namespace {

thread_local DWORD dialog_error = 0;

// "Name\0*.x\0Other\0*.y\0\0" back to MFC's bar-separated "Name|*.x|Other|*.y||".
std::string BarSeparatedFilter(LPCSTR filter) {
  std::string bars;
  if (filter == nullptr) {
    return bars;
  }
  for (const char* entry = filter; *entry != '\0'; entry += std::strlen(entry) + 1) {
    bars.append(entry).push_back('|');
  }
  if (!bars.empty()) {
    bars.push_back('|');
  }
  return bars;
}

std::string InitialName(const OPENFILENAMEA& ofn) {
  if (ofn.lpstrFile == nullptr || ofn.nMaxFile == 0) {
    return {};
  }
  return std::string(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile));
}

// Copies text with its terminator into a buffer of capacity characters; false if it does not fit.
bool CopyOut(std::string_view text, LPSTR buffer, DWORD capacity) {
  if (buffer == nullptr || text.size() >= capacity) {
    return false;
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = '\0';
  return true;
}

}  // namespace

extern "C" {

BOOL APIENTRY GetSaveFileNameA(LPOPENFILENAMEA lpofn) {
  dialog_error = 0;
  if (lpofn == nullptr) {
    return FALSE;
  }
  auto* service = marlin::desktop::GetService();
  if (service == nullptr) {
    return FALSE;
  }
  marlin::desktop::SaveFileRequest request;
  request.title = lpofn->lpstrTitle != nullptr ? lpofn->lpstrTitle : "Save As";
  request.filter = BarSeparatedFilter(lpofn->lpstrFilter);
  request.default_ext = lpofn->lpstrDefExt != nullptr ? lpofn->lpstrDefExt : "";
  request.initial_name = InitialName(*lpofn);
  request.flags = lpofn->Flags;

  auto chosen = service->ChooseSaveFile(request);
  if (!chosen || chosen->empty()) {
    return FALSE;
  }
  std::string path = std::move(*chosen);
  // The dialog appends the default extension to a name typed without one.
  const std::size_t name_offset = path.size() - marlin::win32::FileNamePart(path).size();
  if (!request.default_ext.empty() && path.find('.', name_offset) == std::string::npos) {
    path += '.' + request.default_ext;
  }
  if (path.size() > 0xFFFF || !CopyOut(path, lpofn->lpstrFile, lpofn->nMaxFile)) {
    dialog_error = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  const std::size_t dot = path.rfind('.');
  lpofn->nFileOffset = static_cast<WORD>(name_offset);
  lpofn->nFileExtension =
      dot == std::string::npos || dot < name_offset ? 0 : static_cast<WORD>(dot + 1);
  if (lpofn->lpstrFileTitle != nullptr) {
    CopyOut(std::string_view(path).substr(name_offset), lpofn->lpstrFileTitle,
            lpofn->nMaxFileTitle);
  }
  return TRUE;
}

BOOL APIENTRY GetOpenFileNameA(LPOPENFILENAMEA /*lpofn*/) {
  dialog_error = 0;
  return FALSE;
}

DWORD APIENTRY CommDlgExtendedError(void) {
  return dialog_error;
}

}  // extern "C"
