// The output options on Windows: the module's own dialog resource (ZRLib80.rc).
#include <windows.h>

#include <string>

#include "ZRVTK.h"
#include "library_error.h"
#include "options_dialog_resource.h"
#include "output_options.h"
#include "system_message.h"

// The module's own base address, which is its instance handle.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace zrlib {
namespace {

// Runs the modal dialog for AskOutputOptions: `lparam` brings in the preselected option value, and
// EndDialog's second argument becomes DialogBoxParamA's result. Returning FALSE leaves a message
// to the default dialog handling.
INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      const int button = lparam == ZRVTK::OPTION_ASCII ? IDC_OPTION_ASCII : IDC_OPTION_BINARY;
      CheckRadioButton(dialog, IDC_OPTION_ASCII, IDC_OPTION_BINARY, button);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        // Ends with a button identifier rather than the option value: OPTION_ASCII is 0, which
        // DialogBoxParamA also returns for a failure.
        case IDOK:
          EndDialog(dialog, IsDlgButtonChecked(dialog, IDC_OPTION_ASCII) == BST_CHECKED
                                ? IDC_OPTION_ASCII
                                : IDC_OPTION_BINARY);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

OptionsAnswer AskOutputOptions(int& option, HWND owner) {
  const int preselected = IsKnownOption(option) ? option : ZRVTK::OPTION_BINARY;
  // Cleared first, so that a code left by some earlier call is not reported as the reason when the
  // dialog fails without setting one.
  SetLastError(ERROR_SUCCESS);
  // The template is looked up in this module through `__ImageBase`; a null instance would search
  // the host program's executable instead.
  const INT_PTR result =
      DialogBoxParamA(reinterpret_cast<HINSTANCE>(&__ImageBase),
                      MAKEINTRESOURCEA(IDD_OUTPUT_OPTIONS), owner, OptionsDialogProc, preselected);
  switch (result) {
    case IDC_OPTION_ASCII:
      option = ZRVTK::OPTION_ASCII;
      return OptionsAnswer::kChosen;
    case IDC_OPTION_BINARY:
      option = ZRVTK::OPTION_BINARY;
      return OptionsAnswer::kChosen;
    case IDCANCEL:
      return OptionsAnswer::kCancelled;
    // DialogBoxParamA returns 0 for an invalid owner window and -1 for other failures.
    case 0:
    case -1: {
      // Read before any string is built, since an allocation may change the last error.
      const DWORD error = GetLastError();
      SetLibraryError(std::string("Unable to show the VTK output options: ") +
                      (error != ERROR_SUCCESS ? SystemMessage(error) : "no dialog"));
      return OptionsAnswer::kCancelled;
    }
    default:
      SetLibraryError("The options dialog answered with an unknown choice (" +
                      std::to_string(result) + ")");
      return OptionsAnswer::kCancelled;
  }
}

}  // namespace zrlib
