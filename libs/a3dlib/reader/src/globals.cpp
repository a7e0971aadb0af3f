/*
 * Reads the globals section of a file structure from the bit stream into Globals. Referenced file
 * structures, tessellation settings, colours, materials, styles and coordinate systems are kept;
 * fonts, pictures, texture definitions, line patterns and fill patterns are read only to reach
 * what follows them. Fields are read one after another, and many are present only if an earlier
 * value says so, so a field missed or read twice would shift everything behind it.
 * read_globals_section() drives the helpers in stream order, and each entity helper ends by
 * running the schema for its type.
 */
#include "prc/type_codes.h"
#include "section_reader.h"

namespace prc {
namespace {

// Turns a stored index plus one into an index, with 0 meaning none: 0 gives nullopt, 1 gives 0 and
// 5 gives 4.
std::optional<std::uint32_t> biased(std::uint32_t value) {
  if (value == 0) {
    return std::nullopt;
  }
  return value - 1;
}

void read_picture(SectionReader& r) {
  BitReader& in = r.in();
  r.expect_type(type::kGraphPicture);
  r.read_content_base(type::kGraphPicture);
  in.read_integer();   // format
  in.read_unsigned();  // uncompressed file + 1
  in.read_unsigned();  // width
  in.read_unsigned();  // height
  r.run_schema(type::kGraphPicture);
}

// Keeps nothing, but still has to interpret the values that decide which fields come next. Those
// are the mapping, the blend modes, the applying mode, the dimension and the presence bits.
void read_texture_definition(SectionReader& r) {
  BitReader& in = r.in();
  r.expect_type(type::kGraphTextureDefinition);
  r.read_content_base(type::kGraphTextureDefinition);
  in.read_unsigned();  // picture + 1
  const std::uint8_t dimension = in.read_char();
  const std::int32_t mapping = in.read_integer();
  if (mapping == 3) {  // operator
    in.read_integer();
    // The transformation has its own presence bit, so an operator mapping may come without one.
    if (in.read_bit()) {
      r.expect_type(type::kMiscCartesianTransformation);
      read_cartesian_body(r);
    }
  }
  in.read_unsigned();  // mapping attributes
  const std::uint32_t intensities = r.read_count(2, "texture intensity count");
  for (std::uint32_t i = 0; i < intensities; ++i) {
    in.read_double();
  }
  const std::uint32_t components = r.read_count(8, "texture component count");
  for (std::uint32_t i = 0; i < components; ++i) {
    in.read_char();
  }
  if (in.read_integer() == 3) {  // blend function: its colour
    for (int i = 0; i < 4; ++i) {
      in.read_double();
    }
  }
  // The destination is stored only after a nonzero source; reading it regardless would consume the
  // next field.
  if (in.read_integer() != 0) {  // blend source RGB, then destination
    in.read_integer();
  }
  if (in.read_integer() != 0) {  // blend source alpha, then destination
    in.read_integer();
  }
  // Only this one bit matters here: a mode of 0x06 is followed by the two alpha test fields, 0x05
  // is not.
  if (in.read_char() & 0x02) {  // applying mode: alpha test
    in.read_integer();
    in.read_double();
  }
  in.read_integer();  // wrapping S
  // One wrapping mode per dimension, the first being unconditional: dimension 2 reads S and one
  // more, dimension 3 reads S and two more.
  if (dimension > 1) {
    in.read_integer();
  }
  if (dimension > 2) {
    in.read_integer();
  }
  if (in.read_bit()) {
    r.expect_type(type::kGraphTextureTransformation);
    in.read_bit();  // invert S
    in.read_bit();  // invert T
    if (in.read_bit()) {
      skip_texture_transformation_2d_body(r);
    }
  }
  r.run_schema(type::kGraphTextureDefinition);
}

// The caller has already consumed the type code, since it needs it to tell the two accepted types
// apart; reading it again here would take bits of the content base.
Material read_material(SectionReader& r, std::uint32_t code) {
  BitReader& in = r.in();
  Material material;
  material.type = code;
  material.base = r.read_content_base(code);
  if (code == type::kGraphMaterial) {
    material.ambient = biased(in.read_unsigned());
    material.diffuse = biased(in.read_unsigned());
    material.emissive = biased(in.read_unsigned());
    material.specular = biased(in.read_unsigned());
    material.shininess = in.read_double();
    material.ambient_alpha = in.read_double();
    material.diffuse_alpha = in.read_double();
    material.emissive_alpha = in.read_double();
    material.specular_alpha = in.read_double();
  } else {
    // A texture application keeps only its type and base; the colour and alpha members stay at
    // their defaults. It is still returned as a Material, so that it holds its place in the list.
    for (int i = 0; i < 4; ++i) {
      in.read_unsigned();  // material, texture definition, next texture, UV set (+1 each)
    }
  }
  r.run_schema(code);
  return material;
}

void read_line_pattern(SectionReader& r) {
  BitReader& in = r.in();
  r.expect_type(type::kGraphLinePattern);
  r.read_content_base(type::kGraphLinePattern);
  const std::uint32_t lengths = r.read_count(2, "line pattern length count");
  for (std::uint32_t i = 0; i < lengths; ++i) {
    in.read_double();
  }
  in.read_double();  // phase
  in.read_bit();     // real length
  r.run_schema(type::kGraphLinePattern);
}

Style read_style(SectionReader& r) {
  BitReader& in = r.in();
  r.expect_type(type::kGraphStyle);
  Style style;
  style.base = r.read_content_base(type::kGraphStyle);
  style.line_width = in.read_double();
  style.is_vpicture = in.read_bit();
  style.line_pattern = biased(in.read_unsigned());
  style.is_material = in.read_bit();
  // is_material is kept beside this index because the number alone does not tell a colour from a
  // material.
  style.color_or_material = biased(in.read_unsigned());
  // Without the bit no value follows, and transparency stays as Style initialises it.
  if (in.read_bit()) {
    style.transparency = in.read_char();
  }
  // Each parameter has its own presence bit, so the three together take from three bits up to
  // three bits and three characters.
  for (int i = 0; i < 3; ++i) {  // rendering parameters
    if (in.read_bit()) {
      in.read_char();
    }
  }
  r.run_schema(type::kGraphStyle);
  return style;
}

void read_fill_pattern(SectionReader& r) {
  BitReader& in = r.in();
  const std::uint32_t code = r.read_type();
  // The type is read rather than expected, as several are valid here. This range test is what lets
  // the switch below treat its default as the vector picture: a further type numbered between the
  // two limits would need a case of its own.
  if (code < type::kGraphDottingPattern || code > type::kGraphVPicturePattern) {
    r.fail_unknown_type(code);
  }
  r.read_content_base(code);
  in.read_unsigned();  // next pattern + 1
  switch (code) {
    case type::kGraphDottingPattern:
      in.read_double();
      in.read_bit();
      in.read_integer();
      break;
    case type::kGraphHatchingPattern: {
      const std::uint32_t lines = r.read_count(10, "hatching line count");
      for (std::uint32_t i = 0; i < lines; ++i) {
        in.read_vector2();
        in.read_vector2();
        in.read_double();
      }
      in.read_integer();
      break;
    }
    case type::kGraphSolidPattern:
      in.read_bit();
      in.read_unsigned();
      break;
    default:  // vector picture
      in.read_double();
      in.read_double();
      // The markup tessellation is embedded in the pattern, so its type code and whole body must
      // be consumed before the pattern's schema is run.
      r.expect_type(type::kTessMarkup);
      read_markup_tessellation_body(r);
      break;
  }
  r.run_schema(code);
}

}  // namespace

// Fills `globals` in the order of the stream. The lists are appended to, so an entry's position is
// its place in the file only if the vectors arrive empty.
void read_globals_section(SectionReader& r, Globals& globals) {
  BitReader& in = r.in();
  r.expect_type(type::kAsmFileStructureGlobals);
  r.read_content_base(type::kAsmFileStructureGlobals);
  const std::uint32_t referenced = r.read_count(4, "referenced file structure count");
  globals.referenced_file_structures.reserve(referenced);
  for (std::uint32_t i = 0; i < referenced; ++i) {
    globals.referenced_file_structures.push_back(in.read_unique_id());
  }
  globals.tessellation_chord_height_ratio = in.read_double();
  globals.tessellation_angle_degree = in.read_double();
  in.read_string();  // default font family
  const std::uint32_t fonts = r.read_count(3, "font count");
  for (std::uint32_t i = 0; i < fonts; ++i) {
    in.read_string();
    in.read_unsigned();  // character set
    const std::uint32_t keys = r.read_count(9, "font key count");
    for (std::uint32_t k = 0; k < keys; ++k) {
      in.read_unsigned();  // size
      in.read_char();      // attributes
    }
  }
  const std::uint32_t colors = r.read_count(6, "colour count");
  globals.colors.reserve(colors);
  for (std::uint32_t i = 0; i < colors; ++i) {
    Color c;
    c.r = in.read_double();
    c.g = in.read_double();
    c.b = in.read_double();
    globals.colors.push_back(c);
  }
  const std::uint32_t pictures = r.read_count(16, "picture count");
  for (std::uint32_t i = 0; i < pictures; ++i) {
    read_picture(r);
  }
  const std::uint32_t textures = r.read_count(16, "texture definition count");
  for (std::uint32_t i = 0; i < textures; ++i) {
    read_texture_definition(r);
  }
  const std::uint32_t materials = r.read_count(16, "material count");
  for (std::uint32_t i = 0; i < materials; ++i) {
    // Both material types share one list and one count, so the code is read here to choose.
    // Dropping texture applications instead of storing them would move every later material to a
    // lower index.
    const std::uint32_t code = r.read_type();
    if (code == type::kGraphMaterial || code == type::kGraphTextureApplication) {
      globals.materials.push_back(read_material(r, code));
    } else {
      r.fail_unexpected_type(code, type::kGraphMaterial);
    }
  }
  const std::uint32_t patterns = r.read_count(16, "line pattern count");
  for (std::uint32_t i = 0; i < patterns; ++i) {
    read_line_pattern(r);
  }
  const std::uint32_t styles = r.read_count(16, "style count");
  globals.styles.reserve(styles);
  for (std::uint32_t i = 0; i < styles; ++i) {
    globals.styles.push_back(read_style(r));
  }
  const std::uint32_t fills = r.read_count(16, "fill pattern count");
  for (std::uint32_t i = 0; i < fills; ++i) {
    read_fill_pattern(r);
  }
  const std::uint32_t systems = r.read_count(16, "coordinate system count");
  globals.coordinate_systems.reserve(systems);
  for (std::uint32_t i = 0; i < systems; ++i) {
    // The shared item reader accepts more than coordinate systems, so the type is tested before
    // the transformation is taken out of the item.
    RepresentationItem item = read_representation_item(r);
    if (item.type != type::kRiCoordinateSystem) {
      r.fail_unexpected_type(item.type, type::kRiCoordinateSystem);
    }
    // The base and the transformation are moved out, so `item` must not be used after this.
    globals.coordinate_systems.push_back(
        CoordinateSystem{std::move(item.base), item.graphics, std::move(*item.transformation)});
  }
  r.run_schema(type::kAsmFileStructureGlobals);
  in.skip_user_data();
  // The end can be checked only after the schema and the user data have been consumed.
  r.expect_end();
}

}  // namespace prc
