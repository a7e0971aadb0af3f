#include "prc_meshes.h"

#include <variant>

#include "prc/reader.h"
#include "prc/triangulate.h"

namespace marlin::e2e {
namespace {

std::vector<ExpectedMesh> MeshesOf(const prc::Expected<prc::File>& file, std::string& error) {
  std::vector<ExpectedMesh> meshes;
  if (!file) {
    error = file.error().reason;
    return meshes;
  }
  for (const prc::FileStructure& structure : file->file_structures) {
    for (const prc::Tessellation& tessellation : structure.tessellations) {
      const auto* tess = std::get_if<prc::Tess3D>(&tessellation.data);
      if (tess == nullptr) {
        continue;
      }
      ExpectedMesh mesh;
      for (std::size_t i = 0; i + 2 < tess->coordinates.size(); i += 3) {
        mesh.points.push_back({static_cast<float>(tess->coordinates[i]),
                               static_cast<float>(tess->coordinates[i + 1]),
                               static_cast<float>(tess->coordinates[i + 2])});
      }
      prc::Expected<prc::TriangleSet> triangles = prc::expand_triangles(*tess);
      if (!triangles) {
        error = triangles.error().reason;
        return {};
      }
      mesh.triangles = triangles->points;
      meshes.push_back(std::move(mesh));
    }
  }
  return meshes;
}

}  // namespace

std::vector<ExpectedMesh> TessellationsOf(std::span<const std::uint8_t> bytes, std::string& error) {
  return MeshesOf(prc::read_file(bytes), error);
}

std::vector<ExpectedMesh> TessellationsOfFile(const std::filesystem::path& file,
                                              std::string& error) {
  return MeshesOf(prc::read_file(file), error);
}

}  // namespace marlin::e2e
