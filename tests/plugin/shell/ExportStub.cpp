#include "ExportStub.h"

#include "ExportCommand.h"

namespace marlin::test {
int exportRuns = 0;
}

int ExportActiveDocument() {
  ++marlin::test::exportRuns;
  return 1;
}
