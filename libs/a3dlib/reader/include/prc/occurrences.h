#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// Why the first root that names no existing occurrence does not resolve; empty when every root
// resolves. The reader refuses a file with such a root.
std::string unresolved_root(const File& file);

// Every reference of the tree that names nothing: a son, prototype, external data or part of an
// occurrence, a tessellation or coordinate system of a representation item. One sentence each
// ("file structure 0, occurrence 3: son 7 does not exist"), in file order. Such references
// are left out of the tree; whoever shows the model says so.
std::vector<std::string> dangling_references(const File& file);

}  // namespace prc
