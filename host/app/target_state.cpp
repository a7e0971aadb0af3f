/*
 * Detects a write by comparing two stat snapshots of a path, without reading the contents.
 */
#include "target_state.h"

namespace marlin::host {

TargetState StatTarget(const std::string& path) {
  TargetState state;
  struct stat info {};
  // A missing path and one that is not a regular file both leave exists false.
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    state.exists = true;
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.size = info.st_size;
    state.modified = info.st_mtim;
  }
  return state;
}

bool WasWritten(const TargetState& before, const TargetState& after) {
  if (!after.exists) {
    return false;
  }
  if (!before.exists) {
    return true;
  }
  // A file replaced by rename shows a different inode even when size and time match.
  return before.device != after.device || before.inode != after.inode ||
         before.size != after.size || before.modified.tv_sec != after.modified.tv_sec ||
         before.modified.tv_nsec != after.modified.tv_nsec;
}

}  // namespace marlin::host
