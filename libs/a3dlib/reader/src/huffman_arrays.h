#pragma once

// The array encodings of the highly compressed tessellation: Huffman-coded character and short
// arrays, and the variable-bit-width integer arrays built on them.
#include <cstdint>
#include <vector>

#include "prc/bit_reader.h"

namespace prc {

// Whether an array's "is compressed" bit is stored, or implied by what came before.
enum class CompressedFlag { kStored, kImpliedTrue, kImpliedFalse };

// A character or short array of `element_bits`-bit values (at most 16), raw (unsigned).
std::vector<std::uint32_t> read_coded_array(BitReader& in, unsigned element_bits,
                                            CompressedFlag flag);

// Per element a bit width (6-bit array), then the sign-magnitude integer of that width.
std::vector<std::int32_t> read_compressed_integer_array(BitReader& in);

// Bit-width differences (signed 6-bit array), then per element the difference from the
// previous element as a sign-magnitude integer of the running width.
std::vector<std::int64_t> read_compressed_index_array(BitReader& in, CompressedFlag flag);

// `count` single bits.
std::vector<std::uint8_t> read_bools(BitReader& in, std::uint64_t count, const char* what);

}  // namespace prc
