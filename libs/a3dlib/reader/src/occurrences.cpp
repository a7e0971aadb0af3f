#include "prc/occurrences.h"

namespace prc {

std::optional<std::size_t> find_file_structure(const File& file, const UniqueId& uuid) {
  for (std::size_t i = 0; i < file.file_structures.size(); ++i) {
    if (file.file_structures[i].uuid == uuid) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<OccurrenceLocation> resolve(const File& file, std::size_t from,
                                          const OccurrenceReference& reference) {
  std::size_t target = from;
  if (reference.file_structure) {
    const auto found = find_file_structure(file, *reference.file_structure);
    if (!found) {
      return std::nullopt;
    }
    target = *found;
  }
  if (target >= file.file_structures.size() ||
      reference.index >= file.file_structures[target].occurrences.size()) {
    return std::nullopt;
  }
  return OccurrenceLocation{target, reference.index};
}

std::vector<OccurrenceLocation> root_occurrences(const File& file) {
  std::vector<OccurrenceLocation> roots;
  for (const RootOccurrence& root : file.model.roots) {
    const auto fs = find_file_structure(file, root.file_structure);
    if (fs && root.index < file.file_structures[*fs].occurrences.size()) {
      roots.push_back(OccurrenceLocation{*fs, root.index});
    }
  }
  return roots;
}

}  // namespace prc
