#pragma once

#include <string>

#include "marlin/cleanup_signals.h"

namespace zrlib {

using marlin::BlockCleanupSignals;

// While alive, SIGINT, SIGTERM and SIGHUP first delete the file at `path` (the writer's
// temporary file), then go on to whatever handled them before. One at a time.
class RemoveOnSignal {
 public:
  explicit RemoveOnSignal(const std::string& path);
  ~RemoveOnSignal();
  RemoveOnSignal(const RemoveOnSignal&) = delete;
  RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

 private:
  bool armed_ = false;
};

}  // namespace zrlib
