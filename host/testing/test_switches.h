// The switches of the test host `marlin-test-host`: they build the host situations the
// plug-in must cope with (missing or old tables, failing menus, cancelled dialogs) and are
// never part of the installed `marlin`.
#pragma once

#include "command_line.h"

namespace marlin::host {

void AddTestSwitches(CLI::App& app, Options& options);

}  // namespace marlin::host
