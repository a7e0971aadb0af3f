// The VTK writer over mesh collections made from the input (input_format.h): any faces
// (vertex numbers out of range, negative, quads, degenerate) and any floats (NaN, infinities,
// -0). A collection is either refused with a reason or written, and what is written reads
// back as the collection, in both encodings.
//
// The reading back is an independent oracle: it parses the legacy format from its own
// knowledge of it, not from the writer's code, on purpose.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "input_format.h"
#include "zrlib/vtk/byte_sink.h"
#include "zrlib/vtk/polydata_plan.h"
#include "zrlib/vtk/polydata_writer.h"

namespace {

struct Mesh {
  std::vector<ON_3fPoint> vertices;
  std::vector<ON_MeshFace> faces;
};

void Require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// What a reader of the file must find, derived from the input alone.
struct Expected {
  std::vector<float> coordinates;
  std::vector<std::int32_t> cells;  // count, then the corners, per polygon
  std::vector<std::int32_t> mesh_ids;
  std::int32_t polygons = 0;
};

Expected ExpectedFile(const std::vector<Mesh>& meshes) {
  Expected e;
  std::int32_t first = 0;
  for (std::size_t m = 0; m < meshes.size(); ++m) {
    for (const ON_3fPoint& v : meshes[m].vertices) {
      e.coordinates.insert(e.coordinates.end(), {v.x, v.y, v.z});
    }
    for (const ON_MeshFace& f : meshes[m].faces) {
      const int corners = f.vi[2] == f.vi[3] ? 3 : 4;
      e.cells.push_back(corners);
      for (int c = 0; c < corners; ++c) {
        e.cells.push_back(first + f.vi[c]);
      }
      e.mesh_ids.push_back(static_cast<std::int32_t>(m));
      ++e.polygons;
    }
    first += static_cast<std::int32_t>(meshes[m].vertices.size());
  }
  return e;
}

bool Writable(const std::vector<Mesh>& meshes) {
  for (const Mesh& mesh : meshes) {
    for (const ON_3fPoint& v : mesh.vertices) {
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        return false;
      }
    }
    const auto n = static_cast<long long>(mesh.vertices.size());
    for (const ON_MeshFace& f : mesh.faces) {
      for (int c = 0; c < 4; ++c) {
        if (f.vi[c] < 0 || f.vi[c] >= n) {
          return false;
        }
      }
    }
  }
  return true;
}

// A cursor over the written text.
class Text {
 public:
  explicit Text(std::string_view text) : rest_(text) {}

  void Line(std::string_view expected) {
    Require(rest_.substr(0, expected.size()) == expected);
    rest_.remove_prefix(expected.size());
    Require(!rest_.empty() && rest_.front() == '\n');
    rest_.remove_prefix(1);
  }
  std::string_view Token() {
    while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\n')) {
      rest_.remove_prefix(1);
    }
    std::size_t n = 0;
    while (n < rest_.size() && rest_[n] != ' ' && rest_[n] != '\n') {
      ++n;
    }
    std::string_view token = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return token;
  }
  long Integer() {
    const std::string token(Token());
    char* end = nullptr;
    const long value = std::strtol(token.c_str(), &end, 10);
    Require(!token.empty() && *end == '\0');
    return value;
  }
  float Float() {
    const std::string token(Token());
    char* end = nullptr;
    const float value = std::strtof(token.c_str(), &end);
    Require(!token.empty() && *end == '\0');
    return value;
  }
  std::uint32_t BigEndianWord() {
    Require(rest_.size() >= 4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      v = (v << 8) | static_cast<unsigned char>(rest_[static_cast<std::size_t>(i)]);
    }
    rest_.remove_prefix(4);
    return v;
  }
  void EndOfBlock() {
    Require(!rest_.empty() && rest_.front() == '\n');
    rest_.remove_prefix(1);
  }
  void SkipLine() {
    const std::size_t end = rest_.find('\n');
    Require(end != std::string_view::npos);
    rest_.remove_prefix(end + 1);
  }
  void SkipNewline() {
    if (!rest_.empty() && rest_.front() == '\n') {
      rest_.remove_prefix(1);
    }
  }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

void CheckFile(const std::string& file, bool binary, const Expected& e) {
  Text in(file);
  in.Line("# vtk DataFile Version 4.2");
  in.SkipLine();  // the title
  in.Line(binary ? "BINARY" : "ASCII");
  in.Line("DATASET POLYDATA");
  const std::string points = std::to_string(e.coordinates.size() / 3);
  in.Line("POINTS " + points + " float");
  for (float expected : e.coordinates) {
    const float got = binary ? std::bit_cast<float>(in.BigEndianWord()) : in.Float();
    Require(std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(expected));
  }
  if (binary) {
    in.EndOfBlock();
  }
  in.SkipNewline();
  in.Line("POLYGONS " + std::to_string(e.polygons) + " " + std::to_string(e.cells.size()));
  for (std::int32_t expected : e.cells) {
    const long got = binary ? static_cast<std::int32_t>(in.BigEndianWord()) : in.Integer();
    Require(got == expected);
  }
  if (binary) {
    in.EndOfBlock();
  }
  in.SkipNewline();
  in.Line("CELL_DATA " + std::to_string(e.polygons));
  in.Line("SCALARS mesh_id int");
  in.Line("LOOKUP_TABLE default");
  for (std::int32_t expected : e.mesh_ids) {
    const long got = binary ? static_cast<std::int32_t>(in.BigEndianWord()) : in.Integer();
    Require(got == expected);
  }
  if (binary) {
    in.EndOfBlock();
  }
  in.SkipNewline();
  Require(in.AtEnd());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzinput::Reader in(std::span<const std::uint8_t>(data, size));
  const bool ascii = (in.Read<std::uint8_t>() & fuzzinput::kAscii) != 0;
  std::vector<Mesh> meshes;
  while (!in.empty()) {
    Mesh mesh;
    const std::vector<float> xyz = in.ReadArray<float>();
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
      mesh.vertices.emplace_back(xyz[i], xyz[i + 1], xyz[i + 2]);
    }
    const std::vector<std::int32_t> corners = in.ReadArray<std::int32_t>();
    for (std::size_t i = 0; i + 3 < corners.size(); i += 4) {
      ON_MeshFace face;
      for (int c = 0; c < 4; ++c) {
        face.vi[c] = corners[i + static_cast<std::size_t>(c)];
      }
      mesh.faces.push_back(face);
    }
    meshes.push_back(std::move(mesh));
  }

  std::vector<zrlib::vtk::MeshInput> views;
  for (const Mesh& mesh : meshes) {
    views.push_back({mesh.vertices, mesh.faces});
  }
  auto checked = zrlib::vtk::PolyDataPlan::Check(views);
  if (const auto* refused = std::get_if<zrlib::vtk::InputError>(&checked)) {
    Require(!Writable(meshes) && !refused->message.empty());
    return 0;
  }
  Require(Writable(meshes));
  const auto& plan = std::get<zrlib::vtk::PolyDataPlan>(checked);
  zrlib::vtk::StringSink sink;
  Require(zrlib::vtk::WritePolyData(
      plan, ascii ? zrlib::vtk::Encoding::kAscii : zrlib::vtk::Encoding::kBinary, sink));
  CheckFile(sink.text(), !ascii, ExpectedFile(meshes));
  return 0;
}
