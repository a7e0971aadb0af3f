#include "command_line.h"

#include <charconv>
#include <limits>

namespace marlin::host {
namespace {

bool ParseNumber(const std::string& text, unsigned long long& value) {
  std::string_view digits = text;
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    base = 16;
  }
  if (digits.empty()) {
    return false;
  }
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  return error == std::errc() && end == digits.data() + digits.size();
}

bool ParseTableVersion(const std::string& text, ASVersion& version) {
  unsigned long long value = 0;
  if (!ParseNumber(text, value) || value > std::numeric_limits<ASVersion>::max()) {
    return false;
  }
  version = static_cast<ASVersion>(value);
  return true;
}

TableSwitch& SwitchFor(Options& options, const std::string& name) {
  for (auto& entry : options.tables) {
    if (entry.name == name) {
      return entry;
    }
  }
  options.tables.push_back(TableSwitch{name, {}, std::nullopt, false});
  return options.tables.back();
}

// "NAME=V[,V...]"
bool ParseTableAssignment(const std::string& text, std::string& name,
                          std::vector<ASVersion>& versions) {
  const auto equals = text.find('=');
  if (equals == std::string::npos || equals == 0) {
    return false;
  }
  name = text.substr(0, equals);
  std::string rest = text.substr(equals + 1);
  std::size_t start = 0;
  while (start <= rest.size()) {
    const auto comma = rest.find(',', start);
    const std::string item =
        rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    ASVersion version = 0;
    if (!ParseTableVersion(item, version)) {
      return false;
    }
    versions.push_back(version);
    if (comma == std::string::npos) {
      break;
    }
    start = comma + 1;
  }
  return !versions.empty();
}

}  // namespace

bool ParseVersion(const std::string& text, int& major, int& minor) {
  const auto dot = text.find('.');
  unsigned long long high = 0;
  unsigned long long low = 0;
  if (!ParseNumber(text.substr(0, dot), high) || high > 0x7FFF) {
    return false;
  }
  if (dot != std::string::npos && (!ParseNumber(text.substr(dot + 1), low) || low > 0x7FFF)) {
    return false;
  }
  major = static_cast<int>(high);
  minor = static_cast<int>(low);
  return true;
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult result;
  Options& options = result.options;
  std::vector<std::string> positional;
  auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      options.show_help = true;
    } else if (arg == "--version") {
      options.show_version = true;
    } else if (arg == "-o" || arg == "--output") {
      if (!value(text))
        return fail(arg + " needs a file name");
      options.output = text;
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg == "--ascii") {
      options.ascii = true;
    } else if (arg == "--password") {
      if (!value(text))
        return fail("--password needs a password");
      options.password = text;
    } else if (arg == "--host-version") {
      if (!value(text) || !ParseVersion(text, options.version_major, options.version_minor)) {
        return fail("--host-version needs MAJOR.MINOR, for instance 9.0");
      }
    } else if (arg == "--plugin") {
      if (!value(text))
        return fail("--plugin needs a file");
      options.plugin_path = text;
    } else if (arg == "--handshake-version") {
      ASVersion version = 0;
      if (!value(text) || !ParseTableVersion(text, version)) {
        return fail("--handshake-version needs a number, for instance 0x20000");
      }
      options.handshake_version = version;
    } else if (arg == "--serve-table") {
      std::string name;
      std::vector<ASVersion> versions;
      if (!value(text) || !ParseTableAssignment(text, name, versions)) {
        return fail("--serve-table needs NAME=VERSION[,VERSION...]");
      }
      SwitchFor(options, name).serve_only_at = versions;
    } else if (arg == "--report-version") {
      std::string name;
      std::vector<ASVersion> versions;
      if (!value(text) || !ParseTableAssignment(text, name, versions) || versions.size() != 1) {
        return fail("--report-version needs NAME=VERSION");
      }
      SwitchFor(options, name).report = versions.front();
    } else if (arg == "--no-table") {
      if (!value(text))
        return fail("--no-table needs a table name");
      SwitchFor(options, text).withdraw = true;
    } else if (arg == "--fail-menu-new") {
      if (!value(text))
        return fail("--fail-menu-new needs a menu name or *");
      if (text == "*") {
        options.ui_faults.fail_every_menu_new = true;
      } else {
        options.ui_faults.fail_menu_new.insert(text);
      }
    } else if (arg == "--fail-menu-item") {
      if (!value(text))
        return fail("--fail-menu-item needs an item name");
      options.ui_faults.fail_menu_item_new.insert(text);
    } else if (arg == "--no-host-menu") {
      if (!value(text))
        return fail("--no-host-menu needs a menu name");
      options.ui_faults.missing_menus.insert(text);
    } else if (arg == "--no-tool-button") {
      if (!value(text))
        return fail("--no-tool-button needs a button name");
      options.ui_faults.missing_buttons.insert(text);
    } else if (arg == "--cancel-save") {
      options.cancel_save = true;
    } else if (arg == "--cancel-options") {
      options.cancel_options = true;
    } else if (arg == "--no-input") {
      options.interactive = false;
    } else if (arg == "--temp-dir") {
      if (!value(text))
        return fail("--temp-dir needs a directory");
      options.temp_dir = text;
    } else if (arg == "--stream-memory-limit") {
      unsigned long long limit = 0;
      if (!value(text) || !ParseNumber(text, limit)) {
        return fail("--stream-memory-limit needs a number of bytes");
      }
      options.stream_memory_limit = static_cast<std::size_t>(limit);
    } else if (arg == "--open") {
      if (!value(text))
        return fail("--open needs a PDF file");
      options.input = text;
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return fail("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (options.show_help || options.show_version) {
    return result;
  }
  if (positional.empty()) {
    return fail("no command given");
  }
  const std::string& command = positional.front();
  if (command == "menus") {
    options.command = Command::kMenus;
  } else if (command == "about") {
    options.command = Command::kAbout;
  } else if (command == "help") {
    options.command = Command::kHelp;
  } else if (command == "export") {
    options.command = Command::kExport;
    if (positional.size() != 2) {
      return fail("export needs one PDF file: marlin export IN.pdf [-o OUT.vtk]");
    }
    options.input = positional[1];
    return result;
  } else if (command == "pick") {
    options.command = Command::kPick;
    options.picks.assign(positional.begin() + 1, positional.end());
    if (options.picks.empty()) {
      return fail("pick needs the names of the items or buttons to pick");
    }
    return result;
  } else {
    return fail("unknown command " + command);
  }
  if (positional.size() != 1) {
    return fail("the command " + command + " takes no arguments");
  }
  return result;
}

std::string UsageText() {
  return "Usage: marlin [--host-version MAJOR.MINOR] COMMAND\n"
         "\n"
         "Runs the Marlin plug-in (plug_ins/Marlin.api beside this program) inside a host that\n"
         "serves it the Acrobat interface.\n"
         "\n"
         "Commands:\n"
         "  menus                 show the menu bar, the plug-in's menu and items, the host-menu\n"
         "                        entries and the tool bar button as the plug-in left them\n"
         "  about                 show the plug-in's About box\n"
         "  help                  open the plug-in's help file\n"
         "  export IN.pdf [-o OUT.vtk] [--force] [--ascii] [--password P]\n"
         "                        export the 3D models of IN.pdf to a VTK file (default: IN's\n"
         "                        name with .vtk); --force replaces an existing file, --ascii\n"
         "                        writes ASCII instead of BINARY, --password opens an encrypted\n"
         "                        document\n"
         "\n"
         "Options:\n"
         "  --host-version MAJOR.MINOR  the viewer version the host reports (default 9.0)\n"
         "  --help                      show this text\n"
         "  --version                   show the version\n"
         "\n"
         "Exit status: 0 when the command did its job (for export: the file was written),\n"
         "1 when it failed or was cancelled, 2 for a wrong command line, 3 when the plug-in\n"
         "cannot be loaded or refused to start, 4 when the document cannot be opened.\n";
}

}  // namespace marlin::host
