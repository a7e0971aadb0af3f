#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "prc/error.h"
#include "prc/types.h"

namespace prc {

// Bounds-checked cursor over one inflated PRC section, most significant bit of each byte first.
// Every read past the end throws FormatError("truncated <section> section at bit N"); every other
// malformed value throws FormatError("<what> in <section> section at bit N").
class BitReader {
 public:
  BitReader(std::span<const std::uint8_t> data, std::string_view section);

  std::size_t position() const { return position_; }
  std::size_t size_in_bits() const { return data_.size() * 8; }
  std::size_t bits_left() const { return size_in_bits() - position_; }
  const std::string& section() const { return section_; }

  bool read_bit();
  // Up to 32 raw bits, the first one read becoming the most significant.
  std::uint32_t read_bits(unsigned count);
  std::uint8_t read_char();
  std::uint16_t read_unsigned_short();  // two characters, low byte first
  std::uint32_t read_unsigned() {       // PRC UnsignedInteger
    unsigned bytes = 0;
    return read_groups(bytes);
  }
  std::int32_t read_integer();  // PRC Integer
  std::string read_string();    // a null string reads as empty
  double read_double();         // compressed double
  void skip_user_data();
  void skip_bits(std::size_t count);
  UniqueId read_unique_id();
  Vector2 read_vector2();
  Vector3 read_vector3();

  // Refuses a declared element count that cannot fit in what is left, given the fewest bits
  // one element can take; call before allocating anything for the elements.
  void check_count(std::uint64_t count, unsigned min_bits_per_element, std::string_view what) const;

  [[noreturn]] void fail(std::string_view what) const;
  [[noreturn]] void fail_truncated() const;

 private:
  // Whether 64 bits can be peeked at the current position (all but the last bytes).
  bool has_word() const { return (position_ >> 3) + 9 <= data_.size(); }
  // The 64 bits from the current position, the first one most significant. Inline: every
  // integer, double and bit field of a large tessellation goes through it.
  std::uint64_t peek_word() const {
    // Nine bytes hold the 64 bits from any bit offset; has_word() guarantees they exist.
    const std::uint8_t* p = data_.data() + (position_ >> 3);
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
      word = ((word & 0x00000000000000FFull) << 56) | ((word & 0x000000000000FF00ull) << 40) |
             ((word & 0x0000000000FF0000ull) << 24) | ((word & 0x00000000FF000000ull) << 8) |
             ((word & 0x000000FF00000000ull) >> 8) | ((word & 0x0000FF0000000000ull) >> 24) |
             ((word & 0x00FF000000000000ull) >> 40) | ((word & 0xFF00000000000000ull) >> 56);
    }
    // At offset 0 the ninth byte shifts out entirely.
    const unsigned offset = position_ & 7;
    return (word << offset) | (std::uint64_t{p[8]} >> (8 - offset));
  }
  // Reads the continuation-bit groups of an (Unsigned)Integer: the value and its byte count.
  // Inline: the index arrays of a large tessellation are millions of these.
  std::uint32_t read_groups(unsigned& bytes) {
    if (!has_word()) {
      return read_groups_bitwise(bytes);
    }
    // At most four groups of 9 bits and the final 0 bit: all within one peeked word.
    std::uint32_t value = 0;
    bytes = 0;
    std::uint64_t word = peek_word();
    unsigned used = 0;
    while (word >> 63) {
      if (bytes == 4) {
        position_ += used;
        fail("integer longer than 32 bits");
      }
      value |= static_cast<std::uint32_t>((word >> 55) & 0xFF) << (8 * bytes);
      ++bytes;
      word <<= 9;
      used += 9;
    }
    position_ += used + 1;
    return value;
  }
  // The same near the end of the section, bit field by bit field.
  std::uint32_t read_groups_bitwise(unsigned& bytes);

  // Bit sources for decoding a compressed double's mantissa.
  struct CheckedBits;
  struct WordBits;

  std::span<const std::uint8_t> data_;
  std::size_t position_ = 0;
  std::string section_;
};

}  // namespace prc
