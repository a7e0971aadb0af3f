// The highly compressed tessellations (173) of a PRC file, each cut out of its inflated
// tessellation section as the bits it occupies there, and read back alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "prc/model.h"

namespace prc_test {

struct CompressedEntity {
  std::size_t file_structure = 0;
  std::size_t index = 0;  // in its file structure's tessellation section
  std::uint32_t authoring_version = 0;
  // The entity from its type code on: the first bit is the most significant of bytes[0], the
  // bits after `bit_count` are zero.
  std::vector<std::uint8_t> bytes;
  std::size_t bit_count = 0;
  std::size_t decoded_triangles = 0;  // 0 when the mesh is not rebuilt
};

// Every 173 tessellation of `prc_file`, in file order. Each is checked to read alone exactly
// as it reads in its section (same bits used, same outcome). Throws std::runtime_error when the
// file does not read or an entity does not read alone.
std::vector<CompressedEntity> compressed_entities(std::span<const std::uint8_t> prc_file);

// The first `bits` bits of `entity` (at most its bit count), zero-padded to a whole byte.
std::vector<std::uint8_t> first_bits(const CompressedEntity& entity, std::size_t bits);

// Reads one tessellation entity, type code first, from `bytes` as the tessellation section
// reader does (no schemas); `bits_used`, when given, receives the bits it took. Throws
// prc::FormatError on anything the reader refuses.
prc::Tessellation read_entity(std::span<const std::uint8_t> bytes, std::uint32_t authoring_version,
                              std::size_t* bits_used = nullptr);

// The triangles of a tessellation the reader rebuilt as a 3D mesh; 0 for anything else.
std::size_t decoded_triangle_count(const prc::Tessellation& tess);

}  // namespace prc_test
