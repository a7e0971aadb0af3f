// Catching failures raised by the host: DURING / HANDLER / END_HANDLER and ERRORCODE.
//
// How it works, and why. A host entry point never lets an exception of its own (nor a
// longjmp) leave it: it catches every failure inside, returns a failure value (null, zero,
// the null CosObj) and raises the error code on the host's side. If the plug-in has pushed
// an exception frame, the host stores the code in the innermost frame; if none is pushed,
// the host reports the failure itself as unhandled and the call simply returns its failure
// value.
//
// The call wrappers (AVAlertNote, CosDictGet, ... in the *Calls.h headers) look at the
// innermost frame after every call. When the host stored an error there, the wrapper
// throws an ASHostRaise_, a C++ exception private to the plug-in's own module: it is thrown
// by an inline wrapper compiled into the plug-in and caught by the HANDLER that the same
// module's DURING opened, so no exception ever crosses the boundary between the plug-in and
// the host. Destructors of the plug-in's objects between DURING and the failing call run as
// usual (unlike a longjmp over C++ frames).
//
//   DURING
//     ... calls into the host ...
//   HANDLER
//     ... ERRORCODE is the error raised; ASGetErrorString gives its text ...
//   END_HANDLER
//
// Returning from inside DURING pops the frame (E_RETURN / E_RTRN_VOID exist for familiarity).
// RERAISE() raises the handled error again to the next enclosing DURING; with none, the host
// reports it as unhandled and RERAISE() returns.
//
// The host never calls back into the plug-in from inside one of its entry points, and when it
// calls a plug-in callback (menu item, button, handshake) it starts a fresh frame chain, so a
// frame pushed outside that callback never receives errors raised inside it.
#ifndef MARLIN_SDK_ACROBAT_PIEXCEPT_H
#define MARLIN_SDK_ACROBAT_PIEXCEPT_H

#include <type_traits>

#include "CoreProcs.h"
#include "PIRequir.h"

// The exception the wrappers throw inside the plug-in's module. Never caught by the host.
struct ASHostRaise_ {
  ASErrorCode code;
};

// Innermost frame pushed by this module, and the code of the error handled last.
inline ASExceptionFrame* gASInnermostFrame_ = nullptr;
inline ASErrorCode gASHandledError_ = genErrNoError;

// Raises an error found on this side of the boundary (for instance an entry point the host
// does not serve): a branch to the innermost HANDLER when a frame is pushed, nothing otherwise.
inline void ASRaiseLocal_(ASErrorCode code) {
  if (gASInnermostFrame_ != nullptr) {
    gASHandledError_ = code;
    throw ASHostRaise_{code};
  }
}

// After each call: turns an error the host stored in the innermost frame into a branch.
inline void ASRaiseIfPending_() {
  ASExceptionFrame* frame = gASInnermostFrame_;
  if (frame != nullptr && frame->errorCode != genErrNoError) {
    const ASErrorCode code = frame->errorCode;
    frame->errorCode = genErrNoError;
    gASHandledError_ = code;
    throw ASHostRaise_{code};
  }
}

// Looks up an entry point; null when the table or the entry is missing.
template <typename Proto>
inline Proto ASHFTEntry_(HFT table, Selector sel) {
  return table != nullptr ? reinterpret_cast<Proto>(table[sel]) : nullptr;
}

// Calls an entry point and checks for a raised error afterwards.
template <typename Fn, typename... Args>
inline auto ASCallChecked_(Fn fn, Args... args) -> decltype(fn(args...)) {
  using Result = decltype(fn(args...));
  if (fn == nullptr) {
    ASRaiseLocal_(genErrNotImplemented);
    if constexpr (!std::is_void_v<Result>) {
      return Result{};
    } else {
      return;
    }
  }
  if constexpr (std::is_void_v<Result>) {
    fn(args...);
    ASRaiseIfPending_();
  } else {
    Result result = fn(args...);
    ASRaiseIfPending_();
    return result;
  }
}

// Pushes a frame with the host for the lifetime of one DURING block.
class ASExceptionFrameGuard_ {
 public:
  ASExceptionFrameGuard_() : previous_(gASInnermostFrame_) {
    if (auto push = ASHFTEntry_<ASPushExceptionFrameSELPROTO>(gCoreHFT, ASPushExceptionFrameSEL)) {
      push(&frame_);
    }
    gASInnermostFrame_ = &frame_;
  }
  ~ASExceptionFrameGuard_() {
    if (auto pop = ASHFTEntry_<ASPopExceptionFrameSELPROTO>(gCoreHFT, ASPopExceptionFrameSEL)) {
      pop();
    }
    gASInnermostFrame_ = previous_;
  }
  ASExceptionFrameGuard_(const ASExceptionFrameGuard_&) = delete;
  ASExceptionFrameGuard_& operator=(const ASExceptionFrameGuard_&) = delete;

 private:
  ASExceptionFrame frame_{genErrNoError, nullptr};
  ASExceptionFrame* previous_;
};

#define AS_FRAME_CONCAT2_(a, b) a##b
#define AS_FRAME_CONCAT_(a, b) AS_FRAME_CONCAT2_(a, b)

#define DURING \
  {            \
    try {      \
      ASExceptionFrameGuard_ AS_FRAME_CONCAT_(asFrame_, __LINE__);
#define HANDLER \
  }             \
  catch (const ASHostRaise_&) {
#define END_HANDLER \
  }                 \
  }
#define ERRORCODE (gASHandledError_)
#define E_RETURN(x) return (x)
#define E_RTRN_VOID return
#define RERAISE() ASRaise(ERRORCODE)

#endif  // MARLIN_SDK_ACROBAT_PIEXCEPT_H
