// Plain zlib inflation of every compressed section of a PRC file: the floor a loader's time
// is compared with.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace marlin::bench {

// Inflates each section (per file structure: globals, tree, tessellation, geometry, extra
// geometry; then the model file) into `scratch`, reused between calls. Returns the total
// number of inflated bytes. Throws std::runtime_error on a malformed file.
uint64_t InflateAllSections(std::span<const uint8_t> file, std::vector<uint8_t>& scratch);

}  // namespace marlin::bench
