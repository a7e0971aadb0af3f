/*
 * Owns one array of entry points per known table and decides which requests get it. The
 * constructor creates the arrays at full length with null slots, and SetEntry fills them in place.
 * A table's handle is the address of its array, which is how VersionOf and NameOf recognize it
 * later. Request applies the version rules, while Table hands out the array regardless of them.
 */
#include "table_server.h"

#include <algorithm>

#include "ASProcs.h"
#include "AVProcs.h"
#include "CoreProcs.h"
#include "CosProcs.h"
#include "PDProcs.h"
#include "host_error.h"

namespace marlin::host {
namespace {

// Tables the host lists but whose entry points no plug-in of ours calls get this many
// (empty) slots, so a stray call finds a null entry rather than memory past the array.
constexpr std::size_t kUnusedTableLength = 256;

std::size_t TableLength(std::string_view name) {
  if (name == "Core")
    return CoreNUMSELECTORS;
  if (name == "AcroSupport")
    return AcroSupportNUMSELECTORS;
  if (name == "Cos")
    return CosNUMSELECTORS;
  if (name == "PDModel")
    return PDModelNUMSELECTORS;
  if (name == "AcroView")
    return AcroViewNUMSELECTORS;
  return kUnusedTableLength;
}

}  // namespace

const std::vector<std::string>& KnownTableNames() {
  static const std::vector<std::string> names = {
      "Core",      "AcroSupport",    "Cos",      "PDModel",  "PDFEditWrite", "PDFEditRead",
      "PDSysFont", "PagePDEContent", "AcroView", "PDSWrite", "PDSRead",      "Win",
      "ASExtra"};
  return names;
}

// This is the only place that sizes the arrays. Resizing one later could move it and break handles
// already given out.
TableServer::TableServer() {
  for (const auto& name : KnownTableNames()) {
    tables_[name].entries.assign(TableLength(name), nullptr);
  }
}

TableServer::Served& TableServer::Find(std::string_view name) {
  auto it = tables_.find(name);
  if (it == tables_.end()) {
    throw HostError(genErrBadParm, "the host has no table named " + std::string(name));
  }
  return it->second;
}

HFT TableServer::Table(std::string_view name) {
  auto it = tables_.find(name);
  return it == tables_.end() ? nullptr : it->second.entries.data();
}

void TableServer::SetEntry(std::string_view name, Selector selector, HFTEntry entry) {
  Served& served = Find(name);
  // The length is one past the last valid selector: a table of 256 slots takes selectors 0 to 255.
  if (selector >= served.entries.size()) {
    throw HostError(genErrBadParm, "selector beyond the table " + std::string(name));
  }
  served.entries[selector] = entry;
}

void TableServer::ServeOnlyAt(std::string_view name, std::vector<ASVersion> versions) {
  Served& served = Find(name);
  // Must be read before versions is moved from. An empty list withdraws the table, and a non-empty
  // one brings a withdrawn table back.
  served.withdrawn = versions.empty();
  served.exact_versions = std::move(versions);
  if (!served.exact_versions.empty()) {
    served.reported = *std::max_element(served.exact_versions.begin(), served.exact_versions.end());
  }
}

void TableServer::Withdraw(std::string_view name) {
  Find(name).withdrawn = true;
}

// For a table without exact versions this also moves the limit that Request compares with, not
// just the version reported.
void TableServer::ReportVersion(std::string_view name, ASVersion version) {
  Find(name).reported = version;
}

HFT TableServer::Request(std::string_view name, ASVersion version) const {
  auto it = tables_.find(name);
  if (it == tables_.end() || it->second.withdrawn) {
    return nullptr;
  }
  const Served& served = it->second;
  // With the default 0x00090000 and no exact versions, a request for 0x00080000 is answered and
  // one for 0x000A0000 is not. With the exact versions 0x00060000 and 0x00090000, 0x00080000 gets
  // null as well, although it lies between them.
  const bool answers = served.exact_versions.empty()
                           ? version <= served.reported
                           : std::find(served.exact_versions.begin(), served.exact_versions.end(),
                                       version) != served.exact_versions.end();
  return answers ? const_cast<HFT>(served.entries.data()) : nullptr;
}

ASVersion TableServer::VersionOf(HFT table) const {
  for (const auto& [name, served] : tables_) {
    // The null test keeps a null handle from matching an array without storage.
    if (table != nullptr && served.entries.data() == table) {
      return served.reported;
    }
  }
  return HFT_ERROR_NO_VERSION;
}

std::string TableServer::NameOf(HFT table) const {
  for (const auto& [name, served] : tables_) {
    if (table != nullptr && served.entries.data() == table) {
      return name;
    }
  }
  return {};
}

}  // namespace marlin::host
