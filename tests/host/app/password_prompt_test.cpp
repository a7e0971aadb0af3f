// The password typed on a terminal: asked with the echo off, the terminal as it was afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host_test_support.h"
#include "password_prompt.h"

namespace marlin::host {
namespace {

namespace fs = std::filesystem;

// A pseudo-terminal pair: the program's side is asked on, the user's side types and reads.
class PseudoTerminal {
 public:
  PseudoTerminal() { EXPECT_EQ(::openpty(&user_, &program_, nullptr, nullptr, nullptr), 0); }
  ~PseudoTerminal() {
    ::close(user_);
    ::close(program_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int program() const { return program_; }
  bool Echoes() const {
    struct termios settings {};
    EXPECT_EQ(::tcgetattr(program_, &settings), 0);
    return (settings.c_lflag & ECHO) != 0;
  }
  // Waits for `text` on the user's side, then types `typed`; what was shown up to then is kept.
  void TypeAfter(const std::string& text, const std::string& typed) {
    while (shown_.find(text) == std::string::npos) {
      char buffer[256];
      const ssize_t got = ::read(user_, buffer, sizeof buffer);
      ASSERT_GT(got, 0);
      shown_.append(buffer, static_cast<std::size_t>(got));
    }
    echo_while_asked_ = Echoes();
    ASSERT_EQ(::write(user_, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  }
  // What is shown to the user so far (only what is already there).
  std::string Shown() {
    for (;;) {
      pollfd ready{user_, POLLIN, 0};
      if (::poll(&ready, 1, 0) != 1) {
        return shown_;
      }
      char buffer[256];
      const ssize_t got = ::read(user_, buffer, sizeof buffer);
      if (got <= 0) {
        return shown_;
      }
      shown_.append(buffer, static_cast<std::size_t>(got));
    }
  }
  bool echo_while_asked() const { return echo_while_asked_; }

 private:
  int user_ = -1;
  int program_ = -1;
  std::string shown_;
  bool echo_while_asked_ = true;
};

TEST(PasswordPrompt, TheLineTypedWithTheEchoOffAndTheTerminalAsItWas) {
  struct Case {
    const char* what;
    std::string typed;
    std::optional<std::string> password;  // none: no password
  };
  const std::vector<Case> cases = {
      {"a password", "secret\n", "secret"},
      {"spaces kept", " se cret \n", " se cret "},
      {"an empty line", "\n", ""},
      {"the end of input", "\x04", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.Echoes());
    std::thread user([&] { terminal.TypeAfter("Password for a.pdf: ", c.typed); });
    const Expected<std::string> answer =
        AskPassword(terminal.program(), terminal.program(), "Password for a.pdf: ");
    user.join();
    EXPECT_FALSE(terminal.echo_while_asked());
    EXPECT_TRUE(terminal.Echoes());
    ASSERT_EQ(answer.ok(), c.password.has_value()) << (answer ? "" : answer.error().reason);
    if (answer) {
      EXPECT_EQ(*answer, *c.password);
    }
    // The prompt, then the line end the user's Enter did not show; the password never.
    EXPECT_EQ(terminal.Shown(), "Password for a.pdf: \r\n");
  }
}

TEST(PasswordPrompt, NothingIsAskedWhereTheEchoCannotBeTurnedOff) {
  const fs::path dir = testing::FreshDir("password_no_terminal");
  const fs::path file = dir / "typed";
  std::ofstream(file) << "secret\n";
  const int not_a_terminal = ::open(file.c_str(), O_RDWR);
  ASSERT_GE(not_a_terminal, 0);
  const Expected<std::string> answer = AskPassword(not_a_terminal, not_a_terminal, "Password: ");
  ASSERT_FALSE(answer);
  EXPECT_NE(answer.error().reason.find("cannot turn the terminal's echo off"), std::string::npos)
      << answer.error().reason;
  // Neither the prompt was written nor anything read.
  EXPECT_EQ(::lseek(not_a_terminal, 0, SEEK_CUR), 0);
  ::close(not_a_terminal);
}

}  // namespace
}  // namespace marlin::host
