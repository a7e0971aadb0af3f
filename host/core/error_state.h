// The host's side of the plug-in's exception frames.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CoreExpT.h"

namespace marlin::host {

class ErrorState {
 public:
  // Called with the text of an error raised while no frame of the plug-in can take it.
  using UnhandledSink = std::function<void(const std::string&)>;

  void SetUnhandledSink(UnhandledSink sink) { unhandled_sink_ = std::move(sink); }

  void PushFrame(ASExceptionFrame* frame);
  void PopFrame();
  // Around every call of a plug-in callback: frames pushed outside the callback must not
  // receive errors raised inside it (they would unwind through the host).
  void PushBarrier();
  void PopBarrier();

  // Raises an error: stored in the innermost frame when there is one inside the current
  // barrier, otherwise reported as unhandled.
  void Raise(ASErrorCode code, const std::string& text);

  ASErrorCode last_code() const { return last_code_; }
  const std::string& last_text() const { return last_text_; }
  // The detailed text for the error raised last, the fixed text for any other code.
  std::string TextFor(ASErrorCode code) const;
  int unhandled_count() const { return unhandled_count_; }
  int frame_depth() const { return static_cast<int>(frames_.size()); }

 private:
  std::vector<ASExceptionFrame*> frames_;  // a null entry is a barrier
  ASErrorCode last_code_ = genErrNoError;
  std::string last_text_;
  int unhandled_count_ = 0;
  UnhandledSink unhandled_sink_;
};

}  // namespace marlin::host
