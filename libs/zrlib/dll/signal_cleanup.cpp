#include "signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace zrlib {
namespace {

using marlin::kCleanupSignals;

// Prepared before the handler is installed: a handler may only use async-signal-safe calls.
char g_path[PATH_MAX] = "";
struct sigaction g_previous[kCleanupSignals.size()];

extern "C" void RemoveFileAndPassOn(int signal_number, siginfo_t* info, void* context) {
  if (g_path[0] != '\0') {
    ::unlink(g_path);
  }
  marlin::PassCleanupSignalOn(g_previous, signal_number, info, context);
}

}  // namespace

RemoveOnSignal::RemoveOnSignal(const std::string& path) {
  if (path.size() >= sizeof g_path || g_path[0] != '\0') {
    return;
  }
  std::memcpy(g_path, path.c_str(), path.size() + 1);
  marlin::InstallCleanupHandler(&RemoveFileAndPassOn, g_previous);
  armed_ = true;
}

RemoveOnSignal::~RemoveOnSignal() {
  if (!armed_) {
    return;
  }
  marlin::RestoreCleanupHandlers(g_previous);
  g_path[0] = '\0';
}

}  // namespace zrlib
