// A real file whose every tessellation is highly compressed (173): each one is read in step and
// states the counts an independent reader found; damaged copies of its tessellation sections
// fail with a reason, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_layout.h"
#include "prc/reader.h"
#include "prc/schema.h"
#include "prc/type_codes.h"
#include "section_reader.h"

namespace {

const std::string kDir = PRC_HCT_FIXTURE_DIR;
const std::string kPrc = kDir + "/wifi_bell_solidworks_hct__obj11.prc";

struct Expected {
  std::size_t file_structure;
  std::size_t index;
  std::size_t points;
  std::size_t triangles;
  std::uint32_t faces;
  double tolerance;
  bool textured;
};

std::vector<Expected> expected_rows() {
  std::ifstream in(kDir + "/wifi_bell_expected.tsv");
  std::string line;
  std::getline(in, line);  // header
  std::vector<Expected> rows;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Expected e{};
    int textured = 0;
    fields >> e.file_structure >> e.index >> e.points >> e.triangles >> e.faces >> e.tolerance >>
        textured;
    e.textured = textured != 0;
    rows.push_back(e);
  }
  return rows;
}

std::vector<std::uint8_t> file_bytes() {
  std::ifstream in(kPrc, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CompressedFixture, EveryTessellationIsReadInStepWithTheTableCounts) {
  const auto file = prc::read_file(std::filesystem::path(kPrc));
  ASSERT_TRUE(file.ok()) << file.error().reason;
  const std::vector<Expected> rows = expected_rows();
  ASSERT_EQ(rows.size(), 157u);
  std::size_t seen = 0;
  for (const Expected& e : rows) {
    ASSERT_LT(e.file_structure, file->file_structures.size());
    const auto& tessellations = file->file_structures[e.file_structure].tessellations;
    ASSERT_LT(e.index, tessellations.size());
    const prc::Tessellation& t = tessellations[e.index];
    ASSERT_EQ(t.type, prc::type::kTess3DCompressed);
    const auto& c = std::get<prc::Tess3DCompressed>(t.data);
    const std::string where =
        "file structure " + std::to_string(e.file_structure) + ", #" + std::to_string(e.index);
    EXPECT_EQ(c.point_count, e.points) << where;
    EXPECT_EQ(c.triangle_count, e.triangles) << where;
    EXPECT_EQ(c.face_count, e.faces) << where;
    EXPECT_NEAR(c.tolerance, e.tolerance, e.tolerance * 1e-6) << where;
    EXPECT_EQ(c.is_textured, e.textured) << where;
    ++seen;
  }
  std::size_t total = 0;
  for (const auto& fs : file->file_structures) {
    total += fs.tessellations.size();
  }
  EXPECT_EQ(total, seen);
}

// The tessellation section of the first file structure, inflated.
std::vector<std::uint8_t> first_tessellation_section(const std::vector<std::uint8_t>& bytes,
                                                     std::uint32_t& version) {
  const prc::FileLayout layout = prc::read_layout(bytes);
  version = layout.file_structures.at(0).authoring_version;
  const prc::InflatedSection section =
      prc::inflate_section(bytes, layout.file_structures.at(0).offsets[3], "tessellation");
  return {section.bytes().begin(), section.bytes().end()};
}

void read_section(std::span<const std::uint8_t> data, std::uint32_t version) {
  const prc::SchemaSet schemas(8137);
  prc::SectionReader r(data, "tessellation", schemas, version);
  prc::FileStructure fs;
  prc::read_tessellation_section(r, fs);
}

TEST(CompressedFixture, TruncatedSectionsFailWithAReason) {
  std::uint32_t version = 0;
  const std::vector<std::uint8_t> section = first_tessellation_section(file_bytes(), version);
  read_section(section, version);  // whole, it reads
  ASSERT_GT(section.size(), 1000u);
  // Cuts through both tessellations and every array kind of the first.
  for (std::size_t length = 0; length < section.size(); length += 1 + length / 16) {
    const std::span<const std::uint8_t> cut(section.data(), length);
    try {
      read_section(cut, version);
      ADD_FAILURE() << "no error at length " << length;
    } catch (const prc::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find("bit"), std::string::npos) << e.what();
    }
  }
}

TEST(CompressedFixture, FlippedBitsNeverCrash) {
  std::uint32_t version = 0;
  std::vector<std::uint8_t> section = first_tessellation_section(file_bytes(), version);
  const std::size_t bits = section.size() * 8;
  std::size_t failures = 0;
  for (std::size_t bit = 3; bit < bits; bit += 97) {
    section[bit / 8] ^= static_cast<std::uint8_t>(0x80u >> (bit % 8));
    try {
      read_section(section, version);
    } catch (const prc::FormatError&) {
      ++failures;
    }
    section[bit / 8] ^= static_cast<std::uint8_t>(0x80u >> (bit % 8));
  }
  EXPECT_GT(failures, 0u);
}

}  // namespace
