// Which file each input of `marlin export` is written to, decided before anything runs.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"
#include "marlin/expected.h"

namespace marlin::host {

struct PlannedExport {
  std::string input;
  std::string target;
};

using ExportPlan = std::vector<PlannedExport>;

// One entry per input, in order: -o's file, DIR/NAME.vtk for --output-dir, otherwise the
// input's name with .vtk beside it. Fails when the output folder is not one, when two inputs
// would be written to the same file, or when a target is an input.
Expected<ExportPlan> PlanExports(const Options& options);

}  // namespace marlin::host
