// A small host for the shell's module tests: loads a plug-in module by path the way the host
// does (LoadLibraryExA, then PlugInMain), serves it the tables of a FakeHost, and acts as a
// scripted user. Prints what the user would see, one line each:
//   alert: <text>              a note alert
//   open: <path>               the desktop opened a document
//   message: <title>|<text>    the desktop showed a message (the About box)
//   refused                    the host refused the plug-in
// Usage: shell_module_host PLUGIN [--host-version MAJOR.MINOR] COMMAND...
// Commands pick elements: export, button, help, help-entry, about, about-entry; menus lists them.
#include <marlin_desktop.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FakeHost.h"

namespace {

using marlin::test::FakeHost;
using marlin::test::FakeItem;

class RecordingDesktop : public marlin::desktop::Service {
 public:
  std::optional<marlin::desktop::SaveFileAnswer> ChooseSaveFile(
      const marlin::desktop::SaveFileRequest& /*request*/) noexcept override {
    return std::nullopt;
  }
  std::optional<int> Choose(const std::string&, const std::string&, const std::vector<std::string>&,
                            int) noexcept override {
    return std::nullopt;
  }
  void ShowMessage(const std::string& title, const std::string& text) noexcept override {
    std::string flat = text;
    for (char& c : flat) {
      if (c == '\n') {
        c = '/';
      }
    }
    std::printf("message: %s|%s\n", title.c_str(), flat.c_str());
  }
  int OpenDocument(const std::string& path) noexcept override {
    std::printf("open: %s\n", path.c_str());
    return 42;
  }
};

const FakeItem* Find(const marlin::test::FakeMenu* menu, std::string_view name) {
  if (menu == nullptr) {
    return nullptr;
  }
  for (const auto& [index, item] : menu->items) {
    if (item->name == name) {
      return item;
    }
  }
  return nullptr;
}

const marlin::test::FakeMenu* PluginMenu(const FakeHost& host) {
  return host.menubar.empty() ? nullptr : host.menubar.front().second;
}

void FlushAlerts(FakeHost& host) {
  for (const std::string& alert : host.alerts) {
    std::printf("alert: %s\n", alert.c_str());
  }
  host.alerts.clear();
}

bool Run(FakeHost& host, std::string_view command) {
  const FakeItem* item = nullptr;
  if (command == "export") {
    item = Find(PluginMenu(host), "ADBE:Marlin_Export");
  } else if (command == "help") {
    item = Find(PluginMenu(host), "ADBE:Marlin_Help");
  } else if (command == "about") {
    item = Find(PluginMenu(host), "ADBE:Marlin_About");
  } else if (command == "help-entry") {
    item = Find(host.HostMenu("UsingExtensions"), "ADBE:Marlin");
  } else if (command == "about-entry") {
    item = Find(host.HostMenu("AboutExtensions"), "ADBE:AboutMarlin");
  } else if (command == "button") {
    for (const auto* button : host.toolBar) {
      if (button->name == "ADBE:Marlin") {
        marlin::test::Pick(*button);
        return true;
      }
    }
    return false;
  } else if (command == "menus") {
    for (const auto& [index, menu] : host.menubar) {
      std::printf("menu %d %s %s\n", index, menu->name.c_str(), menu->title.c_str());
      for (const auto& [itemIndex, menuItem] : menu->items) {
        std::printf("  item %d %s %s\n", itemIndex, menuItem->name.c_str(),
                    menuItem->title.c_str());
      }
    }
    return true;
  }
  if (item == nullptr) {
    return false;
  }
  marlin::test::Pick(*item);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PLUGIN [--host-version MAJOR.MINOR] COMMAND...\n", argv[0]);
    return 2;
  }
  RecordingDesktop desktop;
  marlin::desktop::SetService(&desktop);
  FakeHost host;
  host.ServeAcrobat9Tables();
  int next = 2;
  if (argc > 3 && std::string_view(argv[2]) == "--host-version") {
    const std::string version = argv[3];
    const auto dot = version.find('.');
    host.SetVersion(static_cast<AVTVersionNumPart>(std::atoi(version.substr(0, dot).c_str())),
                    static_cast<AVTVersionNumPart>(
                        dot == std::string::npos ? 0 : std::atoi(version.c_str() + dot + 1)));
    next = 4;
  }
  HMODULE module = LoadLibraryExA(argv[1], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s (error %u)\n", argv[1], GetLastError());
    return 2;
  }
  const auto plugInMain = reinterpret_cast<PIMainProcType>(GetProcAddress(module, "PlugInMain"));
  if (plugInMain == nullptr || !host.LoadPlugin(plugInMain, module)) {
    std::printf("refused\n");
    return 1;
  }
  FlushAlerts(host);
  for (int i = next; i < argc; ++i) {
    if (!Run(host, argv[i])) {
      std::fprintf(stderr, "no element for %s\n", argv[i]);
      return 2;
    }
    FlushAlerts(host);
  }
  std::fflush(stdout);
  marlin::desktop::SetService(nullptr);
  return 0;
}
