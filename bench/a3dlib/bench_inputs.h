// The PRC files the load benchmark runs on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace marlin::bench {

struct BenchInput {
  std::string name;
  std::filesystem::path path;
};

// The large shared files that are present, then written grid meshes of 1 and 10 million
// triangles (written once into the build tree and reused).
std::vector<BenchInput> BenchInputs();

}  // namespace marlin::bench
