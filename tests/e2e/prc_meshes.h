// What the export must give for a PRC file, taken straight from the PRC reader: no plug-in,
// no 3D library entry points, no writer on the way.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace marlin::e2e {

struct ExpectedMesh {
  std::vector<std::array<float, 3>> points;             // nearest floats to the doubles
  std::vector<std::array<std::uint32_t, 3>> triangles;  // point numbers, layouts expanded
};

// Every 3D tessellation of the file, in file order (file structure by file structure).
// Empty with `error` set when the reader refuses the file.
std::vector<ExpectedMesh> TessellationsOf(std::span<const std::uint8_t> bytes, std::string& error);
std::vector<ExpectedMesh> TessellationsOfFile(const std::filesystem::path& file,
                                              std::string& error);

}  // namespace marlin::e2e
