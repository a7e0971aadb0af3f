/*
 * Turns the references stored in a file into positions in its vectors and reports those that lead
 * nowhere. A reference names a file structure by unique id, or none for the structure it stands
 * in, plus an occurrence index. resolve and root_occurrences give back locations and leave out
 * what cannot be found, while unresolved_root and dangling_references explain in words what is
 * missing. Nothing here changes the file.
 */
#include "prc/occurrences.h"

namespace prc {

// Linear search; should two file structures share an id, the first one is returned.
std::optional<std::size_t> find_file_structure(const File& file, const UniqueId& uuid) {
  for (std::size_t i = 0; i < file.file_structures.size(); ++i) {
    if (file.file_structures[i].uuid == uuid) {
      return i;
    }
  }
  return std::nullopt;
}

// `from` is the file structure holding the reference and counts only when the reference names no
// other. From structure 2, a bare index 5 gives {2, 5}, provided structure 2 has at least six
// occurrences.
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
  // `from` comes from the caller unchecked, so the structure is tested first; the second test
  // indexes with it.
  if (target >= file.file_structures.size() ||
      reference.index >= file.file_structures[target].occurrences.size()) {
    return std::nullopt;
  }
  return OccurrenceLocation{target, reference.index};
}

// Roots that do not resolve are dropped, so the result can be shorter than the model's list and
// its positions need not match.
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

// Describes the first root that does not resolve and stops there; an empty string means that all
// do, including when there are no roots.
std::string unresolved_root(const File& file) {
  for (std::size_t i = 0; i < file.model.roots.size(); ++i) {
    const RootOccurrence& root = file.model.roots[i];
    const auto fs = find_file_structure(file, root.file_structure);
    if (!fs) {
      return "root occurrence " + std::to_string(i) +
             " names a file structure the file does not have";
    }
    const std::size_t count = file.file_structures[*fs].occurrences.size();
    if (root.index >= count) {
      return "root occurrence " + std::to_string(i) + " names occurrence " +
             std::to_string(root.index) + " of file structure " + std::to_string(*fs) +
             ", which has " + std::to_string(count);
    }
  }
  return {};
}

namespace {

// Checks an item and, by recursion, its children, against the tessellations and coordinate systems
// of the file structure that holds them. The path grows with each level, as in "file structure 0,
// part 1, item 2, item 0".
void check_item(const FileStructure& structure, const RepresentationItem& item,
                const std::string& where, std::vector<std::string>& problems) {
  if (item.tessellation && *item.tessellation >= structure.tessellations.size()) {
    problems.push_back(where + ": tessellation " + std::to_string(*item.tessellation) +
                       " does not exist");
  }
  if (item.local_coordinate_system &&
      *item.local_coordinate_system >= structure.globals.coordinate_systems.size()) {
    problems.push_back(where + ": coordinate system " +
                       std::to_string(*item.local_coordinate_system) + " does not exist");
  }
  for (std::size_t c = 0; c < item.children.size(); ++c) {
    check_item(structure, item.children[c], where + ", item " + std::to_string(c), problems);
  }
}

}  // namespace

// Collects every problem instead of stopping at the first; an empty result means no reference
// checked here dangles. Roots are not covered: unresolved_root handles them.
std::vector<std::string> dangling_references(const File& file) {
  std::vector<std::string> problems;
  for (std::size_t f = 0; f < file.file_structures.size(); ++f) {
    const FileStructure& structure = file.file_structures[f];
    const std::string fs = "file structure " + std::to_string(f);
    for (std::size_t p = 0; p < structure.parts.size(); ++p) {
      const std::vector<RepresentationItem>& items = structure.parts[p].items;
      for (std::size_t i = 0; i < items.size(); ++i) {
        check_item(structure, items[i],
                   fs + ", part " + std::to_string(p) + ", item " + std::to_string(i), problems);
      }
    }
    for (std::size_t o = 0; o < structure.occurrences.size(); ++o) {
      const ProductOccurrence& occurrence = structure.occurrences[o];
      const std::string where = fs + ", occurrence " + std::to_string(o);
      if (occurrence.part && *occurrence.part >= structure.parts.size()) {
        problems.push_back(where + ": part " + std::to_string(*occurrence.part) +
                           " does not exist");
      }
      // Prototypes and external data may lie in another file structure, so they go through
      // resolve, with f as the default.
      if (occurrence.prototype && !resolve(file, f, *occurrence.prototype)) {
        problems.push_back(
            where + ": prototype " + std::to_string(occurrence.prototype->index) +
            (occurrence.prototype->file_structure ? " of another file structure" : "") +
            " does not exist");
      }
      if (occurrence.external_data && !resolve(file, f, *occurrence.external_data)) {
        problems.push_back(
            where + ": external data " + std::to_string(occurrence.external_data->index) +
            (occurrence.external_data->file_structure ? " of another file structure" : "") +
            " does not exist");
      }
      // Sons are plain indices into the same file structure, so a bounds test is enough.
      for (std::uint32_t son : occurrence.sons) {
        if (son >= structure.occurrences.size()) {
          problems.push_back(where + ": son " + std::to_string(son) + " does not exist");
        }
      }
    }
  }
  return problems;
}

}  // namespace prc
