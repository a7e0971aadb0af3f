// One 3D tessellation into one mesh: points and triangles exactly as stored, every face
// layout expanded, bad indices refused.
#include <cmath>

#include "FakeA3DTest.h"
#include "face_layout_cases.h"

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

constexpr A3DUns32 P(A3DUns32 point) {
  return 3 * point;
}

// The cases both expanders share (the reader's runs them in tests/libs/a3dlib), here through
// the whole conversion of one tessellation.
TEST_F(TessellationTest, SharedFaceLayoutCases) {
  for (const face_layouts::Case& c : face_layouts::Cases()) {
    SCOPED_TRACE(c.name);
    SetUp();
    Tessellation* t = Tess(Points(face_layouts::kPoints), c.entries);
    t->must_recalculate_normals = !c.normals;
    if (c.normals) {
      t->normals.assign(3 * face_layouts::kNormals, 0.0);
    }
    for (const face_layouts::Face& f : c.faces) {
      t->faces.emplace_back(static_cast<A3DUns16>(f.flags), f.start, f.sizes, f.texture_indexes);
    }
    ON_ClassArray<ON_Mesh> meshes;
    if (!c.triangles) {
      EXPECT_EQ(ConvertOne(t, meshes), 0);
      EXPECT_EQ(LastError(), "Invalid tesselation data");
      EXPECT_EQ(meshes.Count(), 0);
      ExpectEverythingReleased();
      continue;
    }
    ASSERT_EQ(ConvertOne(t, meshes), 1) << LastError();
    std::vector<Triangle> expected;
    for (const face_layouts::Triangle& tri : *c.triangles) {
      expected.push_back(
          {static_cast<int>(tri[0]), static_cast<int>(tri[1]), static_cast<int>(tri[2])});
    }
    EXPECT_EQ(Faces(meshes[0]), expected);
    EXPECT_EQ(meshes[0].VertexCount(), static_cast<int>(face_layouts::kPoints));
    // Room for exactly the faces, reserved from the face records before the expansion.
    EXPECT_EQ(meshes[0].m_F.Capacity(), meshes[0].FaceCount());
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
      // Counts far beyond the array must not be trusted for the room reserved up front.
      {"triangle count far beyond the array",
       {kA3DTessFaceDataTriangle, 0, {0x7FFFFFF0}, 0},
       {P(0), P(1), P(2)}},
      {"more triangles than a mesh can count",
       {kA3DTessFaceDataTriangle | kA3DTessFaceDataTriangleOneNormal,
        0,
        {0x7FFFFFF0, 0x7FFFFFF0},
        0},
       {P(0), P(1), P(2)}},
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
