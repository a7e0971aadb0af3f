/*
 * Builds the lists of PRC files to measure, without creating any of them up front. A made input
 * carries a closure that builds and writes its model, and EnsureWritten runs that closure when the
 * file is first needed. Compressed inputs name a plain grid of equal decoded triangle count
 * through compareWith, so the grid has to come earlier in the list for its time to be known.
 */
#include "bench_inputs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include "compressed_entities/compressed_entities.h"
#include "prcwriter/builders.h"

namespace marlin::bench {
namespace {

std::filesystem::path WorkPath(const std::string& name) {
  return std::filesystem::path(MARLIN_BENCH_WORK_DIR) / name;
}

// An input written by `make` (which returns a prcwriter::Model) into the work folder.
template <typename MakeModel>
BenchInput Written(std::string name, std::string file, MakeModel make) {
  const std::filesystem::path path = WorkPath(file);
  // The closure outlives this call, so it holds its own copies of the path and of make. The model
  // is built inside it, so merely listing the 10 million triangle grid costs no mesh memory.
  return {std::move(name), path, [path, make] {
            std::filesystem::create_directories(path.parent_path());
            std::fprintf(stderr, "writing %s ...\n", path.c_str());
            make().WriteFile(path);
          }};
}

// A grid mesh of `triangles` (without normals, the common real-world case for large meshes,
// unless asked for).
BenchInput WrittenGrid(std::string name, uint64_t triangles, bool normals = false) {
  // EnsureWritten checks only that the file exists, so whatever changes the content must show in
  // the name: 1000000 triangles with normals give grid_1000000_normals.prc.
  const std::string file =
      "grid_" + std::to_string(triangles) + (normals ? "_normals" : "") + ".prc";
  return Written(std::move(name), file, [triangles, normals] {
    return prcwriter::SingleMeshModel(prcwriter::GridTess(triangles, {.normals = normals}));
  });
}

// One part made of `copies` copies of `entity`, bit for bit, in one file structure of the
// entity's authoring version.
BenchInput WrittenRepeated(std::string name, const prc_test::CompressedEntity& entity,
                           uint64_t copies) {
  const std::string file = "hct_fs" + std::to_string(entity.file_structure) + "_" +
                           std::to_string(entity.index) + "_x" + std::to_string(copies) + ".prc";
  // The entity is captured by value because the caller's pointer leads into a vector that is gone
  // when the file is written.
  return Written(std::move(name), file, [entity, copies] {
    prcwriter::Model model;
    // Keeps the minimal version from exceeding the older authoring version the entity may have.
    model.minimalVersion = std::min(model.minimalVersion, entity.authoring_version);
    model.authoringVersion = entity.authoring_version;
    prcwriter::FileStructure& fs = model.AddFileStructure();
    prcwriter::Part part{.name = "repeated"};
    for (uint64_t i = 0; i < copies; ++i) {
      // Each item refers to a tessellation added for it alone, so the decoding work grows with the
      // number of copies.
      const uint32_t tess =
          fs.AddTessellation(prcwriter::CompressedTessBits{entity.bytes, entity.bit_count});
      part.items.push_back(prcwriter::PolyBrep(tess));
    }
    const uint32_t root = fs.AddOccurrence({.name = "root", .part = fs.AddPart(std::move(part))});
    model.AddRoot(fs.Ref(root));
    return model;
  });
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

std::vector<BenchInput> BenchInputs() {
  std::vector<BenchInput> inputs;
  const std::filesystem::path shared = MARLIN_BENCH_DATA_DIR;
  for (const char* name : {"g08_large_mesh.prc", "k03_mgl_large.prc"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(shared / name, ec)) {
      inputs.push_back({name, shared / name, {}, {}});
    } else {
      std::fprintf(stderr, "skipping %s: not in %s\n", name, shared.c_str());
    }
  }
  inputs.push_back(WrittenGrid("grid_1M", 1'000'000));
  inputs.push_back(WrittenGrid("grid_10M", 10'000'000));
  return inputs;
}

std::vector<BenchInput> CompressedBenchInputs() {
  const std::filesystem::path fixture = MARLIN_HCT_FIXTURE;
  const std::vector<prc_test::CompressedEntity> entities =
      prc_test::compressed_entities(ReadAll(fixture));
  uint64_t decoded = 0;
  const prc_test::CompressedEntity* largest = nullptr;
  for (const prc_test::CompressedEntity& e : entities) {
    decoded += e.decoded_triangles;
    // Excluding zero also keeps the division below valid; on a tie the first entity stays.
    if (e.decoded_triangles > 0 &&
        (largest == nullptr || e.decoded_triangles > largest->decoded_triangles)) {
      largest = &e;
    }
  }
  std::vector<BenchInput> inputs;
  if (largest == nullptr) {
    std::fprintf(stderr, "skipping the 173 inputs: no tessellation of %s decodes\n",
                 fixture.c_str());
    return inputs;
  }
  const std::string fixtureGrid = "grid172_" + std::to_string(decoded);
  inputs.push_back(WrittenGrid(fixtureGrid, decoded, true));
  inputs.push_back({"hct_fixture", fixture, {}, fixtureGrid});

  constexpr uint64_t kAboutAMillion = 1'000'000;
  // Rounds up, so the total reaches at least a million: 30000 triangles need (1000000 + 29999) /
  // 30000 = 34 copies, or 1020000 triangles. An entity already above a million is used once.
  const uint64_t copies =
      (kAboutAMillion + largest->decoded_triangles - 1) / largest->decoded_triangles;
  const uint64_t repeated = copies * largest->decoded_triangles;
  const std::string repeatedGrid = "grid172_" + std::to_string(repeated);
  inputs.push_back(WrittenGrid(repeatedGrid, repeated, true));
  inputs.push_back(WrittenRepeated("hct_repeated_" + std::to_string(repeated), *largest, copies));
  // Written leaves compareWith empty, and it must equal the grid's name exactly, since the timings
  // are looked up by name.
  inputs.back().compareWith = repeatedGrid;
  return inputs;
}

void EnsureWritten(const BenchInput& input) {
  std::error_code ec;
  // With the error code, a path that cannot be examined counts as absent and is written instead of
  // throwing here.
  if (input.write && !std::filesystem::exists(input.path, ec)) {
    input.write();
  }
}

}  // namespace marlin::bench
