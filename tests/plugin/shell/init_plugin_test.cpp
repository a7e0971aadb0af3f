// The user interface that InitPlugin builds inside the host, and what its elements do.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "Commands.h"
#include "ExportStub.h"
#include "ShellFixture.h"

namespace marlin::test {
namespace {

class InitPluginTest : public ::testing::Test {
 protected:
  // Loading is left to each test, so that it can first make the host fail in some way, as with
  // FailMenuNew.
  void SetUp() override {
    exportRuns = 0;
    host.ServeAcrobat9Tables();
  }

  // Passes the test executable as the plug-in's module, so the button's bitmap is looked up among
  // the resources of that executable.
  bool Load() { return host.LoadPlugin(GetModuleHandleA(nullptr)); }

  // Searches by name, since the plug-in's menu may be missing after a failed creation; the result
  // is then null.
  FakeMenu* PluginMenu() {
    for (auto& [index, menu] : host.menubar) {
      if (menu->name == "ADBE:MarlinMenu") {
        return menu;
      }
    }
    return nullptr;
  }

  // Null when the menu has no such item. The menu itself must not be null, so PluginMenu has to
  // have succeeded first.
  FakeItem* ItemOf(const FakeMenu* menu, const std::string& name) {
    for (const auto& [index, item] : menu->items) {
      if (item->name == name) {
        return item;
      }
    }
    return nullptr;
  }

  FakeButton* Button() {
    for (FakeButton* button : host.toolBar) {
      if (button->name == "ADBE:Marlin") {
        return button;
      }
    }
    return nullptr;
  }

  // Keeps the tool bar's order, which lets a single comparison check both that the button exists
  // and where it stands.
  std::vector<std::string> ToolBarNames() {
    std::vector<std::string> names;
    for (FakeButton* button : host.toolBar) {
      names.push_back(button->name);
    }
    return names;
  }

  ShellHost host;
};

TEST_F(InitPluginTest, BuildsEveryElementWithItsTitleNameIndexAndPlace) {
  ASSERT_TRUE(Load());
  EXPECT_TRUE(host.alerts.empty());

  // Host-menu entries, appended, for short and long menus alike.
  struct HostEntry {
    const char* menu;
    const char* title;
    const char* name;
  };
  for (const HostEntry& entry : {HostEntry{"UsingExtensions", "Marlin", "ADBE:Marlin"},
                                 HostEntry{"AboutExtensions", "Marlin...", "ADBE:AboutMarlin"}}) {
    SCOPED_TRACE(entry.menu);
    FakeMenu* menu = host.HostMenu(entry.menu);
    // Exactly one entry: this guards the indexing below and also catches an entry added twice.
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0].first, APPEND_MENUITEM);
    const FakeItem& item = *menu->items[0].second;
    EXPECT_EQ(item.title, entry.title);
    EXPECT_EQ(item.name, entry.name);
    EXPECT_FALSE(item.longMenusOnly);
    EXPECT_EQ(item.shortcut, 0);
    EXPECT_EQ(item.flags, 0);
    EXPECT_EQ(item.icon, nullptr);
    EXPECT_EQ(item.owner, host.extension());
    EXPECT_NE(item.execute, nullptr);
    EXPECT_EQ(item.computeEnabled, nullptr);
    // The plug-in must give back each host menu it acquires. One acquire against one release shows
    // that the reference is neither leaked nor released twice.
    EXPECT_EQ(menu->acquired, 1);
    EXPECT_EQ(menu->released, 1);
  }

  // The button, just before "endToolsGroup".
  EXPECT_EQ(ToolBarNames(),
            (std::vector<std::string>{"Hand", "Select", "ADBE:Marlin", "endToolsGroup", "Zoom"}));
  const FakeButton& button = *Button();
  EXPECT_EQ(button.helpText, "Activates Marlin command");
  EXPECT_TRUE(button.longOnly);
  EXPECT_FALSE(button.separator);
  EXPECT_NE(button.icon, nullptr);
  EXPECT_NE(button.execute, nullptr);
  EXPECT_EQ(button.executeData, nullptr);
  EXPECT_TRUE(IsEnabled(button));

  // The plug-in menu at index 8 with its three items at 0, 1 and 2.
  ASSERT_EQ(host.menubar.size(), 1u);
  EXPECT_EQ(host.menubar[0].first, 8);
  const FakeMenu& menu = *host.menubar[0].second;
  EXPECT_EQ(menu.title, "Marlin");
  EXPECT_EQ(menu.name, "ADBE:MarlinMenu");
  EXPECT_EQ(menu.owner, host.extension());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"&Export", "ADBE:Marlin_Export"},
      {"&Help", "ADBE:Marlin_Help"},
      {"&About", "ADBE:Marlin_About"}};
  // Must stop on a mismatch, because the loop indexes the menu's items by the length of the
  // expected list.
  ASSERT_EQ(menu.items.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].second);
    EXPECT_EQ(menu.items[i].first, static_cast<AVMenuIndex>(i));
    const FakeItem& item = *menu.items[i].second;
    EXPECT_EQ(item.title, expected[i].first);
    EXPECT_EQ(item.name, expected[i].second);
    EXPECT_TRUE(item.longMenusOnly);
    EXPECT_EQ(item.shortcut, 0);
    EXPECT_EQ(item.flags, 0);
    EXPECT_EQ(item.icon, nullptr);
    EXPECT_EQ(item.owner, host.extension());
    EXPECT_NE(item.execute, nullptr);
    EXPECT_EQ(item.executeData, nullptr);
    EXPECT_TRUE(IsEnabled(item));
  }
  // Checked after the whole interface is built, so it covers the callbacks made for menu items and
  // button alike.
  for (ExtensionID owner : host.callbackOwners) {
    EXPECT_EQ(owner, host.extension());
  }
}

TEST_F(InitPluginTest, ExportItemAndButtonRunTheSameCommand) {
  ASSERT_TRUE(Load());
  Pick(*ItemOf(PluginMenu(), "ADBE:Marlin_Export"));
  EXPECT_EQ(exportRuns, 1);
  // The count runs on from the item's pick: 1 becomes 2 only if the button reaches the same
  // export.
  Pick(*Button());
  EXPECT_EQ(exportRuns, 2);
  EXPECT_TRUE(host.alerts.empty());
}

TEST(InitPluginHostMenus, EachMissingHostMenuCostsOnlyItsOwnEntry) {
  for (const std::string missing : {"UsingExtensions", "AboutExtensions"}) {
    SCOPED_TRACE(missing);
    ShellHost host;
    host.ServeAcrobat9Tables();
    // The menu has to be gone before loading, since the plug-in looks for it while it initialises.
    host.RemoveHostMenu(missing);
    ASSERT_TRUE(host.LoadPlugin());
    EXPECT_TRUE(host.alerts.empty());
    const std::string other = missing == "UsingExtensions" ? "AboutExtensions" : "UsingExtensions";
    EXPECT_EQ(host.HostMenu(other)->items.size(), 1u);
    ASSERT_EQ(host.menubar.size(), 1u);
    EXPECT_EQ(host.menubar[0].second->items.size(), 3u);
    // Five buttons are the host's own four (Hand, Select, endToolsGroup and Zoom) plus the
    // plug-in's, so a missing menu does not cost the button. This load passes no module handle,
    // and the button is still added.
    EXPECT_EQ(host.toolBar.size(), 5u);
  }
}

TEST_F(InitPluginTest, AFailingMenuNewAlertsOnceAndTheRestStillWorks) {
  // Has to precede Load, because the menu is created during initialisation.
  host.FailMenuNew();
  ASSERT_TRUE(Load());  // initialisation still succeeds
  EXPECT_EQ(host.alerts, std::vector<std::string>{"Unable to create the Marlin menu"});
  EXPECT_TRUE(host.menubar.empty());

  // The entries and the button are in place and work.
  ASSERT_NE(Button(), nullptr);
  // Export must not depend on the plug-in's menu: the button alone still reaches it.
  Pick(*Button());
  EXPECT_EQ(exportRuns, 1);
  const FakeItem& about = *host.HostMenu("AboutExtensions")->items.at(0).second;
  EXPECT_EQ(about.name, "ADBE:AboutMarlin");
  const FakeItem& help = *host.HostMenu("UsingExtensions")->items.at(0).second;
  EXPECT_EQ(help.name, "ADBE:Marlin");
  // Still the single alert from loading, so the export started by the button passed the host gate
  // without a message.
  EXPECT_EQ(host.alerts.size(), 1u);
}

TEST(InitPluginItems, AnItemTheHostCannotCreateIsLeftOut) {
  const std::vector<std::string> names = {"ADBE:Marlin_Export", "ADBE:Marlin_Help",
                                          "ADBE:Marlin_About"};
  // Each item fails in turn on a fresh host, which covers the first, middle and last positions.
  for (std::size_t failing = 0; failing < names.size(); ++failing) {
    SCOPED_TRACE(names[failing]);
    ShellHost host;
    host.ServeAcrobat9Tables();
    host.FailItemNew(names[failing]);
    ASSERT_TRUE(host.LoadPlugin());
    EXPECT_TRUE(host.alerts.empty());
    ASSERT_EQ(host.menubar.size(), 1u);
    const FakeMenu& menu = *host.menubar[0].second;
    // The others keep their own indices.
    std::vector<std::pair<AVMenuIndex, std::string>> added;
    for (const auto& [index, item] : menu.items) {
      added.emplace_back(index, item->name);
    }
    std::vector<std::pair<AVMenuIndex, std::string>> expected;
    // The expected indices keep a gap where the item failed. With Help failing (1), the list is
    // Export at 0 and About at 2; a plug-in that counted only the items it had added would put
    // About at 1.
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i != failing) {
        expected.emplace_back(static_cast<AVMenuIndex>(i), names[i]);
      }
    }
    EXPECT_EQ(added, expected);
  }
}

TEST(InitPluginWithoutEndToolsGroup, TheButtonGoesWhereTheHostPutsIt) {
  ShellHost host;
  host.ServeAcrobat9Tables();
  // Takes away the button that the plug-in uses as its anchor, so there is nothing to insert
  // before.
  host.RemoveButton("endToolsGroup");
  ASSERT_TRUE(host.LoadPlugin());
  ASSERT_FALSE(host.toolBar.empty());
  // With no anchor the fake host puts the button last, after Zoom. What matters is that the
  // plug-in still adds it.
  EXPECT_EQ(host.toolBar.back()->name, "ADBE:Marlin");
}

TEST_F(InitPluginTest, TheButtonShowsResource102OfThePluginsModule) {
  ASSERT_TRUE(Load());
  // On Windows the icon handed to the host is a plain bitmap handle, so GDI can describe it
  // directly.
  const auto bitmap = static_cast<HBITMAP>(Button()->icon);
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  // GetObjectA returns the number of bytes it stored and 0 on failure, so the fields of info are
  // read only after a full answer.
  ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 20);
  EXPECT_EQ(info.bmHeight, 20);
  // Four bits per pixel means 16 colours. A bitmap converted to the format of a 32-bit display
  // would report 32, so this also shows that loading kept the resource's own depth.
  EXPECT_EQ(info.bmBitsPixel, 4);
}

}  // namespace
}  // namespace marlin::test
