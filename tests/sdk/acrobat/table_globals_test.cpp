// The table globals every plug-in compiles in (PIGlobals.cpp): until the plug-in imports a table
// its handle is null and its version zero, so a call made too early, through any table, is an
// entry point the host does not serve rather than a jump through garbage.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PIHeaders.h"

namespace {

struct TableGlobal {
  const char* name;
  HFT handle;
  ASUns32 version;
};

// Taken while the program starts, before any test can import a table.
std::vector<TableGlobal> Snapshot() {
  return {{"Core", gCoreHFT, gCoreVersion},
          {"AcroSupport", gAcroSupportHFT, gAcroSupportVersion},
          {"Cos", gCosHFT, gCosVersion},
          {"PDModel", gPDModelHFT, gPDModelVersion},
          {"PDFEditWrite", gPDFEditWriteHFT, gPDFEditWriteVersion},
          {"PDFEditRead", gPDFEditReadHFT, gPDFEditReadVersion},
          {"PDSysFont", gPDSysFontHFT, gPDSysFontVersion},
          {"PagePDEContent", gPagePDEContentHFT, gPagePDEContentVersion},
          {"AcroView", gAcroViewHFT, gAcroViewVersion},
          {"PDSWrite", gPDSWriteHFT, gPDSWriteVersion},
          {"PDSRead", gPDSReadHFT, gPDSReadVersion},
          {"Win", gWinHFT, gWinVersion},
          {"ASExtra", gASExtraHFT, gASExtraVersion}};
}
const std::vector<TableGlobal> kAtStart = Snapshot();
const ExtensionID kExtensionAtStart = gExtensionID;

TEST(TableGlobals, EveryTableStartsUnimportedAndTheExtensionUnset) {
  ASSERT_EQ(kAtStart.size(), 13u);
  for (const TableGlobal& table : kAtStart) {
    EXPECT_EQ(table.handle, nullptr) << table.name;
    EXPECT_EQ(table.version, 0u) << table.name;
  }
  EXPECT_EQ(kExtensionAtStart, nullptr);
}

TEST(TableGlobals, CallsThroughUnimportedTablesAreNotImplemented) {
  // Outside a DURING: the failure value, and nothing else happens.
  EXPECT_EQ(AVAppGetActiveDoc(), nullptr);
  const CosObj none = CosDictGet(CosObj{1, 2}, 3);
  EXPECT_EQ(none.a, 0u);
  EXPECT_EQ(none.b, 0u);
  EXPECT_EQ(PDDocGetNumPages(nullptr), 0);
  AVAlertNote("nobody hears this");

  // Inside one, each table's call branches to the handler.
  const std::vector<std::pair<const char*, void (*)()>> calls = {
      {"Core", [] { ASAtomFromString("3D"); }},
      {"AcroSupport", [] { HFTGetVersion(nullptr); }},
      {"Cos", [] { CosObjGetType(CosObj{}); }},
      {"PDModel", [] { PDDocGetNumPages(nullptr); }},
      {"AcroView", [] { AVAlertNote("x"); }}};
  for (const auto& [table, call] : calls) {
    ASErrorCode code = genErrNoError;
    DURING
    call();
    HANDLER
    code = ERRORCODE;
    END_HANDLER
    EXPECT_EQ(code, genErrNotImplemented) << table;
  }
}

}  // namespace
