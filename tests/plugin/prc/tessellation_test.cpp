// One 3D tessellation into one mesh: points and triangles exactly as stored, every face
// layout expanded, bad indices refused.
#include <cmath>

#include "FakeA3DTest.h"

namespace fake_a3d {
namespace {

using Triangle = std::array<int, 3>;

class TessellationTest : public FakeA3DTest {
 protected:
  // Converts one tessellation in a one-item model. Returns the meshes' faces.
  int ConvertOne(Tessellation* t, ON_ClassArray<ON_Mesh>& meshes) {
    ModelOf({Occ(PartOf({ItemOf(t)}))});
    return Convert(meshes);
  }
  static std::vector<Triangle> Faces(const ON_Mesh& mesh) {
    std::vector<Triangle> faces;
    for (int i = 0; i < mesh.FaceCount(); ++i) {
      const ON_MeshFace& f = mesh.m_F[i];
      EXPECT_EQ(f.vi[2], f.vi[3]);
      faces.push_back({f.vi[0], f.vi[1], f.vi[2]});
    }
    return faces;
  }
  static std::vector<A3DDouble> Points(int n) {
    std::vector<A3DDouble> coords;
    for (int i = 0; i < n; ++i) {
      coords.insert(coords.end(), {static_cast<double>(i), 2.0 * i, 3.0 * i});
    }
    return coords;
  }
};

TEST_F(TessellationTest, GroupsOfSixWithoutFaceRecords) {
  // n,0,n,3,n,6, n,3,n,9,n,6 with 12 coordinates.
  const A3DUns32 n = 77;
  ON_ClassArray<ON_Mesh> meshes;
  ASSERT_EQ(ConvertOne(Tess(Points(4), {n, 0, n, 3, n, 6, n, 3, n, 9, n, 6}), meshes), 1);
  ASSERT_EQ(meshes.Count(), 1);
  const ON_Mesh& mesh = meshes[0];
  EXPECT_EQ(mesh.VertexCount(), 4);
  EXPECT_EQ(Faces(mesh), (std::vector<Triangle>{{0, 1, 2}, {1, 3, 2}}));
  EXPECT_EQ(mesh.m_V[3].y, 6.0f);
  EXPECT_EQ(mesh.m_N.Count(), 0);
  EXPECT_EQ(mesh.m_FN.Count(), 0);
  EXPECT_EQ(mesh.m_T.Count(), 0);
  ExpectEverythingReleased();
}

TEST_F(TessellationTest, TrailingPartialGroupsAreNotRead) {
  std::vector<A3DDouble> coords = Points(4);
  coords.push_back(99);  // 13 coordinates: still 4 points
  ON_ClassArray<ON_Mesh> meshes;
  ASSERT_EQ(ConvertOne(Tess(coords, {0, 0, 0, 3, 0, 6, 0, 3, 0, 9, 0, 6, 0, 0}), meshes), 1);
  EXPECT_EQ(meshes[0].VertexCount(), 4);
  EXPECT_EQ(meshes[0].FaceCount(), 2);
}

TEST_F(TessellationTest, EmptyTessellationGivesOneEmptyMesh) {
  ON_ClassArray<ON_Mesh> meshes;
  ASSERT_EQ(ConvertOne(Tess({}, {}), meshes), 1);
  ASSERT_EQ(meshes.Count(), 1);
  EXPECT_EQ(meshes[0].VertexCount(), 0);
  EXPECT_EQ(meshes[0].FaceCount(), 0);
}

TEST_F(TessellationTest, UnusedAndSharedPointsAreOneVertexEach) {
  ON_ClassArray<ON_Mesh> meshes;
  Tessellation* t = Tess(Points(5), {0, 0, 0, 3, 0, 6, 0, 0, 0, 6, 0, 9});
  t->normals = {0, 0, 1};
  ASSERT_EQ(ConvertOne(t, meshes), 1);
  EXPECT_EQ(meshes[0].VertexCount(), 5);
  EXPECT_EQ(Faces(meshes[0]), (std::vector<Triangle>{{0, 1, 2}, {0, 2, 3}}));
  EXPECT_FALSE(meshes[0].HasVertexNormals());
}

TEST_F(TessellationTest, CoordinatesBecomeTheNearestFloat) {
  ON_ClassArray<ON_Mesh> meshes;
  ASSERT_EQ(ConvertOne(Tess({0.1, 1.0 / 3.0, 16777217.0}, {}), meshes), 1);
  EXPECT_EQ(meshes[0].m_V[0].x, 0.1f);
  EXPECT_EQ(meshes[0].m_V[0].y, 1.0f / 3.0f);
  EXPECT_EQ(meshes[0].m_V[0].z, 16777216.0f);
}

struct LayoutCase {
  const char* name;
  bool normals;  // normals stored: the index array has normal entries
  Face face;
  std::vector<A3DUns32> indices;  // N = any normal entry, T = any texture entry
  std::vector<Triangle> expected;
};

constexpr A3DUns32 N = 1000;  // normal offsets are never read as points
constexpr A3DUns32 T = 2000;  // nor are texture entries
constexpr A3DUns32 P(A3DUns32 point) {
  return 3 * point;
}

TEST_F(TessellationTest, EveryFaceLayoutExpandsToTriangles) {
  const LayoutCase cases[] = {
      {"triangles, normal per corner",
       true,
       {kA3DTessFaceDataTriangle, 0, {2}, 0},
       {N, P(0), N, P(1), N, P(2), N, P(2), N, P(1), N, P(3)},
       {{0, 1, 2}, {2, 1, 3}}},
      {"triangles, no normals",
       false,
       {kA3DTessFaceDataTriangle, 0, {2}, 0},
       {P(0), P(1), P(2), P(2), P(1), P(3)},
       {{0, 1, 2}, {2, 1, 3}}},
      {"triangles, one normal each",
       true,
       {kA3DTessFaceDataTriangleOneNormal, 0, {1}, 0},
       {N, P(3), P(1), P(0)},
       {{3, 1, 0}}},
      {"textured triangles, normals, one texture entry",
       true,
       {kA3DTessFaceDataTriangleTextured, 0, {1}, 1},
       {N, T, P(0), N, T, P(1), N, T, P(2)},
       {{0, 1, 2}}},
      {"textured triangles, no normals, two texture entries",
       false,
       {kA3DTessFaceDataTriangleTextured, 0, {1}, 2},
       {T, T, P(0), T, T, P(1), T, T, P(2)},
       {{0, 1, 2}}},
      {"textured triangles, texture count left at 0",
       false,
       {kA3DTessFaceDataTriangleTextured, 0, {1}, 0},
       {T, P(0), T, P(1), T, P(2)},
       {{0, 1, 2}}},
      {"one-normal textured triangles",
       true,
       {kA3DTessFaceDataTriangleOneNormalTextured, 0, {1}, 1},
       {N, T, P(0), T, P(1), T, P(2)},
       {{0, 1, 2}}},
      {"fan",
       true,
       {kA3DTessFaceDataTriangleFan, 0, {1, 4}, 0},
       {N, P(0), N, P(1), N, P(2), N, P(3)},
       {{0, 1, 2}, {0, 2, 3}}},
      {"fan, no normals",
       false,
       {kA3DTessFaceDataTriangleFan, 0, {1, 4}, 0},
       {P(0), P(1), P(2), P(3)},
       {{0, 1, 2}, {0, 2, 3}}},
      {"strip alternates its winding",
       true,
       {kA3DTessFaceDataTriangleStripe, 0, {1, 5}, 0},
       {N, P(0), N, P(1), N, P(2), N, P(3), N, P(4)},
       {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
      {"two strips",
       false,
       {kA3DTessFaceDataTriangleStripe, 0, {2, 3, 4}, 0},
       {P(0), P(1), P(2), P(1), P(2), P(3), P(4)},
       {{0, 1, 2}, {1, 2, 3}, {3, 2, 4}}},
      {"one-normal fan with a single normal",
       true,
       {kA3DTessFaceDataTriangleFanOneNormal, 0, {1, 4 | kA3DTessFaceDataNormalSingle}, 0},
       {N, P(0), P(1), P(2), P(3)},
       {{0, 1, 2}, {0, 2, 3}}},
      {"one-normal strip without the single flag",
       true,
       {kA3DTessFaceDataTriangleStripeOneNormal, 0, {1, 3}, 0},
       {N, P(0), N, P(1), N, P(2)},
       {{0, 1, 2}}},
      {"textured fan",
       false,
       {kA3DTessFaceDataTriangleFanTextured, 0, {1, 3}, 1},
       {T, P(0), T, P(1), T, P(2)},
       {{0, 1, 2}}},
      {"one-normal textured strip, single normal",
       true,
       {kA3DTessFaceDataTriangleStripeOneNormalTextured,
        0,
        {1, 4 | kA3DTessFaceDataNormalSingle},
        1},
       {N, T, P(0), T, P(1), T, P(2), T, P(3)},
       {{0, 1, 2}, {2, 1, 3}}},
      {"triangles then a fan, in bit order",
       false,
       {kA3DTessFaceDataTriangle | kA3DTessFaceDataTriangleFan, 0, {1, 1, 3}, 0},
       {P(3), P(2), P(1), P(0), P(1), P(2)},
       {{3, 2, 1}, {0, 1, 2}}},
      {"stretch starting inside the array",
       false,
       {kA3DTessFaceDataTriangle, 2, {1}, 0},
       {P(3), P(3), P(0), P(1), P(2)},
       {{0, 1, 2}}},
      {"degenerate fan of two points",
       false,
       {kA3DTessFaceDataTriangleFan, 0, {1, 2}, 0},
       {P(0), P(1)},
       {}},
  };
  for (const auto& c : cases) {
    SetUp();
    Tessellation* t = Tess(Points(5), c.indices);
    t->must_recalculate_normals = !c.normals;
    t->faces = {c.face};
    ON_ClassArray<ON_Mesh> meshes;
    ASSERT_EQ(ConvertOne(t, meshes), 1) << c.name << ": " << LastError();
    EXPECT_EQ(Faces(meshes[0]), c.expected) << c.name;
    EXPECT_EQ(meshes[0].VertexCount(), 5) << c.name;
    ExpectEverythingReleased();
  }
}

TEST_F(TessellationTest, FacesOfOneTessellationFollowEachOther) {
  Tessellation* t = Tess(Points(4), {P(0), P(1), P(2), P(0), P(2), P(3), P(1)});
  t->must_recalculate_normals = true;
  t->faces = {{kA3DTessFaceDataTriangle, 0, {1}, 0}, {kA3DTessFaceDataTriangleFan, 3, {1, 4}, 0}};
  ON_ClassArray<ON_Mesh> meshes;
  ASSERT_EQ(ConvertOne(t, meshes), 1) << LastError();
  EXPECT_EQ(Faces(meshes[0]), (std::vector<Triangle>{{0, 1, 2}, {0, 2, 3}, {0, 3, 1}}));
}

TEST_F(TessellationTest, FacesCannotReadMoreThanTheArrayHolds) {
  // Many faces over one stretch would multiply the triangles without growing the file.
  Tessellation* t = Tess(Points(3), {P(0), P(1), P(2)});
  t->must_recalculate_normals = true;
  t->faces = {{kA3DTessFaceDataTriangle, 0, {1}, 0}, {kA3DTessFaceDataTriangle, 0, {1}, 0}};
  ON_ClassArray<ON_Mesh> meshes;
  EXPECT_EQ(ConvertOne(t, meshes), 0);
  EXPECT_EQ(LastError(), "Invalid tesselation data");
  EXPECT_EQ(meshes.Count(), 0);
  ExpectEverythingReleased();
}

TEST_F(TessellationTest, BadIndicesRejectTheTessellation) {
  struct Case {
    const char* name;
    Face face;
    std::vector<A3DUns32> indices;
  };
  const Case cases[] = {
      {"point past the last", {kA3DTessFaceDataTriangle, 0, {1}, 0}, {P(0), P(1), P(4)}},
      {"stretch past the array", {kA3DTessFaceDataTriangle, 0, {2}, 0}, {P(0), P(1), P(2), P(0)}},
      {"start past the array", {kA3DTessFaceDataTriangle, 9, {1}, 0}, {P(0), P(1), P(2)}},
      {"fan longer than the array",
       {kA3DTessFaceDataTriangleFan, 0, {1, 0x3FFFFFFF}, 0},
       {P(0), P(1), P(2)}},
      {"sizes missing", {kA3DTessFaceDataTriangleFan, 0, {1}, 0}, {P(0), P(1), P(2)}},
      {"polyface layout", {kA3DTessFaceDataPolyface, 0, {1}, 0}, {P(0), P(1), P(2)}},
  };
  for (const auto& c : cases) {
    SetUp();
    Tessellation* t = Tess(Points(4), c.indices);
    t->must_recalculate_normals = true;
    t->faces = {c.face};
    Item* good = ItemOf(Tess(Points(3), {P(0), P(1), P(2)}));
    good->tessellation->must_recalculate_normals = true;
    ModelOf({Occ(PartOf({good, ItemOf(t)}))});
    ON_ClassArray<ON_Mesh> meshes;
    EXPECT_EQ(Convert(meshes), 0) << c.name;
    EXPECT_EQ(LastError(), "Invalid tesselation data") << c.name;
    EXPECT_EQ(meshes.Count(), 1) << c.name << ": the bad tessellation adds no mesh";
    ExpectEverythingReleased();
  }
}

}  // namespace
}  // namespace fake_a3d
