// Tables served by name and version, and what HFTGetVersion reports.
#include <gtest/gtest.h>

#include "host_test_support.h"

namespace marlin::host::testing {
namespace {

HFT Request(const char* name, ASVersion version) {
  return ASExtensionMgrGetHFT(ASAtomFromString(name), version);
}

// A table's version is an upper limit: a request at or below it is served, and one step above it
// gives null. HFTGetVersion reports the table's own version.
TEST(TableServing, EveryListedTableIsServedUpToItsVersionAndReportsIt) {
  InstalledHost installed;
  for (const std::string& name : KnownTableNames()) {
    HFT table = Request(name.c_str(), 0x60000);
    // Stops the test here, since the next check would ask a null table for its version.
    ASSERT_NE(table, nullptr) << name;
    EXPECT_EQ(HFTGetVersion(table), kDefaultTableVersion) << name;
    EXPECT_EQ(Request(name.c_str(), kDefaultTableVersion + 1), nullptr) << name;
  }
  EXPECT_EQ(Request("NoSuchTable", 0x10000), nullptr);
}

// Calls two entries straight from their slots, 5 in Core and 7 in AcroView, so moving an entry to
// another selector breaks this test.
TEST(TableServing, TablesAreArraysOfEntryPointsIndexedBySelector) {
  InstalledHost installed;
  HFT core = Request("Core", 0x50000);
  HFT view = Request("AcroView", 0x60000);
  ASSERT_NE(core, nullptr);
  ASSERT_NE(view, nullptr);
  auto atom_from_string = reinterpret_cast<ASAtomFromStringSELPROTO>(core[5]);
  // The direct call and the ordinary one must reach the same atom table, so the atoms are equal.
  EXPECT_EQ(atom_from_string("Marlin"), ASAtomFromString("Marlin"));
  auto get_version = reinterpret_cast<AVAppGetVersionSELPROTO>(view[7]);
  AVTVersionNumPart major = 0, minor = 0;
  get_version(&major, &minor);
  // No settings were given, so 9.0 is the host's default version.
  EXPECT_EQ(major, 9);
  EXPECT_EQ(minor, 0);
}

// With an exact list the upper-limit rule no longer holds: 0x50000 is lower than 0x50001 and is
// still refused.
TEST(TableServing, ServedOnlyAtExactVersions) {
  InstalledHost installed;
  installed.host().tables.ServeOnlyAt("Win", {0x50001});
  EXPECT_EQ(Request("Win", 0x50000), nullptr);
  HFT win = Request("Win", 0x50001);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(HFTGetVersion(win), 0x50001u);
}

TEST(TableServing, WithdrawnTableIsNotServedAtAll) {
  InstalledHost installed;
  installed.host().tables.Withdraw("PDSWrite");
  EXPECT_EQ(Request("PDSWrite", 0x10000), nullptr);
  EXPECT_EQ(Request("PDSWrite", 0x60000), nullptr);
}

// The reported version need not echo the request: asking for 0x60000 gives a table that says
// 0x70005.
TEST(TableServing, ReportedVersionMayBeHigherThanRequested) {
  InstalledHost installed;
  installed.host().tables.ReportVersion("Cos", 0x70005);
  HFT cos = Request("Cos", 0x60000);
  ASSERT_NE(cos, nullptr);
  EXPECT_EQ(HFTGetVersion(cos), 0x70005u);
}

// The host never served this array, so the answer is the error value and not something read from
// the array.
TEST(TableServing, UnknownTableHasNoVersion) {
  InstalledHost installed;
  HFTEntry fake[4] = {};
  EXPECT_EQ(HFTGetVersion(fake), HFT_ERROR_NO_VERSION);
}

TEST(Atoms, SameNameSameAtomAndBack) {
  InstalledHost installed;
  const ASAtom a = ASAtomFromString("ADBE:Marlin");
  EXPECT_EQ(ASAtomFromString("ADBE:Marlin"), a);
  // The names share a prefix, so this shows that the whole string decides the atom.
  EXPECT_NE(ASAtomFromString("ADBE:MarlinMenu"), a);
  EXPECT_STREQ(ASAtomGetString(a), "ADBE:Marlin");
}

TEST(Callbacks, OnlyForAnExtensionOfTheHostAndAProcedure) {
  InstalledHost installed;
  struct Proc {
    static ACCB1 void ACCB2 Nothing(void*) {}
  };
  EXPECT_NE(ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(&Proc::Nothing)), nullptr);
  // Each pair has just one bad argument, so the two checks are tested separately.
  for (auto [extension, proc] :
       {std::pair<ExtensionID, void*>{nullptr, reinterpret_cast<void*>(&Proc::Nothing)},
        std::pair<ExtensionID, void*>{gExtensionID, nullptr}}) {
    // Reset on each pass, so that the error of the first pair cannot stand in for a missing one in
    // the second.
    ASErrorCode caught = genErrNoError;
    DURING
    ASCallbackCreate(extension, proc);
    HANDLER
    caught = ERRORCODE;
    END_HANDLER
    EXPECT_EQ(caught, genErrBadParm);
  }
}

TEST(Versions, HostVersionComesFromTheSettings) {
  HostSettings settings;
  settings.version_major = 10;
  settings.version_minor = 3;
  InstalledHost installed(settings);
  AVTVersionNumPart major = 0, minor = 0;
  AVAppGetVersion(&major, &minor);
  EXPECT_EQ(major, 10);
  EXPECT_EQ(minor, 3);
}

}  // namespace
}  // namespace marlin::host::testing
