#include "dialog_answers.h"

#include <commdlg.h>
#include <dlgs.h>

#include <array>
#include <cstring>

namespace marlin::host {
namespace {

// The answerer of this thread: the hook procedure has no context of its own.
thread_local DialogAnswerer* current_answerer = nullptr;

// The static control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;

std::string TextOf(HWND window) {
  std::array<char, 1024> text{};
  GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
  return text.data();
}

bool IsDialogWindow(HWND window) {
  std::array<char, 16> class_name{};
  GetClassNameA(window, class_name.data(), static_cast<int>(class_name.size()));
  return std::strcmp(class_name.data(), "#32770") == 0;
}

// The save dialog's file name box: the combo box of the Explorer style, the edit box of the old.
HWND FileNameBox(HWND dialog) {
  HWND box = GetDlgItem(dialog, cmb13);
  return box != nullptr ? box : GetDlgItem(dialog, edt1);
}

struct ButtonSearch {
  const char* text;
  HWND found;
};

BOOL CALLBACK MatchButton(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<ButtonSearch*>(data);
  std::array<char, 16> class_name{};
  GetClassNameA(child, class_name.data(), static_cast<int>(class_name.size()));
  if (_stricmp(class_name.data(), "Button") == 0 && TextOf(child) == search->text) {
    search->found = child;
    return FALSE;
  }
  return TRUE;
}

// The dialog's button whose caption is text, or null.
HWND ButtonTitled(HWND dialog, const char* text) {
  ButtonSearch search{text, nullptr};
  EnumChildWindows(dialog, &MatchButton, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

// Presses a button the way its click does: the dialog gets the command after its own
// initialisation is over, from its message loop.
void DialogAnswerer::Press(HWND dialog, int id) {
  if (id == IDCANCEL || id == IDNO) {
    declined_ = true;
  }
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

DialogAnswerer::DialogAnswerer(DialogAnswers answers)
    : answers_(std::move(answers)), previous_(current_answerer) {
  hook_ = SetWindowsHookExA(WH_CALLWNDPROCRET, &AfterWindowProc, nullptr, GetCurrentThreadId());
  if (hook_ != nullptr) {
    current_answerer = this;
  }
}

DialogAnswerer::~DialogAnswerer() {
  if (hook_ != nullptr) {
    UnhookWindowsHookEx(hook_);
    current_answerer = previous_;
  }
}

LRESULT CALLBACK DialogAnswerer::AfterWindowProc(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && current_answerer != nullptr) {
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
    // A dialog is answered once its own initialisation has set it up.
    if (message->message == WM_INITDIALOG && IsDialogWindow(message->hwnd) &&
        (GetWindowLongA(message->hwnd, GWL_STYLE) & WS_CHILD) == 0) {
      current_answerer->Answer(message->hwnd);
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

void DialogAnswerer::Answer(HWND dialog) {
  ShownDialog shown{DialogKind::kOther, TextOf(dialog), {}};
  HWND ascii = ButtonTitled(dialog, "ASCII");
  HWND binary = ButtonTitled(dialog, "BINARY");
  if (HWND file_name = FileNameBox(dialog)) {
    shown.kind = DialogKind::kSave;
    shown.text = TextOf(file_name);
    if (answers_.save_path) {
      SetWindowTextA(file_name, answers_.save_path->c_str());
      save_dialog_ = dialog;
      Press(dialog, IDOK);
    } else {
      Press(dialog, IDCANCEL);
    }
  } else if (ascii != nullptr && binary != nullptr) {
    shown.kind = DialogKind::kOptions;
    SendMessageA(ascii, BM_SETCHECK, answers_.ascii ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA(binary, BM_SETCHECK, answers_.ascii ? BST_UNCHECKED : BST_CHECKED, 0);
    Press(dialog, answers_.cancel_options ? IDCANCEL : IDOK);
  } else if (HWND text = GetDlgItem(dialog, kMessageBoxTextId)) {
    shown.kind = DialogKind::kMessage;
    shown.text = TextOf(text);
    if (GetDlgItem(dialog, IDYES) != nullptr) {
      Press(dialog, answers_.answer_yes ? IDYES : IDNO);
      if (!answers_.answer_yes && save_dialog_ != nullptr && IsWindow(save_dialog_)) {
        Press(save_dialog_, IDCANCEL);
      }
    } else {
      Press(dialog, GetDlgItem(dialog, IDOK) != nullptr ? IDOK : IDCANCEL);
    }
  } else {
    Press(dialog, IDCANCEL);
  }
  shown_.push_back(std::move(shown));
}

}  // namespace marlin::host
