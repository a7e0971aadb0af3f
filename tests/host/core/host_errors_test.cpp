// Failures inside the host reach the plug-in as errors it catches with DURING/HANDLER; without
// a handler they are reported by the host and the call returns its failure value.
#include <gtest/gtest.h>

#include "host_test_support.h"

namespace marlin::host::testing {
namespace {

// Gives the first stream that ThreeDStreams finds in the active document. When there is none it
// returns CosObj{0, 0}, because front() on an empty vector is undefined.
CosObj FirstThreeDStream() {
  std::vector<CosObj> streams = ThreeDStreams();
  return streams.empty() ? CosObj{0, 0} : streams.front();
}

// The returned C string is copied into a std::string before the local buffer goes out of scope, so
// the result outlives the buffer.
std::string ErrorText(ASErrorCode code) {
  char text[256];
  return ASGetErrorString(code, text, sizeof text);
}

struct CaughtError {
  bool caught = false;
  ASErrorCode code = 0;
  std::string text;
  // Set only on the line after the body, so it stays false when a raise leaves the body early.
  bool reached_after_failure = false;
};

// Runs the body inside one DURING frame and records what the handler sees. The code and text are
// taken inside the handler, while ERRORCODE still belongs to this error.
template <typename Body>
CaughtError RunDuring(Body body) {
  CaughtError result;
  DURING
  body();
  result.reached_after_failure = true;
  HANDLER
  result.caught = true;
  result.code = ERRORCODE;
  result.text = ErrorText(ERRORCODE);
  END_HANDLER
  return result;
}

// The damage is in the compressed data, not in the dictionaries, so the stream is found normally
// and the error comes from CosStreamOpenStm, before any read.
TEST(HostErrors, DamagedFlateStreamIsCaughtWhenOpened) {
  InstalledHost installed;
  installed.Open("h02_prc_damaged_flate.pdf");
  CosObj stream = FirstThreeDStream();
  CaughtError error = RunDuring([&] { CosStreamOpenStm(stream, cosOpenFiltered); });
  EXPECT_TRUE(error.caught);
  EXPECT_FALSE(error.reached_after_failure);
  EXPECT_EQ(error.code, cosErrReadError);
  EXPECT_NE(error.text.find("cannot be read"), std::string::npos) << error.text;
  // A raise leaves the body without reaching its end, so the depth shows that the frame was still
  // popped. The unhandled count shows that a caught error is not also reported.
  EXPECT_EQ(installed.host().errors.frame_depth(), 0);
  EXPECT_EQ(installed.host().errors.unhandled_count(), 0);
}

// CosDictGet returns the integer without complaint; the raise comes from CosNameValue, and its
// text names the type that was found.
TEST(HostErrors, SubtypeThatIsNotANameIsCaught) {
  InstalledHost installed;
  installed.Open("h03_subtype_not_a_name.pdf");
  CosObj stream = FirstThreeDStream();
  CaughtError error =
      RunDuring([&] { CosNameValue(CosDictGet(stream, ASAtomFromString("Subtype"))); });
  EXPECT_TRUE(error.caught);
  EXPECT_EQ(error.code, cosErrExpectedName);
  EXPECT_NE(error.text.find("an integer"), std::string::npos) << error.text;
}

TEST(HostErrors, UnknownFilterIsCaught) {
  InstalledHost installed;
  installed.Open("h04_prc_unknown_filter.pdf");
  CosObj stream = FirstThreeDStream();
  CaughtError error = RunDuring([&] { CosStreamOpenStm(stream, cosOpenFiltered); });
  EXPECT_TRUE(error.caught);
  EXPECT_NE(error.text.find("MarlinUnknownDecode"), std::string::npos) << error.text;
}

TEST(HostErrors, HandlesThatAreNotTheHostsAreRefused) {
  InstalledHost installed;
  char not_a_stream[16] = {};
  // The address of a plain array serves as the stream handle. The host has to refuse it as a bad
  // parameter instead of using it as a stream.
  CaughtError error =
      RunDuring([&] { ASStmRead(not_a_stream, 1, 1, reinterpret_cast<ASStm>(not_a_stream)); });
  EXPECT_TRUE(error.caught);
  EXPECT_EQ(error.code, genErrBadParm);
}

TEST(HostErrors, InnerHandlerTakesTheErrorAndReraiseReachesTheOuter) {
  InstalledHost installed;
  installed.Open("h03_subtype_not_a_name.pdf");
  CosObj stream = FirstThreeDStream();
  bool inner = false;
  bool outer = false;
  DURING
  DURING
  CosNameValue(CosDictGet(stream, ASAtomFromString("Subtype")));
  HANDLER
  inner = true;
  // Passes the same error on to the next frame out, so the outer handler must still see
  // cosErrExpectedName. With both handlers done, the depth is back to 0.
  RERAISE();
  END_HANDLER
  HANDLER
  outer = ERRORCODE == cosErrExpectedName;
  END_HANDLER
  EXPECT_TRUE(inner);
  EXPECT_TRUE(outer);
  EXPECT_EQ(installed.host().errors.frame_depth(), 0);
}

// The same failing call as above but with no frame open: the raise has nowhere to go, so the call
// itself returns, with ASAtomNull, and the host counts one unhandled error.
TEST(HostErrors, WithoutAHandlerTheHostReportsAndTheCallReturnsItsFailureValue) {
  InstalledHost installed;
  installed.Open("h03_subtype_not_a_name.pdf");
  CosObj stream = FirstThreeDStream();
  const ASAtom atom = CosNameValue(CosDictGet(stream, ASAtomFromString("Subtype")));
  EXPECT_EQ(atom, ASAtomNull);
  EXPECT_EQ(installed.host().errors.unhandled_count(), 1);
}

TEST(HostErrors, ARaiseInsideAPlugInCallbackNeverReachesAFrameOutsideIt) {
  InstalledHost installed;
  installed.Open("h03_subtype_not_a_name.pdf");
  // Execute is a plain function that cannot capture locals, so the stream reaches it through a
  // static.
  static CosObj stream;
  stream = FirstThreeDStream();
  struct Proc {
    static void Execute(void*) { CosNameValue(CosDictGet(stream, ASAtomFromString("Subtype"))); }
  };
  ProcBinding execute{ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(&Proc::Execute)),
                      nullptr};
  bool caught_outside = false;
  DURING
  installed.host().RunExecute(execute);
  HANDLER
  caught_outside = true;
  END_HANDLER
  EXPECT_FALSE(caught_outside);
  EXPECT_EQ(installed.host().errors.unhandled_count(), 1);
}

TEST(HostErrors, TheErrorStringOfTheLastErrorIsItsDetailedText) {
  InstalledHost installed;
  char buffer[8];
  installed.host().errors.Raise(pdErrBadFile, "a long detailed text");
  // Eight bytes hold seven characters and the terminator, so the text is cut to "a long ",
  // trailing space included.
  EXPECT_STREQ(ASGetErrorString(pdErrBadFile, buffer, sizeof buffer), "a long ");
  char other[128];
  // This code is not the last one raised, so it gets its general text and not the detail stored
  // for pdErrBadFile.
  EXPECT_STREQ(ASGetErrorString(cosErrExpectedName, other, sizeof other),
               "An object that should be a name is not");
}

}  // namespace
}  // namespace marlin::host::testing
