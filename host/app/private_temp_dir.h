// The run's private temporary directory: made with mkdtemp (so only the owner can use it),
// removed with its contents when the host exits. The plug-in's `temp` points into it, so its
// fixed temporary file name can be neither raced nor redirected by another user.
#pragma once

#include <string>

#include "marlin/expected.h"

namespace marlin::host {

class PrivateTempDir {
 public:
  // Made under $TMPDIR (or /tmp); fails with the reason when that is impossible.
  static Expected<PrivateTempDir> Create();

  PrivateTempDir(PrivateTempDir&& other) noexcept;
  PrivateTempDir& operator=(PrivateTempDir&&) = delete;
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;
  ~PrivateTempDir();

  const std::string& path() const { return path_; }

  // On SIGINT, SIGTERM or SIGHUP, removes the plug-in's temporary file and the directory
  // before the signal ends the process (the destructor does not run then).
  void RemoveOnSignal();

 private:
  explicit PrivateTempDir(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// Points the plug-in's temporary directory variables (TEMP and temp, which the platform layer
// matches without regard to case) at dir.
void PointTempAt(const std::string& dir);

}  // namespace marlin::host
