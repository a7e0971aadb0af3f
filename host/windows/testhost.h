// The Windows test host: loads Marlin.api with LoadLibrary, runs the start-up protocol over the
// host core, serves a document built in memory whose 3D annotations hold given PRC files (there
// is no PDF reader on Windows), picks one of the plug-in's commands and answers its dialogs.
#pragma once

#include <string>
#include <vector>

#include "dialog_answers.h"

namespace marlin::host {

enum class TestHostCommand { kExport, kAbout, kHelp };

struct TestHostRequest {
  TestHostCommand command = TestHostCommand::kExport;
  // Empty: plug_ins/Marlin.api in the program's folder.
  std::string plugin_path;
  // The document: one entry per page, each the PRC files of that page's 3D annotations. No
  // pages: no document is open.
  std::vector<std::vector<std::string>> pages;
  DialogAnswers answers;
  bool trace = false;
};

// The picture the plug-in gave its tool bar button, as GetObjectA describes it; zeros when
// there is no button or no picture.
struct ToolButtonPicture {
  int width = 0;
  int height = 0;
};

struct TestHostResult {
  int status = 0;       // as `marlin` exits (exit_status.h)
  std::string message;  // why it failed, when the host itself knows
  std::vector<std::string> alerts;
  std::vector<ShownDialog> dialogs;
  ToolButtonPicture tool_button;
};

TestHostResult RunTestHost(const TestHostRequest& request);

}  // namespace marlin::host
