// The exit statuses of `marlin`, as its --help and manual page list them.
#pragma once

namespace marlin::host {

enum ExitStatus : int {
  kExitOk = 0,
  kExitFailed = 1,
  kExitUsage = 2,
  kExitPlugin = 3,
  kExitDocument = 4,
};

}  // namespace marlin::host
