#include "compressed_entities/compressed_entities.h"

#include <stdexcept>
#include <string>
#include <variant>

#include "file_layout.h"
#include "prc/reader.h"
#include "prc/schema.h"
#include "prc/triangulate.h"
#include "prc/type_codes.h"
#include "section_inflation.h"
#include "section_reader.h"

namespace prc_test {
namespace {

bool bit_at(std::span<const std::uint8_t> bytes, std::size_t i) {
  return ((bytes[i / 8] >> (7 - i % 8)) & 1) != 0;
}

// Bits [from, to) of `bytes` as a stream of their own.
std::vector<std::uint8_t> cut_bits(std::span<const std::uint8_t> bytes, std::size_t from,
                                   std::size_t to) {
  std::vector<std::uint8_t> out((to - from + 7) / 8, 0);
  for (std::size_t i = from; i < to; ++i) {
    if (bit_at(bytes, i)) {
      out[(i - from) / 8] |= static_cast<std::uint8_t>(0x80u >> ((i - from) % 8));
    }
  }
  return out;
}

std::string where(std::size_t fs, std::size_t index) {
  return "file structure " + std::to_string(fs) + ", tessellation " + std::to_string(index);
}

// The compressed entities of one file structure's tessellation section, read as the reader
// reads the section (with the file structure's schemas).
void collect(std::span<const std::uint8_t> section, const prc::SchemaSet& schemas,
             std::uint32_t version, std::size_t fs, std::vector<CompressedEntity>& out) {
  prc::SectionReader r(section, "tessellation", schemas, version);
  r.expect_type(prc::type::kAsmFileStructureTessellation);
  r.read_content_base(prc::type::kAsmFileStructureTessellation);
  const std::uint32_t count = r.read_count(16, "tessellation count");
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t start = r.in().position();
    const prc::Tessellation tess = prc::read_tessellation(r);
    if (tess.type != prc::type::kTess3DCompressed) {
      continue;
    }
    CompressedEntity e;
    e.file_structure = fs;
    e.index = i;
    e.authoring_version = version;
    e.bit_count = r.in().position() - start;
    e.bytes = cut_bits(section, start, r.in().position());
    e.decoded_triangles = decoded_triangle_count(tess);
    std::size_t used = 0;
    const prc::Tessellation alone = read_entity(e.bytes, version, &used);
    if (used != e.bit_count || decoded_triangle_count(alone) != e.decoded_triangles) {
      throw std::runtime_error(where(fs, i) + " does not read alone as in its section");
    }
    out.push_back(std::move(e));
  }
}

}  // namespace

std::vector<CompressedEntity> compressed_entities(std::span<const std::uint8_t> prc_file) {
  std::vector<CompressedEntity> out;
  try {
    const prc::FileLayout layout = prc::read_layout(prc_file);
    for (std::size_t f = 0; f < layout.file_structures.size(); ++f) {
      const prc::FileStructureLayout& fsl = layout.file_structures[f];
      prc::SchemaSet schemas(prc::kReaderVersion);
      {
        const prc::InflatedSection globals =
            prc::inflate_section(prc_file, fsl.offsets[1], "globals");
        prc::SectionReader r(globals.bytes(), "globals", schemas, fsl.authoring_version);
        schemas.read(r.in());
      }
      const prc::InflatedSection tessellations =
          prc::inflate_section(prc_file, fsl.offsets[3], "tessellation");
      collect(tessellations.bytes(), schemas, fsl.authoring_version, f, out);
    }
  } catch (const prc::FormatError& e) {
    throw std::runtime_error(e.what());
  }
  return out;
}

std::vector<std::uint8_t> first_bits(const CompressedEntity& entity, std::size_t bits) {
  if (bits > entity.bit_count) {
    bits = entity.bit_count;
  }
  return cut_bits(entity.bytes, 0, bits);
}

prc::Tessellation read_entity(std::span<const std::uint8_t> bytes, std::uint32_t authoring_version,
                              std::size_t* bits_used) {
  const prc::SchemaSet schemas(prc::kReaderVersion);
  prc::SectionReader r(bytes, "tessellation", schemas, authoring_version);
  prc::Tessellation tess = prc::read_tessellation(r);
  if (bits_used != nullptr) {
    *bits_used = r.in().position();
  }
  return tess;
}

std::size_t decoded_triangle_count(const prc::Tessellation& tess) {
  const auto* mesh = std::get_if<prc::Tess3D>(&tess.data);
  return mesh != nullptr ? prc::count_triangles(*mesh) : 0;
}

}  // namespace prc_test
