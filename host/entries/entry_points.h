// Fills the host's tables with its entry points, each at its selector.
#pragma once

#include <type_traits>

#include "table_server.h"

namespace marlin::host {

void InstallEntryPoints(TableServer& tables);

void InstallCoreEntries(TableServer& tables);
void InstallSupportEntries(TableServer& tables);
void InstallCosEntries(TableServer& tables);
void InstallPDModelEntries(TableServer& tables);
void InstallAcroViewEntries(TableServer& tables);

// An entry point as the table holds it. It must have exactly the type the SDK declares for
// its selector (Proto, the selector's SELPROTO), or the host does not compile: a plug-in calls
// it through that type.
template <typename Proto, typename Proc>
HFTEntry AsEntry(Proc proc) {
  static_assert(std::is_same_v<Proc, Proto>, "an entry point differs from the SDK's declaration");
  return reinterpret_cast<HFTEntry>(proc);
}

}  // namespace marlin::host

// The selector and the checked entry point for SetEntry, both named from the SDK's name of
// the call: SetEntry(table, MARLIN_HOST_ENTRY(ASRaise, &Raise)).
#define MARLIN_HOST_ENTRY(sdk_name, proc) \
  sdk_name##SEL, ::marlin::host::AsEntry<sdk_name##SELPROTO>(proc)
