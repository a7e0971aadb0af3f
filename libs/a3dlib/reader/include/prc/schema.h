#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "prc/bit_reader.h"

namespace prc {

// The schemas a newer writer stores at the start of the globals and model-file sections: small
// token programs telling an older reader how to read what the writer appended to entities of a
// type. Version blocks run only when the reader's version is below theirs.
class SchemaSet {
 public:
  explicit SchemaSet(std::uint32_t reader_version);

  // Reads a schema block: number of schemas, then per schema its entity type and tokens.
  void read(BitReader& in);
  void add(std::uint32_t entity_type, std::vector<std::uint32_t> tokens);

  bool empty() const { return schemas_.empty(); }
  std::size_t size() const { return schemas_.size(); }

  // Runs the schema of `entity_type` (if any) on the stream. Throws FormatError on a malformed
  // or unsupported schema (pointer tokens) or when it exceeds the step or nesting limits.
  void run(std::uint32_t entity_type, BitReader& in) const;

 private:
  friend class SchemaMachine;
  std::uint32_t reader_version_;
  std::map<std::uint32_t, std::vector<std::uint32_t>> schemas_;
  mutable std::size_t steps_used_ = 0;  // over all runs: caps the work a file can cause
};

}  // namespace prc
