// The export command before any conversion: the save dialog it asks for, a cancelled dialog,
// and the alert when no document is open, through the host in miniature.
#include "ExportCommand.h"

#include <gtest/gtest.h>

#include <commdlg.h>
#include <marlin_desktop.h>

#include <optional>
#include <string>
#include <vector>

#include "ShellFixture.h"

namespace marlin::test {
namespace {

// A user who answers the save dialog with a fixed path (or cancels) and records what was asked.
class RecordingDesktop : public desktop::Service {
 public:
  explicit RecordingDesktop(std::optional<std::string> answer) : answer_(std::move(answer)) {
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
    return std::nullopt;
  }
  void ShowMessage(const std::string&, const std::string&) noexcept override {}
  int OpenDocument(const std::string&) noexcept override { return 31; }

  std::vector<desktop::SaveFileRequest> requests;
  int choices = 0;

 private:
  std::optional<std::string> answer_;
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

}  // namespace
}  // namespace marlin::test
