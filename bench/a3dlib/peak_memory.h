// Peak memory of loading a PRC file, measured in a fresh child process: the growth of its
// peak resident set size (VmHWM in /proc/self/status) from just before the load to just
// after. A fresh process keeps the benchmark's own buffers out of the figure; the growth
// includes the file's bytes, every inflated section and the loaded model.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace marlin::bench {

struct PeakMemory {
  uint64_t loadPeakBytes = 0;    // RSS growth of prc::read_file(path)
  uint64_t expandPeakBytes = 0;  // RSS growth after also expanding every 3D tessellation
  uint64_t decodedBytes = 0;     // decoded tessellation arrays (doubles and index entries)
};

// The command-line flag that puts the benchmark binary into child mode.
inline constexpr const char* kPeakMemoryFlag = "--marlin-peak-memory";

// Child mode: loads `path`, prints the three figures on stdout; returns the exit status.
int RunPeakMemoryChild(const char* path);

// Runs this executable in child mode on `file`; nothing when the child fails.
std::optional<PeakMemory> MeasurePeakMemory(const std::filesystem::path& file);

}  // namespace marlin::bench
