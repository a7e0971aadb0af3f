#pragma once

#include <cstddef>
#include <cstdint>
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
  std::uint32_t read_unsigned();        // PRC UnsignedInteger
  std::int32_t read_integer();          // PRC Integer
  std::string read_string();            // a null string reads as empty
  double read_double();                 // compressed double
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
  std::uint64_t peek_word() const;
  std::uint32_t read_groups(unsigned& bytes);

  std::span<const std::uint8_t> data_;
  std::size_t position_ = 0;
  std::string section_;
};

}  // namespace prc
