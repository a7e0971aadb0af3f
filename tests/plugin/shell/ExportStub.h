// The export command as the shell's tests see it: a stand-in that counts its runs.
#pragma once

namespace marlin::test {
extern int exportRuns;
}
