// The `marlin` program: parses the command line, prepares the host and the plug-in, runs the
// command and turns what happened into the exit status.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"
#include "exit_status.h"

namespace marlin::host {

// Runs the program with its arguments (without the program name); `extra` adds the switches
// of a test host.
int RunMarlin(const std::vector<std::string>& args, const ExtraSwitches& extra = {});

}  // namespace marlin::host
