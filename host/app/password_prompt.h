// Asking the user for a document's password on the terminal, with the terminal's echo off so
// that the password is never shown.
#pragma once

#include <string>

#include "marlin/expected.h"

namespace marlin::host {

// True when standard input is a terminal: only then is the user asked.
bool CanAskOnTheTerminal();

// Writes `prompt` to `shown` and reads one line from `terminal` with its echo off. The
// terminal's settings are restored on every path, also when SIGINT, SIGTERM or SIGHUP end the
// process while it waits (the signal then goes on to what handled it before). Fails with the
// reason when the echo cannot be turned off (nothing is read then), the input ends before a
// line, or the line is longer than any password.
Expected<std::string> AskPassword(int terminal, int shown, const std::string& prompt);

// AskPassword on the controlling terminal (or, without one, standard input with the prompt on
// stderr).
Expected<std::string> AskPasswordOnTheTerminal(const std::string& prompt);

}  // namespace marlin::host
