/*
 * Installs all five groups of entry points into the one table server it is given.
 */
#include "entry_points.h"

namespace marlin::host {

void InstallEntryPoints(TableServer& tables) {
  InstallCoreEntries(tables);
  InstallSupportEntries(tables);
  InstallCosEntries(tables);
  InstallPDModelEntries(tables);
  InstallAcroViewEntries(tables);
}

}  // namespace marlin::host
