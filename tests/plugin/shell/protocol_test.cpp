// The start-up protocol: handshake version, the import of the host's tables with their
// version probing, and the handshake callback.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "HostTables.h"
#include "MarlinApp.h"
#include "PlugInMain.h"
#include "ShellFixture.h"

namespace marlin::test {
namespace {

using Requests = std::vector<std::pair<std::string, ASVersion>>;

// The requests of the table list itself (after the two for AcroSupport).
std::vector<std::string> ListTablesRequested(const FakeHost& host) {
  std::vector<std::string> names;
  for (const auto& [name, version] : host.requests) {
    if (name != "AcroSupport") {
      names.push_back(name);
    }
  }
  return names;
}

TEST(HandshakeVersion, AnswersTheHostsOwnVersionBelow0x20000AndTheSetupRefuses) {
  ShellHost host;
  host.ServeAcrobat9Tables();
  EXPECT_FALSE(host.LoadPlugin(nullptr, 0x10000));
  EXPECT_EQ(host.answeredHandshake, 0x10000);
  EXPECT_TRUE(host.requests.empty());
  EXPECT_EQ(gCoreHFT, nullptr);
}

TEST(HandshakeVersion, AnswersAtMost0x20000) {
  for (const ASUns32 offered : {0x20000u, 0x20001u, 0x30000u, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(offered);
    ShellHost host;
    host.ServeAcrobat9Tables();
    EXPECT_TRUE(host.LoadPlugin(nullptr, static_cast<ASInt32>(offered)));
    EXPECT_EQ(host.answeredHandshake, 0x20000);
  }
}

TEST(HandshakeVersion, SetupRefusesARecordOfAnotherVersion) {
  ShellHost host;
  host.ServeAcrobat9Tables();
  PIWindowsData windowsData{nullptr, nullptr};
  PISetupSDKProcType setupProc = nullptr;
  ASInt32 answered = 0;
  ASSERT_TRUE(PlugInMain(0x20000, &answered, &setupProc, &windowsData));
  PISDKData_V0200 setup{0x10000, host.extension(), host.CoreTable(), nullptr};
  EXPECT_FALSE(setupProc(0x20000, &setup));
  EXPECT_EQ(setup.handshakeCallback, nullptr);
  EXPECT_FALSE(SetUpHostInterface(0x20001, &host.setup));
}

TEST(PlugInMain, KeepsTheModuleInstanceHandleFromTheWindowsData) {
  ShellHost host;
  host.ServeAcrobat9Tables();
  int module = 0;
  const auto instance = reinterpret_cast<HINSTANCE>(&module);
  ASSERT_TRUE(host.LoadPlugin(instance));
  EXPECT_EQ(gHINSTANCE, instance);
  EXPECT_EQ(gExtensionID, host.extension());
}

TEST(TableImport, AcrobatNineServesEveryTableAndTheReportedVersionsAreKept) {
  ShellHost host;
  host.ServeAcrobat9Tables();
  ASSERT_TRUE(host.LoadPlugin());

  const Requests expected = {
      {"AcroSupport", 0x60000}, {"AcroSupport", 0x80000}, {"Core", 0x50000},
      {"Cos", 0x60000},         {"PDModel", 0x60000},     {"PDFEditWrite", 0x60000},
      {"PDFEditRead", 0x60000}, {"PDSysFont", 0x40000},   {"PagePDEContent", 0x60000},
      {"AcroView", 0x60000},    {"PDSWrite", 0x60000},    {"PDSRead", 0x60000},
      {"Win", 0x50000},         {"ASExtra", 0x60000}};
  EXPECT_EQ(host.requests, expected);

  EXPECT_EQ(gAcroSupportHFT, host.TableFor("AcroSupport"));
  EXPECT_EQ(gAcroSupportVersion, 0x90000u);
  for (const HostTableRequest& request : HostTableRequests) {
    SCOPED_TRACE(request.name);
    EXPECT_EQ(*request.table, host.TableFor(request.name));
    // Served at 0x90000, reported as such: higher than asked for, and kept.
    EXPECT_EQ(*request.resultingVersion, 0x90000u);
  }
  // The Core table of the setup record is replaced by the one requested.
  EXPECT_EQ(gCoreHFT, host.TableFor("Core"));
}

TEST(TableImport, ATableKeepsTheVersionTheHostReports) {
  ShellHost host;
  host.ServeAcrobat9Tables();
  host.Serve("Cos", 0x60000);
  host.ReportVersion("Cos", 0x70005);
  ASSERT_TRUE(host.LoadPlugin());
  EXPECT_EQ(gCosVersion, 0x70005u);
  EXPECT_EQ(gCosHFT, host.TableFor("Cos"));
}

TEST(TableImport, AcroSupportBelow0x60000IsRefusedBeforeTheList) {
  ShellHost host;
  host.ServeAcrobat9Tables();
  host.Serve("AcroSupport", 0x50000);
  EXPECT_FALSE(host.LoadPlugin());
  EXPECT_TRUE(ListTablesRequested(host).empty());
  EXPECT_EQ(host.setup.handshakeCallback, nullptr);
  EXPECT_EQ(gAcroSupportVersion, 0u);
  EXPECT_EQ(gAcroSupportHFT, nullptr);
}

TEST(TableImport, AcroSupportAt0x60000ButNot0x80000IsRefusedBeforeTheList) {
  ShellHost host;
  host.ServeAcrobat9Tables();
  host.Serve("AcroSupport", 0x60000);
  EXPECT_FALSE(host.LoadPlugin());
  const Requests expected = {{"AcroSupport", 0x60000}, {"AcroSupport", 0x80000}};
  EXPECT_EQ(host.requests, expected);
  EXPECT_EQ(host.setup.handshakeCallback, nullptr);
  EXPECT_EQ(gAcroSupportVersion, 0u);
}

TEST(TableImport, AMissingTableRefusesThePluginAndKeepsTheTablesBeforeIt) {
  const std::vector<std::string> list = {
      "Core",           "Cos",      "PDModel",  "PDFEditWrite", "PDFEditRead", "PDSysFont",
      "PagePDEContent", "AcroView", "PDSWrite", "PDSRead",      "Win",         "ASExtra"};
  for (std::size_t missing = 0; missing < list.size(); ++missing) {
    SCOPED_TRACE(list[missing]);
    ShellHost host;
    host.ServeAcrobat9Tables();
    host.Withdraw(list[missing]);
    EXPECT_FALSE(host.LoadPlugin());
    EXPECT_EQ(host.setup.handshakeCallback, nullptr);

    // Requested up to the missing one (the fallback walk may ask it more than once), no further.
    std::vector<std::string> asked = ListTablesRequested(host);
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    EXPECT_EQ(asked, std::vector<std::string>(list.begin(), list.begin() + missing + 1));

    for (std::size_t i = 0; i < list.size(); ++i) {
      const HostTableRequest& request = HostTableRequests[i];
      ASSERT_EQ(request.name, list[i]);
      if (i < missing) {
        EXPECT_EQ(*request.table, host.TableFor(request.name)) << request.name;
        EXPECT_EQ(*request.resultingVersion, 0x90000u) << request.name;
      } else {
        EXPECT_EQ(*request.table, nullptr) << request.name;
        EXPECT_EQ(*request.resultingVersion, 0u) << request.name;
      }
    }
  }
}

TEST(TableImport, WinServedOnlyAt0x50001IsFoundByTheFallbackWalk) {
  ShellHost host;
  host.ServeAcrobat9Tables();
  host.ServeExactly("Win", {0x50001});
  ASSERT_TRUE(host.LoadPlugin());
  EXPECT_EQ(gWinHFT, host.TableFor("Win"));
  EXPECT_EQ(gWinVersion, 0x50001u);
  std::vector<ASVersion> winRequests;
  for (const auto& [name, version] : host.requests) {
    if (name == "Win") {
      winRequests.push_back(version);
    }
  }
  EXPECT_EQ(winRequests, (std::vector<ASVersion>{0x50000, 0x50001}));
}

TEST(RequestHostTable, FallbackWalkStopsAtTheVersionAskedFor) {
  struct Case {
    ASUns32 required;
    std::set<ASVersion> served;
    std::vector<ASVersion> expectedWalk;
    ASUns32 expectedVersion;
  };
  const std::vector<Case> cases = {
      // An old host answering only at its own release versions.
      {0x40000, {0x40005}, {0x40000, 0x50001, 0x50000, 0x40005}, 0x40005},
      {0x40000, {0x20003}, {0x40000, 0x50001, 0x50000, 0x40005, 0x40000}, 0},
      {0x20001,
       {0x20002},
       {0x20001, 0x50001, 0x50000, 0x40005, 0x40000, 0x20003, 0x20002},
       0x20002},
      // Found at once but without a version the host can report: the walk decides.
      {0x50000, {0x50000}, {0x50000, 0x50001, 0x50000}, 0x50000},
      // A request above every fallback version has no fallback.
      {0x60000, {0x50001}, {0x60000}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.required);
    ShellHost host;
    host.ServeAcrobat9Tables();
    ASSERT_TRUE(host.LoadPlugin());
    host.ServeExactly("Test", c.served);
    host.ReportVersion("Test", HFT_ERROR_NO_VERSION);
    host.requests.clear();
    ASUns32 version = 123;
    HFT table = reinterpret_cast<HFT>(&version);
    const ASBool found = RequestHostTable("Test", c.required, &version, &table);
    std::vector<ASVersion> walk;
    for (const auto& request : host.requests) {
      walk.push_back(request.second);
    }
    EXPECT_EQ(walk, c.expectedWalk);
    EXPECT_EQ(version, c.expectedVersion);
    EXPECT_EQ(found != 0, c.expectedVersion != 0);
    EXPECT_EQ(table, c.expectedVersion != 0 ? host.TableFor("Test") : nullptr);
  }
}

TEST(RequestHostTable, BelowAcroSupport6OnlyTheFallbackWalkAsks) {
  ShellHost host;
  host.ServeAcrobat9Tables();
  ASSERT_TRUE(host.LoadPlugin());
  gAcroSupportVersion = 0x50000;
  host.Serve("Test", 0x90000);
  host.requests.clear();
  ASUns32 version = 0;
  HFT table = nullptr;
  EXPECT_TRUE(RequestHostTable("Test", 0x50000, &version, &table));
  EXPECT_EQ(version, 0x50001u);
  EXPECT_EQ(host.requests, (Requests{{"Test", 0x50001}}));
}

TEST(Handshake, NamesThePluginAndRegistersFourCallbacksForItsExtension) {
  ShellHost host;
  host.ServeAcrobat9Tables();
  ASSERT_TRUE(host.LoadPlugin());
  EXPECT_STREQ(host.AtomName(host.handshake.extensionName), "AcroSDK:Marlin");
  EXPECT_EQ(host.handshake.exportHFTsCallback, reinterpret_cast<ASCallback>(ExportTables));
  EXPECT_EQ(host.handshake.importReplaceAndRegisterCallback,
            reinterpret_cast<ASCallback>(ImportReplaceAndRegister));
  EXPECT_EQ(host.handshake.unloadCallback, reinterpret_cast<ASCallback>(UnloadPlugin));
  EXPECT_NE(host.handshake.initCallback, nullptr);
  for (ExtensionID owner : host.callbackOwners) {
    EXPECT_EQ(owner, host.extension());
  }
  EXPECT_TRUE(reinterpret_cast<PIUnloadProcType>(host.handshake.unloadCallback)());
}

TEST(Handshake, RefusesAnotherHandshakeVersion) {
  ShellHost host;
  host.ServeAcrobat9Tables();
  ASSERT_TRUE(host.LoadPlugin());
  PIHandshakeData_V0200 record{};
  record.extensionName = ASAtomNull;
  EXPECT_FALSE(HostHandshake(0x10000, &record));
  EXPECT_EQ(record.extensionName, ASAtomNull);
  EXPECT_EQ(record.initCallback, nullptr);
}

}  // namespace
}  // namespace marlin::test

namespace marlin::test {
namespace {

TEST(MarlinApp, TheModuleHasItsApplicationObjectBeforePlugInMainRuns) {
  // Built when the module was loaded, with no application name.
  ASSERT_NE(AfxGetApp(), nullptr);
  EXPECT_NE(dynamic_cast<CMarlinApp*>(AfxGetApp()), nullptr);
  EXPECT_EQ(AfxGetApp()->m_pszAppName, nullptr);
}

}  // namespace
}  // namespace marlin::test
