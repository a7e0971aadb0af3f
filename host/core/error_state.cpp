/*
 * Keeps the plug-in's exception frames as a stack in which null entries are barriers. Raise writes
 * the code into the top frame but leaves it pushed; removing it is up to PopFrame or PopBarrier.
 * With a barrier on top or an empty stack, the error goes to the sink instead.
 */
#include "error_state.h"

#include "host_error.h"

namespace marlin::host {

void ErrorState::PushFrame(ASExceptionFrame* frame) {
  if (frame == nullptr) {
    throw HostError(genErrBadParm, "ASPushExceptionFrame was given no frame");
  }
  frame->errorCode = genErrNoError;
  frames_.push_back(frame);
}

void ErrorState::PopFrame() {
  if (frames_.empty() || frames_.back() == nullptr) {
    throw HostError(genErrBadParm, "ASPopExceptionFrame without a pushed frame");
  }
  frames_.pop_back();
}

void ErrorState::PushBarrier() {
  frames_.push_back(nullptr);
}

void ErrorState::PopBarrier() {
  // Frames the callback left pushed (it returned from inside DURING without popping) end
  // with it.
  while (!frames_.empty() && frames_.back() != nullptr) {
    frames_.pop_back();
  }
  // The loop ends at a barrier or at an empty stack; only the barrier still has to be removed.
  if (!frames_.empty()) {
    frames_.pop_back();
  }
}

void ErrorState::Raise(ASErrorCode code, const std::string& text) {
  // PushFrame presets genErrNoError, so storing that code would look like no error.
  if (code == genErrNoError) {
    code = genErrGeneral;
  }
  last_code_ = code;
  last_text_ = text.empty() ? ErrorCodeText(code) : text;
  if (!frames_.empty() && frames_.back() != nullptr) {
    frames_.back()->errorCode = code;
    return;
  }
  ++unhandled_count_;
  if (unhandled_sink_) {
    unhandled_sink_(last_text_);
  }
}

std::string ErrorState::TextFor(ASErrorCode code) const {
  if (code == last_code_ && !last_text_.empty()) {
    return last_text_;
  }
  return ErrorCodeText(code);
}

}  // namespace marlin::host
