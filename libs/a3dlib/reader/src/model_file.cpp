/*
 * Fills the model from its section: name, unit, root occurrences, then one index per file
 * structure and the closing schema and user data.
 */
#include "prc/type_codes.h"
#include "section_reader.h"

namespace prc {

void read_model_file_section(SectionReader& r, ModelFile& model, std::size_t file_structures) {
  BitReader& in = r.in();
  r.expect_type(type::kAsmModelFile);
  model.name = r.read_content_base(type::kAsmModelFile).name;
  model.unit_from_cad = in.read_bit();
  model.unit = in.read_double();
  const std::uint32_t roots = r.read_count(8, "root occurrence count");
  model.roots.reserve(roots);
  for (std::uint32_t i = 0; i < roots; ++i) {
    RootOccurrence root;
    root.file_structure = in.read_unique_id();
    const std::uint32_t index = in.read_unsigned();
    // Root indices are stored plus one, and here zero is an error, not an absent value: a stored 3
    // becomes 2.
    if (index == 0) {
      in.fail("root occurrence without an index");
    }
    root.index = index - 1;
    root.is_active = in.read_bit();
    model.roots.push_back(root);
  }
  // One index per file structure.
  model.file_structure_indices.reserve(file_structures);
  // The section stores no length for this list; the caller must pass the number of file
  // structures.
  for (std::size_t i = 0; i < file_structures; ++i) {
    model.file_structure_indices.push_back(in.read_unsigned());
  }
  r.run_schema(type::kAsmModelFile);
  in.skip_user_data();
  r.expect_end();
}

}  // namespace prc
