// Seeds for the conversion and VTK writer fuzz targets, made from real PRC files: every 3D
// tessellation becomes one tessellation input, and every file's expanded meshes one mesh
// collection input (input_format.h). Inputs longer than the byte limit are left out.
// Usage: make_fuzz_seeds MAX_BYTES TESSELLATION_DIR COLLECTION_DIR FILE.prc...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "input_format.h"
#include "prc/reader.h"
#include "prc/triangulate.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> TessellationInput(const prc::Tess3D& tess) {
  fuzzinput::Writer out;
  out.Write(std::uint32_t{172});
  out.Write(std::uint8_t{0});  // no faults
  out.Write(static_cast<std::uint8_t>(tess.must_recalculate_normals ? 1 : 0));
  out.Write(std::uint8_t{0});  // no placement
  out.WriteArray<double>(tess.coordinates);
  out.WriteArray<std::uint32_t>(tess.triangulated_indices);
  out.Write(static_cast<std::uint32_t>(tess.faces.size()));
  for (const prc::TessFace& face : tess.faces) {
    out.Write(static_cast<std::uint16_t>(face.used_entities_flag));
    out.Write(face.start_triangulated);
    out.Write(face.number_of_texture_coordinate_indexes);
    out.WriteArray<std::uint32_t>(face.sizes_triangulated);
  }
  return out.bytes();
}

void AppendMesh(fuzzinput::Writer& out, const prc::Tess3D& tess,
                const prc::TriangleSet& triangles) {
  std::vector<float> xyz;
  for (double c : tess.coordinates) {
    xyz.push_back(static_cast<float>(c));
  }
  xyz.resize(xyz.size() / 3 * 3);
  out.WriteArray<float>(xyz);
  std::vector<std::int32_t> corners;
  for (const auto& t : triangles.points) {
    corners.insert(corners.end(),
                   {static_cast<std::int32_t>(t[0]), static_cast<std::int32_t>(t[1]),
                    static_cast<std::int32_t>(t[2]), static_cast<std::int32_t>(t[2])});
  }
  out.WriteArray<std::int32_t>(corners);
}

bool Save(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::size_t max_bytes) {
  if (bytes.size() > max_bytes) {
    return false;
  }
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: make_fuzz_seeds MAX_BYTES TESSELLATION_DIR COLLECTION_DIR FILE.prc...\n");
    return 2;
  }
  const std::size_t max_bytes = std::strtoull(argv[1], nullptr, 10);
  const fs::path tessellation_dir = argv[2];
  const fs::path collection_dir = argv[3];
  int seeds = 0;
  for (int a = 4; a < argc; ++a) {
    const fs::path path = argv[a];
    const auto file = prc::read_file(path);
    if (!file) {
      std::fprintf(stderr, "make_fuzz_seeds: %s: %s\n", path.c_str(), file.error().reason.c_str());
      return 1;
    }
    fuzzinput::Writer collection;
    collection.Write(static_cast<std::uint8_t>(a % 2 == 0 ? fuzzinput::kAscii : 0));
    int index = 0;
    for (const prc::FileStructure& fs_ : file->file_structures) {
      for (const prc::Tessellation& t : fs_.tessellations) {
        const auto* tess = std::get_if<prc::Tess3D>(&t.data);
        if (tess == nullptr) {
          continue;
        }
        const std::string name = path.stem().string() + "." + std::to_string(index++);
        seeds += Save(tessellation_dir / name, TessellationInput(*tess), max_bytes);
        if (const auto triangles = prc::expand_triangles(*tess)) {
          AppendMesh(collection, *tess, *triangles);
        }
      }
    }
    seeds += Save(collection_dir / path.stem(), collection.bytes(), max_bytes);
  }
  std::printf("make_fuzz_seeds: %d seeds\n", seeds);
  return 0;
}
