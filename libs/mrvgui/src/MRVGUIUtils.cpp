#include "MRVGUIUtils.h"

#include <windows.h>

namespace {

constexpr const char* kAboutCaption = "About Marlin";
constexpr const char* kAboutLine =
    "Exports the 3D models of PDF documents to legacy VTK files for ParaView and VTK.";

}  // namespace

void MRVGUIUtils::About(const CString& title, const HWND* parent) {
  // Nothing may escape into the caller's module; the About box has no result to report.
  try {
    CString text = title;
    text += "\n";
    text += kAboutLine;
    MessageBoxA(parent != nullptr ? *parent : nullptr, text, kAboutCaption,
                MB_OK | MB_ICONINFORMATION);
  } catch (...) {
  }
}
