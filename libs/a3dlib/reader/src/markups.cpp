// Markups, views, filters, entity references and scene display parameters: read in full so
// the tree stays in step; their content is not kept.
#include "prc/type_codes.h"
#include "section_reader.h"

namespace prc {
namespace {

// Reads what follows the type code, so a caller that has already consumed the code to choose a
// branch can share it with one that expects a fixed code.
void read_reference_on_prc_base_body(SectionReader& r) {
  BitReader& in = r.in();
  in.read_unsigned();  // target type
  // The bit is inverted: a set bit means no file structure id follows, a clear one means the id
  // must be consumed here.
  if (!in.read_bit()) {
    in.read_unique_id();  // file structure of the target
  }
  in.read_unsigned();  // target's unique identifier
}

void read_reference_on_prc_base(SectionReader& r) {
  r.expect_type(type::kMiscReferenceOnPRCBase);
  read_reference_on_prc_base_body(r);
}

// Like the base body, expects the type code to be consumed already. After the target type, a clear
// first bit ends the record; a set one brings the optional file structure id, two indices and a
// counted list.
void read_reference_on_topology_body(SectionReader& r) {
  BitReader& in = r.in();
  in.read_unsigned();  // target type
  if (in.read_bit()) {
    if (!in.read_bit()) {
      in.read_unique_id();
    }
    in.read_unsigned();  // topological context
    in.read_unsigned();  // body
    const std::uint32_t count = r.read_count(1, "topology index count");
    for (std::uint32_t i = 0; i < count; ++i) {
      in.read_unsigned();
    }
  }
}

// Picks the layout from the type code in the stream. The two bodies differ in length, so any other
// code has to fail here: there is no way to tell where the record would end.
void read_reference_data(SectionReader& r) {
  const std::uint32_t code = r.read_type();
  if (code == type::kMiscReferenceOnPRCBase) {
    read_reference_on_prc_base_body(r);
  } else if (code == type::kMiscReferenceOnTopology) {
    read_reference_on_topology_body(r);
  } else {
    r.fail_unexpected_type(code, type::kMiscReferenceOnPRCBase);
  }
}

// The part shared by markup linked items and entity references. The caller consumes the type code
// first and passes it on for the base; it also runs the schema and skips the user data afterwards,
// since a linked item has more fields before that point.
void read_content_entity_reference(SectionReader& r, std::uint32_t code) {
  EntityBase base;
  Graphics graphics;
  r.read_base_with_graphics(code, base, graphics);
  r.in().read_unsigned();  // local coordinate system + 1
  if (r.in().read_bit()) {
    read_reference_data(r);
  }
}

// A counted list of complete references, each with its own type code. Markups, annotation
// references and views use it for their links, which are read past without being resolved.
void read_references(SectionReader& r) {
  const std::uint32_t count = r.read_count(8, "reference count");
  for (std::uint32_t i = 0; i < count; ++i) {
    read_reference_on_prc_base(r);
  }
}

void read_markup_linked_item(SectionReader& r) {
  r.expect_type(type::kMiscMarkupLinkedItem);
  read_content_entity_reference(r, type::kMiscMarkupLinkedItem);
  // A second optional reference, separate from the one that read_content_entity_reference may just
  // have read.
  if (r.in().read_bit()) {
    read_reference_data(r);
  }
  for (int i = 0; i < 4; ++i) {
    r.in().read_bit();  // show/delete markup, show/delete leader
  }
  r.run_schema(type::kMiscMarkupLinkedItem);
  r.in().skip_user_data();
}

void read_leader(SectionReader& r) {
  r.expect_type(type::kMkpLeader);
  EntityBase base;
  Graphics graphics;
  r.read_base_with_graphics(type::kMkpLeader, base, graphics);
  // Two optional references, each behind its own bit, so a leader holds none, one or two of them.
  for (int i = 0; i < 2; ++i) {
    if (r.in().read_bit()) {
      read_reference_on_prc_base(r);
    }
  }
  r.in().read_unsigned();  // tessellation + 1
  r.run_schema(type::kMkpLeader);
  r.in().skip_user_data();
}

// The linked items and leaders here are references to entities, not the entities themselves, which
// read_markups reads from lists of their own.
void read_markup(SectionReader& r) {
  r.expect_type(type::kMkpMarkup);
  EntityBase base;
  Graphics graphics;
  r.read_base_with_graphics(type::kMkpMarkup, base, graphics);
  r.in().read_unsigned();  // type
  r.in().read_unsigned();  // subtype
  read_references(r);      // linked items
  read_references(r);      // leaders
  r.in().read_unsigned();  // tessellation + 1
  r.run_schema(type::kMkpMarkup);
  r.in().skip_user_data();
}

// Reads the type code itself because three layouts are possible. The base is read inside the
// cases, so an unknown code fails before more is consumed.
void read_annotation_entity(SectionReader& r) {
  // Held for the whole call, so each level of sets within sets has its own while its members are
  // read.
  SectionReader::Nested nested(r);
  const std::uint32_t code = r.read_type();
  EntityBase base;
  Graphics graphics;
  switch (code) {
    case type::kMkpAnnotationItem:
      r.read_base_with_graphics(code, base, graphics);
      read_reference_on_prc_base(r);
      break;
    case type::kMkpAnnotationSet: {
      r.read_base_with_graphics(code, base, graphics);
      const std::uint32_t count = r.read_count(8, "annotation count");
      // Members are complete annotation entities, with their own schema and user data; those of
      // the set come after the last member.
      for (std::uint32_t i = 0; i < count; ++i) {
        read_annotation_entity(r);
      }
      break;
    }
    case type::kMkpAnnotationReference:
      r.read_base_with_graphics(code, base, graphics);
      read_references(r);
      break;
    default:
      r.fail_unknown_type(code);
  }
  r.run_schema(code);
  r.in().skip_user_data();
}

// Reads the fields common to the four kinds of light, then those of the kind. An ambient light has
// none of its own and takes the default branch.
void read_light(SectionReader& r) {
  BitReader& in = r.in();
  const std::uint32_t code = r.read_type();
  // Rejects other codes before the shared fields are read; the switch below could not, as its
  // default branch accepts what it gets.
  if (code < type::kGraphAmbientLight || code > type::kGraphSpotLight) {
    r.fail_unknown_type(code);
  }
  r.read_content_base(code);
  for (int i = 0; i < 3; ++i) {
    in.read_unsigned();  // ambient, diffuse, specular colour + 1
  }
  switch (code) {
    case type::kGraphPointLight:
      in.read_vector3();
      for (int i = 0; i < 3; ++i) {
        in.read_double();
      }
      break;
    case type::kGraphDirectionalLight:
      in.read_vector3();
      // The value exists only in files written by version 8030 or later. Reading it from an older
      // file would take bits that belong to the schema step or the next entity.
      if (r.authoring_version() >= 8030) {
        in.read_double();  // intensity
      }
      break;
    case type::kGraphSpotLight:
      in.read_vector3();
      for (int i = 0; i < 3; ++i) {
        in.read_double();
      }
      in.read_vector3();
      in.read_double();
      in.read_double();
      break;
    default:
      break;
  }
  r.run_schema(code);
}

void read_camera(SectionReader& r) {
  BitReader& in = r.in();
  r.expect_type(type::kGraphCamera);
  r.read_content_base(type::kGraphCamera);
  in.read_bit();  // orthographic
  for (int i = 0; i < 3; ++i) {
    in.read_vector3();  // position, look-at, up
  }
  // Six plain numbers close the camera; they are consumed only to reach the schema data.
  for (int i = 0; i < 6; ++i) {
    in.read_double();
  }
  r.run_schema(type::kGraphCamera);
}

}  // namespace

// Reads four counted lists in fixed order: linked items, leaders, markups, annotations. Lists
// without entries still store their count.
void read_markups(SectionReader& r, std::uint32_t& markup_count) {
  const std::uint32_t linked = r.read_count(8, "linked item count");
  for (std::uint32_t i = 0; i < linked; ++i) {
    read_markup_linked_item(r);
  }
  const std::uint32_t leaders = r.read_count(8, "leader count");
  for (std::uint32_t i = 0; i < leaders; ++i) {
    read_leader(r);
  }
  const std::uint32_t markups = r.read_count(8, "markup count");
  for (std::uint32_t i = 0; i < markups; ++i) {
    read_markup(r);
  }
  const std::uint32_t annotations = r.read_count(8, "annotation count");
  for (std::uint32_t i = 0; i < annotations; ++i) {
    read_annotation_entity(r);
  }
  // Only the third list is reported: 2 linked items, 3 leaders and 4 markups give 4. It is
  // assigned last, so a failure on the way leaves the caller's value untouched.
  markup_count = markups;
}

// Serves both the plane of a view and the clipping planes of a scene; the type code is consumed
// here, so callers must not read it first.
void read_surface_plane(SectionReader& r) {
  BitReader& in = r.in();
  r.expect_type(type::kSurfPlane);
  // Attributes, name and the number after them are present only when this bit is set; the extend
  // type follows in both cases.
  if (in.read_bit()) {  // base geometry
    r.read_attributes();
    r.read_name();
    in.read_unsigned();
  }
  in.read_unsigned();  // extend type
  read_cartesian_body(r);
  in.read_vector2();  // UV domain
  in.read_vector2();
  for (int i = 0; i < 4; ++i) {
    in.read_double();  // parameterisation coefficients
  }
}

// Two filters in a row, each an inclusive bit followed by a counted list: layers as plain numbers,
// then entities as full entity references.
void read_filter(SectionReader& r) {
  BitReader& in = r.in();
  r.expect_type(type::kAsmFilter);
  r.read_content_base(type::kAsmFilter);
  in.read_bit();  // active
  in.read_bit();  // layer filter inclusive
  const std::uint32_t layers = r.read_count(1, "layer count");
  for (std::uint32_t i = 0; i < layers; ++i) {
    in.read_unsigned();
  }
  in.read_bit();  // entity filter inclusive
  const std::uint32_t entities = r.read_count(8, "filtered entity count");
  for (std::uint32_t i = 0; i < entities; ++i) {
    read_entity_reference(r);
  }
  r.run_schema(type::kAsmFilter);
  in.skip_user_data();
}

// Completes the shared reference body with the schema and user data that
// read_content_entity_reference leaves to its callers.
void read_entity_reference(SectionReader& r) {
  r.expect_type(type::kMiscEntityReference);
  read_content_entity_reference(r, type::kMiscEntityReference);
  r.run_schema(type::kMiscEntityReference);
  r.in().skip_user_data();
}

void read_scene_display_parameters(SectionReader& r) {
  BitReader& in = r.in();
  r.expect_type(type::kGraphSceneDisplayParameters);
  r.read_content_base(type::kGraphSceneDisplayParameters);
  in.read_bit();  // active
  const std::uint32_t lights = r.read_count(8, "light count");
  for (std::uint32_t i = 0; i < lights; ++i) {
    read_light(r);
  }
  // Camera and rotation centre are each behind a bit of their own, so one may be present without
  // the other.
  if (in.read_bit()) {
    read_camera(r);
  }
  if (in.read_bit()) {
    in.read_vector3();  // rotation centre
  }
  const std::uint32_t planes = r.read_count(8, "clipping plane count");
  for (std::uint32_t i = 0; i < planes; ++i) {
    read_surface_plane(r);
  }
  in.read_unsigned();  // background style + 1
  in.read_unsigned();  // default style + 1
  const std::uint32_t defaults = r.read_count(2, "default style count");
  // Each entry is a pair of numbers, so a count of 3 consumes six values.
  for (std::uint32_t i = 0; i < defaults; ++i) {
    in.read_unsigned();
    in.read_unsigned();
  }
  // Depends on the authoring version of the section being read, not on the version of this reader.
  if (r.authoring_version() >= 8137) {
    in.read_bit();  // absolute
  }
  r.run_schema(type::kGraphSceneDisplayParameters);
}

// Expects the type code to be consumed already, as read_views does; reading it here too would
// misplace everything after it.
void read_view(SectionReader& r) {
  BitReader& in = r.in();
  EntityBase base;
  Graphics graphics;
  r.read_base_with_graphics(type::kMkpView, base, graphics);
  read_references(r);  // annotations
  read_surface_plane(r);
  if (in.read_bit()) {
    read_scene_display_parameters(r);
  }
  // Views written before version 8137 end with the optional scene parameters. Newer ones add three
  // bits, a reference list and the filters, all ahead of the schema data.
  if (r.authoring_version() >= 8137) {
    in.read_bit();       // annotation view
    in.read_bit();       // default view
    in.read_bit();       // direction
    read_references(r);  // linked items
    const std::uint32_t filters = r.read_count(8, "view filter count");
    for (std::uint32_t i = 0; i < filters; ++i) {
      read_filter(r);
    }
  }
  r.run_schema(type::kMkpView);
  in.skip_user_data();
}

// The count is set before the views are read, so after a failure it holds the number announced,
// not the number read.
void read_views(SectionReader& r, std::uint32_t& count) {
  count = r.read_count(8, "view count");
  for (std::uint32_t i = 0; i < count; ++i) {
    r.expect_type(type::kMkpView);
    read_view(r);
  }
}

}  // namespace prc
