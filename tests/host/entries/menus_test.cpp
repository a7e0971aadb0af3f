// The menu bar, host menus, items and the tool bar as a plug-in builds them through AcroView.
#include <gtest/gtest.h>

#include "host_test_support.h"

namespace marlin::host::testing {
namespace {

// Shared by the tests in this process, so a test that checks the count sets it to 0 first.
int g_runs = 0;
ACCB1 void ACCB2 CountRun(void*) {
  ++g_runs;
}
ACCB1 ASBool ACCB2 Disabled(void*) {
  return 0;
}

TEST(Menus, HostMenusForExtensionsAreThereAndCanBeAcquiredAndReleased) {
  InstalledHost installed;
  AVMenubar bar = AVAppGetMenubar();
  for (const char* name : {"UsingExtensions", "AboutExtensions"}) {
    AVMenu menu = AVMenubarAcquireMenuByName(bar, name);
    // A null menu ends the test here, before it could be passed to AVMenuRelease.
    ASSERT_NE(menu, nullptr) << name;
    AVMenuRelease(menu);
  }
  EXPECT_EQ(AVMenubarAcquireMenuByName(bar, "NoSuchMenu"), nullptr);
}

// Builds a menu the way a plug-in does: make the items, bind their procedures, add the items to
// the menu, then the menu to the bar. The host's own records are then checked and the bound
// procedures run.
TEST(Menus, AMenuWithItemsAtIndicesAndProceduresThatRun) {
  InstalledHost installed;
  AVMenubar bar = AVAppGetMenubar();
  AVMenu menu = AVMenuNew("Marlin", "ADBE:MarlinMenu", gExtensionID);
  ASSERT_NE(menu, nullptr);
  AVMenuItem second =
      AVMenuItemNew("&Help", "ADBE:Marlin_Help", nullptr, 1, 0, 0, nullptr, gExtensionID);
  AVMenuItem first =
      AVMenuItemNew("&Export", "ADBE:Marlin_Export", nullptr, 1, 0, 0, nullptr, gExtensionID);
  // The function is wrapped by the host before it is bound; a bare function pointer is refused, as
  // a later test shows.
  AVMenuItemSetExecuteProc(first, ASCallbackCreateProto(AVExecuteProc, &CountRun), nullptr);
  AVMenuItemSetComputeEnabledProc(second, ASCallbackCreateProto(AVComputeEnabledProc, &Disabled),
                                  nullptr);
  AVMenuAddMenuItem(menu, second, 0);
  // Both items are added at index 0, so the later one pushes the earlier one down: Help goes in
  // first and ends at 1, and Export ends at 0.
  AVMenuAddMenuItem(menu, first, 0);
  AVMenubarAddMenu(bar, menu, 8);

  const auto& menubar = installed.host().ui.menubar();
  // Guards the index 8 used below, which is the position asked for in AVMenubarAddMenu.
  ASSERT_GT(menubar.size(), 8u);
  EXPECT_EQ(menubar[8]->name, "ADBE:MarlinMenu");
  ASSERT_EQ(menubar[8]->items.size(), 2u);
  EXPECT_EQ(menubar[8]->items[0]->name, "ADBE:Marlin_Export");
  EXPECT_EQ(menubar[8]->items[0]->title, "&Export");
  // Comes from the fourth argument, 1, of AVMenuItemNew.
  EXPECT_TRUE(menubar[8]->items[0]->long_menus_only);
  // Runs the bound Disabled procedure, whose 0 means not enabled.
  EXPECT_FALSE(installed.host().IsEnabled(menubar[8]->items[1]->compute_enabled));

  g_runs = 0;
  // A true result together with a count of exactly 1 shows that the procedure ran, and ran once.
  EXPECT_TRUE(installed.host().RunExecute(menubar[8]->items[0]->execute));
  EXPECT_EQ(g_runs, 1);
}

// CountRun has the right signature but did not go through ASCallbackCreate, so the host raises
// genErrBadParm at binding time instead of failing later when the item is run.
TEST(Menus, ProceduresNotMadeByTheHostAreRefused) {
  InstalledHost installed;
  AVMenuItem item = AVMenuItemNew("X", "Test:X", nullptr, 0, 0, 0, nullptr, gExtensionID);
  bool caught = false;
  DURING
  AVMenuItemSetExecuteProc(item, &CountRun, nullptr);
  HANDLER
  caught = ERRORCODE == genErrBadParm;
  END_HANDLER
  EXPECT_TRUE(caught);
}

// The faults go by name, so a menu or item that is not listed still works. A creation that fails
// returns null and raises nothing, as does a lookup of a missing menu.
TEST(Menus, TestSwitchesMakeMenusAndItemsFailOrGoMissing) {
  HostSettings settings;
  settings.ui_faults.fail_menu_new = {"ADBE:MarlinMenu"};
  settings.ui_faults.fail_menu_item_new = {"ADBE:Marlin_Help"};
  settings.ui_faults.missing_menus = {"UsingExtensions"};
  InstalledHost installed(settings);
  EXPECT_EQ(AVMenuNew("Marlin", "ADBE:MarlinMenu", gExtensionID), nullptr);
  EXPECT_NE(AVMenuNew("Other", "Test:Other", gExtensionID), nullptr);
  EXPECT_EQ(AVMenuItemNew("&Help", "ADBE:Marlin_Help", nullptr, 1, 0, 0, nullptr, gExtensionID),
            nullptr);
  EXPECT_EQ(AVMenubarAcquireMenuByName(AVAppGetMenubar(), "UsingExtensions"), nullptr);
  AVMenu about = AVMenubarAcquireMenuByName(AVAppGetMenubar(), "AboutExtensions");
  EXPECT_NE(about, nullptr);
  AVMenuRelease(about);
}

// The third argument of AVToolBarAddButton, 1, puts the new button before the given neighbour.
TEST(ToolBar, ButtonGoesBeforeEndToolsGroupWithItsHelpText) {
  InstalledHost installed;
  AVToolBar bar = AVAppGetToolBar();
  AVToolButton end = AVToolBarGetButtonByName(bar, ASAtomFromString("endToolsGroup"));
  ASSERT_NE(end, nullptr);
  AVToolButton button = AVToolButtonNew(ASAtomFromString("ADBE:Marlin"), nullptr, 1, 0);
  AVToolBarAddButton(bar, button, 1, end);
  AVToolButtonSetHelpText(button, "Activates Marlin command");
  AVToolButtonSetExecuteProc(button, ASCallbackCreateProto(AVExecuteProc, &CountRun), nullptr);

  const auto& buttons = installed.host().ui.toolbar();
  auto at = std::find_if(buttons.begin(), buttons.end(),
                         [](const ToolButton* b) { return b->name == "ADBE:Marlin"; });
  ASSERT_NE(at, buttons.end());
  // The button must not be the last one, or the next line would read past the end of the list.
  ASSERT_NE(at + 1, buttons.end());
  EXPECT_EQ((*(at + 1))->name, "endToolsGroup");
  EXPECT_EQ((*at)->help_text, "Activates Marlin command");
  EXPECT_EQ(AVToolBarGetButtonByName(bar, ASAtomFromString("ADBE:Marlin")), button);
}

// The lookup returns null when the group is missing, and that null is passed on as the neighbour.
// The host then appends the button, although the call still says "before".
TEST(ToolBar, WithoutEndToolsGroupTheButtonGoesAtTheEnd) {
  HostSettings settings;
  settings.ui_faults.missing_buttons = {"endToolsGroup"};
  InstalledHost installed(settings);
  AVToolBar bar = AVAppGetToolBar();
  AVToolButton end = AVToolBarGetButtonByName(bar, ASAtomFromString("endToolsGroup"));
  EXPECT_EQ(end, nullptr);
  AVToolButton button = AVToolButtonNew(ASAtomFromString("ADBE:Marlin"), nullptr, 1, 0);
  AVToolBarAddButton(bar, button, 1, end);
  EXPECT_EQ(installed.host().ui.toolbar().back()->name, "ADBE:Marlin");
}

TEST(Alerts, AreRecordedInOrder) {
  InstalledHost installed;
  AVAlertNote("first");
  AVAlertNote("second");
  EXPECT_EQ(installed.host().alerts(), (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace marlin::host::testing
