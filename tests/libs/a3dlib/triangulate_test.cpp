#include "prc/triangulate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Triple = std::array<std::uint32_t, 3>;
constexpr std::uint32_t kSingle = 0x40000000;
constexpr std::uint32_t kNone = ~std::uint32_t{0};

struct FaceSpec {
  std::uint32_t flags;
  std::uint32_t start;
  std::vector<std::uint32_t> sizes;
  std::uint32_t texture_indexes = 0;
};

struct LayoutCase {
  const char* name;
  bool normals;  // false: normals must be recalculated and no normal entries are stored
  std::vector<FaceSpec> faces;
  std::vector<std::uint32_t> entries;  // P and N entries as numbers; multiplied by 3 below
  std::vector<Triple> points;
  std::vector<Triple> normal_numbers;  // empty: none expected
};

// Entries are given as point / normal numbers; texture entries are marked by adding 1000 and
// stored as 2 * (number), the way writers store UV offsets.
prc::Tess3D make_tess(const LayoutCase& c) {
  prc::Tess3D tess;
  tess.coordinates.assign(3 * 8, 0.0);
  tess.must_recalculate_normals = !c.normals;
  if (c.normals) {
    tess.normals.assign(3 * 8, 0.0);
  }
  tess.texture_coordinates.assign(2 * 8, 0.0);
  for (std::uint32_t e : c.entries) {
    tess.triangulated_indices.push_back(e >= 1000 ? 2 * (e - 1000) : 3 * e);
  }
  for (const FaceSpec& f : c.faces) {
    prc::TessFace face;
    face.used_entities_flag = f.flags;
    face.start_triangulated = f.start;
    face.sizes_triangulated = f.sizes;
    face.number_of_texture_coordinate_indexes = f.texture_indexes;
    tess.faces.push_back(face);
  }
  return tess;
}

TEST(ExpandTriangles, EveryLayout) {
  const LayoutCase cases[] = {
      {"triangles with normals: N P per corner",
       true,
       {{0x0002, 0, {2}}},
       {5, 0, 6, 1, 7, 2, 4, 2, 3, 1, 2, 3},
       {{0, 1, 2}, {2, 1, 3}},
       {{5, 6, 7}, {4, 3, 2}}},
      {"triangles without normals: P only",
       false,
       {{0x0002, 0, {2}}},
       {0, 1, 2, 2, 1, 3},
       {{0, 1, 2}, {2, 1, 3}},
       {}},
      {"fan of 5 points",
       false,
       {{0x0004, 0, {1, 5}}},
       {0, 1, 2, 3, 4},
       {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}},
       {}},
      {"strip of 5 points keeps one winding",
       false,
       {{0x0008, 0, {1, 5}}},
       {0, 1, 2, 3, 4},
       {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}},
       {}},
      {"two fans with normals",
       true,
       {{0x0004, 0, {2, 3, 3}}},
       {7, 0, 7, 1, 7, 2, 6, 3, 6, 4, 6, 5},
       {{0, 1, 2}, {3, 4, 5}},
       {{7, 7, 7}, {6, 6, 6}}},
      {"one-normal triangle: N P P P",
       true,
       {{0x0020, 0, {1}}},
       {4, 0, 1, 2},
       {{0, 1, 2}},
       {{4, 4, 4}}},
      {"one-normal triangle without normals",
       false,
       {{0x0020, 0, {1}}},
       {0, 1, 2},
       {{0, 1, 2}},
       {}},
      {"one-normal fan with NORMAL_Single: N P1..Pn",
       true,
       {{0x0040, 0, {1, kSingle | 4}}},
       {5, 0, 1, 2, 3},
       {{0, 1, 2}, {0, 2, 3}},
       {{5, 5, 5}, {5, 5, 5}}},
      {"one-normal fan without NORMAL_Single: N P per point",
       true,
       {{0x0040, 0, {1, 4}}},
       {5, 0, 6, 1, 7, 2, 4, 3},
       {{0, 1, 2}, {0, 2, 3}},
       {{5, 6, 7}, {5, 7, 4}}},
      {"one-normal strip with NORMAL_Single",
       true,
       {{0x0080, 0, {1, kSingle | 4}}},
       {7, 0, 1, 2, 3},
       {{0, 1, 2}, {2, 1, 3}},
       {{7, 7, 7}, {7, 7, 7}}},
      {"textured triangle with normals: N T P",
       true,
       {{0x0200, 0, {1}, 1}},
       {4, 1000, 0, 5, 1001, 1, 6, 1002, 2},
       {{0, 1, 2}},
       {{4, 5, 6}}},
      {"textured triangle without normals: T P",
       false,
       {{0x0200, 0, {1}, 1}},
       {1000, 0, 1001, 1, 1002, 2},
       {{0, 1, 2}},
       {}},
      {"textured fan, two texture entries per corner",
       false,
       {{0x0400, 0, {1, 3}, 2}},
       {1000, 1001, 0, 1002, 1003, 1, 1004, 1005, 2},
       {{0, 1, 2}},
       {}},
      {"one-normal textured strip with NORMAL_Single: N T P, T P...",
       true,
       {{0x8000, 0, {1, kSingle | 4}, 1}},
       {6, 1000, 0, 1001, 1, 1002, 2, 1003, 3},
       {{0, 1, 2}, {2, 1, 3}},
       {{6, 6, 6}, {6, 6, 6}}},
      {"one-normal textured triangle: N T P, T P, T P",
       true,
       {{0x2000, 0, {1}, 1}},
       {3, 1000, 0, 1001, 1, 1002, 2},
       {{0, 1, 2}},
       {{3, 3, 3}}},
      {"triangles then a fan in one face",
       false,
       {{0x0006, 0, {1, 1, 4}}},
       {0, 1, 2, 3, 4, 5, 6},
       {{0, 1, 2}, {3, 4, 5}, {3, 5, 6}},
       {}},
      {"two faces with consecutive starts",
       false,
       {{0x0002, 0, {1}}, {0x0004, 3, {1, 4}}},
       {0, 1, 2, 3, 4, 5, 6},
       {{0, 1, 2}, {3, 4, 5}, {3, 5, 6}},
       {}},
      {"stored start still counting absent normals: the running end wins",
       false,
       {{0x0002, 0, {1}}, {0x0002, 6, {1}}},
       {0, 1, 2, 3, 4, 5},
       {{0, 1, 2}, {3, 4, 5}},
       {}},
      {"fan of two points has no triangle",
       false,
       {{0x0004, 0, {2, 2, 3}}},
       {0, 1, 2, 3, 4},
       {{2, 3, 4}},
       {}},
  };
  for (const LayoutCase& c : cases) {
    const prc::Tess3D tess = make_tess(c);
    const auto result = prc::expand_triangles(tess);
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.error().reason;
    EXPECT_EQ(result->points, c.points) << c.name;
    EXPECT_EQ(result->normals, c.normal_numbers) << c.name;
    EXPECT_EQ(prc::count_triangles(tess), c.points.size()) << c.name;
    std::size_t per_face = 0;
    for (const prc::ExpandedFace& f : result->faces) {
      EXPECT_EQ(f.first_triangle, per_face) << c.name;
      per_face += f.triangle_count;
    }
    EXPECT_EQ(per_face, c.points.size()) << c.name;
  }
}

TEST(ExpandTriangles, TextureEntriesArePassedOn) {
  LayoutCase c{"", false, {{0x0200, 0, {1}, 1}}, {1003, 0, 1004, 1, 1005, 2}, {}, {}};
  const auto result = prc::expand_triangles(make_tess(c));
  ASSERT_TRUE(result.ok()) << result.error().reason;
  ASSERT_EQ(result->textures.size(), 1u);
  EXPECT_EQ(result->textures[0], (Triple{6, 8, 10}));
  // Untextured corners are marked when another face is textured.
  LayoutCase mixed{
      "", false, {{0x0002, 0, {1}}, {0x0200, 3, {1}, 1}}, {0, 1, 2, 1000, 0, 1001, 1, 1002, 2},
      {}, {}};
  const auto both = prc::expand_triangles(make_tess(mixed));
  ASSERT_TRUE(both.ok()) << both.error().reason;
  ASSERT_EQ(both->textures.size(), 2u);
  EXPECT_EQ(both->textures[0], (Triple{kNone, kNone, kNone}));
  EXPECT_EQ(both->textures[1], (Triple{0, 2, 4}));
}

struct BadCase {
  const char* name;
  bool normals;
  FaceSpec face;
  std::vector<std::uint32_t> raw_entries;  // as stored
  const char* reason;
};

TEST(ExpandTriangles, BadFacesAreRefusedWithAReason) {
  const BadCase cases[] = {
      {"point past the coordinates",
       false,
       {0x0002, 0, {1}},
       {0, 3, 24},
       "tessellation face 0 names missing point entry 24 (8 points)"},
      {"point entry not a multiple of 3",
       false,
       {0x0002, 0, {1}},
       {0, 4, 6},
       "names missing point entry 4"},
      {"normal past the normals",
       true,
       {0x0002, 0, {1}},
       {0, 0, 99, 3, 0, 6},
       "names missing normal entry 99"},
      {"stretch running past the index array",
       false,
       {0x0002, 0, {3}},
       {0, 3, 6, 0, 3, 6},
       "runs past the end of the triangulated index array (6 entries)"},
      {"start beyond the index array",
       true,
       {0x0002, 50, {1}},
       {0, 0, 3, 3, 6, 6},
       "runs past the end"},
      {"reserved polyface layout",
       false,
       {0x0001, 0, {1}},
       {0, 3, 6},
       "unsupported tessellation layout 0x0001"},
      {"unknown high layout bit",
       false,
       {0x10002, 0, {1}},
       {0, 3, 6},
       "unsupported tessellation layout"},
      {"sizes shorter than the layout",
       false,
       {0x0004, 0, {}},
       {0, 3, 6},
       "fewer triangulated sizes"},
      {"texture entry past the texture coordinates",
       false,
       {0x0200, 0, {1}, 1},
       {0, 0, 2, 3, 400, 6},
       "names missing texture entry 400"},
      {"huge fan count with few entries",
       false,
       {0x0004, 0, {1, 0x3FFFFFFF}},
       {0, 3, 6},
       "runs past the end"},
  };
  for (const BadCase& c : cases) {
    prc::Tess3D tess;
    tess.coordinates.assign(3 * 8, 0.0);
    tess.must_recalculate_normals = !c.normals;
    if (c.normals) {
      tess.normals.assign(3 * 8, 0.0);
    }
    tess.texture_coordinates.assign(16, 0.0);
    tess.triangulated_indices = c.raw_entries;
    prc::TessFace face;
    face.used_entities_flag = c.face.flags;
    face.start_triangulated = c.face.start;
    face.sizes_triangulated = c.face.sizes;
    face.number_of_texture_coordinate_indexes = c.face.texture_indexes;
    tess.faces.push_back(face);
    const auto result = prc::expand_triangles(tess);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_NE(result.error().reason.find(c.reason), std::string::npos)
        << c.name << ": " << result.error().reason;
  }
}

}  // namespace
