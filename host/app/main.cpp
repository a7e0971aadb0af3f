#include <string>
#include <vector>

#include "marlin_app.h"

int main(int argc, char** argv) {
  return marlin::host::RunMarlin(std::vector<std::string>(argv + 1, argv + argc));
}
