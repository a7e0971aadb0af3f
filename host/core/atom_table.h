// Atoms: one 16-bit number per distinct string, for the life of the host.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CoreExpT.h"

namespace marlin::host {

class AtomTable {
 public:
  // The atom of name, made on first use. Fails (HostError) once every atom is taken.
  ASAtom FromString(std::string_view name);
  // The atom of name if it has been made, without making one.
  std::optional<ASAtom> Find(std::string_view name) const;
  // The string of an atom; null for a number that is no atom.
  const char* GetString(ASAtom atom) const;

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, ASAtom> atoms_;
};

}  // namespace marlin::host
