/*
 * Numbers strings in order of first use: an atom is the string's index in names_, and atoms_ leads
 * back from the string to that index, so both must grow together and keep their entries.
 */
#include "atom_table.h"

#include "host_error.h"

namespace marlin::host {

ASAtom AtomTable::FromString(std::string_view name) {
  if (auto found = Find(name)) {
    return *found;
  }
  // ASAtomNull (0xFFFF) is never handed out.
  if (names_.size() >= ASAtomNull) {
    throw HostError(genErrNoMemory, "the host has run out of atoms");
  }
  // The size before the append is the new index: with two names stored, the next one gets atom 2.
  const auto atom = static_cast<ASAtom>(names_.size());
  names_.emplace_back(name);
  atoms_.emplace(names_.back(), atom);
  return atom;
}

std::optional<ASAtom> AtomTable::Find(std::string_view name) const {
  auto it = atoms_.find(std::string(name));
  if (it == atoms_.end()) {
    return std::nullopt;
  }
  return it->second;
}

const char* AtomTable::GetString(ASAtom atom) const {
  return atom < names_.size() ? names_[atom].c_str() : nullptr;
}

}  // namespace marlin::host
