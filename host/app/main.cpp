/*
 * Calls ReuseFreedBlocks first, then hands RunMarlin the arguments after the program name.
 */
#include <string>
#include <vector>

#include "marlin/allocation_policy.h"
#include "marlin_app.h"

int main(int argc, char** argv) {
  marlin::ReuseFreedBlocks();
  return marlin::host::RunMarlin(std::vector<std::string>(argv + 1, argv + argc));
}
