// The host function tables: one array of entry points per table, indexed by selector, served
// by name and version through ASExtensionMgrGetHFT and described by HFTGetVersion.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CoreExpT.h"

namespace marlin::host {

// The version every table reports unless told otherwise: the tables of Acrobat 9.
inline constexpr ASVersion kDefaultTableVersion = 0x00090000;

// The tables this host knows, in the order a plug-in imports them.
const std::vector<std::string>& KnownTableNames();

class TableServer {
 public:
  TableServer();

  // The table's array (for filling and for the setup record); null for an unknown name.
  HFT Table(std::string_view name);
  void SetEntry(std::string_view name, Selector selector, HFTEntry entry);

  // How a table is served. By default it answers every request up to the version it reports.
  // ServeOnlyAt: it answers requests at exactly these versions and reports the highest.
  // Withdraw: it is not served at all. ReportVersion: HFTGetVersion reports this version.
  void ServeOnlyAt(std::string_view name, std::vector<ASVersion> versions);
  void Withdraw(std::string_view name);
  void ReportVersion(std::string_view name, ASVersion version);

  // The table served under name at version, or null.
  HFT Request(std::string_view name, ASVersion version) const;
  // The version reported for a table handed out; HFT_ERROR_NO_VERSION for anything else.
  ASVersion VersionOf(HFT table) const;
  // The name of a table handed out; empty for anything else.
  std::string NameOf(HFT table) const;

 private:
  struct Served {
    std::vector<HFTEntry> entries;
    ASVersion reported = kDefaultTableVersion;
    std::vector<ASVersion> exact_versions;  // empty: every version up to reported
    bool withdrawn = false;
  };
  Served& Find(std::string_view name);

  std::map<std::string, Served, std::less<>> tables_;
};

}  // namespace marlin::host
