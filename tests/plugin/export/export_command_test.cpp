// The export command through the host in miniature: the save dialog it asks for, a cancelled
// dialog, the alert when no document is open, and the alerts of exports in a row over an open
// document, converted through the fake 3D library.
#include "ExportCommand.h"

#include <gtest/gtest.h>

#include <commdlg.h>
#include <marlin_desktop.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FakeA3DTest.h"
#include "ShellFixture.h"

namespace marlin::test {
namespace {

// A user who answers the save dialog with a fixed path (or cancels) and records what was asked.
class RecordingDesktop : public desktop::Service {
 public:
  // answer: the save dialog's; option: the output options dialog's (none: cancelled).
  explicit RecordingDesktop(std::optional<std::string> answer,
                            std::optional<int> option = std::nullopt)
      : answer_(std::move(answer)), option_(option) {
    desktop::SetService(this);
  }
  ~RecordingDesktop() override { desktop::SetService(nullptr); }
  RecordingDesktop(const RecordingDesktop&) = delete;
  RecordingDesktop& operator=(const RecordingDesktop&) = delete;

  std::optional<desktop::SaveFileAnswer> ChooseSaveFile(
      const desktop::SaveFileRequest& request) noexcept override {
    requests.push_back(request);
    if (!answer_) {
      return std::nullopt;
    }
    return desktop::SaveFileAnswer{*answer_, false};
  }
  std::optional<int> Choose(const std::string&, const std::string&, const std::vector<std::string>&,
                            int) noexcept override {
    ++choices;
    return option_;
  }
  void ShowMessage(const std::string&, const std::string&) noexcept override {}
  int OpenDocument(const std::string&) noexcept override { return 31; }

  std::vector<desktop::SaveFileRequest> requests;
  int choices = 0;

 private:
  std::optional<std::string> answer_;
  std::optional<int> option_;
};

class ExportCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.ServeAcrobat9Tables();
    ASSERT_TRUE(host_.LoadPlugin());
    host_.alerts.clear();
  }
  ShellHost host_;
};

TEST_F(ExportCommandTest, AsksForAVtkFileAndACancelEndsTheCommandSilently) {
  RecordingDesktop desktop(std::nullopt);
  EXPECT_EQ(ExportActiveDocument(), 0);
  ASSERT_EQ(desktop.requests.size(), 1u);
  const desktop::SaveFileRequest& request = desktop.requests[0];
  EXPECT_EQ(request.initial_name, "Export.vtk");
  EXPECT_EQ(request.default_ext, "vtk");
  EXPECT_EQ(request.filter, "Visualization Toolkit VTK Files (*.vtk)|*.vtk||");
  EXPECT_EQ(request.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
            static_cast<unsigned long>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
  EXPECT_TRUE(host_.alerts.empty());
  EXPECT_EQ(host_.activeDocRequests, 0) << "a cancelled dialog ends the command at once";
  EXPECT_EQ(desktop.choices, 0) << "the output options come only after a conversion";
}

// The host has no open document: the command says so, every time, and asks nothing more.
TEST_F(ExportCommandTest, WithoutAnOpenDocumentEachExportSaysSo) {
  RecordingDesktop desktop(std::string("/nonexistent/never-written.vtk"));
  EXPECT_EQ(ExportActiveDocument(), 0);
  EXPECT_EQ(ExportActiveDocument(), 0);
  EXPECT_EQ(host_.alerts, (std::vector<std::string>{"There is no open document to export",
                                                    "There is no open document to export"}));
  EXPECT_EQ(desktop.requests.size(), 2u);
  EXPECT_EQ(host_.activeDocRequests, 2);
  EXPECT_EQ(desktop.choices, 0);
}

// Exports in a row over one open document: each failure shows its own message once, and an
// export that succeeds after a failure shows none (the message of the failure before it is
// never shown again).
class ExportsInARowTest : public fake_a3d::FakeA3DTest {
 protected:
  void SetUp() override {
    FakeA3DTest::SetUp();
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("marlin_exports_in_a_row_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "temp");
    ::setenv("temp", (dir_ / "temp").c_str(), 1);
    host_.ServeAcrobat9Tables();
    ASSERT_TRUE(host_.LoadPlugin());
    host_.document = &document_;
    ModelOf({Occ(PartOf({ItemOf(Triangles(3, {{0, 1, 2}}))}))});
  }
  void TearDown() override {
    ::unsetenv("temp");
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;
  ShellHost host_;
  FakeDocument document_;
};

TEST_F(ExportsInARowTest, EachAlertSaysWhatFailedInItsOwnExport) {
  const std::filesystem::path target = dir_ / "out.vtk";
  RecordingDesktop desktop(target.string(), 1);
  FakeStream stream{"PRC", "a PRC stream", {}, 0};  // every read fails
  document_.AddPage({FakeAnnotation{"3D", true, document_.AddStream(stream)}});
  FakeStream& held = *document_.streams.back();

  EXPECT_EQ(ExportActiveDocument(), 0);
  EXPECT_EQ(host_.alerts, std::vector<std::string>{"Unable to read the 3D stream [Fake error 16]"});

  held.readFailsAfter.reset();
  EXPECT_EQ(ExportActiveDocument(), 1);
  EXPECT_EQ(host_.alerts.size(), 1u) << host_.alerts.back();
  EXPECT_TRUE(std::filesystem::exists(target));

  state().load_status = A3D_LOAD_INVALID_FILE_FORMAT;
  EXPECT_EQ(ExportActiveDocument(), 0);
  EXPECT_EQ(host_.alerts, (std::vector<std::string>{"Unable to read the 3D stream [Fake error 16]",
                                                    "Unable to load model file"}));
  EXPECT_EQ(desktop.choices, 1) << "the output options are asked only after a conversion";
  EXPECT_EQ(counters().load, 2) << "a stream that cannot be read loads no model";
  EXPECT_EQ(counters().library_loads, 3) << "each export loads the 3D library";
  EXPECT_EQ(counters().library_unloads, 3) << "and releases it";
}

}  // namespace
}  // namespace marlin::test
