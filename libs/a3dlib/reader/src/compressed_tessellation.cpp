// TESS_3D_Compressed (173): the stored fields are read here, in stream order, so that the
// tessellations after it stay reachable; see COMPRESSED-TESSELLATION.md beside this file.
#include <algorithm>
#include <bit>
#include <string>

#include "compressed_fields.h"
#include "compressed_mesh.h"
#include "huffman_arrays.h"
#include "prc/type_codes.h"
#include "section_reader.h"

namespace prc {
namespace {

double read_float_as_bytes(BitReader& in) {
  std::uint32_t bits = 0;
  for (unsigned i = 0; i < 4; ++i) {
    bits |= std::uint32_t{in.read_char()} << (8 * i);
  }
  return static_cast<double>(std::bit_cast<float>(bits));
}

void read_normal_fields(BitReader& in, CompressedTessellationFields& f) {
  f.must_recalculate_normals = in.read_bit();
  if (f.must_recalculate_normals) {
    f.normal_is_reversed = read_bools(in, f.triangle_faces.size(), "reversed normal count");
    f.crease_angle = in.read_double();
    f.normals_recalculation_flags = in.read_char();
    return;
  }
  f.normal_angle_bits = in.read_char();
  if (f.normal_angle_bits > 16) {  // the angles are a short array
    in.fail("invalid normal angle bit count " + std::to_string(f.normal_angle_bits));
  }
  const std::uint32_t binary_size = in.read_unsigned();
  f.normal_binary = read_bools(in, binary_size, "normal bit count");
  f.normal_angles =
      read_coded_array(in, std::max<unsigned>(f.normal_angle_bits, 1), CompressedFlag::kStored);
  f.face_is_planar = read_bools(in, f.face_count, "planar face count");
}

// Texture parameters are read past: their packed block's encoding is not certain.
void skip_texture_fields(BitReader& in, std::uint32_t face_count) {
  const std::uint32_t words = in.read_unsigned();
  in.check_count(words, 32, "texture data size");
  in.skip_bits(std::size_t{words} * 32);
  in.read_unsigned();  // bits used in the last word
  const std::uint32_t references = in.read_unsigned();
  in.check_count(references, 5, "texture reference count");
  for (std::uint32_t i = 0; i < references; ++i) {
    const std::uint32_t width = in.read_bits(5);
    in.skip_bits(width);
  }
  in.read_double();  // texture parameter tolerance
  const std::uint32_t parameters = in.read_unsigned();
  in.check_count(parameters, 32, "texture parameter count");
  in.skip_bits(std::size_t{parameters} * 32);
  if (!in.read_bit()) {  // not every face is textured
    read_bools(in, face_count, "textured face count");
  }
}

}  // namespace

CompressedTessellationFields read_compressed_fields(SectionReader& r) {
  BitReader& in = r.in();
  CompressedTessellationFields f;
  f.is_calculated = in.read_bit();
  f.has_faces = in.read_bit();
  f.tolerance = in.read_double();
  if (r.authoring_version() >= 7031) {
    for (double& c : f.origin) {
      c = read_float_as_bytes(in);
    }
  }
  f.point_deltas = read_compressed_integer_array(in);
  f.edge_status = read_coded_array(in, 2, CompressedFlag::kStored);
  f.triangle_faces = read_compressed_index_array(in, CompressedFlag::kStored);
  std::int64_t largest_face = -1;
  for (std::int64_t face : f.triangle_faces) {
    if (face < 0 || face >= std::int64_t{1} << 24) {
      in.fail("invalid face number " + std::to_string(face));
    }
    largest_face = std::max(largest_face, face);
  }
  f.face_count = static_cast<std::uint32_t>(largest_face + 1);
  // The mesh gets a record for every face number up to the largest, also for faces without a
  // triangle (a face may tessellate to nothing). Those records cost no data of their own, so
  // each takes a bit of the section's allowance: one triangle cannot claim 16 million faces.
  in.claim_uncoded(f.face_count, "face count");
  const std::uint32_t references = in.read_unsigned();
  f.point_is_reference = read_bools(in, references, "reference flag count");
  const auto reference_points =
      std::count(f.point_is_reference.begin(), f.point_is_reference.end(), 1);
  f.point_references = read_compressed_index_array(
      in, reference_points > 3 ? CompressedFlag::kImpliedTrue : CompressedFlag::kImpliedFalse);
  read_normal_fields(in, f);
  f.has_point_colors = in.read_bit();
  if (f.has_point_colors) {
    read_bools(in, f.face_count, "coloured face count");
    read_coded_array(in, 8, CompressedFlag::kStored);
  }
  f.has_multiple_line_attributes = in.read_bit();
  if (f.has_multiple_line_attributes) {
    read_bools(in, f.face_count, "line attribute face count");
  }
  f.line_attributes = read_coded_array(in, 16, CompressedFlag::kStored);
  f.is_textured = !in.read_bit();
  if (f.is_textured) {
    skip_texture_fields(in, f.face_count);
  }
  f.has_behaviours = in.read_bit();
  if (f.has_behaviours) {
    read_coded_array(in, 8, CompressedFlag::kStored);
  }
  return f;
}

Tess3DCompressed summarize_compressed(const CompressedTessellationFields& f) {
  Tess3DCompressed tess;
  tess.has_faces = f.has_faces;
  tess.tolerance = f.tolerance;
  tess.triangle_count = f.triangle_faces.size();
  tess.point_count = f.point_deltas.size() / 3;
  tess.face_count = f.face_count;
  tess.is_textured = f.is_textured;
  return tess;
}

Tess3DCompressed read_compressed_tessellation_body(SectionReader& r) {
  return summarize_compressed(read_compressed_fields(r));
}

void read_compressed_tessellation(SectionReader& r, Tessellation& tess) {
  const CompressedTessellationFields fields = read_compressed_fields(r);
  Expected<Tess3D> mesh = decode_compressed_mesh(fields);
  if (mesh) {
    tess.data = std::move(mesh).value();
    return;
  }
  Tess3DCompressed kept = summarize_compressed(fields);
  kept.not_decoded = mesh.error().reason;
  tess.data = std::move(kept);
}

}  // namespace prc
