// Runs a program as a user would from a shell, and keeps what it printed and its exit status.
#pragma once

#include <string>
#include <vector>

namespace marlin::host::testing {

struct ProgramRun {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// args[0] is the program. extra_env entries ("NAME=value") are added to this process's
// environment for the child. stdin is the file `stdin_path` (/dev/null unless given).
ProgramRun RunProgram(const std::vector<std::string>& args,
                      const std::vector<std::string>& extra_env = {},
                      const std::string& stdin_path = "/dev/null");

}  // namespace marlin::host::testing
