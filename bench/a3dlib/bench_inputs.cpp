#include "bench_inputs.h"

#include <cstdint>
#include <cstdio>
#include <system_error>

#include "prcwriter/builders.h"

namespace marlin::bench {
namespace {

// Writes a grid mesh of `triangles` (without normals, the common real-world case for
// large meshes) unless an earlier run already did.
std::filesystem::path WrittenGrid(uint64_t triangles) {
  const std::filesystem::path dir = MARLIN_BENCH_WORK_DIR;
  const std::filesystem::path path = dir / ("grid_" + std::to_string(triangles) + ".prc");
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    std::filesystem::create_directories(dir);
    std::fprintf(stderr, "writing %s ...\n", path.c_str());
    prcwriter::SingleMeshModel(prcwriter::GridTess(triangles)).WriteFile(path);
  }
  return path;
}

}  // namespace

std::vector<BenchInput> BenchInputs() {
  std::vector<BenchInput> inputs;
  const std::filesystem::path shared = MARLIN_BENCH_DATA_DIR;
  for (const char* name : {"g08_large_mesh.prc", "k03_mgl_large.prc"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(shared / name, ec)) {
      inputs.push_back({name, shared / name});
    } else {
      std::fprintf(stderr, "skipping %s: not in %s\n", name, shared.c_str());
    }
  }
  inputs.push_back({"grid_1M", WrittenGrid(1'000'000)});
  inputs.push_back({"grid_10M", WrittenGrid(10'000'000)});
  return inputs;
}

}  // namespace marlin::bench
