/*
 * Decodes one representation item: type code, base with graphics, two optional indices, then the
 * fields its type calls for, and last the schema and user data. Each read starts where the
 * previous one stopped, so the order of the calls is the format, and a field skipped or added
 * shifts all that follows. A set reads its children by recursion, each with its own type code and
 * tail, before the set's own tail.
 */
#include "prc/type_codes.h"
#include "section_reader.h"

namespace prc {
namespace {

// Indices are stored plus one, with 0 for none: a stored 5 gives index 4, a stored 0 gives
// nullopt.
std::optional<std::uint32_t> biased(std::uint32_t value) {
  if (value == 0) {
    return std::nullopt;
  }
  return value - 1;
}

}  // namespace

RepresentationItem read_representation_item(SectionReader& r) {
  SectionReader::Nested nested(r);
  BitReader& in = r.in();
  RepresentationItem item;
  item.type = r.read_type();
  // The range test relies on the item type codes being consecutive.
  if (item.type < type::kRiBrepModel || item.type > type::kRiCoordinateSystem) {
    r.fail_unknown_type(item.type);
  }
  r.read_base_with_graphics(item.type, item.base, item.graphics);
  item.local_coordinate_system = biased(in.read_unsigned());
  item.tessellation = biased(in.read_unsigned());
  switch (item.type) {
    case type::kRiBrepModel:
      item.has_brep_data = in.read_bit();
      if (item.has_brep_data) {
        item.topological_context = in.read_unsigned();
        item.body = in.read_unsigned();
      }
      item.is_closed = in.read_bit();
      break;
    case type::kRiCurve:
    case type::kRiPlane:
      item.has_brep_data = in.read_bit();
      if (item.has_brep_data) {
        item.topological_context = in.read_unsigned();
        item.body = in.read_unsigned();
      }
      break;
    case type::kRiDirection:
      // The origin is optional and takes a leading bit; the direction follows either way.
      if (in.read_bit()) {
        item.origin = in.read_vector3();
      }
      item.direction = in.read_vector3();
      break;
    case type::kRiPointSet: {
      const std::uint32_t count = r.read_count(6, "point count");
      item.points.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        item.points.push_back(in.read_vector3());
      }
      break;
    }
    case type::kRiPolyBrepModel:
      item.is_closed = in.read_bit();
      break;
    case type::kRiPolyWire:
      break;
    case type::kRiSet: {
      const std::uint32_t count = r.read_count(16, "set element count");
      item.children.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        item.children.push_back(read_representation_item(r));
      }
      break;
    }
    case type::kRiCoordinateSystem:
      item.transformation = read_transformation(r);
      break;
    default:
      break;
  }
  r.run_schema(item.type);
  in.skip_user_data();
  return item;
}

}  // namespace prc
