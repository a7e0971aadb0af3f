#pragma once

#include <signal.h>

#include <string>

namespace zrlib {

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

// Holds SIGINT, SIGTERM and SIGHUP back for the life of the object (so that a temporary file
// and the RemoveOnSignal that covers it come into being together).
class BlockCleanupSignals {
 public:
  BlockCleanupSignals();
  ~BlockCleanupSignals();
  BlockCleanupSignals(const BlockCleanupSignals&) = delete;
  BlockCleanupSignals& operator=(const BlockCleanupSignals&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace zrlib
