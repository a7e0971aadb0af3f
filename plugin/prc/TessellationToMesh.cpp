#include "TessellationToMesh.h"

#include <span>
#include <utility>

#include "A3DEntryPoints.h"
#include "A3DRecord.h"
#include "FaceLayout.h"
#include "LastError.h"

namespace {

constexpr char kInvalidTessellation[] = "Invalid tesselation data";

}  // namespace

int ConvertTessellation(const A3DTessBase* tessellation, ON_ClassArray<ON_Mesh>& meshes,
                        const Placement& placement) {
  A3DRecord<A3DTessBaseData> base(A3DEntryPoints.A3DTessBaseGet);
  if (base.Get(tessellation) != A3D_SUCCESS) {
    SetLastErrorMessage("Unable to retrieve tesselation data");
    return 0;
  }

  A3DEEntityType type = kA3DTypeUnknown;
  if (A3DEntryPoints.A3DEntityGetType(tessellation, &type) != A3D_SUCCESS) {
    SetLastErrorMessage("Unable to get tesselation type");
    return 0;
  }
  if (type != kA3DTypeTess3D) {
    SetLastErrorMessage("Unsupported tesselation type");
    return 0;
  }

  A3DRecord<A3DTess3DData> tess(A3DEntryPoints.A3DTess3DGet);
  if (tess.Get(tessellation) != A3D_SUCCESS) {
    SetLastErrorMessage("Unable to retrieve tesselation 3d data");
    return 0;
  }

  const std::span<const A3DDouble> coords = RecordArray(base->m_pdCoords, base->m_uiCoordSize);
  const A3DUns32 point_count = static_cast<A3DUns32>(coords.size() / 3);
  const TriangulatedIndexData index_data{
      RecordArray(tess->m_puiTriangulatedIndexes, tess->m_uiTriangulatedIndexSize),
      RecordArray(tess->m_psFaceTessData, tess->m_uiFaceTessSize), !tess->m_bMustRecalculateNormals,
      point_count};
  const int vertex_count = static_cast<int>(point_count);
  // The faces are expanded straight into the mesh's face list.
  ON_Mesh mesh(0, vertex_count, false, false);
  if (IsMissingArray(base->m_pdCoords, base->m_uiCoordSize) ||
      IsMissingArray(tess->m_puiTriangulatedIndexes, tess->m_uiTriangulatedIndexSize) ||
      IsMissingArray(tess->m_psFaceTessData, tess->m_uiFaceTessSize) ||
      !ExpandTriangulatedFaces(index_data, mesh.m_F)) {
    SetLastErrorMessage(kInvalidTessellation);
    return 0;
  }
  // A mirrored placement would turn every face inside out: the corners are taken the other
  // way round, so that each face keeps its outward side.
  if (placement.TurnsInsideOut()) {
    for (int f = 0; f < mesh.m_F.Count(); ++f) {
      ON_MeshFace& face = mesh.m_F[f];
      if (face.IsTriangle()) {
        std::swap(face.vi[1], face.vi[2]);
        face.vi[3] = face.vi[2];
      } else {
        std::swap(face.vi[1], face.vi[3]);
      }
    }
  }
  // The points are appended in order, into the room the mesh reserved for them: what
  // SetVertex(i, ...) does for i == VertexCount(), without a call and a test per point.
  ON_3fPointArray& vertices = mesh.m_V;
  const double* xyz = coords.data();
  if (placement.IsIdentity()) {
    for (int i = 0; i < vertex_count; ++i, xyz += 3) {
      vertices.Append(ON_3fPoint(ON_3dPoint(xyz[0], xyz[1], xyz[2])));
    }
  } else {
    for (int i = 0; i < vertex_count; ++i, xyz += 3) {
      vertices.Append(ON_3fPoint(placement.Apply(xyz[0], xyz[1], xyz[2])));
    }
  }
  // The local mesh is finished and goes out of scope here: its lists move into a new element
  // of the collection instead of being copied.
  meshes.AppendNew() = std::move(mesh);
  return 1;
}
