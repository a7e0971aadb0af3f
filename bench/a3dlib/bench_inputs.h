// The PRC files the load benchmark runs on.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace marlin::bench {

struct BenchInput {
  std::string name;
  std::filesystem::path path;
  // Writes `path` (into the build tree) for inputs made at bench time; empty for files on disk.
  std::function<void()> write;
  // For a highly compressed (173) input: the 172 input of the same decoded triangle count whose
  // time per triangle it is compared with (registered before it).
  std::string compareWith;
};

// The large shared files that are present, then written grid meshes of 1 and 10 million
// triangles. Written inputs are made on first use and kept in the build tree for later runs,
// so a filtered run writes only what it measures.
std::vector<BenchInput> BenchInputs();

// Highly compressed tessellations: the real fixture, then its largest tessellation that
// decodes, repeated to about a million triangles; each after a 172 grid (one normal per point)
// of its decoded triangle count.
std::vector<BenchInput> CompressedBenchInputs();

// Writes `input` unless it is on disk already.
void EnsureWritten(const BenchInput& input);

}  // namespace marlin::bench
