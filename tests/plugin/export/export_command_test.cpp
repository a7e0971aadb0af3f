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
#include "scripted_desktop.h"

namespace marlin::test {
namespace {

// A user who answers the save dialog with `answer` and the output options with `option` (none:
// cancels either), whose documents nothing opens.
class RecordingDesktop : public ScriptedDesktop {
 public:
  explicit RecordingDesktop(std::optional<std::string> answer,
                            std::optional<int> option = std::nullopt) {
    AnswerSaveWith(std::move(answer));
    AnswerChoicesWith(option);
    AnswerOpenWith(31);
  }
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
  ASSERT_EQ(desktop.save_requests.size(), 1u);
  const desktop::SaveFileRequest& request = desktop.save_requests[0];
  EXPECT_EQ(request.initial_name, "Export.vtk");
  EXPECT_EQ(request.default_ext, "vtk");
  EXPECT_EQ(request.filter, "Visualization Toolkit VTK Files (*.vtk)|*.vtk||");
  EXPECT_EQ(request.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
            static_cast<unsigned long>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
  EXPECT_TRUE(host_.alerts.empty());
  EXPECT_EQ(host_.activeDocRequests, 0) << "a cancelled dialog ends the command at once";
  EXPECT_EQ(desktop.questions.size(), 0u) << "the output options come only after a conversion";
}

// The host has no open document: the command says so, every time, and asks nothing more.
TEST_F(ExportCommandTest, WithoutAnOpenDocumentEachExportSaysSo) {
  RecordingDesktop desktop(std::string("/nonexistent/never-written.vtk"));
  EXPECT_EQ(ExportActiveDocument(), 0);
  EXPECT_EQ(ExportActiveDocument(), 0);
  EXPECT_EQ(host_.alerts, (std::vector<std::string>{"There is no open document to export",
                                                    "There is no open document to export"}));
  EXPECT_EQ(desktop.save_requests.size(), 2u);
  EXPECT_EQ(host_.activeDocRequests, 2);
  EXPECT_EQ(desktop.questions.size(), 0u);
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
  EXPECT_EQ(desktop.questions.size(), 1u) << "the output options are asked only after a conversion";
  EXPECT_EQ(counters().load, 2) << "a stream that cannot be read loads no model";
  EXPECT_EQ(counters().library_loads, 3) << "each export loads the 3D library";
  EXPECT_EQ(counters().library_unloads, 3) << "and releases it";
}

}  // namespace
}  // namespace marlin::test
