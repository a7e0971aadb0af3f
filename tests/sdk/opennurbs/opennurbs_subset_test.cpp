// The openNURBS behaviours the plug-in and the VTK writer rely on, including the quirks
// that a natural reimplementation would get wrong.
#include <opennurbs.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

// One call on a mesh that already holds two vertices: the index passed, whether SetVertex accepts
// it, and the vertex count afterwards.
struct SetVertexCase {
  const char* name;
  int index;
  bool stored;
  int count_after;
};

// An index below the count overwrites, an index equal to the count appends, and anything else is
// refused with the mesh unchanged. With two vertices, 2 is the only index that appends; 3 would
// leave a gap.
TEST(OnMesh, SetVertexAppendsOverwritesOrRejects) {
  const SetVertexCase cases[] = {
      {"negative", -1, false, 2},
      {"overwrite first", 0, true, 2},
      {"append at count", 2, true, 3},
      {"past the end", 3, false, 2},
  };
  for (const auto& c : cases) {
    ON_Mesh mesh;
    ASSERT_TRUE(mesh.SetVertex(0, ON_3dPoint(1, 1, 1)));
    ASSERT_TRUE(mesh.SetVertex(1, ON_3dPoint(2, 2, 2)));
    EXPECT_EQ(mesh.SetVertex(c.index, ON_3dPoint(7, 8, 9)), c.stored) << c.name;
    EXPECT_EQ(mesh.VertexCount(), c.count_after) << c.name;
    if (c.stored) {
      EXPECT_EQ(mesh.m_V[c.index].z, 9.0f) << c.name;
    }
  }
}

// The values cover rounding (16777217 becomes 16777216), overflow to infinity, underflow to zero,
// negative zero and NaN. None of them may be rejected or clamped.
TEST(OnMesh, SetVertexConvertsLikeAPlainFloatCast) {
  const double values[] = {0.1,        1e39,  -1e39, -0.0, std::numeric_limits<double>::quiet_NaN(),
                           16777217.0, 5e-324};
  for (double v : values) {
    ON_Mesh mesh;
    ASSERT_TRUE(mesh.SetVertex(0, ON_3dPoint(v, v, v)));
    const float expected = static_cast<float>(v);
    // Bits are compared because == would take -0.0 for 0.0 and would never find a NaN equal to
    // itself.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(mesh.m_V[0].x), std::bit_cast<std::uint32_t>(expected))
        << v;
  }
}

// The return value and the storing are separate expectations: a face can be stored although
// SetTriangle returns false.
struct SetTriangleCase {
  const char* name;
  int face;
  int a, b, c;
  bool result;
  bool stored;
};

// Only a bad face index keeps the face out. Bad or repeated vertex indices are stored as given and
// merely reported, so a caller that ignores the result keeps an invalid face in the mesh.
TEST(OnMesh, SetTriangleStoresAndReportsValidity) {
  const SetTriangleCase cases[] = {
      {"valid", 0, 0, 1, 2, true, true},
      {"vertex out of range", 0, 0, 1, 9, false, true},
      {"negative vertex", 0, 0, 1, -1, false, true},
      {"repeated vertex", 0, 0, 0, 1, false, true},
      {"negative face index", -1, 0, 1, 2, false, false},
      {"face index past count", 1, 0, 1, 2, false, false},
  };
  for (const auto& c : cases) {
    ON_Mesh mesh;
    for (int i = 0; i < 3; ++i) {
      mesh.SetVertex(i, ON_3dPoint(i, 0, 0));
    }
    EXPECT_EQ(mesh.SetTriangle(c.face, c.a, c.b, c.c), c.result) << c.name;
    ASSERT_EQ(mesh.FaceCount(), c.stored ? 1 : 0) << c.name;
    if (c.stored) {
      const ON_MeshFace& f = mesh.m_F[0];
      EXPECT_EQ(f.vi[0], c.a) << c.name;
      EXPECT_EQ(f.vi[1], c.b) << c.name;
      EXPECT_EQ(f.vi[2], c.c) << c.name;
      // A face has four corners; a triangle is marked by repeating its third index in the fourth.
      EXPECT_EQ(f.vi[3], c.c) << c.name;
    }
  }
}

// Validity is judged against the vertices present at the time of the call, so false here does not
// mean that the face was dropped.
TEST(OnMesh, FaceSetBeforeItsVerticesIsStoredButReportedInvalid) {
  ON_Mesh mesh;
  EXPECT_FALSE(mesh.SetTriangle(0, 0, 1, 2));
  EXPECT_EQ(mesh.FaceCount(), 1);
}

TEST(OnMesh, CapacityConstructorReservesWithoutCounting) {
  // The face capacity comes first, then the vertex capacity; the two flags reserve normals and
  // texture coordinates.
  ON_Mesh mesh(5, 7, false, false);
  EXPECT_EQ(mesh.FaceCount(), 0);
  EXPECT_EQ(mesh.VertexCount(), 0);
  EXPECT_GE(mesh.m_F.Capacity(), 5);
  EXPECT_GE(mesh.m_V.Capacity(), 7);
  EXPECT_EQ(mesh.m_N.Capacity(), 0);
  EXPECT_EQ(mesh.m_T.Capacity(), 0);
  EXPECT_FALSE(mesh.HasVertexNormals());
  EXPECT_FALSE(mesh.HasTextureCoordinates());

  ON_Mesh with_normals(1, 3, true, false);
  EXPECT_GE(with_normals.m_N.Capacity(), 3);
  EXPECT_FALSE(with_normals.HasVertexNormals());  // capacity alone does not count
}

TEST(OnMesh, CopyIsDeep) {
  ON_Mesh original;
  for (int i = 0; i < 4; ++i) {
    original.SetVertex(i, ON_3dPoint(i, i, i));
  }
  original.SetTriangle(0, 0, 1, 2);
  original.SetTriangle(1, 1, 3, 2);

  ON_Mesh copy(original);
  ON_Mesh assigned;
  // The target starts with a vertex of its own, which the assignment must replace: the count
  // checked below is 4, not 5.
  assigned.SetVertex(0, ON_3dPoint(9, 9, 9));
  assigned = original;

  // Changing the source after both copies were made would show in them if they shared its storage;
  // face 0 would then start with 3 instead of 0.
  original.SetVertex(0, ON_3dPoint(-1, -1, -1));
  original.SetTriangle(0, 3, 2, 1);
  for (const ON_Mesh* m : {&copy, &assigned}) {
    ASSERT_EQ(m->VertexCount(), 4);
    ASSERT_EQ(m->FaceCount(), 2);
    EXPECT_EQ(m->m_V[0].x, 0.0f);
    EXPECT_EQ(m->m_F[0].vi[0], 0);
  }
}

// The lists pass through a move construction and then a move assignment, so both the source and
// the intermediate mesh end up moved from and are checked alike.
TEST(OnMesh, MoveTakesTheListsAndLeavesTheSourceEmpty) {
  ON_Mesh source(2, 4, true, false);
  for (int i = 0; i < 4; ++i) {
    source.SetVertex(i, ON_3dPoint(i, i, i));
  }
  source.SetTriangle(0, 0, 1, 2);
  const ON_3fPoint* vertices = source.m_V.Array();
  const ON_MeshFace* faces = source.m_F.Array();

  ON_Mesh constructed(std::move(source));
  ON_Mesh assigned;
  assigned.SetVertex(0, ON_3dPoint(9, 9, 9));
  assigned = std::move(constructed);

  // The very same storage, not a copy of it.
  EXPECT_EQ(assigned.m_V.Array(), vertices);
  EXPECT_EQ(assigned.m_F.Array(), faces);
  EXPECT_EQ(assigned.VertexCount(), 4);
  EXPECT_EQ(assigned.FaceCount(), 1);
  // The normals' reservation travels too, although no normal was ever set.
  EXPECT_GE(assigned.m_N.Capacity(), 4);
  for (ON_Mesh* moved_from : {&source, &constructed}) {
    EXPECT_EQ(moved_from->VertexCount(), 0);
    EXPECT_EQ(moved_from->FaceCount(), 0);
    EXPECT_EQ(moved_from->m_V.Capacity(), 0);
    EXPECT_EQ(moved_from->m_N.Capacity(), 0);
    EXPECT_TRUE(moved_from->SetVertex(0, ON_3dPoint(1, 2, 3)));  // still usable
  }

  ON_Mesh& same = assigned;
  // An assignment that cleared its target before taking the lists would lose all four vertices
  // here.
  assigned = std::move(same);
  EXPECT_EQ(assigned.VertexCount(), 4);
}

// The vertex count serves as a mark by which the array tests recognise an element after it was
// copied or moved.
ON_Mesh MeshWithVertices(int n) {
  ON_Mesh mesh;
  for (int i = 0; i < n; ++i) {
    mesh.SetVertex(i, ON_3dPoint(i, 0, 0));
  }
  return mesh;
}

TEST(OnClassArray, GrowsFromZeroToFourToEight) {
  ON_ClassArray<ON_Mesh> meshes;
  EXPECT_EQ(meshes.Capacity(), 0);
  // Capacity after each append: the first allocates 4 slots, and the fifth and ninth find the
  // array full and double it to 8 and 16.
  const int expected_capacity[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
  for (int i = 0; i < 9; ++i) {
    meshes.Append(MeshWithVertices(i));
    EXPECT_EQ(meshes.Count(), i + 1);
    EXPECT_EQ(meshes.Capacity(), expected_capacity[i]) << i;
  }
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(meshes[i].VertexCount(), i);
  }
  // Slots past the count hold default elements.
  EXPECT_EQ(meshes[9].VertexCount(), 0);
}

TEST(OnClassArray, AppendOfOwnElementWhenFull) {
  ON_ClassArray<ON_Mesh> meshes;
  for (int i = 0; i < 4; ++i) {
    meshes.Append(MeshWithVertices(i + 1));
  }
  ASSERT_EQ(meshes.Count(), meshes.Capacity());
  // The argument refers to an element inside the storage that this append has to replace. The
  // array must take its value before that storage goes, and the original at index 3 must keep its
  // vertices too.
  meshes.Append(meshes[3]);
  ASSERT_EQ(meshes.Count(), 5);
  EXPECT_EQ(meshes[4].VertexCount(), 4);
  EXPECT_EQ(meshes[3].VertexCount(), 4);
}

TEST(OnClassArray, GrowthMovesTheElementsWithoutCopyingThem) {
  ON_ClassArray<ON_Mesh> meshes;
  meshes.Append(MeshWithVertices(3));
  const ON_3fPoint* first = meshes[0].m_V.Array();
  for (int i = 0; i < 20; ++i) {  // several growths: 4, 8, 16, 32
    meshes.AppendNew();
  }
  // An unchanged address shows that the mesh's vertex list was handed over at each growth, so
  // pointers into it stay valid even though the mesh object itself is relocated.
  EXPECT_EQ(meshes[0].m_V.Array(), first);
  EXPECT_EQ(meshes[0].VertexCount(), 3);
}

TEST(OnClassArray, AppendStoresACopyOfTheCallersMesh) {
  // With one element there is a free slot; with four the append has to grow first. The caller's
  // mesh must stay untouched either way.
  for (const bool full : {false, true}) {
    ON_ClassArray<ON_Mesh> meshes;
    for (int i = 0; i < (full ? 4 : 1); ++i) {
      meshes.Append(MeshWithVertices(1));
    }
    const ON_Mesh mine = MeshWithVertices(5);
    meshes.Append(mine);
    const ON_Mesh& stored = meshes[meshes.Count() - 1];
    EXPECT_EQ(mine.VertexCount(), 5) << full;
    EXPECT_EQ(stored.VertexCount(), 5) << full;
    EXPECT_NE(stored.m_V.Array(), mine.m_V.Array()) << full;
  }
}

TEST(OnClassArray, AFinishedMeshMovesIntoANewElement) {
  ON_ClassArray<ON_Mesh> meshes;
  ON_Mesh local = MeshWithVertices(6);
  const ON_3fPoint* vertices = local.m_V.Array();
  // AppendNew returns a reference to the new element, which is filled at once, as a later append
  // may relocate it. Unlike Append, this avoids copying the vertices.
  meshes.AppendNew() = std::move(local);
  ASSERT_EQ(meshes.Count(), 1);
  EXPECT_EQ(meshes[0].m_V.Array(), vertices);
  EXPECT_EQ(meshes[0].VertexCount(), 6);
}

TEST(OnClassArray, EmptyKeepsCapacityDestroyFreesIt) {
  ON_ClassArray<ON_Mesh> meshes;
  for (int i = 0; i < 3; ++i) {
    meshes.Append(MeshWithVertices(3));
  }
  meshes.Empty();
  EXPECT_EQ(meshes.Count(), 0);
  EXPECT_EQ(meshes.Capacity(), 4);
  // Slot 0 can be read with a count of zero because Empty keeps the four allocated slots; after
  // Destroy there is none left to read.
  EXPECT_EQ(meshes[0].VertexCount(), 0);  // rebuilt as a default element
  meshes.Append(MeshWithVertices(2));
  EXPECT_EQ(meshes.Count(), 1);
  EXPECT_EQ(meshes[0].VertexCount(), 2);

  meshes.Destroy();
  EXPECT_EQ(meshes.Count(), 0);
  EXPECT_EQ(meshes.Capacity(), 0);
}

}  // namespace
