// The command line of `marlin`.
#ifndef MARLIN_HOST_APP_COMMAND_LINE_H
#define MARLIN_HOST_APP_COMMAND_LINE_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "CoreExpT.h"
#include "user_interface.h"

namespace marlin::host {

enum class Command { kNone, kMenus, kAbout, kHelp, kExport, kPick };

struct TableSwitch {
  std::string name;
  std::vector<ASVersion> serve_only_at;  // --serve-table
  std::optional<ASVersion> report;       // --report-version
  bool withdraw = false;                 // --no-table
};

struct Options {
  Command command = Command::kNone;
  bool show_help = false;
  bool show_version = false;

  // export
  std::string input;
  std::optional<std::string> output;
  bool force = false;
  bool ascii = false;
  std::optional<std::string> password;

  // pick (for tests of the plug-in's elements): item or button names in order; --open IN.pdf
  // makes a document active first (input), otherwise none is open.
  std::vector<std::string> picks;

  int version_major = 9;
  int version_minor = 0;

  // Switches for tests.
  std::optional<std::string> plugin_path;
  ASUns32 handshake_version = 0x00020000;
  std::vector<TableSwitch> tables;
  UserInterfaceFaults ui_faults;
  bool cancel_save = false;
  bool cancel_options = false;
  bool interactive = true;  // ask on a terminal when an answer is missing
  std::optional<std::string> temp_dir;
  std::optional<std::size_t> stream_memory_limit;
  bool trace = false;
};

struct ParseResult {
  Options options;
  std::string error;  // non-empty: the command line is wrong
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);

// "9.3" -> 9, 3.
bool ParseVersion(const std::string& text, int& major, int& minor);

std::string UsageText();

}  // namespace marlin::host

#endif  // MARLIN_HOST_APP_COMMAND_LINE_H
