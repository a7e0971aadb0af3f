// The export command as the shell's tests see it: a stand-in that counts its runs.
#ifndef MARLIN_TESTS_SHELL_EXPORTSTUB_H
#define MARLIN_TESTS_SHELL_EXPORTSTUB_H

namespace marlin::test {
extern int exportRuns;
}

#endif  // MARLIN_TESTS_SHELL_EXPORTSTUB_H
