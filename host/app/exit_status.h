// The exit statuses of `marlin`, as its --help and manual page list them.
#ifndef MARLIN_HOST_APP_EXIT_STATUS_H
#define MARLIN_HOST_APP_EXIT_STATUS_H

namespace marlin::host {

enum ExitStatus : int {
  kExitOk = 0,
  kExitFailed = 1,
  kExitUsage = 2,
  kExitPlugin = 3,
  kExitDocument = 4,
};

}  // namespace marlin::host

#endif  // MARLIN_HOST_APP_EXIT_STATUS_H
