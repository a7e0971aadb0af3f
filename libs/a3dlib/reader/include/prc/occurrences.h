#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "prc/model.h"

namespace prc {

// An occurrence as a position in the model: which file structure, which occurrence in it.
struct OccurrenceLocation {
  std::size_t file_structure = 0;
  std::uint32_t occurrence = 0;
  friend bool operator==(const OccurrenceLocation&, const OccurrenceLocation&) = default;
};

// Index of the file structure with this UUID, if the file has it.
std::optional<std::size_t> find_file_structure(const File& file, const UniqueId& uuid);

// Where a prototype or external-data reference made from file structure `from` points to;
// empty when the file structure is unknown or the index is out of range.
std::optional<OccurrenceLocation> resolve(const File& file, std::size_t from,
                                          const OccurrenceReference& reference);

// The model file's roots that resolve to an existing occurrence, in order.
std::vector<OccurrenceLocation> root_occurrences(const File& file);

}  // namespace prc
