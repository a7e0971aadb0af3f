#include <optional>
#include <string>

#include "compressed_fields.h"
#include "marlin/huge_pages.h"
#include "prc/type_codes.h"
#include "section_reader.h"

namespace prc {
namespace {

// `count` elements in a block that a large tessellation fills with few page faults.
template <class T>
std::vector<T> array_of(std::uint32_t count) {
  std::vector<T> values;
  marlin::ReserveLarge(values, count);
  values.resize(count);
  return values;
}

std::vector<double> read_doubles(SectionReader& r, std::string_view what) {
  std::vector<double> values = array_of<double>(r.read_count(2, what));
  r.in().read_doubles(values);
  return values;
}

std::vector<std::uint32_t> read_unsigneds(SectionReader& r, std::string_view what) {
  std::vector<std::uint32_t> values = array_of<std::uint32_t>(r.read_count(1, what));
  r.in().read_unsigneds(values);
  return values;
}

// TESS_Base: the calculated flag and the coordinates.
std::vector<double> read_base(SectionReader& r, bool& is_calculated) {
  is_calculated = r.in().read_bit();
  return read_doubles(r, "coordinate count");
}

// How many colours a tessellation's vertex colours hold: one per point entry, or in a wire
// tessellation that colours its segments, one per segment.
struct ColourCounts {
  std::uint64_t points = 0;
  std::optional<std::uint64_t> segments;  // none where segment colours cannot be counted
};

VertexColors read_vertex_colors(SectionReader& r, const ColourCounts& counts, bool wire) {
  BitReader& in = r.in();
  VertexColors colors;
  colors.is_rgba = in.read_bit();
  std::uint64_t count = counts.points;
  if (wire) {
    colors.is_segment_color = in.read_bit();
    if (colors.is_segment_color) {
      if (!counts.segments) {
        in.fail("segment colours of wires joined to the wire before them are not supported");
      }
      count = *counts.segments;
    }
  }
  if (in.read_bit()) {
    in.fail("optimised vertex colours are not supported");
  }
  if (count == 0) {
    return colors;
  }
  const unsigned width = colors.is_rgba ? 4 : 3;
  in.check_count(count, 1, "vertex colour count");
  colors.components.reserve(count * width);
  for (unsigned c = 0; c < width; ++c) {
    colors.components.push_back(in.read_char());
  }
  for (std::uint64_t i = 1; i < count; ++i) {
    if (in.read_bit()) {  // same as the previous colour
      for (unsigned c = 0; c < width; ++c) {
        colors.components.push_back(colors.components[colors.components.size() - width]);
      }
    } else {
      for (unsigned c = 0; c < width; ++c) {
        colors.components.push_back(in.read_char());
      }
    }
  }
  return colors;
}

// Number of point entries a face's sizes describe: 3 per triangle, every fan/strip point.
std::uint64_t face_point_count(const TessFace& face, BitReader& in) {
  std::uint64_t points = 0;
  std::size_t next = 0;
  auto take = [&]() -> std::uint32_t {
    if (next >= face.sizes_triangulated.size()) {
      in.fail("face sizes shorter than its layout");
    }
    return face.sizes_triangulated[next++];
  };
  for (std::uint32_t bit = 1; bit <= 0x8000; bit <<= 1) {
    if (!(face.used_entities_flag & bit)) {
      continue;
    }
    const bool triangles = bit == layout::kTriangle || bit == layout::kTriangleOneNormal ||
                           bit == layout::kTriangleTextured ||
                           bit == layout::kTriangleOneNormalTextured;
    if (triangles) {
      points += 3 * std::uint64_t{take()};
    } else {
      const std::uint32_t strands = take();
      for (std::uint32_t i = 0; i < strands; ++i) {
        points += take() & layout::kCountMask;
      }
    }
  }
  return points;
}

TessFace read_face(SectionReader& r) {
  BitReader& in = r.in();
  r.expect_type(type::kTessFace);
  TessFace face;
  face.line_attributes = read_unsigneds(r, "line attribute count");
  face.start_wire = in.read_unsigned();
  face.sizes_wire = read_unsigneds(r, "wire size count");
  face.used_entities_flag = in.read_unsigned();
  face.start_triangulated = in.read_unsigned();
  face.sizes_triangulated = read_unsigneds(r, "triangulated size count");
  face.number_of_texture_coordinate_indexes = in.read_unsigned();
  if (in.read_bit()) {
    face.vertex_colors = read_vertex_colors(r, {face_point_count(face, in), std::nullopt}, false);
  }
  if (!face.line_attributes.empty()) {
    face.behaviour = in.read_unsigned();
  }
  r.run_schema(type::kTessFace);
  return face;
}

Tess3D read_tess_3d(SectionReader& r) {
  BitReader& in = r.in();
  Tess3D tess;
  tess.coordinates = read_base(r, tess.is_calculated);
  tess.has_faces = in.read_bit();
  if (r.authoring_version() >= 7039) {
    tess.has_loops = in.read_bit();
  }
  if (r.authoring_version() >= 7047) {
    tess.must_recalculate_normals = in.read_bit();
    if (tess.must_recalculate_normals) {
      tess.normals_recalculation_flags = in.read_char();
      tess.crease_angle = in.read_double();
    }
  }
  tess.normals = read_doubles(r, "normal coordinate count");
  tess.wire_indices = read_unsigneds(r, "wire index count");
  tess.triangulated_indices = read_unsigneds(r, "triangulated index count");
  const std::uint32_t faces = r.read_count(16, "face count");
  tess.faces.reserve(faces);
  for (std::uint32_t i = 0; i < faces; ++i) {
    tess.faces.push_back(read_face(r));
  }
  tess.texture_coordinates = read_doubles(r, "texture coordinate count");
  return tess;
}

Tess3DWire read_tess_wire(SectionReader& r) {
  BitReader& in = r.in();
  Tess3DWire wire;
  wire.coordinates = read_base(r, wire.is_calculated);
  wire.wire_indices = read_unsigneds(r, "wire index count");
  if (in.read_bit()) {
    // One colour per point entry of the groups [count | flags, entries...], or one per
    // segment: a wire of n points has n - 1, one more when it closes on its first point.
    ColourCounts counts{0, std::uint64_t{0}};
    for (std::size_t i = 0; i < wire.wire_indices.size();) {
      const std::uint32_t group = wire.wire_indices[i];
      const std::uint32_t count = group & wire::kCountMask;
      counts.points += count;
      if (group & wire::kIsContinuous) {
        counts.segments.reset();
      } else if (counts.segments && count > 0) {
        *counts.segments += count - 1 + ((group & wire::kIsClosing) ? 1 : 0);
      }
      i += std::size_t{count} + 1;
    }
    wire.vertex_colors = read_vertex_colors(r, counts, true);
  }
  return wire;
}

}  // namespace

TessMarkup read_markup_tessellation_body(SectionReader& r) {
  BitReader& in = r.in();
  TessMarkup markup;
  markup.coordinates = read_base(r, markup.is_calculated);
  markup.codes = read_unsigneds(r, "markup code count");
  const std::uint32_t texts = r.read_count(1, "markup text count");
  markup.texts.reserve(texts);
  for (std::uint32_t i = 0; i < texts; ++i) {
    markup.texts.push_back(in.read_string());
  }
  markup.label = in.read_string();
  markup.behaviour = in.read_char();
  r.run_schema(type::kTessMarkup);
  return markup;
}

Tessellation read_tessellation(SectionReader& r) {
  Tessellation tess;
  tess.type = r.read_type();
  switch (tess.type) {
    case type::kTess3D:
      tess.data = read_tess_3d(r);
      break;
    case type::kTess3DCompressed:
      read_compressed_tessellation(r, tess);
      break;
    case type::kTess3DWire:
      tess.data = read_tess_wire(r);
      break;
    case type::kTessMarkup:
      tess.data = read_markup_tessellation_body(r);
      return tess;  // its schema ran inside
    default:
      r.fail_unknown_type(tess.type);
  }
  r.run_schema(tess.type);
  return tess;
}

void read_tessellation_section(SectionReader& r, FileStructure& fs) {
  BitReader& in = r.in();
  r.expect_type(type::kAsmFileStructureTessellation);
  r.read_content_base(type::kAsmFileStructureTessellation);
  const std::uint32_t count = r.read_count(16, "tessellation count");
  fs.tessellations.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    try {
      fs.tessellations.push_back(read_tessellation(r));
    } catch (const FormatError& e) {
      throw FormatError("tessellation " + std::to_string(i) + ": " + e.what());
    }
  }
  r.run_schema(type::kAsmFileStructureTessellation);
  in.skip_user_data();
  r.expect_end();
}

}  // namespace prc
