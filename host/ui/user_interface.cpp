#include "user_interface.h"

#include <algorithm>

#include "host_error.h"

namespace marlin::host {
namespace {

// Submenus nest at most this deep; deeper chains (a menu made its own submenu) are not followed.
constexpr int kMaxMenuDepth = 16;

template <typename T, typename Handle>
T& CheckIn(const std::vector<std::unique_ptr<T>>& owned, Handle handle, const char* what) {
  const void* wanted = handle;
  for (const auto& object : owned) {
    if (object.get() == wanted) {
      return *object;
    }
  }
  throw HostError(genErrBadParm, std::string("not a ") + what + " of this host");
}

std::size_t ClampIndex(AVMenuIndex index, std::size_t size) {
  if (index < 0 || static_cast<std::size_t>(index) > size) {
    return size;
  }
  return static_cast<std::size_t>(index);
}

}  // namespace

UserInterface::UserInterface(UserInterfaceFaults faults) : faults_(std::move(faults)) {
  BuildStandardMenus();
  BuildStandardToolBar();
}

void UserInterface::BuildStandardMenus() {
  const char* const top[][2] = {
      {"File", "File"},         {"Edit", "Edit"},   {"View", "View"},   {"Document", "Document"},
      {"Comments", "Comments"}, {"Forms", "Forms"}, {"Tools", "Tools"}, {"Advanced", "Advanced"},
      {"Window", "Window"},     {"Help", "Help"}};
  for (const auto& [name, title] : top) {
    if (faults_.missing_menus.count(name) != 0) {
      continue;
    }
    menus_.push_back(std::make_unique<Menu>(Menu{title, name, nullptr, {}, 0, false}));
    AddMenu(*menus_.back(), APPEND_MENU);
  }
  Menu* help = FindMenu("Help");
  if (help == nullptr) {
    return;
  }
  // The two host menus plug-ins extend: help for plug-ins and their About boxes.
  const char* const sub[][3] = {{"UsingExtensions", "Plug-In Help", "HelpUsingExtensions"},
                                {"AboutExtensions", "About Plug-Ins", "HelpAboutExtensions"}};
  for (const auto& [name, title, item_name] : sub) {
    if (faults_.missing_menus.count(name) != 0) {
      continue;
    }
    menus_.push_back(std::make_unique<Menu>(Menu{title, name, nullptr, {}, 0, false}));
    Menu* submenu = menus_.back().get();
    items_.push_back(std::make_unique<MenuItem>());
    MenuItem& item = *items_.back();
    item.title = title;
    item.name = item_name;
    item.submenu = submenu;
    AddItem(*help, item, APPEND_MENUITEM);
  }
}

void UserInterface::BuildStandardToolBar() {
  const char* const names[] = {"Open",   "Save", "Print",         "Email", "Hand",
                               "Select", "Zoom", "endToolsGroup", "Find"};
  for (const char* name : names) {
    if (faults_.missing_buttons.count(name) != 0) {
      continue;
    }
    const bool separator = std::string(name) == "endToolsGroup";
    ToolButton* button = NewButton(name, nullptr, false, separator);
    AddButton(*button, false, nullptr);
  }
}

Menu& UserInterface::CheckMenu(AVMenu menu) const {
  return CheckIn(menus_, menu, "menu");
}
MenuItem& UserInterface::CheckItem(AVMenuItem item) const {
  return CheckIn(items_, item, "menu item");
}
ToolButton& UserInterface::CheckButton(AVToolButton button) const {
  return CheckIn(buttons_, button, "tool button");
}

Menu* UserInterface::NewMenu(const char* title, const char* name, ExtensionID owner) {
  if (title == nullptr || name == nullptr) {
    throw HostError(genErrBadParm, "AVMenuNew needs a title and a name");
  }
  if (faults_.fail_every_menu_new || faults_.fail_menu_new.count(name) != 0) {
    return nullptr;
  }
  // A new menu starts acquired once, like one returned by AVMenubarAcquireMenuByName.
  menus_.push_back(std::make_unique<Menu>(Menu{title, name, owner, {}, 1, false}));
  return menus_.back().get();
}

MenuItem* UserInterface::NewItem(const char* title, const char* name, Menu* submenu, bool long_only,
                                 char shortcut, AVFlagBits16 flags, AVIcon icon,
                                 ExtensionID owner) {
  if (title == nullptr || name == nullptr) {
    throw HostError(genErrBadParm, "AVMenuItemNew needs a title and a name");
  }
  if (faults_.fail_menu_item_new.count(name) != 0) {
    return nullptr;
  }
  items_.push_back(std::make_unique<MenuItem>());
  MenuItem& item = *items_.back();
  item.title = title;
  item.name = name;
  item.submenu = submenu;
  item.long_menus_only = long_only;
  item.shortcut = shortcut;
  item.flags = flags;
  item.icon = icon;
  item.owner = owner;
  return &item;
}

ToolButton* UserInterface::NewButton(std::string name, AVIcon icon, bool long_only,
                                     bool separator) {
  buttons_.push_back(std::make_unique<ToolButton>());
  ToolButton& button = *buttons_.back();
  button.name = std::move(name);
  button.icon = icon;
  button.long_only = long_only;
  button.separator = separator;
  return &button;
}

Menu* UserInterface::FindIn(const Menu& menu, const std::string& name, int depth) const {
  if (depth > kMaxMenuDepth) {
    return nullptr;
  }
  for (const MenuItem* item : menu.items) {
    if (item->submenu == nullptr) {
      continue;
    }
    if (item->submenu->name == name) {
      return item->submenu;
    }
    if (Menu* found = FindIn(*item->submenu, name, depth + 1)) {
      return found;
    }
  }
  return nullptr;
}

Menu* UserInterface::FindMenu(const std::string& name) const {
  for (Menu* menu : menubar_) {
    if (menu->name == name) {
      return menu;
    }
  }
  for (Menu* menu : menubar_) {
    if (Menu* found = FindIn(*menu, name, 0)) {
      return found;
    }
  }
  return nullptr;
}

void UserInterface::AddMenu(Menu& menu, AVMenuIndex index) {
  if (menu.in_menubar) {
    throw HostError(genErrBadParm, "the menu " + menu.name + " is already in the menu bar");
  }
  menubar_.insert(
      menubar_.begin() + static_cast<std::ptrdiff_t>(ClampIndex(index, menubar_.size())), &menu);
  menu.in_menubar = true;
}

void UserInterface::AddItem(Menu& menu, MenuItem& item, AVMenuIndex index) {
  if (item.parent != nullptr) {
    throw HostError(genErrBadParm, "the menu item " + item.name + " is already in a menu");
  }
  menu.items.insert(
      menu.items.begin() + static_cast<std::ptrdiff_t>(ClampIndex(index, menu.items.size())),
      &item);
  item.parent = &menu;
}

ToolButton* UserInterface::FindButton(const std::string& name) const {
  for (ToolButton* button : toolbar_) {
    if (button->name == name) {
      return button;
    }
  }
  return nullptr;
}

void UserInterface::AddButton(ToolButton& button, bool before, ToolButton* other) {
  if (button.on_toolbar) {
    throw HostError(genErrBadParm, "the button " + button.name + " is already on the tool bar");
  }
  auto place = toolbar_.end();
  if (other != nullptr) {
    auto it = std::find(toolbar_.begin(), toolbar_.end(), other);
    if (it != toolbar_.end()) {
      place = before ? it : it + 1;
    }
  }
  // Without a reference button the host puts the new one at the end.
  toolbar_.insert(place, &button);
  button.on_toolbar = true;
}

void UserInterface::CollectItems(const Menu& menu, const std::string& name,
                                 std::vector<MenuItem*>& out, int depth) const {
  if (depth > kMaxMenuDepth) {
    return;
  }
  for (MenuItem* item : menu.items) {
    if (item->name == name) {
      out.push_back(item);
    }
    if (item->submenu != nullptr) {
      CollectItems(*item->submenu, name, out, depth + 1);
    }
  }
}

std::vector<MenuItem*> UserInterface::FindItems(const std::string& name) const {
  std::vector<MenuItem*> out;
  for (const Menu* menu : menubar_) {
    CollectItems(*menu, name, out, 0);
  }
  return out;
}

}  // namespace marlin::host
