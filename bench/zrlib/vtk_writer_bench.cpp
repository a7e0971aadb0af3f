// Writing a mesh collection as a legacy VTK file: our writer against VTK's own
// vtkPolyDataWriter (Debian's python3-vtk9, classic 4.2 layout), same meshes, same format.
//
//   ZRLibWriter      the writer into a plain file (buffered chunks, no fsync): what VTK does
//   ZRVTK_MeshToVTK  the whole library call: checks, temporary file, fsync, rename
//   VtkPolyDataWriter  vtkPolyDataWriter::Write() alone, timed inside Python (fastest of 3),
//                    on the data set VTK read from our BINARY file
//
// Arguments: triangles, format (0 ASCII, 1 BINARY). Files go to $TMPDIR (or /tmp).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vtk_oracle.h"
#include "zrlib/vtk/polydata_writer.h"
#ifdef MARLIN_BENCH_WITH_ZRLIB_DLL
#include <ZRVTK.h>
#endif

namespace {

namespace fs = std::filesystem;
using zrlib::vtk::Encoding;

// A wavy surface cut into eight meshes: n x n vertices each part, two triangles per quad of
// the grid. Coordinates with many digits, as converted CAD data has.
struct Input {
  std::vector<ON_Mesh> meshes;
  std::vector<zrlib::vtk::MeshInput> views;
  std::int64_t triangles = 0;
};

constexpr int kParts = 8;

std::unique_ptr<Input> MakeInput(std::int64_t triangles) {
  auto input = std::make_unique<Input>();
  const std::int64_t per_part = triangles / kParts;
  const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(per_part) / 2.0))) + 1;
  for (int part = 0; part < kParts; ++part) {
    ON_Mesh mesh(2 * (n - 1) * (n - 1), n * n, false, false);
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        const double x = 100.0 * part + 0.37 * i;
        const double y = 0.41 * j;
        mesh.SetVertex(j * n + i, ON_3dPoint(x, y, 3.0 * std::sin(x * 0.05) * std::cos(y * 0.07)));
      }
    }
    for (int j = 0; j + 1 < n; ++j) {
      for (int i = 0; i + 1 < n; ++i) {
        const int a = j * n + i;
        mesh.SetTriangle(mesh.FaceCount(), a, a + 1, a + n + 1);
        mesh.SetTriangle(mesh.FaceCount(), a, a + n + 1, a + n);
      }
    }
    input->triangles += mesh.FaceCount();
    input->meshes.push_back(std::move(mesh));
  }
  for (const ON_Mesh& mesh : input->meshes) {
    input->views.push_back(zrlib::vtk::ViewOf(mesh));
  }
  return input;
}

const Input& InputOf(std::int64_t triangles) {
  static std::map<std::int64_t, std::unique_ptr<Input>> inputs;
  auto& slot = inputs[triangles];
  if (!slot) {
    slot = MakeInput(triangles);
  }
  return *slot;
}

fs::path BenchFile(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp != nullptr ? tmp : "/tmp") /
         ("zrlib_bench_" + std::to_string(getpid()) + "_" + name);
}

class FileSink final : public zrlib::vtk::ByteSink {
 public:
  explicit FileSink(const fs::path& file)
      : fd_(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {}
  ~FileSink() override {
    if (fd_ >= 0)
      ::close(fd_);
  }
  bool Write(std::span<const char> bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n <= 0)
        return false;
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
  }

 private:
  int fd_;
};

const zrlib::vtk::PolyDataPlan& PlanOf(const Input& input) {
  static std::map<const Input*, zrlib::vtk::PolyDataPlan> plans;
  auto it = plans.find(&input);
  if (it == plans.end()) {
    auto checked = zrlib::vtk::PolyDataPlan::Check(input.views);
    it = plans.emplace(&input, *checked).first;
  }
  return it->second;
}

void SetCounters(benchmark::State& state, const Input& input, const fs::path& file) {
  state.counters["triangles"] = static_cast<double>(input.triangles);
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}

void ZRLibWriter(benchmark::State& state) {
  const Input& input = InputOf(state.range(0));
  const Encoding encoding = state.range(1) == 1 ? Encoding::kBinary : Encoding::kAscii;
  const fs::path file = BenchFile("ours.vtk");
  for (auto _ : state) {
    // The check belongs to the writer's work: it runs on every export.
    auto checked = zrlib::vtk::PolyDataPlan::Check(input.views);
    FileSink sink(file);
    if (!checked || !zrlib::vtk::WritePolyData(*checked, encoding, sink)) {
      state.SkipWithError("write failed");
      break;
    }
  }
  SetCounters(state, input, file);
  fs::remove(file);
}

#ifdef MARLIN_BENCH_WITH_ZRLIB_DLL
void ZRVTK_MeshToVTK(benchmark::State& state) {
  const Input& input = InputOf(state.range(0));
  ON_ClassArray<ON_Mesh> collection;
  for (const ON_Mesh& mesh : input.meshes)
    collection.Append(mesh);
  const fs::path file = BenchFile("dll.vtk");
  for (auto _ : state) {
    if (ZRVTK::MeshToVTK(collection, CString(file.c_str()), static_cast<int>(state.range(1)), 0) ==
        0) {
      state.SkipWithError(ZRVTK::GetError().GetString());
      break;
    }
  }
  SetCounters(state, input, file);
  fs::remove(file);
}
#endif

void VtkPolyDataWriter(benchmark::State& state) {
  if (auto reason = marlin::test::VtkUnavailableReason()) {
    state.SkipWithError(reason->c_str());
    return;
  }
  const Input& input = InputOf(state.range(0));
  const fs::path source = BenchFile("source.vtk");
  const fs::path file = BenchFile("theirs.vtk");
  {
    FileSink sink(source);
    if (!zrlib::vtk::WritePolyData(PlanOf(input), Encoding::kBinary, sink)) {
      state.SkipWithError("write failed");
      return;
    }
  }
  for (auto _ : state) {
    const auto result = marlin::test::RewriteWithVtk(source, file, state.range(1) == 1, 3);
    if (!result.ok) {
      state.SkipWithError(result.problems.c_str());
      break;
    }
    state.SetIterationTime(result.seconds);
  }
  SetCounters(state, input, file);
  fs::remove(source);
  fs::remove(file);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t triangles : {1'000'000, 10'000'000}) {
    for (int binary : {1, 0}) {
      b->Args({triangles, binary});
    }
  }
  b->ArgNames({"triangles", "binary"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(ZRLibWriter)->Apply(Sizes)->MinTime(1.0);
#ifdef MARLIN_BENCH_WITH_ZRLIB_DLL
BENCHMARK(ZRVTK_MeshToVTK)->Apply(Sizes)->MinTime(1.0);
#endif
BENCHMARK(VtkPolyDataWriter)->Apply(Sizes)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
