// Plain inflation of every compressed section of a PRC file: the floor a loader's time is
// compared with.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace marlin::bench {

// Inflates each section (per file structure: globals, tree, tessellation, geometry, extra
// geometry; then the model file) into `scratch`, reused between calls. Returns the total
// number of inflated bytes. Throws std::runtime_error on a malformed file.
uint64_t InflateAllSections(std::span<const uint8_t> file, std::vector<uint8_t>& scratch);

// The same with libdeflate, each section in one call into `scratch` (grown and tried again when
// a section does not fit). Throws std::runtime_error when built without libdeflate.
uint64_t InflateAllSectionsWithLibdeflate(std::span<const uint8_t> file,
                                          std::vector<uint8_t>& scratch);

}  // namespace marlin::bench
