#pragma once

#include "opennurbs_array.h"
#include "opennurbs_point.h"

class ON_MeshFace {
 public:
  // A triangle repeats its third vertex: vi[2] == vi[3].
  int vi[4];

  bool IsTriangle() const { return vi[2] == vi[3]; }
  bool IsQuad() const { return vi[2] != vi[3]; }
  // All vertex numbers in [0, mesh_vertex_count) and no degenerate edge.
  bool IsValid(int mesh_vertex_count) const;
};

class ON_Mesh {
 public:
  ON_Mesh() = default;
  // Reserves the lists; every count stays 0. Normal and texture coordinate lists are
  // reserved only when asked for.
  ON_Mesh(int initial_face_array_capacity, int initial_vertex_array_capacity,
          bool has_vertex_normals, bool has_texture_coordinates);
  ON_Mesh(const ON_Mesh&) = default;
  ON_Mesh& operator=(const ON_Mesh& src);
  // Takes over the lists of `src`, which is left empty (every count and capacity 0).
  ON_Mesh(ON_Mesh&& src) noexcept;
  ON_Mesh& operator=(ON_Mesh&& src) noexcept;
  virtual ~ON_Mesh() = default;

  void Destroy();

  int VertexCount() const { return m_V.Count(); }
  int FaceCount() const { return m_F.Count(); }
  bool HasVertexNormals() const;
  bool HasFaceNormals() const;
  bool HasTextureCoordinates() const;

  // Overwrites vertex i, or appends when i == VertexCount(); any other i changes nothing.
  bool SetVertex(int vertex_index, const ON_3dPoint& vertex_location);
  bool SetVertex(int vertex_index, const ON_3fPoint& vertex_location);

  // Stores the face (overwrite, or append when face_index == FaceCount()) and returns the
  // face's validity test, not whether it was stored. An out-of-range face index stores
  // nothing and returns false.
  bool SetTriangle(int face_index, int vertex_index0, int vertex_index1, int vertex_index2);
  bool SetQuad(int face_index, int vertex_index0, int vertex_index1, int vertex_index2,
               int vertex_index3);

  ON_3fPointArray m_V;
  ON_SimpleArray<ON_MeshFace> m_F;
  ON_3fVectorArray m_N;
  ON_3fVectorArray m_FN;
  ON_2fPointArray m_T;
};
