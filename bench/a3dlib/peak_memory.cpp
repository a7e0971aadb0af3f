/*
 * Measures memory by running the benchmark binary again as a child that loads one file. The parent
 * passes a flag and the path, and the child prints three numbers to a pipe that stands in for its
 * stdout. The parent reads to the end of the pipe, reaps the child and parses the line, so the
 * print and scan formats must change together.
 */
#include "peak_memory.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <variant>

#include "prc/reader.h"
#include "prc/triangulate.h"

extern char** environ;

namespace marlin::bench {
namespace {

// The peak resident set size of this process image (VmHWM). Unlike getrusage's ru_maxrss,
// which survives execve and so would carry the spawning benchmark's own peak, it starts
// afresh with the new image.
uint64_t MaxRssBytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) {
    return 0;
  }
  char line[256];
  uint64_t kilobytes = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    // Other lines fail at the literal prefix and leave the value at 0, which is also the result if
    // no line matches.
    if (std::sscanf(line, "VmHWM: %" SCNu64 " kB", &kilobytes) == 1) {
      break;
    }
  }
  std::fclose(status);
  return kilobytes * 1024;
}

// Counts elements in use, not vector capacity, and only for Tess3D: 12 coordinates and 6 indices
// give 96 + 24 = 120 bytes.
uint64_t DecodedTessellationBytes(const prc::File& file) {
  uint64_t bytes = 0;
  for (const prc::FileStructure& fs : file.file_structures) {
    for (const prc::Tessellation& t : fs.tessellations) {
      if (const auto* tess = std::get_if<prc::Tess3D>(&t.data)) {
        bytes += sizeof(double) * (tess->coordinates.size() + tess->normals.size() +
                                   tess->texture_coordinates.size());
        bytes += sizeof(uint32_t) * tess->triangulated_indices.size();
      }
    }
  }
  return bytes;
}

}  // namespace

int RunPeakMemoryChild(const char* path) {
  // Taken before the load, so program start-up is subtracted from both later figures.
  const uint64_t baseline = MaxRssBytes();
  const prc::Expected<prc::File> file = prc::read_file(std::filesystem::path(path));
  if (!file) {
    std::fprintf(stderr, "%s: %s\n", path, file.error().reason.c_str());
    return 1;
  }
  const uint64_t afterLoad = MaxRssBytes();
  // Holds every expanded set until the last reading, so the second peak covers them all together
  // with the loaded file.
  std::vector<prc::TriangleSet> expanded;
  for (const prc::FileStructure& fs : file->file_structures) {
    for (const prc::Tessellation& t : fs.tessellations) {
      if (const auto* tess = std::get_if<prc::Tess3D>(&t.data)) {
        auto triangles = prc::expand_triangles(*tess);
        if (!triangles) {
          std::fprintf(stderr, "%s: %s\n", path, triangles.error().reason.c_str());
          return 1;
        }
        expanded.push_back(std::move(*triangles));
      }
    }
  }
  const uint64_t afterExpand = MaxRssBytes();
  std::printf("%" PRIu64 " %" PRIu64 " %" PRIu64 "\n", afterLoad - baseline, afterExpand - baseline,
              DecodedTessellationBytes(*file));
  return 0;
}

std::optional<PeakMemory> MeasurePeakMemory(const std::filesystem::path& file) {
  int fds[2];
  if (pipe(fds) != 0) {
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string self = "/proc/self/exe";
  // argv needs writable char pointers, so the strings are local copies that live past the spawn
  // call.
  std::string flag = kPeakMemoryFlag;
  std::string target = file.string();
  char* argv[] = {self.data(), flag.data(), target.data(), nullptr};
  pid_t child = 0;
  const int rc = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end before reading; otherwise read would never report the end
  // of the pipe and the loop would hang.
  close(fds[1]);
  std::string output;
  if (rc == 0) {
    char buffer[256];
    ssize_t n = 0;
    // Draining comes before waitpid, so the child cannot block on a full pipe while the parent
    // waits for it.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
      output.append(buffer, static_cast<size_t>(n));
    }
  }
  close(fds[0]);
  if (rc != 0) {
    return std::nullopt;
  }
  int status = 0;
  waitpid(child, &status, 0);
  PeakMemory peak;
  // A failed load exits with 1, and a killed child does not count as exited; both give no result,
  // as does a line without three numbers.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(output.c_str(), "%" SCNu64 " %" SCNu64 " %" SCNu64, &peak.loadPeakBytes,
                  &peak.expandPeakBytes, &peak.decodedBytes) != 3) {
    return std::nullopt;
  }
  return peak;
}

}  // namespace marlin::bench
