// The export's expander (FaceLayout) against the PRC reader's (behind prc-info): for every
// tessellation both give the same triangles, or both refuse it. Random writer-made
// tessellations go through a real PRC file; random raw ones probe the refusals.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "FaceLayout.h"
#include "prc/reader.h"
#include "prc/triangulate.h"
#include "prcwriter/builders.h"
#include "prcwriter/face_builder.h"

namespace {

using Triangles = std::vector<std::array<std::uint32_t, 3>>;

// nullopt when the plug-in refuses the tessellation.
std::optional<Triangles> PlugInTriangles(const prc::Tess3D& tess) {
  std::vector<A3DTessFaceData> faces;
  // Owns the size lists that the face records point into, so it has to live until the expansion
  // below has finished.
  std::vector<std::vector<A3DUns32>> sizes;
  sizes.reserve(tess.faces.size());
  for (const prc::TessFace& face : tess.faces) {
    // The record's flag field has 16 bits. Without this test the cast below would turn 0x10002
    // into 0x0002, and the face would be expanded under a different layout.
    if (face.used_entities_flag > 0xFFFF) {
      return std::nullopt;  // the 3D library refuses such a face before the plug-in sees it
    }
    sizes.emplace_back(face.sizes_triangulated.begin(), face.sizes_triangulated.end());
    A3DTessFaceData record{};
    record.m_usUsedEntitiesFlags = static_cast<A3DUns16>(face.used_entities_flag);
    record.m_uiStartTriangulated = face.start_triangulated;
    record.m_uiSizesTriangulatedSize = static_cast<A3DUns32>(sizes.back().size());
    record.m_puiSizesTriangulated = sizes.back().data();
    record.m_uiTextureCoordIndexesSize = face.number_of_texture_coordinate_indexes;
    faces.push_back(record);
  }
  // The third value says whether normals are stored, the opposite of the reader's flag. The last
  // is a point count: 27 coordinates make 9 points.
  const TriangulatedIndexData data{tess.triangulated_indices, faces, !tess.must_recalculate_normals,
                                   static_cast<A3DUns32>(tess.coordinates.size() / 3)};
  ON_SimpleArray<ON_MeshFace> triangles;
  // A refusal becomes nullopt, while an accepted tessellation without triangles becomes an empty
  // list; the comparisons keep the two apart.
  if (!ExpandTriangulatedFaces(data, triangles)) {
    return std::nullopt;
  }
  Triangles out;
  for (int i = 0; i < triangles.Count(); ++i) {
    // ON_MeshFace has four corner slots and a triangle repeats its third corner in the last, so
    // three are enough to compare.
    const ON_MeshFace& t = triangles[i];
    out.push_back({static_cast<std::uint32_t>(t.vi[0]), static_cast<std::uint32_t>(t.vi[1]),
                   static_cast<std::uint32_t>(t.vi[2])});
  }
  return out;
}

// The reader's reason for a refusal is dropped here, since the two expanders need to agree on
// whether they refuse, not on why.
std::optional<Triangles> ReaderTriangles(const prc::Tess3D& tess) {
  auto expanded = prc::expand_triangles(tess);
  if (!expanded) {
    return std::nullopt;
  }
  return std::move(expanded->points);
}

// ---- writer-made tessellations ------------------------------------------------------------

prcwriter::Entity RandomEntity(std::mt19937& random, std::uint32_t points) {
  // Gives 0 to n - 1, so n must not be 0. The raw mt19937 sequence is fixed by the C++ standard,
  // unlike the results of the standard distributions, so a seed gives the same numbers with any
  // compiler.
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  const bool one_normal = pick(2) == 0;
  // The third option can be true only together with one_normal; otherwise the short circuit skips
  // its draw as well.
  const prcwriter::EntityOptions options{one_normal, pick(3) == 0, one_normal && pick(2) == 0};
  switch (pick(3)) {
    case 0: {
      // One to four triangles. Corners are drawn independently, so a triangle may repeat a point,
      // and both expanders have to keep it.
      Triangles triangles(1 + pick(4));
      for (auto& t : triangles) {
        t = {pick(points), pick(points), pick(points)};
      }
      return prcwriter::Triangles(triangles, options);
    }
    // Two of the three draws lead here and are then split evenly, so triangle lists, fans and
    // strips each come up about a third of the time.
    case 1:
    case 2: {
      // Three to seven points; three is the fewest that give a triangle.
      std::vector<std::uint32_t> strand(3 + pick(5));
      for (auto& p : strand) {
        p = pick(points);
      }
      return random() % 2 ? prcwriter::Fan(strand, options) : prcwriter::Strip(strand, options);
    }
  }
  return {};
}

// Normal entries a face would have had, had its tessellation stored normals.
std::uint32_t AbsentNormals(const prcwriter::FaceSpec& face) {
  std::uint32_t normals = 0;
  for (const prcwriter::Entity& e : face.entities) {
    const auto n = static_cast<std::uint32_t>(e.vertices.size());
    // Two separate triangles have 6 vertices and count 2 normals with oneNormal, otherwise 6. A
    // fan or strip of 5 points counts 1 with singleNormal, otherwise 5.
    if (e.shape == prcwriter::Shape::kTriangles) {
      normals += e.oneNormal ? n / 3 : n;
    } else {
      normals += e.singleNormal ? 1 : n;
    }
  }
  return normals;
}

TEST(FaceLayoutAgreement, RandomWrittenTessellationsGiveTheWrittenTriangles) {
  std::mt19937 random(20261213);
  constexpr std::uint32_t kPoints = 9;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const bool normals = random() % 2 == 0;
    std::vector<prcwriter::Vec3> points;
    for (std::uint32_t i = 0; i < kPoints; ++i) {
      points.push_back({double(i), double(i % 3), double(round)});
    }
    prcwriter::Tess3D written = prcwriter::MeshTess(points, normals, true);
    std::vector<prcwriter::FaceSpec> faces(1 + random() % 4);
    Triangles expected;
    // The expected triangles are gathered face by face in writing order, and the comparison is
    // element by element, so both expanders must keep that order too.
    for (prcwriter::FaceSpec& face : faces) {
      face.entities.resize(1 + random() % 3);
      for (auto& e : face.entities) {
        e = RandomEntity(random, kPoints);
      }
      prcwriter::AppendFace(written, face);
      const Triangles t = prcwriter::ExpectedTriangles(face);
      expected.insert(expected.end(), t.begin(), t.end());
    }
    // The tessellation is written to bytes and parsed again, so both expanders work on what a file
    // holds and not on the builder's own structures.
    const std::vector<std::uint8_t> bytes = prcwriter::SingleMeshModel(written).Write();
    auto file = prc::read_file(bytes);
    ASSERT_TRUE(file) << file.error().reason;
    prc::Tess3D read = std::get<prc::Tess3D>(file->file_structures.at(0).tessellations.at(0).data);
    EXPECT_EQ(ReaderTriangles(read), expected);
    EXPECT_EQ(PlugInTriangles(read), expected);
    // With stored normals the starts rightly count the normal entries, so the shifted variant
    // makes sense only without them.
    if (!normals) {
      // The same faces with starts that still count the absent normal entries.
      std::uint32_t counted = 0;
      for (std::size_t f = 0; f < faces.size(); ++f) {
        // The shift is applied before this face's own normals are added, so the first face stays
        // put. With 6, 5 and 4 absent normals the three starts move by 0, 6 and 11.
        read.faces[f].start_triangulated += counted;
        counted += AbsentNormals(faces[f]);
      }
      EXPECT_EQ(ReaderTriangles(read), expected) << "stale starts";
      EXPECT_EQ(PlugInTriangles(read), expected) << "stale starts";
    }
  }
}

// ---- raw tessellations ----------------------------------------------------------------------

prc::Tess3D RandomRawTessellation(std::mt19937& random) {
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  prc::Tess3D tess;
  // One time in four there are 1 to 8 points instead of nine. The offsets drawn below go up to 24,
  // so with 4 points, which have 12 coordinates, some of them lie outside the array.
  tess.coordinates.assign(3 * (pick(4) == 0 ? 1 + pick(8) : 9), 0.0);
  tess.must_recalculate_normals = pick(2) == 0;
  if (!tess.must_recalculate_normals) {
    tess.normals.assign(3 * pick(4), 0.0);
  }
  tess.texture_coordinates.assign(2 * pick(4), 0.0);
  const std::uint32_t entries = pick(60);
  for (std::uint32_t i = 0; i < entries; ++i) {
    // Mostly offsets of stored points, so that many tessellations are readable.
    tess.triangulated_indices.push_back(pick(16) == 0 ? pick(40) : 3 * pick(9));
  }
  const std::uint32_t faces = pick(4);
  std::uint32_t start = 0;
  for (std::uint32_t f = 0; f < faces; ++f) {
    prc::TessFace face;
    // The twelve triangle layouts, now and then a polyface one.
    face.used_entities_flag = pick(16) == 0 ? 1u << pick(16) : (1u << pick(16)) & 0xEEEE;
    if (pick(3) == 0) {
      // A second bit may give the face two layouts at once, or repeat the first and change
      // nothing.
      face.used_entities_flag |= (1u << pick(16)) & 0xEEEE;
    }
    const std::uint32_t sizes = pick(6);
    for (std::uint32_t s = 0; s < sizes; ++s) {
      const std::uint32_t size = pick(5);
      // One size in five has a high bit set on top of its small count, such as 0x40000003 for 3,
      // so that both sides must treat that bit alike.
      face.sizes_triangulated.push_back(pick(5) == 0 ? size | 0x40000000 : size);
    }
    face.number_of_texture_coordinate_indexes = pick(3);
    start += pick(8);
    // The running start grows by 0 to 7 per face. A stray start replaces it for this face alone;
    // the next face goes on from the running value.
    face.start_triangulated = pick(6) == 0 ? pick(40) : start;
    tess.faces.push_back(face);
  }
  return tess;
}

std::string Describe(const prc::Tess3D& tess) {
  std::string text = std::string(tess.must_recalculate_normals ? "no normals" : "normals") + ", " +
                     std::to_string(tess.coordinates.size() / 3) + " points, entries";
  for (std::uint32_t e : tess.triangulated_indices) {
    text += " " + std::to_string(e);
  }
  for (const prc::TessFace& f : tess.faces) {
    text += "\nface layout " + std::to_string(f.used_entities_flag) + " start " +
            std::to_string(f.start_triangulated) + " textures " +
            std::to_string(f.number_of_texture_coordinate_indexes) + " sizes";
    // Sizes are printed in decimal with their high bit included, so 0x40000003 shows as
    // 1073741827.
    for (std::uint32_t z : f.sizes_triangulated) {
      text += " " + std::to_string(z);
    }
  }
  return text;
}

TEST(FaceLayoutAgreement, RandomRawTessellationsAreReadAlike) {
  std::mt19937 random(1313);
  int readable = 0;
  for (int round = 0; round < 20000; ++round) {
    const prc::Tess3D tess = RandomRawTessellation(random);
    const std::optional<Triangles> reader = ReaderTriangles(tess);
    const std::optional<Triangles> plugin = PlugInTriangles(tess);
    // nullopt equals only nullopt, so a refusal on one side and an empty list on the other is a
    // mismatch. The description is built only when the assertion fails, which keeps 20000 rounds
    // cheap.
    ASSERT_EQ(reader, plugin) << "round " << round << ":\n" << Describe(tess);
    // After the assertion both results are equal, so looking at one is enough. Rounds that are
    // refused or yield no triangles are not counted.
    readable += reader && !reader->empty();
  }
  // Enough of them carry triangles for the agreement to mean something.
  EXPECT_GT(readable, 1000);
}

}  // namespace
