#pragma once

#include <opennurbs.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "zrlib/vtk/mesh_input.h"

namespace zrlib::test {

using Triangle = std::array<int, 3>;

// A mesh built through openNURBS's own calls, as the plug-in builds them. Faces are stored
// even when they name missing vertices (SetTriangle only reports validity).
inline ON_Mesh MakeMesh(const std::vector<ON_3fPoint>& points,
                        const std::vector<Triangle>& triangles) {
  ON_Mesh mesh(static_cast<int>(triangles.size()), static_cast<int>(points.size()), false, false);
  for (const ON_3fPoint& p : points) {
    mesh.SetVertex(mesh.VertexCount(), p);
  }
  for (const Triangle& t : triangles) {
    mesh.SetTriangle(mesh.FaceCount(), t[0], t[1], t[2]);
  }
  return mesh;
}

inline std::vector<vtk::MeshInput> ViewsOf(const std::vector<ON_Mesh>& meshes) {
  std::vector<vtk::MeshInput> views;
  for (const ON_Mesh& mesh : meshes) {
    views.push_back(vtk::ViewOf(mesh));
  }
  return views;
}

// A unit tetrahedron moved by `shift`.
inline ON_Mesh Tetrahedron(float shift) {
  return MakeMesh({{shift, 0, 0}, {shift + 1, 0, 0}, {shift, 1, 0}, {shift, 0, 1}},
                  {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
}

}  // namespace zrlib::test
