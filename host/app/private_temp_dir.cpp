#include "private_temp_dir.h"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "PlugInNames.h"
#include "marlin/cleanup_signals.h"

namespace marlin::host {
namespace {

// Prepared before any signal can arrive: a handler may only use async-signal-safe calls.
char g_signal_dir[PATH_MAX] = "";
char g_signal_file[PATH_MAX] = "";

extern "C" void RemoveDirAndResignal(int signal_number) {
  if (g_signal_dir[0] != '\0') {
    ::unlink(g_signal_file);
    ::rmdir(g_signal_dir);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

Expected<PrivateTempDir> PrivateTempDir::Create() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/marlin-XXXXXX";
  // mkdtemp makes the directory with mode 0700.
  if (::mkdtemp(pattern.data()) == nullptr) {
    return Error{"cannot make a private temporary directory " + pattern + ": " +
                 std::strerror(errno)};
  }
  return PrivateTempDir(pattern);
}

PrivateTempDir::PrivateTempDir(PrivateTempDir&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

void PrivateTempDir::RemoveOnSignal() {
  const std::string file = path_ + "/" + kTemporaryPrcFileName;
  if (file.size() >= sizeof g_signal_file) {
    return;
  }
  std::memcpy(g_signal_dir, path_.c_str(), path_.size() + 1);
  std::memcpy(g_signal_file, file.c_str(), file.size() + 1);
  struct sigaction action {};
  action.sa_handler = &RemoveDirAndResignal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kCleanupSignals) {
    ::sigaction(signal_number, &action, nullptr);
  }
}

PrivateTempDir::~PrivateTempDir() {
  if (!path_.empty() && path_ == g_signal_dir) {
    for (int signal_number : kCleanupSignals) {
      ::signal(signal_number, SIG_DFL);
    }
    g_signal_dir[0] = '\0';
  }
  if (!path_.empty()) {
    std::error_code ignored;
    // remove_all does not follow symbolic links: only what lies in the directory goes.
    std::filesystem::remove_all(path_, ignored);
  }
}

void PointTempAt(const std::string& dir) {
  ::setenv("TEMP", dir.c_str(), 1);
  ::setenv("temp", dir.c_str(), 1);
  ::setenv("TMP", dir.c_str(), 1);
}

}  // namespace marlin::host
