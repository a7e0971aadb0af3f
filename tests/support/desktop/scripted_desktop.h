#pragma once

// The desktop service as a test's user: the dialogs are answered from a script, and every
// question and message is recorded. Installed as the process's desktop service for its
// lifetime.
#include <marlin_desktop.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace marlin::test {

class ScriptedDesktop : public marlin::desktop::Service {
 public:
  // Until told otherwise, the user cancels the save dialog and every choice, and opening a
  // document succeeds.
  ScriptedDesktop() { marlin::desktop::SetService(this); }
  ~ScriptedDesktop() override { marlin::desktop::SetService(nullptr); }
  ScriptedDesktop(const ScriptedDesktop&) = delete;
  ScriptedDesktop& operator=(const ScriptedDesktop&) = delete;

  // The save dialog's answer, with whether replacing an existing file was confirmed; none: the
  // user cancels.
  void AnswerSaveWith(std::optional<std::string> path, bool replace_confirmed = false) {
    save_path_ = std::move(path);
    replace_confirmed_ = replace_confirmed;
  }
  // The chosen entry of every choice; none: the user cancels.
  void AnswerChoicesWith(std::optional<int> choice) { choice_ = choice; }
  // What opening a document returns (a ShellExecute result).
  void AnswerOpenWith(int result) { open_result_ = result; }

  std::optional<marlin::desktop::SaveFileAnswer> ChooseSaveFile(
      const marlin::desktop::SaveFileRequest& request) noexcept override {
    save_requests.push_back(request);
    if (!save_path_) {
      return std::nullopt;
    }
    return marlin::desktop::SaveFileAnswer{*save_path_, replace_confirmed_};
  }
  std::optional<int> Choose(const std::string& title, const std::string& prompt,
                            const std::vector<std::string>& choices,
                            int default_index) noexcept override {
    questions.push_back(Question{title, prompt, choices, default_index});
    return choice_;
  }
  void ShowMessage(const std::string& title, const std::string& text) noexcept override {
    messages.emplace_back(title, text);
  }
  int OpenDocument(const std::string& path) noexcept override {
    opened.push_back(path);
    return open_result_;
  }

  struct Question {
    std::string title;
    std::string prompt;
    std::vector<std::string> choices;
    int default_index;
  };
  std::vector<marlin::desktop::SaveFileRequest> save_requests;
  std::vector<Question> questions;
  // Title and text of each message shown.
  std::vector<std::pair<std::string, std::string>> messages;
  std::vector<std::string> opened;

 private:
  std::optional<std::string> save_path_;
  bool replace_confirmed_ = false;
  std::optional<int> choice_;
  int open_result_ = 42;
};

}  // namespace marlin::test
