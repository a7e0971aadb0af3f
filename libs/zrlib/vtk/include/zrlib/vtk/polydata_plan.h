#pragma once

#include <cstdint>
#include <span>

#include "marlin/expected.h"
#include "zrlib/vtk/mesh_input.h"

namespace zrlib::vtk {

// The vertex numbers of a face's polygon: three for a triangle (vi[2] == vi[3]), four for a
// quad.
inline int CornerCount(const ON_MeshFace& face) {
  return face.IsTriangle() ? 3 : 4;
}

// A mesh collection that has been checked for writing: every face names existing vertices,
// every coordinate is a finite number, and every count fits the 32-bit fields of the legacy
// format. Only a plan can be written, so nothing is written before the whole collection has
// passed. A collection that fails says why in plain words ("Mesh 2, face 7 uses vertex 12,
// but the mesh has only 10 vertices").
//
// Faces: a triangle (vi[2] == vi[3]) becomes one 3-vertex polygon; a quad becomes one
// 4-vertex polygon, so the file holds exactly one cell per face in face order. Degenerate
// faces (a vertex repeated) are kept as they are.
class PolyDataPlan {
 public:
  static marlin::Expected<PolyDataPlan> Check(std::span<const MeshInput> meshes);

  std::span<const MeshInput> meshes() const { return meshes_; }
  // All vertices of all meshes.
  std::int32_t point_count() const { return point_count_; }
  // All faces of all meshes; each becomes one polygon.
  std::int32_t cell_count() const { return cell_count_; }
  // The integers of the polygon list: one count and the vertex numbers per polygon.
  std::int32_t cell_list_size() const { return cell_list_size_; }

 private:
  PolyDataPlan(std::span<const MeshInput> meshes, std::int32_t point_count, std::int32_t cell_count,
               std::int32_t cell_list_size)
      : meshes_(meshes),
        point_count_(point_count),
        cell_count_(cell_count),
        cell_list_size_(cell_list_size) {}

  std::span<const MeshInput> meshes_;
  std::int32_t point_count_;
  std::int32_t cell_count_;
  std::int32_t cell_list_size_;
};

}  // namespace zrlib::vtk
