// The host gate in front of Export, and the product title of the About box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Commands.h"
#include "ExportStub.h"
#include "HostProduct.h"
#include "ShellFixture.h"

namespace marlin::test {
namespace {

// The expected answer is stored beside each version rather than computed from it, so the tests do
// not repeat the rule they check.
struct HostVersion {
  AVTVersionNumPart major;
  AVTVersionNumPart minor;
  bool acrobat9;
};

// 8 and 10 are the neighbours that a range check would let through, and -9 would pass a check that
// ignored the sign. The minor number -1 shows that even an odd value there changes nothing.
const std::vector<HostVersion> kHostVersions = {{9, 0, true},  {9, 3, true},   {9, -1, true},
                                                {8, 1, false}, {10, 0, false}, {0, 0, false},
                                                {-9, 0, false}};

// Needs a host whose load has put the plug-in menu in the menu bar, because at(0) throws on an
// empty one. The result is null when the item is absent, and the callers dereference it directly.
const FakeItem* ExportItem(const FakeHost& host) {
  for (const auto& [index, item] : host.menubar.at(0).second->items) {
    if (item->name == "ADBE:Marlin_Export") {
      return item;
    }
  }
  return nullptr;
}

TEST(HostGate, OnlyAcrobatNinePassesAndTheMinorNumberDoesNotMatter) {
  for (const HostVersion& v : kHostVersions) {
    SCOPED_TRACE(std::to_string(v.major) + "." + std::to_string(v.minor));
    ShellHost host;
    host.ServeAcrobat9Tables();
    host.SetVersion(v.major, v.minor);
    ASSERT_TRUE(host.LoadPlugin());
    EXPECT_EQ(GetHostProductIndex(), v.acrobat9 ? 1 : 0);
    // This call is the one that may alert. The exact comparison of the alert list below also shows
    // that loading and GetHostProductIndex stayed silent.
    EXPECT_EQ(CheckHostProduct(kHostProductAcrobat9) != 0, v.acrobat9);
    if (v.acrobat9) {
      EXPECT_TRUE(host.alerts.empty());
    } else {
      EXPECT_EQ(host.alerts,
                std::vector<std::string>{"This plug-in is designed to work with Acrobat 9 only"});
    }
  }
}

TEST(HostGate, ExportOnAnotherHostAlertsEveryTimeAndExportsNothing) {
  for (const HostVersion& v : {HostVersion{8, 1, false}, HostVersion{10, 0, false}}) {
    SCOPED_TRACE(v.major);
    // The counter is not part of the host, so a new host does not reset it.
    exportRuns = 0;
    ShellHost host;
    host.ServeAcrobat9Tables();
    host.SetVersion(v.major, v.minor);
    ASSERT_TRUE(host.LoadPlugin());
    Pick(*ExportItem(host));
    Pick(*ExportItem(host));
    const std::string refusal = "This plug-in is designed to work with Acrobat 9 only";
    EXPECT_EQ(host.alerts, (std::vector<std::string>{refusal, refusal}));
    // The button has to go through the same gate as the menu item. If it were missing, the loop
    // would pick nothing and the count would stay at 2 instead of 3.
    for (FakeButton* button : host.toolBar) {
      if (button->name == "ADBE:Marlin") {
        Pick(*button);
      }
    }
    EXPECT_EQ(host.alerts.size(), 3u);
    EXPECT_EQ(exportRuns, 0);
  }
}

TEST(HostGate, ExportOnAcrobatNineRunsTheExportSilently) {
  for (const HostVersion& v : {HostVersion{9, 0, true}, HostVersion{9, 3, true}}) {
    SCOPED_TRACE(v.minor);
    exportRuns = 0;
    ShellHost host;
    host.ServeAcrobat9Tables();
    host.SetVersion(v.major, v.minor);
    ASSERT_TRUE(host.LoadPlugin());
    Pick(*ExportItem(host));
    EXPECT_EQ(exportRuns, 1);
    EXPECT_TRUE(host.alerts.empty());
  }
}

TEST(HostGate, NamesTheRequiredProductNotTheActualOne) {
  ShellHost host;
  host.ServeAcrobat9Tables();
  ASSERT_TRUE(host.LoadPlugin());  // Acrobat 9
  EXPECT_EQ(CheckHostProduct(kHostProductUnknown), 0);
  EXPECT_EQ(host.alerts,
            std::vector<std::string>{"This plug-in is designed to work with Acrobat ???? only"});
}

TEST(ProductTitle, NamesTheHostProduct) {
  for (const HostVersion& v : kHostVersions) {
    SCOPED_TRACE(std::to_string(v.major) + "." + std::to_string(v.minor));
    ShellHost host;
    host.ServeAcrobat9Tables();
    host.SetVersion(v.major, v.minor);
    ASSERT_TRUE(host.LoadPlugin());
    // Loading leaves the title empty; BuildProductTitle has to run before anything reads it.
    EXPECT_STREQ(ProductTitle, "");
    BuildProductTitle();
    EXPECT_STREQ(ProductTitle, v.acrobat9 ? "Marlin for Acrobat 9 version 1.0"
                                          : "Marlin for Acrobat ???? version 1.0");
    // A build that appended to the old text instead of replacing it would show the title twice
    // here.
    BuildProductTitle();  // rebuilt with the same result
    EXPECT_STREQ(ProductTitle, v.acrobat9 ? "Marlin for Acrobat 9 version 1.0"
                                          : "Marlin for Acrobat ???? version 1.0");
    // Naming an unsupported host in the title is not a refusal, so even version 8.1 gives no
    // alert.
    EXPECT_TRUE(host.alerts.empty());
  }
}

TEST(ProductTitle, TheHostIsAskedAgainEachTime) {
  ShellHost host;
  host.ServeAcrobat9Tables();
  ASSERT_TRUE(host.LoadPlugin());
  BuildProductTitle();
  EXPECT_STREQ(ProductTitle, "Marlin for Acrobat 9 version 1.0");
  // The version changes without a reload, so a product index remembered from start-up would still
  // give "Acrobat 9" below.
  host.SetVersion(10, 0);
  BuildProductTitle();
  EXPECT_STREQ(ProductTitle, "Marlin for Acrobat ???? version 1.0");
}

}  // namespace
}  // namespace marlin::test
