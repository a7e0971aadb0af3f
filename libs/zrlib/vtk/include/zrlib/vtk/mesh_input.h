#pragma once

#include <opennurbs.h>

#include <cstddef>
#include <span>

namespace zrlib::vtk {

// One mesh as the writer sees it: its vertices and faces, borrowed from the caller for the
// length of one write.
struct MeshInput {
  std::span<const ON_3fPoint> vertices;
  std::span<const ON_MeshFace> faces;
};

inline MeshInput ViewOf(const ON_Mesh& mesh) {
  return MeshInput{
      std::span<const ON_3fPoint>(mesh.m_V.Array(), static_cast<std::size_t>(mesh.VertexCount())),
      std::span<const ON_MeshFace>(mesh.m_F.Array(), static_cast<std::size_t>(mesh.FaceCount()))};
}

}  // namespace zrlib::vtk
