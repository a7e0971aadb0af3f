#include "prc/type_codes.h"
#include "section_reader.h"

namespace prc {
namespace {

std::optional<OccurrenceReference> read_occurrence_reference(BitReader& in) {
  const std::uint32_t index = in.read_unsigned();
  if (index == 0) {
    return std::nullopt;
  }
  OccurrenceReference reference;
  reference.index = index - 1;
  if (!in.read_bit()) {
    reference.file_structure = in.read_unique_id();
  }
  return reference;
}

PartDefinition read_part_definition(SectionReader& r) {
  BitReader& in = r.in();
  r.expect_type(type::kAsmPartDefinition);
  PartDefinition part;
  r.read_base_with_graphics(type::kAsmPartDefinition, part.base, part.graphics);
  part.bounding_box.min = in.read_vector3();
  part.bounding_box.max = in.read_vector3();
  const std::uint32_t items = r.read_count(16, "representation item count");
  part.items.reserve(items);
  for (std::uint32_t i = 0; i < items; ++i) {
    part.items.push_back(read_representation_item(r));
  }
  read_markups(r, part.markup_count);
  read_views(r, part.view_count);
  r.run_schema(type::kAsmPartDefinition);
  in.skip_user_data();
  return part;
}

ProductOccurrence read_product_occurrence(SectionReader& r) {
  BitReader& in = r.in();
  r.expect_type(type::kAsmProductOccurence);
  ProductOccurrence po;
  r.read_base_with_graphics(type::kAsmProductOccurence, po.base, po.graphics);
  const std::uint32_t part = in.read_unsigned();
  if (part != 0) {
    po.part = part - 1;
  }
  po.prototype = read_occurrence_reference(in);
  po.external_data = read_occurrence_reference(in);
  const std::uint32_t sons = r.read_count(1, "son occurrence count");
  po.sons.reserve(sons);
  for (std::uint32_t i = 0; i < sons; ++i) {
    po.sons.push_back(in.read_unsigned());
  }
  po.product_behaviour = in.read_char();
  po.unit_from_cad = in.read_bit();
  po.unit = in.read_double();
  po.information_flags = in.read_char();
  po.load_status = in.read_integer();
  if (in.read_bit()) {
    po.location = read_transformation(r);
  }
  po.entity_reference_count = r.read_count(8, "entity reference count");
  for (std::uint32_t i = 0; i < po.entity_reference_count; ++i) {
    read_entity_reference(r);
  }
  read_markups(r, po.markup_count);
  read_views(r, po.view_count);
  if (in.read_bit()) {
    read_filter(r);
  }
  const std::uint32_t filters = r.read_count(8, "display filter count");
  for (std::uint32_t i = 0; i < filters; ++i) {
    read_filter(r);
  }
  const std::uint32_t scenes = r.read_count(8, "scene display parameter count");
  for (std::uint32_t i = 0; i < scenes; ++i) {
    read_scene_display_parameters(r);
  }
  r.run_schema(type::kAsmProductOccurence);
  in.skip_user_data();
  return po;
}

}  // namespace

void read_tree_section(SectionReader& r, FileStructure& fs) {
  BitReader& in = r.in();
  r.expect_type(type::kAsmFileStructureTree);
  r.read_content_base(type::kAsmFileStructureTree);
  const std::uint32_t parts = r.read_count(16, "part definition count");
  fs.parts.reserve(parts);
  for (std::uint32_t i = 0; i < parts; ++i) {
    fs.parts.push_back(read_part_definition(r));
  }
  const std::uint32_t occurrences = r.read_count(16, "product occurrence count");
  fs.occurrences.reserve(occurrences);
  for (std::uint32_t i = 0; i < occurrences; ++i) {
    fs.occurrences.push_back(read_product_occurrence(r));
  }
  r.expect_type(type::kAsmFileStructure);
  r.read_content_base(type::kAsmFileStructure);
  fs.next_available_index = in.read_unsigned();
  fs.internal_root_occurrence = in.read_unsigned();
  r.run_schema(type::kAsmFileStructure);
  r.run_schema(type::kAsmFileStructureTree);
  in.skip_user_data();
  r.expect_end();
}

}  // namespace prc
