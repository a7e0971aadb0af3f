// marlin-test-host: `marlin` with the switches the tests need (test_switches.h). Built for
// the tests only, beside `marlin`, and never installed.
#include <string>
#include <vector>

#include "marlin/allocation_policy.h"
#include "marlin_app.h"
#include "test_switches.h"

int main(int argc, char** argv) {
  marlin::ReuseFreedBlocks();
  return marlin::host::RunMarlin(std::vector<std::string>(argv + 1, argv + argc),
                                 marlin::host::AddTestSwitches);
}
