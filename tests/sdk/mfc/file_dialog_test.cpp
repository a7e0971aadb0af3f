/*
 * Runs CFileDialog without a screen: a ScriptedDesktop stands in for the user, so DoModal sends
 * its request there and gets back a path or a cancellation. The tests then look at both ends, the
 * request the desktop recorded and the path, error code or replacement decision the dialog left
 * behind. The answer has to be scripted before DoModal runs, and the ScriptedDesktop must still be
 * alive at that point.
 */
#include <afxdlgs.h>
#include <gtest/gtest.h>
#include <marlin_desktop.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scripted_desktop.h"

namespace {

TEST(FileDialogTest, AsksWithTheDialogsSettings) {
  marlin::test::ScriptedDesktop user;
  user.AnswerSaveWith("/data/model.vtk");
  CFileDialog dialog(FALSE, "vtk", "Export.vtk", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Visualization Toolkit VTK Files (*.vtk)|*.vtk||", nullptr);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  ASSERT_EQ(user.save_requests.size(), 1u);
  const auto& request = user.save_requests.front();
  // The desktop receives the filter in its original form with bars, unlike m_ofn, where the
  // entries are separated by NULs.
  EXPECT_EQ(request.filter, "Visualization Toolkit VTK Files (*.vtk)|*.vtk||");
  EXPECT_EQ(request.default_ext, "vtk");
  EXPECT_EQ(request.initial_name, "Export.vtk");
  EXPECT_EQ(request.flags, static_cast<unsigned long>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
  EXPECT_STREQ(dialog.GetPathName(), "/data/model.vtk");
  EXPECT_STREQ(dialog.GetFileName(), "model.vtk");
  EXPECT_STREQ(dialog.GetFileExt(), "vtk");
}

TEST(FileDialogTest, FilterReachesTheDialogNulSeparated) {
  CFileDialog dialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY, "A (*.a)|*.a|B|*.b;*.c||");
  const char* filter = dialog.m_ofn.lpstrFilter;
  std::vector<std::string> entries;
  // Each entry ends in a NUL and an empty entry ends the list. The step runs after the body, so
  // entries.back() is the entry just read: "A (*.a)" has 7 characters, and the next one starts 8
  // further on.
  for (const char* entry = filter; *entry != '\0'; entry += entries.back().size() + 1) {
    entries.emplace_back(entry);
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"A (*.a)", "*.a", "B", "*.b;*.c"}));
}

struct ExtensionCase {
  const char* typed;
  const char* path;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the typed name for a
// failing case instead of the struct's raw bytes.
void PrintTo(const ExtensionCase& c, std::ostream* os) {
  *os << '"' << c.typed << '"';
}

class DefaultExtensionTest : public testing::TestWithParam<ExtensionCase> {};

TEST_P(DefaultExtensionTest, IsAppendedOnlyToANameWithoutExtension) {
  marlin::test::ScriptedDesktop user;
  user.AnswerSaveWith(GetParam().typed);
  CFileDialog dialog(FALSE, "vtk", "Export.vtk", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Visualization Toolkit VTK Files (*.vtk)|*.vtk||");
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_STREQ(dialog.GetPathName(), GetParam().path);
}

// The last two cases have a dot in a directory name only. It must not count as an extension,
// whether the separator is a slash or a backslash.
INSTANTIATE_TEST_SUITE_P(TypedNames, DefaultExtensionTest,
                         testing::Values(ExtensionCase{"/out/part", "/out/part.vtk"},
                                         ExtensionCase{"/out/part.txt", "/out/part.txt"},
                                         ExtensionCase{"/out/v1.2/part", "/out/v1.2/part.vtk"},
                                         ExtensionCase{"C:\\v1.2\\part", "C:\\v1.2\\part.vtk"}));

TEST(FileDialogTest, CancelGivesIdCancel) {
  marlin::test::ScriptedDesktop user;
  user.AnswerSaveWith(std::nullopt);
  CFileDialog dialog(FALSE, "vtk", "Export.vtk");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Zero tells a plain cancellation from a dialog that failed, since DoModal returns IDCANCEL for
  // both.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST(FileDialogTest, WithoutADesktopServiceTheDialogIsCancelled) {
  CFileDialog dialog(FALSE, "vtk", "Export.vtk");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The writer asks what the dialog decided about the path it returned: only the path as
// returned, only the last dialog's, and a confirmation given for a name the dialog changed
// does not carry over to the new name.
TEST(FileDialogTest, RemembersWhetherReplacingThePathItReturnedWasConfirmed) {
  using marlin::desktop::Replacement;
  using marlin::desktop::ReplacementChosenFor;
  struct Case {
    const char* answer;
    bool confirmed;
    const char* asked;
    Replacement expected;
  };
  // In the fourth case the user confirms replacing /out/old, but the dialog returns /out/old.vtk,
  // which nobody was asked about. In the fifth the question is about the typed name, which was
  // never returned, so nothing is known of it.
  const Case cases[] = {
      {"/out/new.vtk", false, "/out/new.vtk", Replacement::kNotConfirmed},
      {"/out/old.vtk", true, "/out/old.vtk", Replacement::kConfirmed},
      {"/out/old.vtk", true, "/out/other.vtk", Replacement::kUnknown},
      {"/out/old", true, "/out/old.vtk", Replacement::kNotConfirmed},
      {"/out/old", true, "/out/old", Replacement::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    marlin::test::ScriptedDesktop user;
    user.AnswerSaveWith(c.answer, c.confirmed);
    CFileDialog dialog(FALSE, "vtk", "Export.vtk");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(ReplacementChosenFor(c.asked), c.expected);
  }
  marlin::test::ScriptedDesktop cancelling;
  cancelling.AnswerSaveWith(std::nullopt);
  CFileDialog cancelled(FALSE, "vtk", "Export.vtk");
  ASSERT_EQ(cancelled.DoModal(), IDCANCEL);
  // The last dialog in the loop returned this very path, so an answer other than kUnknown would
  // mean that its decision outlived the cancelled dialog.
  EXPECT_EQ(ReplacementChosenFor("/out/old.vtk"), Replacement::kUnknown);
  EXPECT_EQ(ReplacementChosenFor(nullptr), Replacement::kUnknown);
}

TEST(FileDialogTest, PathLongerThanTheBufferIsRefused) {
  marlin::test::ScriptedDesktop user;
  // The slash and the extension bring the path to MAX_PATH + 5 characters. It is refused as a
  // whole rather than cut short, which could name a different file.
  user.AnswerSaveWith("/" + std::string(MAX_PATH, 'p') + ".vtk");
  CFileDialog dialog(FALSE, "vtk", "Export.vtk");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
}

}  // namespace
