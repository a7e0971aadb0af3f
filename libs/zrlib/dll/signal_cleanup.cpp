#include "signal_cleanup.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <iterator>

namespace zrlib {
namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Prepared before the handler is installed: a handler may only use async-signal-safe calls.
char g_path[PATH_MAX] = "";
struct sigaction g_previous[std::size(kCleanupSignals)];

extern "C" void RemoveFileAndPassOn(int signal_number, siginfo_t* info, void* context) {
  if (g_path[0] != '\0') {
    ::unlink(g_path);
  }
  for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
    if (kCleanupSignals[i] != signal_number) {
      continue;
    }
    const struct sigaction& previous = g_previous[i];
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
      previous.sa_sigaction(signal_number, info, context);
    } else if (previous.sa_handler == SIG_DFL) {
      ::signal(signal_number, SIG_DFL);
      ::raise(signal_number);
    } else if (previous.sa_handler != SIG_IGN) {
      previous.sa_handler(signal_number);
    }
  }
}

}  // namespace

RemoveOnSignal::RemoveOnSignal(const std::string& path) {
  if (path.size() >= sizeof g_path || g_path[0] != '\0') {
    return;
  }
  std::memcpy(g_path, path.c_str(), path.size() + 1);
  struct sigaction action {};
  action.sa_sigaction = &RemoveFileAndPassOn;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
    ::sigaction(kCleanupSignals[i], &action, &g_previous[i]);
  }
  armed_ = true;
}

RemoveOnSignal::~RemoveOnSignal() {
  if (!armed_) {
    return;
  }
  for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
    ::sigaction(kCleanupSignals[i], &g_previous[i], nullptr);
  }
  g_path[0] = '\0';
}

BlockCleanupSignals::BlockCleanupSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kCleanupSignals) {
    sigaddset(&set, signal_number);
  }
  pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

BlockCleanupSignals::~BlockCleanupSignals() {
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace zrlib
