/*
 * Gives each input its output file and turns down the whole batch at the first conflict, before
 * any export starts. PlanExports records the identity of the inputs, then derives one target at a
 * time and looks its identity up among the inputs and the targets already planned. Identities are
 * resolved paths used only for comparing; the plan keeps the paths as spelled.
 */
#include "export_plan.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "desktop_answers.h"
#include "output_path.h"

namespace marlin::host {
namespace {

namespace fs = std::filesystem;

std::string TargetFor(const Options& options, const std::string& input) {
  if (options.output) {
    return *options.output;
  }
  // Only the last extension is replaced: part.v2.pdf becomes part.v2.vtk.
  fs::path name = fs::path(input).filename();
  name.replace_extension(".vtk");
  if (options.output_dir) {
    return (fs::path(*options.output_dir) / name).string();
  }
  return (fs::path(input).parent_path() / name).string();
}

// The same file however it is spelled: the folder resolved, the name kept.
std::string Identity(const std::string& path) {
  std::error_code error;
  // weakly_canonical accepts a path whose last parts do not exist, as a new target's do not yet.
  const fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? fs::absolute(path).lexically_normal().string() : resolved.string();
}

}  // namespace

Expected<ExportPlan> PlanExports(const Options& options) {
  if (options.output_dir) {
    std::error_code error;
    if (!fs::is_directory(*options.output_dir, error)) {
      return Error{"--output-dir " + *options.output_dir + ": there is no such folder"};
    }
  }
  std::map<std::string, std::string> input_of_target;
  std::map<std::string, std::string> inputs;
  for (const std::string& input : options.inputs) {
    // All inputs are entered before the first target is checked, so a target that is a later input
    // is caught too.
    inputs.emplace(Identity(input), input);
  }
  ExportPlan plan;
  for (const std::string& input : options.inputs) {
    PlannedExport item{input, TargetFor(options, input)};
    // The file written: the save dialog adds the extension to a name without one.
    const std::string written = WithDefaultExtension(item.target, kExportExtension);
    const std::string identity = Identity(written);
    if (auto same = inputs.find(identity); same != inputs.end()) {
      return Error{written + " is the input " + same->second + "; it would be overwritten"};
    }
    // emplace leaves an existing entry alone, so earlier still names the first input: a/x.pdf and
    // b/x.pdf with one output folder collide on x.vtk.
    auto [earlier, fresh] = input_of_target.emplace(identity, input);
    if (!fresh) {
      return Error{earlier->second + " and " + input + " would both be written to " + written +
                   "; nothing was exported"};
    }
    plan.push_back(std::move(item));
  }
  return plan;
}

}  // namespace marlin::host
