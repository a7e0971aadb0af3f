// Fills the host's tables with its entry points, each at its selector.
#ifndef MARLIN_HOST_ENTRIES_ENTRY_POINTS_H
#define MARLIN_HOST_ENTRIES_ENTRY_POINTS_H

#include "table_server.h"

namespace marlin::host {

void InstallEntryPoints(TableServer& tables);

void InstallCoreEntries(TableServer& tables);
void InstallSupportEntries(TableServer& tables);
void InstallCosEntries(TableServer& tables);
void InstallPDModelEntries(TableServer& tables);
void InstallAcroViewEntries(TableServer& tables);

// An entry point as the table holds it.
template <typename Proc>
HFTEntry AsEntry(Proc proc) {
  return reinterpret_cast<HFTEntry>(proc);
}

}  // namespace marlin::host

#endif  // MARLIN_HOST_ENTRIES_ENTRY_POINTS_H
