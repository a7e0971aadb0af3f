// The host's menu bar, menus and tool bar on their own: where an element goes for every index and
// reference, what the host refuses (handles not its own, an element added twice, a missing title
// or name), the searches through submenus however they are nested, and the switches that make
// parts of it fail or go missing.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host_error.h"
#include "user_interface.h"

namespace marlin::host {
namespace {

std::vector<std::string> NamesOf(const std::vector<Menu*>& menus) {
  std::vector<std::string> names;
  for (const Menu* menu : menus) {
    names.push_back(menu->name);
  }
  return names;
}
std::vector<std::string> NamesOf(const std::vector<MenuItem*>& items) {
  std::vector<std::string> names;
  for (const MenuItem* item : items) {
    names.push_back(item->name);
  }
  return names;
}
std::vector<std::string> NamesOf(const std::vector<ToolButton*>& buttons) {
  std::vector<std::string> names;
  for (const ToolButton* button : buttons) {
    names.push_back(button->name);
  }
  return names;
}

// The code of the HostError the call throws; genErrNoError when it throws none.
template <typename Call>
ASErrorCode RefusalOf(Call call) {
  try {
    call();
  } catch (const HostError& error) {
    return error.code();
  }
  return genErrNoError;
}

MenuItem& NewItem(UserInterface& ui, const char* name, Menu* submenu = nullptr) {
  MenuItem* item = ui.NewItem(name, name, submenu, false, 0, 0, nullptr, nullptr);
  EXPECT_NE(item, nullptr) << name;
  return *item;
}

const std::vector<std::string> kStandardMenus = {
    "File", "Edit", "View", "Document", "Comments", "Forms", "Tools", "Advanced", "Window", "Help"};

TEST(UserInterface, PlugInsFindTheHostMenusForExtensionsAndTheEndOfTheTools) {
  UserInterface ui;
  EXPECT_EQ(NamesOf(ui.menubar()), kStandardMenus);
  for (const char* name : {"UsingExtensions", "AboutExtensions"}) {
    const Menu* menu = ui.FindMenu(name);
    ASSERT_NE(menu, nullptr) << name;
    EXPECT_FALSE(menu->in_menubar) << name << " is a submenu of Help";
  }
  const ToolButton* end = ui.FindButton("endToolsGroup");
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->separator);
  EXPECT_EQ(ui.FindMenu("NoSuchMenu"), nullptr);
  EXPECT_EQ(ui.FindButton("NoSuchButton"), nullptr);
}

TEST(UserInterface, AMenuOrItemGoesWhereItsIndexSaysAndOutOfRangeAtTheEnd) {
  // An item goes into a menu of three items, the menu onto the bar of ten.
  struct Case {
    AVMenuIndex index;
    std::size_t in_menu;
    std::size_t on_bar;
  };
  const Case cases[] = {{0, 0, 0},        {1, 1, 1},       {3, 3, 3},   {4, 3, 4},
                        {10, 3, 10},      {11, 3, 10},     {-1, 3, 10}, {APPEND_MENU, 3, 10},
                        {INT_MIN, 3, 10}, {INT_MAX, 3, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    UserInterface ui;
    Menu* menu = ui.NewMenu("Marlin", "Test:Menu", nullptr);
    ASSERT_NE(menu, nullptr);
    for (const char* name : {"a", "b", "c"}) {
      ui.AddItem(*menu, NewItem(ui, name), APPEND_MENUITEM);
    }
    MenuItem& added = NewItem(ui, "new");
    ui.AddItem(*menu, added, c.index);
    ASSERT_EQ(menu->items.size(), 4u);
    EXPECT_EQ(menu->items[c.in_menu], &added);
    EXPECT_EQ(added.parent, menu);

    ASSERT_EQ(ui.menubar().size(), kStandardMenus.size());
    ui.AddMenu(*menu, c.index);
    ASSERT_EQ(ui.menubar().size(), kStandardMenus.size() + 1);
    EXPECT_EQ(ui.menubar()[c.on_bar], menu);
    EXPECT_TRUE(menu->in_menubar);
  }
}

TEST(UserInterface, AButtonGoesBesideItsReferenceOrAtTheEndWithoutOne) {
  struct Case {
    const char* what;
    const char* reference;  // a button of the standard tool bar, or none
    bool before;
    std::vector<std::string> toolbar;
  };
  const std::vector<Case> cases = {{"before the end of the tools",
                                    "endToolsGroup",
                                    true,
                                    {"Open", "Save", "Print", "Email", "Hand", "Select", "Zoom",
                                     "new", "endToolsGroup", "Find"}},
                                   {"after the first",
                                    "Open",
                                    false,
                                    {"Open", "new", "Save", "Print", "Email", "Hand", "Select",
                                     "Zoom", "endToolsGroup", "Find"}},
                                   {"before the first",
                                    "Open",
                                    true,
                                    {"new", "Open", "Save", "Print", "Email", "Hand", "Select",
                                     "Zoom", "endToolsGroup", "Find"}},
                                   {"after the last",
                                    "Find",
                                    false,
                                    {"Open", "Save", "Print", "Email", "Hand", "Select", "Zoom",
                                     "endToolsGroup", "Find", "new"}},
                                   {"without a reference",
                                    nullptr,
                                    true,
                                    {"Open", "Save", "Print", "Email", "Hand", "Select", "Zoom",
                                     "endToolsGroup", "Find", "new"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserInterface ui;
    ToolButton* reference = c.reference != nullptr ? ui.FindButton(c.reference) : nullptr;
    ui.AddButton(*ui.NewButton("new", nullptr, false, false), c.before, reference);
    EXPECT_EQ(NamesOf(ui.toolbar()), c.toolbar);
  }
  // A reference that is not on the tool bar is as good as none.
  UserInterface ui;
  ToolButton* off_the_bar = ui.NewButton("off", nullptr, false, false);
  ui.AddButton(*ui.NewButton("new", nullptr, false, false), true, off_the_bar);
  EXPECT_EQ(ui.toolbar().back()->name, "new");
  EXPECT_EQ(ui.FindButton("off"), nullptr);
}

TEST(UserInterface, AnElementAddedTwiceIsRefusedAndStaysWhereItWas) {
  UserInterface ui;
  Menu* first = ui.NewMenu("First", "Test:First", nullptr);
  Menu* second = ui.NewMenu("Second", "Test:Second", nullptr);
  MenuItem& item = NewItem(ui, "Test:Item");
  ui.AddMenu(*first, APPEND_MENU);
  ui.AddItem(*first, item, APPEND_MENUITEM);
  ToolButton* button = ui.NewButton("Test:Button", nullptr, false, false);
  ui.AddButton(*button, false, nullptr);
  const std::vector<Menu*> menubar = ui.menubar();
  const std::vector<ToolButton*> toolbar = ui.toolbar();

  EXPECT_EQ(RefusalOf([&] { ui.AddMenu(*first, 0); }), genErrBadParm);
  EXPECT_EQ(RefusalOf([&] { ui.AddItem(*second, item, 0); }), genErrBadParm);
  EXPECT_EQ(RefusalOf([&] { ui.AddItem(*first, item, 0); }), genErrBadParm);
  EXPECT_EQ(RefusalOf([&] { ui.AddButton(*button, true, ui.FindButton("Open")); }), genErrBadParm);

  EXPECT_EQ(ui.menubar(), menubar);
  EXPECT_EQ(ui.toolbar(), toolbar);
  EXPECT_EQ(first->items, std::vector<MenuItem*>{&item});
  EXPECT_TRUE(second->items.empty());
  EXPECT_EQ(item.parent, first);
}

TEST(UserInterface, HandlesNotOfThisHostAreRefused) {
  UserInterface ui;
  UserInterface other;
  Menu* menu = ui.NewMenu("Mine", "Test:Mine", nullptr);
  MenuItem& item = NewItem(ui, "Test:Item");
  ToolButton* button = ui.NewButton("Test:Button", nullptr, false, false);
  Menu* others_menu = other.NewMenu("Theirs", "Test:Theirs", nullptr);
  int not_a_handle = 0;

  EXPECT_EQ(&ui.CheckMenu(reinterpret_cast<AVMenu>(menu)), menu);
  EXPECT_EQ(&ui.CheckItem(reinterpret_cast<AVMenuItem>(&item)), &item);
  EXPECT_EQ(&ui.CheckButton(reinterpret_cast<AVToolButton>(button)), button);

  const std::vector<std::pair<const char*, std::function<void()>>> refused = {
      {"another host's menu", [&] { ui.CheckMenu(reinterpret_cast<AVMenu>(others_menu)); }},
      {"no menu", [&] { ui.CheckMenu(nullptr); }},
      {"an int for a menu", [&] { ui.CheckMenu(reinterpret_cast<AVMenu>(&not_a_handle)); }},
      {"an item for a menu", [&] { ui.CheckMenu(reinterpret_cast<AVMenu>(&item)); }},
      {"a menu for an item", [&] { ui.CheckItem(reinterpret_cast<AVMenuItem>(menu)); }},
      {"no item", [&] { ui.CheckItem(nullptr); }},
      {"a menu for a button", [&] { ui.CheckButton(reinterpret_cast<AVToolButton>(menu)); }},
      {"no button", [&] { ui.CheckButton(nullptr); }}};
  for (const auto& [what, call] : refused) {
    EXPECT_EQ(RefusalOf(call), genErrBadParm) << what;
  }
}

TEST(UserInterface, AMenuOrItemNeedsATitleAndAName) {
  UserInterface ui;
  EXPECT_EQ(RefusalOf([&] { ui.NewMenu(nullptr, "Test:Menu", nullptr); }), genErrBadParm);
  EXPECT_EQ(RefusalOf([&] { ui.NewMenu("Menu", nullptr, nullptr); }), genErrBadParm);
  EXPECT_EQ(
      RefusalOf([&] { ui.NewItem(nullptr, "Test:Item", nullptr, false, 0, 0, nullptr, nullptr); }),
      genErrBadParm);
  EXPECT_EQ(RefusalOf([&] { ui.NewItem("Item", nullptr, nullptr, false, 0, 0, nullptr, nullptr); }),
            genErrBadParm);
}

TEST(UserInterface, SearchesGoDepthFirstThroughSubmenusAndEndOnACycle) {
  UserInterface ui;
  // On the bar: Outer { x, Inner { x, y }, x }, then Help's own submenus.
  Menu* outer = ui.NewMenu("Outer", "Test:Outer", nullptr);
  Menu* inner = ui.NewMenu("Inner", "Test:Inner", nullptr);
  MenuItem& first = NewItem(ui, "x");
  MenuItem& nested = NewItem(ui, "x");
  MenuItem& last = NewItem(ui, "x");
  ui.AddItem(*outer, first, APPEND_MENUITEM);
  ui.AddItem(*outer, NewItem(ui, "Test:ToInner", inner), APPEND_MENUITEM);
  ui.AddItem(*outer, last, APPEND_MENUITEM);
  ui.AddItem(*inner, nested, APPEND_MENUITEM);
  ui.AddItem(*inner, NewItem(ui, "y"), APPEND_MENUITEM);
  ui.AddMenu(*outer, 0);

  EXPECT_EQ(ui.FindMenu("Test:Inner"), inner);
  EXPECT_EQ(ui.FindItems("x"), (std::vector<MenuItem*>{&first, &nested, &last}));
  EXPECT_EQ(NamesOf(ui.FindItems("HelpAboutExtensions")),
            std::vector<std::string>{"HelpAboutExtensions"});
  EXPECT_TRUE(ui.FindItems("z").empty());

  // A plug-in makes Outer a submenu of Inner: the searches still end, and the first of each
  // name is still the one the bar shows first.
  ui.AddItem(*inner, NewItem(ui, "Test:BackToOuter", outer), APPEND_MENUITEM);
  EXPECT_EQ(ui.FindMenu("NoSuchMenu"), nullptr);
  EXPECT_TRUE(ui.FindItems("z").empty());
  const std::vector<MenuItem*> xs = ui.FindItems("x");
  ASSERT_FALSE(xs.empty());
  EXPECT_EQ(xs.front(), &first);
  EXPECT_FALSE(ui.FindItems("y").empty());
}

TEST(UserInterface, SwitchesMakeMenusAndItemsFailAndStandardPartsGoMissing) {
  UserInterfaceFaults faults;
  faults.fail_menu_new = {"Test:Failing"};
  faults.fail_menu_item_new = {"Test:FailingItem"};
  faults.missing_menus = {"AboutExtensions", "Tools"};
  faults.missing_buttons = {"endToolsGroup"};
  UserInterface ui(faults);
  EXPECT_EQ(ui.NewMenu("Failing", "Test:Failing", nullptr), nullptr);
  EXPECT_NE(ui.NewMenu("Other", "Test:Other", nullptr), nullptr);
  EXPECT_EQ(ui.NewItem("Failing", "Test:FailingItem", nullptr, false, 0, 0, nullptr, nullptr),
            nullptr);
  EXPECT_NE(ui.NewItem("Other", "Test:OtherItem", nullptr, false, 0, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(ui.FindMenu("AboutExtensions"), nullptr);
  EXPECT_NE(ui.FindMenu("UsingExtensions"), nullptr);
  EXPECT_EQ(ui.FindMenu("Tools"), nullptr);
  EXPECT_EQ(ui.FindButton("endToolsGroup"), nullptr);
  EXPECT_NE(ui.FindButton("Find"), nullptr);

  // Without Help, neither menu for extensions is there; with every AVMenuNew failing, no menu
  // of a plug-in's can be made, while its items still can.
  UserInterfaceFaults no_help;
  no_help.missing_menus = {"Help"};
  no_help.fail_every_menu_new = true;
  UserInterface bare(no_help);
  EXPECT_EQ(bare.FindMenu("UsingExtensions"), nullptr);
  EXPECT_EQ(bare.FindMenu("AboutExtensions"), nullptr);
  EXPECT_EQ(bare.NewMenu("Any", "Test:Any", nullptr), nullptr);
  EXPECT_NE(bare.NewItem("Any", "Test:Any", nullptr, false, 0, 0, nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace marlin::host
