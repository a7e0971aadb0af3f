// The shell linked into the test itself, started by a fresh FakeHost for each use.
#pragma once

#include "FakeHost.h"

namespace marlin::test {

// Resets the shell's process-wide handles, versions and title to their load-time zeros.
void ResetShellState();

// A FakeHost whose plug-in is the shell linked into this test.
class ShellHost : public FakeHost {
 public:
  ShellHost() { ResetShellState(); }
  ~ShellHost() { ResetShellState(); }
  bool LoadPlugin(HINSTANCE instance = nullptr, ASInt32 offered = HANDSHAKE_V0200);
};

}  // namespace marlin::test
