#include "zrlib/vtk/polydata_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "expected_testing.h"
#include "mesh_builder.h"

namespace zrlib::test {
namespace {

using vtk::MeshInput;
using vtk::PolyDataPlan;

TEST(PolyDataPlan, CountsEveryMeshInOrder) {
  ON_Mesh quad_mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}});
  quad_mesh.SetQuad(1, 0, 1, 2, 3);
  const std::vector<ON_Mesh> meshes = {Tetrahedron(0), ON_Mesh(), quad_mesh,
                                       MakeMesh({{5, 5, 5}}, {})};
  const auto views = ViewsOf(meshes);
  const auto result = PolyDataPlan::Check(views);
  ASSERT_TRUE(marlin::testing::Succeeded(result));
  const PolyDataPlan& plan = *result;
  EXPECT_EQ(plan.point_count(), 4 + 0 + 4 + 1);
  EXPECT_EQ(plan.cell_count(), 4 + 0 + 2 + 0);
  EXPECT_EQ(plan.cell_list_size(), 4 * 4 + 4 + 5);  // "3 a b c" per triangle, "4 a b c d"
  EXPECT_EQ(plan.meshes().size(), 4u);
}

TEST(PolyDataPlan, AcceptsAnEmptyCollection) {
  const auto result = PolyDataPlan::Check({});
  ASSERT_TRUE(marlin::testing::Succeeded(result));
  EXPECT_EQ(result->point_count(), 0);
  EXPECT_EQ(result->cell_count(), 0);
}

TEST(PolyDataPlan, KeepsDegenerateFacesThatNameExistingVertices) {
  const std::vector<ON_Mesh> meshes = {MakeMesh({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}})};
  const auto views = ViewsOf(meshes);
  EXPECT_TRUE(marlin::testing::Succeeded(PolyDataPlan::Check(views)));
}

struct BadInput {
  const char* name;
  std::vector<ON_Mesh> meshes;
  std::string message;
};

// `count` points and triangles; triangle `bad_face` uses vertex `bad_vertex` as its middle
// corner, and point `nan_point` (if any) has a NaN for y.
ON_Mesh ManyTriangles(int count, int bad_face, int bad_vertex, int nan_point = -1) {
  std::vector<ON_3fPoint> points;
  std::vector<Triangle> triangles;
  for (int i = 0; i < count; ++i) {
    const float y = i == nan_point ? std::numeric_limits<float>::quiet_NaN() : 1.0f;
    points.push_back({static_cast<float>(i), y, 0});
    triangles.push_back({i, i == bad_face ? bad_vertex : (i + 1) % count, (i + 2) % count});
  }
  return MakeMesh(points, triangles);
}

std::vector<BadInput> BadInputs() {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ON_Mesh bad_quad = Tetrahedron(0);
  bad_quad.SetQuad(4, 0, 1, 2, 4);
  return {
      {"index equal to the vertex count",
       {Tetrahedron(0), MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 3}})},
       "Mesh 1, face 1 uses vertex 3, but the mesh has only 3 vertices"},
      {"negative index",
       {MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, -1, 2}})},
       "Mesh 0, face 0 uses vertex -1, but the mesh has only 3 vertices"},
      {"faces without vertices",
       {MakeMesh({}, {{0, 1, 2}})},
       "Mesh 0, face 0 uses vertex 0, but the mesh has only 0 vertices"},
      {"fourth corner of a quad",
       {bad_quad},
       "Mesh 0, face 4 uses vertex 4, but the mesh has only 4 vertices"},
      // The first coordinate that is not finite is named; an infinity is what a coordinate
      // beyond the float range becomes in a vertex.
      {"infinite coordinate",
       {Tetrahedron(0), MakeMesh({{0, 0, 0}, {1, inf, 0}}, {})},
       "Mesh 1, vertex 1 has a y coordinate beyond the range of a VTK float (above 3.4028235e+38)"},
      {"negative infinity before a NaN of the same vertex",
       {MakeMesh({{-inf, nan, 0}}, {})},
       "Mesh 0, vertex 0 has an x coordinate beyond the range of a VTK float (below "
       "-3.4028235e+38)"},
      {"NaN coordinate",
       {MakeMesh({{0, 0, nan}}, {})},
       "Mesh 0, vertex 0 has a z coordinate that is not a number (NaN)"},
      {"NaN with its sign bit set, before an infinity",
       {MakeMesh({{1, -nan, inf}}, {})},
       "Mesh 0, vertex 0 has a y coordinate that is not a number (NaN)"},
      {"the lowest int as index",
       {MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, std::numeric_limits<int>::min()}})},
       "Mesh 0, face 0 uses vertex -2147483648, but the mesh has only 3 vertices"},
      // The first fault in order is named: coordinates before faces, earlier meshes first,
      // also after long runs of good values.
      {"fault after many good faces",
       {ManyTriangles(1000, 997, 1000), ManyTriangles(1000, 5, -5)},
       "Mesh 0, face 997 uses vertex 1000, but the mesh has only 1000 vertices"},
      {"missing vertex before a later mesh's NaN",
       {ManyTriangles(10, 7, 10), MakeMesh({{0, 0, 0}, {-inf, 0, 0}}, {})},
       "Mesh 0, face 7 uses vertex 10, but the mesh has only 10 vertices"},
      {"NaN before a missing vertex of the same mesh",
       {ManyTriangles(100, 0, 100, 99)},
       "Mesh 0, vertex 99 has a y coordinate that is not a number (NaN)"},
  };
}

TEST(PolyDataPlan, RefusesFacesWithMissingVerticesAndNonFiniteCoordinates) {
  for (const BadInput& input : BadInputs()) {
    SCOPED_TRACE(input.name);
    const auto views = ViewsOf(input.meshes);
    EXPECT_EQ(marlin::testing::ReasonOf(PolyDataPlan::Check(views)), input.message);
  }
}

// Counts beyond the format's 32-bit fields are refused before any vertex is read. Many views
// of one shared buffer give the large totals without the memory.
TEST(PolyDataPlan, RefusesCountsBeyondTheFormatsIntFields) {
  const std::vector<ON_3fPoint> points(std::size_t{1} << 21, ON_3fPoint(0, 0, 0));
  const std::vector<ON_MeshFace> faces(std::size_t{1} << 20, ON_MeshFace{{0, 1, 2, 2}});

  std::vector<MeshInput> many_points(1024, MeshInput{points, {}});  // 2^31 points
  EXPECT_EQ(marlin::testing::ReasonOf(PolyDataPlan::Check(many_points)),
            "The meshes hold too many vertices for a VTK file (2147483648; at most 2147483647)");

  std::vector<MeshInput> many_faces(512, MeshInput{{}, faces});  // 2^29 triangles
  EXPECT_EQ(marlin::testing::ReasonOf(PolyDataPlan::Check(many_faces)),
            "The meshes hold too many faces for a VTK file (their polygon list needs 2147483648 "
            "numbers; at most 2147483647)");
}

}  // namespace
}  // namespace zrlib::test
