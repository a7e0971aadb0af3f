#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// VTK's own legacy reader and writer (Debian's python3-vtk9) as an independent oracle for the
// files we write. Each call runs in a separate process: VTK reports most problems only in
// its log, and can crash on malformed input.
namespace marlin::test {

struct VtkArray {
  std::string type;  // VTK's type name: "int", "float", ...
  int components = 0;
  std::vector<double> values;
};

struct VtkReadResult {
  int exit_status = -1;
  std::string stderr_text;
  std::string version;    // header version as read, e.g. "4.2"
  std::string file_type;  // "ascii" or "binary"
  std::string title;
  std::vector<std::string> messages;  // every error and warning VTK printed
  bool is_polydata = false;
  std::string point_type;
  std::vector<std::array<float, 3>> points;
  std::vector<std::vector<std::int64_t>> polygons;
  std::int64_t verts = 0, lines = 0, strips = 0;
  std::map<std::string, VtkArray> cell_arrays;
  std::map<std::string, VtkArray> point_arrays;

  // The reader ran to the end and VTK reported nothing.
  bool Clean() const;
  // Everything that makes the read unclean, for assertion messages.
  std::string Problems() const;
};

// Why VTK's Python bindings cannot be used here, or nullopt when they can.
std::optional<std::string> VtkUnavailableReason();

// Reads `file` with vtkPolyDataReader.
VtkReadResult ReadWithVtk(const std::filesystem::path& file);

struct VtkWriteResult {
  bool ok = false;
  std::string problems;  // VTK's messages, stderr and exit status when not ok
  double seconds = 0;    // fastest timed write
};

// Reads `source` with VTK and writes it again with vtkPolyDataWriter (classic 4.2 layout, the
// same title) to `target`, `repeat` times.
VtkWriteResult RewriteWithVtk(const std::filesystem::path& source,
                              const std::filesystem::path& target, bool binary, int repeat = 1);

}  // namespace marlin::test
