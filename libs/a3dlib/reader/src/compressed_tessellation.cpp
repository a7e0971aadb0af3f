// TESS_3D_Compressed (173) is read field by field so that the tessellations after it stay
// reachable; its mesh is not reconstructed.
#include <algorithm>
#include <string>
#include <unordered_map>

#include "prc/type_codes.h"
#include "section_reader.h"

namespace prc {
namespace {

// The payload of a Huffman-coded array: its own bit stream, least significant bit of each
// byte first, multi-bit numbers least significant bit first.
class PayloadReader {
 public:
  PayloadReader(const std::vector<std::uint8_t>& bytes, std::size_t bits, const BitReader& owner)
      : bytes_(bytes), bits_(bits), owner_(owner) {}

  std::size_t bits_left() const { return bits_ - position_; }

  bool bit() {
    if (position_ >= bits_) {
      owner_.fail("truncated Huffman array");
    }
    const bool value = (bytes_[position_ >> 3] >> (position_ & 7)) & 1;
    ++position_;
    return value;
  }

  std::uint32_t number(unsigned width) {
    if (width > 32) {
      owner_.fail("Huffman array field wider than 32 bits");
    }
    std::uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
      value |= static_cast<std::uint32_t>(bit()) << i;
    }
    return value;
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t bits_;
  std::size_t position_ = 0;
  const BitReader& owner_;
};

// CharacterArray / ShortArray of `element_bits`-bit values; `sign_extend` for the signed kinds.
std::vector<std::int32_t> read_huffman_array(SectionReader& r, unsigned element_bits,
                                             bool sign_extend, bool has_compressed_bit,
                                             bool implied_compressed) {
  BitReader& in = r.in();
  const bool compressed = has_compressed_bit ? in.read_bit() : implied_compressed;
  const bool shorts = element_bits > 8;
  auto extend = [&](std::uint32_t raw, unsigned width) -> std::int32_t {
    if (sign_extend && width > 0 && width < 32 && ((raw >> (width - 1)) & 1)) {
      return static_cast<std::int32_t>(raw | (~std::uint32_t{0} << width));
    }
    return static_cast<std::int32_t>(raw);
  };
  std::vector<std::int32_t> values;
  if (!compressed) {
    const std::uint32_t count = r.read_count(shorts ? 16 : 8, "array size");
    values.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t raw = shorts ? in.read_unsigned_short() : in.read_char();
      values.push_back(extend(raw, shorts ? 16 : 8));
    }
    return values;
  }
  const std::uint32_t words = r.read_count(32, "Huffman array size");
  if (words == 0) {
    return values;
  }
  std::vector<std::uint8_t> bytes(std::size_t{words} * 4);
  for (std::uint8_t& b : bytes) {
    b = in.read_char();
  }
  const std::uint32_t last_bits = in.read_unsigned();
  if (last_bits >= 32) {
    in.fail("invalid Huffman array size");
  }
  PayloadReader payload(bytes, bytes.size() * 8 - 32 + last_bits, in);
  const std::uint32_t leaves = payload.number(element_bits + 1);
  if (leaves == 0) {
    return values;
  }
  const unsigned max_length = payload.number(8);
  if (max_length > 32) {
    in.fail("invalid Huffman code length");
  }
  struct Leaf {
    unsigned length;
    std::uint32_t code;  // the first bit of an element's code is its most significant
    std::int32_t value;
  };
  auto key = [](unsigned length, std::uint32_t code) {
    return (std::uint64_t{length} << 32) | code;
  };
  if (leaves > payload.bits_left()) {
    in.fail("Huffman leaf count exceeds its data");
  }
  std::unordered_map<std::uint64_t, std::int32_t> table;
  table.reserve(leaves);
  for (std::uint32_t i = 0; i < leaves; ++i) {
    Leaf leaf;
    leaf.value = extend(payload.number(element_bits), element_bits);
    leaf.length = payload.number(max_length);
    if (leaf.length > 32) {
      in.fail("invalid Huffman code length");
    }
    leaf.code = payload.number(leaf.length);
    table.emplace(key(leaf.length, leaf.code), leaf.value);
  }
  const std::uint32_t count = payload.number(32);
  // Zero-length codes take no payload bits; what the elements describe must still fit in
  // what is left, so a count beyond all remaining bits is corrupt.
  if (count > payload.bits_left() + in.bits_left()) {
    in.fail("Huffman element count exceeds the data left");
  }
  values.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t code = 0;
    unsigned length = 0;
    for (;;) {
      const auto match = table.find(key(length, code));
      if (match != table.end()) {
        values.push_back(match->second);
        break;
      }
      if (length == max_length) {
        in.fail("invalid Huffman code");
      }
      code = (code << 1) | (payload.bit() ? 1 : 0);
      ++length;
    }
  }
  return values;
}

std::int64_t read_variable_integer(BitReader& in, std::int32_t bits) {
  if (bits < 0 || bits > 33) {
    in.fail("invalid bit count " + std::to_string(bits));
  }
  if (bits == 0) {
    return 0;
  }
  const bool negative = in.read_bit();
  const std::int64_t magnitude = bits > 1 ? in.read_bits(static_cast<unsigned>(bits - 1)) : 0;
  return negative ? -magnitude : magnitude;
}

std::vector<std::int64_t> read_compressed_integer_array(SectionReader& r) {
  const std::vector<std::int32_t> widths = read_huffman_array(r, 6, true, true, true);
  std::vector<std::int64_t> values;
  values.reserve(widths.size());
  for (std::int32_t width : widths) {
    values.push_back(read_variable_integer(r.in(), width));
  }
  return values;
}

std::vector<std::int64_t> read_compressed_indice_array(SectionReader& r, bool has_bit,
                                                       bool implied) {
  const std::vector<std::int32_t> deltas = read_huffman_array(r, 6, true, has_bit, implied);
  std::vector<std::int64_t> values;
  values.reserve(deltas.size());
  std::int32_t width = 0;
  std::int64_t previous = 0;
  for (std::int32_t delta : deltas) {
    width += delta;
    if (width < 0 || width > 33) {
      r.in().fail("invalid bit count " + std::to_string(width));
    }
    previous += read_variable_integer(r.in(), width);
    values.push_back(previous);
  }
  return values;
}

void skip_bools(BitReader& in, std::uint64_t count) {
  if (count > in.bits_left()) {
    in.fail_truncated();
  }
  in.skip_bits(static_cast<std::size_t>(count));
}

}  // namespace

Tess3DCompressed read_compressed_tessellation_body(SectionReader& r) {
  BitReader& in = r.in();
  Tess3DCompressed tess;
  in.read_bit();  // calculated
  tess.has_faces = in.read_bit();
  tess.tolerance = in.read_double();
  if (r.authoring_version() >= 7031) {
    in.skip_bits(3 * 32);  // origin, three floats
  }
  read_compressed_integer_array(r);             // points
  read_huffman_array(r, 2, false, true, true);  // edge status
  const std::vector<std::int64_t> triangle_faces = read_compressed_indice_array(r, true, true);
  tess.triangle_count = triangle_faces.size();
  std::int64_t faces = 0;
  for (std::int64_t f : triangle_faces) {
    faces = std::max(faces, f + 1);
  }
  const std::uint32_t references = in.read_unsigned();
  in.check_count(references, 1, "reference point count");
  std::size_t reference_points = 0;
  for (std::uint32_t i = 0; i < references; ++i) {
    reference_points += in.read_bit() ? 1 : 0;
  }
  read_compressed_indice_array(r, false, reference_points > 3);
  if (in.read_bit()) {                                       // normals must be recalculated
    skip_bools(in, 3 * std::uint64_t{tess.triangle_count});  // reversed normals
    in.read_double();                                        // crease angle
    in.read_char();                                          // recalculation flags
  } else {
    const std::uint8_t angle_bits = in.read_char();
    if (angle_bits > 16) {  // the angles are a ShortArray
      in.fail("invalid normal angle bit count " + std::to_string(angle_bits));
    }
    const std::uint32_t binary_size = in.read_unsigned();
    skip_bools(in, binary_size);
    read_huffman_array(r, std::max<unsigned>(angle_bits, 1), false, true, true);
    skip_bools(in, static_cast<std::uint64_t>(faces));  // planar faces
  }
  if (in.read_bit()) {  // point colours
    skip_bools(in, static_cast<std::uint64_t>(faces));
    read_huffman_array(r, 8, false, true, true);
  }
  if (in.read_bit()) {  // several line attributes per face
    skip_bools(in, static_cast<std::uint64_t>(faces));
  }
  read_huffman_array(r, 16, false, true, true);  // line attributes
  if (!in.read_bit()) {
    in.fail("textured highly compressed tessellation is not supported");
  }
  if (in.read_bit()) {  // behaviours
    read_huffman_array(r, 8, false, true, true);
  }
  return tess;
}

}  // namespace prc
