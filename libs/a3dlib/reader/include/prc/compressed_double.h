#pragma once

#include <cstdint>
#include <optional>

namespace prc {

// A prefix code of the compressed-double format: `length` bits, most significant first.
struct DoubleCode {
  unsigned length = 0;
  std::uint32_t bits = 0;
};

// The code of one of the frequent values (0.0, 1.0, 0.001, 360.0, ...) whose bits equal
// `ieee_bits`, if it is one. Encoders use it; the reader decodes with BitReader::read_double.
std::optional<DoubleCode> frequent_value_code(std::uint64_t ieee_bits);

// The code announcing a double with biased binary exponent `exponent` (0..2047).
DoubleCode exponent_code(unsigned exponent);

}  // namespace prc
