/*
 * Zeroes the shell's globals around each host's life and starts the shell through PlugInMain, its
 * own entry point.
 */
#include "ShellFixture.h"

#include <cstring>

#include "HostInterface.h"
#include "HostProduct.h"
#include "HostTables.h"

namespace marlin::test {

void ResetShellState() {
  gAcroSupportHFT = nullptr;
  gAcroSupportVersion = 0;
  // The list holds pointers to the table globals, so one loop clears whatever it names.
  for (const HostTableRequest& request : HostTableRequests) {
    *request.table = nullptr;
    *request.resultingVersion = 0;
  }
  gExtensionID = nullptr;
  gHINSTANCE = nullptr;
  std::memset(ProductTitle, 0, sizeof ProductTitle);
}

bool ShellHost::LoadPlugin(HINSTANCE instance, ASInt32 offered) {
  return FakeHost::LoadPlugin(PlugInMain, instance, offered);
}

}  // namespace marlin::test
