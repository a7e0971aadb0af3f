// MRVGUI80.dll's About box as the user sees it, through the desktop service that stands in for
// the message box off Windows: its caption, the caller's product title as it was given, and one
// line about the product beneath it.
#include <MRVGUIUtils.h>
#include <gtest/gtest.h>

#include "scripted_desktop.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(AboutBox, ShowsTheTitleAsGivenAboveOneLineAboutTheProduct) {
  const std::vector<std::pair<const char*, std::string>> titles = {
      {"the plug-in's", "Marlin for Acrobat 9 version 1.0"},
      {"an unknown host's", "Marlin for Acrobat ???? version 1.0"},
      {"empty", ""},
      {"with printf directives", "100% %s%n%x"},
      {"not ASCII", "Marlin f\xC3\xBCr Acrobat \xE2\x84\xA2"},
      {"long", std::string(100000, 'M')}};
  for (const auto& [what, title] : titles) {
    SCOPED_TRACE(what);
    HWND owner = reinterpret_cast<HWND>(0x1234);
    const HWND* const parents[] = {nullptr, &owner};
    for (const HWND* parent : parents) {
      marlin::test::ScriptedDesktop desktop;
      MRVGUIUtils::About(CString(title.c_str()), parent);
      ASSERT_EQ(desktop.messages.size(), 1u);
      const auto& [caption, text] = desktop.messages.front();
      EXPECT_EQ(caption, "About Marlin");
      ASSERT_EQ(text.substr(0, title.size() + 1), title + "\n");
      const std::string about = text.substr(title.size() + 1);
      EXPECT_FALSE(about.empty());
      EXPECT_EQ(about.find('\n'), std::string::npos) << about;
    }
  }
}

}  // namespace
