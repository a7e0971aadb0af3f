#include "password_prompt.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "marlin/cleanup_signals.h"
#include "password_file.h"

namespace marlin::host {
namespace {

// Prepared before the handlers are installed: a handler may only use async-signal-safe calls
// (tcsetattr is one).
int g_terminal = -1;
struct termios g_settings {};
struct sigaction g_previous[kCleanupSignals.size()];

extern "C" void RestoreTerminalAndPassOn(int signal_number, siginfo_t* info, void* context) {
  if (g_terminal >= 0) {
    ::tcsetattr(g_terminal, TCSANOW, &g_settings);
  }
  marlin::PassCleanupSignalOn(g_previous, signal_number, info, context);
}

// The terminal's echo off for the life of the object; its settings as they were afterwards,
// also when a signal ends the process in between. One at a time.
class EchoOff {
 public:
  explicit EchoOff(int terminal) {
    struct termios settings {};
    if (g_terminal >= 0) {
      error_ = EBUSY;
      return;
    }
    if (::tcgetattr(terminal, &settings) != 0) {
      error_ = errno;
      return;
    }
    g_settings = settings;
    g_terminal = terminal;
    marlin::InstallCleanupHandler(&RestoreTerminalAndPassOn, g_previous);
    armed_ = true;
    struct termios quiet = settings;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    // TCSAFLUSH: what was typed before the prompt (and shown) is not taken for the password.
    if (::tcsetattr(terminal, TCSAFLUSH, &quiet) != 0) {
      error_ = errno;
    }
  }
  ~EchoOff() {
    if (!armed_) {
      return;
    }
    ::tcsetattr(g_terminal, TCSAFLUSH, &g_settings);
    marlin::RestoreCleanupHandlers(g_previous);
    g_terminal = -1;
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

  // 0 when the echo is off, otherwise the errno of the failure.
  int error() const { return error_; }

 private:
  bool armed_ = false;
  int error_ = 0;
};

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      return;
    }
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace

bool CanAskOnTheTerminal() {
  return ::isatty(STDIN_FILENO) != 0;
}

Expected<std::string> AskPassword(int terminal, int shown, const std::string& prompt) {
  std::string line;
  bool ended = false;
  bool too_long = false;
  int read_error = 0;
  {
    EchoOff echo_off(terminal);
    if (echo_off.error() != 0) {
      return Error{std::string("cannot turn the terminal's echo off to ask for the password: ") +
                   std::strerror(echo_off.error())};
    }
    WriteAll(shown, prompt);
    for (;;) {
      char c = 0;
      const ssize_t got = ::read(terminal, &c, 1);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0) {
        read_error = errno;
        break;
      }
      if (got == 0) {
        ended = true;
        break;
      }
      if (c == '\n') {
        break;
      }
      // The rest of an over-long line is read all the same, so that it is not taken for
      // what comes next.
      if (line.size() < kMaxPasswordBytes) {
        line.push_back(c);
      } else {
        too_long = true;
      }
    }
  }
  // The Enter the user typed was not shown.
  WriteAll(shown, "\n");
  if (read_error != 0) {
    return Error{std::string("cannot read the password from the terminal: ") +
                 std::strerror(read_error)};
  }
  if (ended && line.empty()) {
    return Error{"the input ended before a password was given"};
  }
  if (too_long) {
    return Error{"the password typed is longer than " + std::to_string(kMaxPasswordBytes) +
                 " bytes"};
  }
  return line;
}

Expected<std::string> AskPasswordOnTheTerminal(const std::string& prompt) {
  // The user's terminal even when stderr goes to a file; O_NOCTTY, as it is ours already.
  const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) {
    return AskPassword(STDIN_FILENO, STDERR_FILENO, prompt);
  }
  Expected<std::string> answer = AskPassword(terminal, terminal, prompt);
  ::close(terminal);
  return answer;
}

}  // namespace marlin::host
