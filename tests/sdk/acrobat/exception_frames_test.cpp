// DURING / HANDLER / END_HANDLER, ERRORCODE, RERAISE and the early returns, against a Core table
// in miniature that keeps the host's side of the contract: it holds the frames pushed with it,
// stores a raised error in the innermost one, and reports an error raised with none pushed.
#include <gtest/gtest.h>

#include <array>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "PIHeaders.h"

namespace {

struct CoreHost {
  std::vector<ASExceptionFrame*> frames;
  int unhandled = 0;
  // Raised by the next ASAtomFromString, which then returns the host's failure value.
  ASErrorCode next_failure = genErrNoError;
};
CoreHost* g_host = nullptr;

constexpr ASAtom kAtom = 7;

ACCB1 void ACCB2 PushFrame(ASExceptionFrame* frame) {
  g_host->frames.push_back(frame);
}
ACCB1 void ACCB2 PopFrame() {
  if (!g_host->frames.empty()) {
    g_host->frames.pop_back();
  }
}
ACCB1 void ACCB2 RaiseError(ASErrorCode code) {
  if (g_host->frames.empty()) {
    ++g_host->unhandled;
  } else {
    g_host->frames.back()->errorCode = code;
  }
}
ACCB1 ASAtom ACCB2 AtomFromString(const char*) {
  const ASErrorCode failure = std::exchange(g_host->next_failure, genErrNoError);
  if (failure != genErrNoError) {
    RaiseError(failure);
    return ASAtomNull;
  }
  return kAtom;
}

template <typename Proc>
HFTEntry Entry(Proc proc) {
  return reinterpret_cast<HFTEntry>(proc);
}

class ExceptionFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    core_[ASPushExceptionFrameSEL] = Entry(&PushFrame);
    core_[ASPopExceptionFrameSEL] = Entry(&PopFrame);
    core_[ASRaiseSEL] = Entry(&RaiseError);
    core_[ASAtomFromStringSEL] = Entry(&AtomFromString);
    g_host = &host_;
    gCoreHFT = core_.data();
  }
  void TearDown() override {
    // Whatever the test did, every frame it pushed is gone on both sides.
    EXPECT_TRUE(host_.frames.empty());
    EXPECT_EQ(gASInnermostFrame_, nullptr);
    gCoreHFT = nullptr;
    g_host = nullptr;
  }

  // A host call that fails with `code`.
  ASAtom FailingCall(ASErrorCode code) {
    host_.next_failure = code;
    return ASAtomFromString("fails");
  }

  CoreHost host_;
  std::array<HFTEntry, CoreNUMSELECTORS> core_{};
};

TEST_F(ExceptionFrames, ABodyThatDoesNotFailRunsToItsEndWithItsFramePushed) {
  ASAtom atom = ASAtomNull;
  std::size_t frames_inside = 0;
  bool handled = false;
  DURING
  atom = ASAtomFromString("fine");
  frames_inside = host_.frames.size();
  HANDLER
  handled = true;
  END_HANDLER
  EXPECT_EQ(atom, kAtom);
  EXPECT_EQ(frames_inside, 1u);
  EXPECT_FALSE(handled);
}

TEST_F(ExceptionFrames, AFailureLeavesTheBodyUnwindsItsObjectsAndHandsTheHandlerItsCode) {
  struct Witness {
    std::vector<std::string>& events;
    ~Witness() { events.push_back("unwound"); }
  };
  for (const ASErrorCode code : {genErrBadParm, cosErrReadError, pdErrBadFile}) {
    SCOPED_TRACE(code);
    std::vector<std::string> events;
    DURING
    Witness witness{events};
    FailingCall(code);
    events.push_back("after the failing call");
    HANDLER
    events.push_back("handler " + std::to_string(ERRORCODE));
    END_HANDLER
    EXPECT_EQ(events, (std::vector<std::string>{"unwound", "handler " + std::to_string(code)}));
    EXPECT_EQ(host_.unhandled, 0);
  }
}

TEST_F(ExceptionFrames, TheInnermostHandlerTakesTheErrorAndReraiseHandsItOneLevelOut) {
  ASErrorCode inner = genErrNoError;
  ASErrorCode middle = genErrNoError;
  bool middle_went_on = false;
  bool outer_handled = false;
  // clang-format off
  DURING
    DURING
      DURING
        FailingCall(cosErrExpectedDict);
      HANDLER
        inner = ERRORCODE;
        RERAISE();
      END_HANDLER
    HANDLER
      middle = ERRORCODE;
    END_HANDLER
    middle_went_on = true;
  HANDLER
    outer_handled = true;
  END_HANDLER
  // clang-format on
  EXPECT_EQ(inner, cosErrExpectedDict);
  EXPECT_EQ(middle, cosErrExpectedDict);
  EXPECT_TRUE(middle_went_on);
  EXPECT_FALSE(outer_handled);
  EXPECT_EQ(host_.unhandled, 0);
}

TEST_F(ExceptionFrames, AFailureInsideAHandlerGoesToTheEnclosingDuringNotBackToItself) {
  int inner_runs = 0;
  bool inner_finished = false;
  ASErrorCode outer = genErrNoError;
  // clang-format off
  DURING
    DURING
      FailingCall(fileErrRead);
    HANDLER
      ++inner_runs;
      FailingCall(genErrNoMemory);
      inner_finished = true;
    END_HANDLER
  HANDLER
    outer = ERRORCODE;
  END_HANDLER
  // clang-format on
  EXPECT_EQ(inner_runs, 1);
  EXPECT_FALSE(inner_finished);
  EXPECT_EQ(outer, genErrNoMemory);

  // With no DURING around it, the handler's failing call returns and the handler goes on.
  inner_finished = false;
  DURING
  FailingCall(fileErrRead);
  HANDLER
  EXPECT_EQ(FailingCall(genErrNoMemory), ASAtomNull);
  inner_finished = true;
  END_HANDLER
  EXPECT_TRUE(inner_finished);
  EXPECT_EQ(host_.unhandled, 1);
}

TEST_F(ExceptionFrames, WithoutAFrameTheCallReturnsItsFailureValueAndTheHostReportsTheError) {
  EXPECT_EQ(FailingCall(pdErrBadAnnotation), ASAtomNull);
  EXPECT_EQ(host_.unhandled, 1);
  // Raising again with nothing to catch it is reported too, and returns.
  RERAISE();
  EXPECT_EQ(host_.unhandled, 2);
  EXPECT_EQ(ASAtomFromString("fine"), kAtom);
}

// Each way out of a body before its end; the frame must not outlive the block.
ASAtom ReturnFromInside() {
  DURING
  E_RETURN(ASAtomFromString("fine"));
  HANDLER
  END_HANDLER
  return ASAtomNull;
}
bool g_void_return_reached_end = false;
void ReturnVoidFromInside() {
  DURING
  E_RTRN_VOID;
  HANDLER
  END_HANDLER
  g_void_return_reached_end = true;
}
int LeaveLoopsFromInside() {
  int rounds = 0;
  for (int i = 0; i < 3; ++i) {
    DURING
    ++rounds;
    if (i == 0) {
      continue;
    }
    break;
    HANDLER
    END_HANDLER
  }
  return rounds;
}

TEST_F(ExceptionFrames, LeavingABodyEarlyPopsItsFrame) {
  EXPECT_EQ(ReturnFromInside(), kAtom);
  EXPECT_TRUE(host_.frames.empty());
  ReturnVoidFromInside();
  EXPECT_FALSE(g_void_return_reached_end);
  EXPECT_TRUE(host_.frames.empty());
  EXPECT_EQ(LeaveLoopsFromInside(), 2);
  EXPECT_TRUE(host_.frames.empty());
  // A failure afterwards finds no stale frame: it is the host's to report.
  EXPECT_EQ(FailingCall(genErrGeneral), ASAtomNull);
  EXPECT_EQ(host_.unhandled, 1);
}

TEST_F(ExceptionFrames, OtherExceptionsPassTheHandlerByAndStillPopTheFrame) {
  bool handled = false;
  auto body = [&] {
    DURING
    throw std::bad_alloc();
    HANDLER
    handled = true;
    END_HANDLER
  };
  EXPECT_THROW(body(), std::bad_alloc);
  EXPECT_FALSE(handled);
}

TEST_F(ExceptionFrames, AnEntryPointTheHostDoesNotServeIsNotImplemented) {
  core_[ASAtomFromStringSEL] = nullptr;
  ASErrorCode code = genErrNoError;
  DURING
  ASAtomFromString("anything");
  HANDLER
  code = ERRORCODE;
  END_HANDLER
  EXPECT_EQ(code, genErrNotImplemented);
  // Outside a DURING the call does nothing and is nobody's to report.
  ASAtomFromString("anything");
  EXPECT_EQ(host_.unhandled, 0);
}

TEST_F(ExceptionFrames, WithoutACoreTableTheBlocksStillCatchWhatThePlugInRaises) {
  gCoreHFT = nullptr;
  ASErrorCode code = genErrNoError;
  DURING
  AVAlertNote("no table");
  HANDLER
  code = ERRORCODE;
  END_HANDLER
  EXPECT_EQ(code, genErrNotImplemented);
}

}  // namespace
