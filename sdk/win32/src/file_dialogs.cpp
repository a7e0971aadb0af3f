// The common file dialogs, answered by the desktop service.
#include <marlin_desktop.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "windows_path.h"

namespace {

thread_local DWORD dialog_error = 0;

// The last save dialog's decision, for the writer that acts on the path it returned.
struct SaveDecision {
  std::mutex mutex;
  bool known = false;
  std::string path;
  bool replace_confirmed = false;
};

SaveDecision& LastSaveDecision() {
  static SaveDecision decision;
  return decision;
}

void ForgetSaveDecision() noexcept {
  SaveDecision& decision = LastSaveDecision();
  const std::lock_guard lock(decision.mutex);
  decision.known = false;
}

void RememberSaveDecision(const std::string& path, bool replace_confirmed) noexcept {
  SaveDecision& decision = LastSaveDecision();
  const std::lock_guard lock(decision.mutex);
  try {
    decision.path = path;
    decision.replace_confirmed = replace_confirmed;
    decision.known = true;
  } catch (...) {
    decision.known = false;
  }
}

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
  try {
    dialog_error = 0;
    ForgetSaveDecision();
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
    request.max_path = lpofn->lpstrFile != nullptr && lpofn->nMaxFile > 0 ? lpofn->nMaxFile - 1 : 0;

    auto chosen = service->ChooseSaveFile(request);
    if (!chosen || chosen->path.empty()) {
      return FALSE;
    }
    std::string path = std::move(chosen->path);
    bool replace_confirmed = chosen->replace_confirmed;
    // The dialog appends the default extension to a name typed without one; a confirmation
    // given for the name without it is not one for the new name.
    const std::size_t name_offset = path.size() - marlin::win32::FileNamePart(path).size();
    if (!request.default_ext.empty() && path.find('.', name_offset) == std::string::npos) {
      path += '.' + request.default_ext;
      replace_confirmed = false;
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
    RememberSaveDecision(path, replace_confirmed);
    return TRUE;
  } catch (...) {
    // Memory ran out while the answer was prepared.
    dialog_error = CDERR_MEMALLOCFAILURE;
    return FALSE;
  }
}

BOOL APIENTRY GetOpenFileNameA(LPOPENFILENAMEA /*lpofn*/) {
  dialog_error = 0;
  return FALSE;
}

DWORD APIENTRY CommDlgExtendedError(void) {
  return dialog_error;
}

}  // extern "C"

namespace marlin::desktop {

Replacement ReplacementChosenFor(const char* path) noexcept {
  SaveDecision& decision = LastSaveDecision();
  const std::lock_guard lock(decision.mutex);
  if (path == nullptr || !decision.known || decision.path != path) {
    return Replacement::kUnknown;
  }
  return decision.replace_confirmed ? Replacement::kConfirmed : Replacement::kNotConfirmed;
}

}  // namespace marlin::desktop
