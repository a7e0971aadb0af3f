// marlin-testhost: the Windows test host's command line. Every dialog is answered from here,
// and said on stdout with what it showed; alerts too.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <sstream>

#include "exit_status.h"
#include "testhost.h"

namespace {

using marlin::host::DialogKind;

// Cuts at commas and drops empty pieces, so "A.prc,,B.prc," gives two names. An empty list gives
// none, and its page then holds no annotations.
std::vector<std::string> SplitFiles(const std::string& list) {
  std::vector<std::string> files;
  std::istringstream in(list);
  for (std::string file; std::getline(in, file, ',');) {
    if (!file.empty()) {
      files.push_back(file);
    }
  }
  return files;
}

const char* KindName(DialogKind kind) {
  switch (kind) {
    case DialogKind::kSave:
      return "save";
    case DialogKind::kOptions:
      return "options";
    case DialogKind::kMessage:
      return "message";
    // Falls to the shared return below, which also covers a value outside the enumeration.
    case DialogKind::kOther:
      break;
  }
  return "other";
}

}  // namespace

int main(int argc, char** argv) {
  marlin::host::TestHostRequest request;
  CLI::App app("Drives Marlin.api as the viewer would, over a document built in memory",
               "marlin-testhost");
  app.require_subcommand(1);
  app.add_option("--plugin", request.plugin_path, "load this file instead of plug_ins/Marlin.api");
  app.add_flag("--trace", request.trace, "one line on stderr per protocol step");

  std::vector<std::string> pages;
  std::string output;
  bool cancel_save = false;
  CLI::App* exporter = app.add_subcommand("export", "pick Export to VTK");
  // Each value is one page: "--page A.prc,B.prc --page C.prc" makes two pages, the first with two
  // annotations and the second with one.
  exporter->add_option("--page", pages, "a page whose 3D annotations hold these PRC files")
      ->type_name("A.prc[,B.prc...]");
  exporter->add_option("-o,--output", output, "the file name to give the save dialog");
  exporter->add_flag("--cancel-save", cancel_save, "cancel the save dialog");
  exporter->add_flag("--ascii", request.answers.ascii, "choose ASCII in the output options");
  exporter->add_flag("--cancel-options", request.answers.cancel_options,
                     "cancel the output options");
  exporter->add_flag("--replace", request.answers.answer_yes, "replace an existing file");
  CLI::App* about = app.add_subcommand("about", "pick About");
  CLI::App* help = app.add_subcommand("help", "pick Help");
  // Fills the variables bound above. On a usage error or a request for help the macro returns from
  // main here, so the code below can count on exactly one subcommand.
  CLI11_PARSE(app, argc, argv);

  if (*about) {
    request.command = marlin::host::TestHostCommand::kAbout;
  } else if (*help) {
    request.command = marlin::host::TestHostCommand::kHelp;
  } else if (*exporter) {
    if (output.empty() && !cancel_save) {
      std::fprintf(stderr, "marlin-testhost: export needs -o OUT.vtk or --cancel-save\n");
      return marlin::host::kExitUsage;
    }
    // With both -o and --cancel-save given, the cancel wins: the path stays unset, which the
    // answerer takes as pressing Cancel.
    if (!cancel_save) {
      request.answers.save_path = output;
    }
    for (const std::string& page : pages) {
      request.pages.push_back(SplitFiles(page));
    }
  }

  const marlin::host::TestHostResult result = marlin::host::RunTestHost(request);
  // Printed whatever the status, so a failed command still shows which dialogs it opened. A run
  // that failed before its command was looked up has none to print.
  for (const marlin::host::ShownDialog& dialog : result.dialogs) {
    std::printf("dialog: %s \"%s\" %s\n", KindName(dialog.kind), dialog.title.c_str(),
                dialog.text.c_str());
  }
  for (const std::string& alert : result.alerts) {
    std::printf("alert: %s\n", alert.c_str());
  }
  // Empties the buffer before stderr is written, so the lines keep their order when both streams
  // go to the same place.
  std::fflush(stdout);
  if (!result.message.empty()) {
    std::fprintf(stderr, "marlin-testhost: %s\n", result.message.c_str());
  }
  return result.status;
}
