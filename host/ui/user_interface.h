// The host's menu bar, menus, menu items, tool bar and tool buttons, as the plug-in builds
// them through AcroView, and the test switches that make parts of it fail or go missing.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AVExpT.h"

namespace marlin::host {

// An execute or compute-enabled procedure as set by the plug-in: a callback made by
// ASCallbackCreate and its client data.
struct ProcBinding {
  ASCallback callback = nullptr;
  void* data = nullptr;
};

struct Menu;

struct MenuItem {
  std::string title;
  std::string name;
  Menu* submenu = nullptr;
  bool long_menus_only = false;
  char shortcut = 0;
  AVFlagBits16 flags = 0;
  AVIcon icon = nullptr;
  ExtensionID owner = nullptr;
  ProcBinding execute;
  ProcBinding compute_enabled;
  Menu* parent = nullptr;
};

struct Menu {
  std::string title;
  std::string name;
  ExtensionID owner = nullptr;
  std::vector<MenuItem*> items;
  int acquire_count = 0;
  bool in_menubar = false;
};

struct ToolButton {
  std::string name;
  AVIcon icon = nullptr;
  bool long_only = false;
  bool separator = false;
  ProcBinding execute;
  ProcBinding compute_enabled;
  std::string help_text;
  bool on_toolbar = false;
};

// Switches for tests: a host whose AVMenuNew or AVMenuItemNew fails for given names, or that
// lacks some of its standard menus or buttons.
struct UserInterfaceFaults {
  bool fail_every_menu_new = false;
  std::set<std::string> fail_menu_new;
  std::set<std::string> fail_menu_item_new;
  std::set<std::string> missing_menus;
  std::set<std::string> missing_buttons;
};

class UserInterface {
 public:
  explicit UserInterface(UserInterfaceFaults faults = {});

  AVMenubar menubar_handle() { return reinterpret_cast<AVMenubar>(&menubar_); }
  AVToolBar toolbar_handle() { return reinterpret_cast<AVToolBar>(&toolbar_); }
  bool IsMenubar(AVMenubar bar) const { return bar == reinterpret_cast<const void*>(&menubar_); }
  bool IsToolBar(AVToolBar bar) const { return bar == reinterpret_cast<const void*>(&toolbar_); }

  // Handle checks: the object behind a handle the plug-in passed, or a HostError.
  Menu& CheckMenu(AVMenu menu) const;
  MenuItem& CheckItem(AVMenuItem item) const;
  ToolButton& CheckButton(AVToolButton button) const;

  // Null when the host cannot create it (a test switch).
  Menu* NewMenu(const char* title, const char* name, ExtensionID owner);
  MenuItem* NewItem(const char* title, const char* name, Menu* submenu, bool long_only,
                    char shortcut, AVFlagBits16 flags, AVIcon icon, ExtensionID owner);
  ToolButton* NewButton(std::string name, AVIcon icon, bool long_only, bool separator);

  // Searches the menu bar and every submenu reachable from it.
  Menu* FindMenu(const std::string& name) const;
  void AddMenu(Menu& menu, AVMenuIndex index);
  void AddItem(Menu& menu, MenuItem& item, AVMenuIndex index);
  ToolButton* FindButton(const std::string& name) const;
  void AddButton(ToolButton& button, bool before, ToolButton* other);

  // Every item with this name, in menu bar order (depth first), then nothing else.
  std::vector<MenuItem*> FindItems(const std::string& name) const;

  const std::vector<Menu*>& menubar() const { return menubar_; }
  const std::vector<ToolButton*>& toolbar() const { return toolbar_; }

 private:
  void BuildStandardMenus();
  void BuildStandardToolBar();
  void CollectItems(const Menu& menu, const std::string& name, std::vector<MenuItem*>& out,
                    int depth) const;
  Menu* FindIn(const Menu& menu, const std::string& name, int depth) const;

  UserInterfaceFaults faults_;
  std::vector<std::unique_ptr<Menu>> menus_;
  std::vector<std::unique_ptr<MenuItem>> items_;
  std::vector<std::unique_ptr<ToolButton>> buttons_;
  std::vector<Menu*> menubar_;
  std::vector<ToolButton*> toolbar_;
};

}  // namespace marlin::host
