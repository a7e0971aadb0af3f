// Whether a file changed: its identity and time stamp before and after a command.
#pragma once

#include <sys/stat.h>

#include <string>

namespace marlin::host {

struct TargetState {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
};

TargetState StatTarget(const std::string& path);

// True when after shows a file that before did not (new, replaced or rewritten).
bool WasWritten(const TargetState& before, const TargetState& after);

}  // namespace marlin::host
