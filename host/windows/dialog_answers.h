// Answers, as a user would, the dialogs that open on this thread while an answerer lives: the
// plug-in's save dialog, the VTK output options of ZRLib80.dll and message boxes (the About box,
// the question whether to replace a file). The answers are fixed beforehand; each dialog is
// recorded with what it showed. A dialog nobody expected is cancelled, so that nothing waits
// for a user who is not there.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace marlin::host {

struct DialogAnswers {
  // The save dialog: the file name to give, or cancel when there is none.
  std::optional<std::string> save_path;
  // The output options: ASCII rather than BINARY, or cancel.
  bool ascii = false;
  bool cancel_options = false;
  // A message box that asks Yes or No (replace an existing file?) is answered Yes, else No.
  bool answer_yes = false;
};

enum class DialogKind { kSave, kOptions, kMessage, kOther };

struct ShownDialog {
  DialogKind kind = DialogKind::kOther;
  std::string title;
  // The save dialog's suggested file name; a message box's text.
  std::string text;
};

class DialogAnswerer {
 public:
  // Starts answering on the calling thread; false from active() when the hook could not be set.
  explicit DialogAnswerer(DialogAnswers answers);
  ~DialogAnswerer();
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  bool active() const { return hook_ != nullptr; }
  const std::vector<ShownDialog>& shown() const { return shown_; }
  // Some dialog was cancelled or answered No.
  bool declined() const { return declined_; }

 private:
  static LRESULT CALLBACK AfterWindowProc(int code, WPARAM wparam, LPARAM lparam);
  void Answer(HWND dialog);
  void Press(HWND dialog, int id);

  DialogAnswers answers_;
  std::vector<ShownDialog> shown_;
  bool declined_ = false;
  // The last save dialog given a file name: No to replacing the file cancels it too, where a
  // user would be left in the dialog to choose another name.
  HWND save_dialog_ = nullptr;
  HHOOK hook_ = nullptr;
  DialogAnswerer* previous_ = nullptr;
};

}  // namespace marlin::host
