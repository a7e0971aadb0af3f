// The `marlin` program: parses the command line, prepares the host and the plug-in, runs the
// command and turns what happened into the exit status.
#ifndef MARLIN_HOST_APP_MARLIN_APP_H
#define MARLIN_HOST_APP_MARLIN_APP_H

#include <string>
#include <vector>

namespace marlin::host {

enum ExitStatus : int {
  kExitOk = 0,
  kExitFailed = 1,
  kExitUsage = 2,
  kExitPlugin = 3,
  kExitDocument = 4,
};

int RunMarlin(const std::vector<std::string>& args);

}  // namespace marlin::host

#endif  // MARLIN_HOST_APP_MARLIN_APP_H
