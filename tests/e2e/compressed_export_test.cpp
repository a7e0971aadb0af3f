// Highly compressed tessellations (PRC type 173) through the whole program. A real file
// published from a CAD system, every tessellation of it compressed, exports; VTK's reader reads
// every mesh back exactly as the PRC reader decodes it, with the surface area an independent
// reader gives for it. A tessellation that does not decode stops the export, and the note says
// which and why.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "pdf_builder.h"
#include "prcwriter/builders.h"
#include "vtk_oracle.h"

namespace marlin::e2e {
namespace {

const fs::path kBellPrc =
    fs::path(MARLIN_FIXTURE_DIR) / "hct" / "wifi_bell_solidworks_hct__obj11.prc";

// Per tessellation, in file order: the independent reader's triangle count and surface area.
struct IndependentFigures {
  std::size_t triangles;
  double area;
};

std::vector<IndependentFigures> BellTable() {
  std::ifstream in(fs::path(MARLIN_FIXTURE_DIR) / "hct" / "wifi_bell_expected.tsv");
  std::string line;
  std::getline(in, line);  // header
  std::vector<IndependentFigures> rows;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string column;
    std::vector<std::string> columns;
    while (std::getline(fields, column, '\t')) {
      columns.push_back(column);
    }
    // file_structure index points triangles ... surface_area signed_volume
    rows.push_back({std::stoul(columns.at(3)), std::stod(columns.at(13))});
  }
  return rows;
}

double Area(const test::VtkReadResult& read, std::size_t first_triangle, std::size_t count) {
  double area = 0;
  for (std::size_t t = first_triangle; t < first_triangle + count; ++t) {
    const auto& p = read.polygons[t];
    const auto& a = read.points[p[0]];
    const auto& b = read.points[p[1]];
    const auto& c = read.points[p[2]];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  }
  return area;
}

// Whether triangles [first, first + mesh's count) of the file are the mesh's, its points
// numbered from `base`.
bool SameTriangles(const test::VtkReadResult& read, std::size_t first, std::size_t base,
                   const ExpectedMesh& mesh) {
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    const auto& got = read.polygons[first + t];
    for (std::size_t c = 0; c < 3; ++c) {
      if (got.size() != 3 || got[c] != static_cast<std::int64_t>(base + mesh.triangles[t][c])) {
        return false;
      }
    }
  }
  return true;
}

// Whether the file's points of those triangles lie as the mesh's do: every edge as long as in
// the mesh (a placement moves and turns a part, it does not change its shape), within what
// single-precision coordinates can hold.
bool SameShape(const test::VtkReadResult& read, std::size_t first, const ExpectedMesh& mesh) {
  auto length = [](const auto& a, const auto& b) {
    const double d[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  };
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    const auto& got = read.polygons[first + t];
    const auto& want = mesh.triangles[t];
    for (std::size_t c = 0; c < 3; ++c) {
      const double in_file = length(read.points[got[c]], read.points[got[(c + 1) % 3]]);
      const double in_mesh = length(mesh.points[want[c]], mesh.points[want[(c + 1) % 3]]);
      if (std::abs(in_file - in_mesh) > 1e-4) {
        return false;
      }
    }
  }
  return true;
}

class CompressedExport : public ExportTest {};

TEST_F(CompressedExport, ARealCadFileExportsAndEveryMeshReadsBackAsDecoded) {
  if (auto reason = test::VtkUnavailableReason()) {
    GTEST_FAIL() << "VTK's reader cannot run: " << *reason;
  }
  const fs::path pdf = dir_ / "wifi_bell.pdf";
  WriteWholeFile(pdf, MakePdf({{Stream3D{ReadWholeFile(kBellPrc), "PRC", true}}}));
  const fs::path output = dir_ / "out.vtk";
  const MarlinRun run = Export(pdf, output);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.alerts.empty()) << run.err;
  // 157 tessellations, several parts placed more than once.
  EXPECT_EQ(run.out,
            "exported 218 meshes, 130936 points, 263018 triangles to " + output.string() + "\n");

  std::string error;
  const std::vector<ExpectedMesh> decoded = TessellationsOfFile(kBellPrc, error);
  ASSERT_TRUE(error.empty()) << error;
  const std::vector<IndependentFigures> table = BellTable();
  ASSERT_EQ(decoded.size(), table.size());

  const test::VtkReadResult read = test::ReadWithVtk(output);
  ASSERT_TRUE(read.Clean()) << read.Problems();
  ASSERT_TRUE(read.is_polydata);
  EXPECT_EQ(read.file_type, "binary");
  EXPECT_EQ(read.verts + read.lines + read.strips, 0);
  const auto ids = read.cell_arrays.find("mesh_id");
  ASSERT_NE(ids, read.cell_arrays.end());
  ASSERT_EQ(ids->second.values.size(), read.polygons.size());

  // Mesh by mesh (a run of one mesh_id), in file order: its triangles are exactly those of one
  // decoded tessellation over the mesh's own block of points, its points lie as the
  // tessellation's do, and its area is the independent reader's for that tessellation.
  std::size_t first = 0, base = 0, meshes = 0;
  while (first < read.polygons.size()) {
    std::size_t count = 0;
    while (first + count < read.polygons.size() &&
           ids->second.values[first + count] == ids->second.values[first]) {
      ++count;
    }
    const std::string where = "mesh " + std::to_string(meshes);
    bool found = false;
    for (std::size_t i = 0; i < decoded.size() && !found; ++i) {
      if (decoded[i].triangles.size() != count || table[i].triangles != count ||
          base + decoded[i].points.size() > read.points.size() ||
          !SameTriangles(read, first, base, decoded[i]) || !SameShape(read, first, decoded[i])) {
        continue;
      }
      EXPECT_NEAR(Area(read, first, count), table[i].area, 0.005 * table[i].area)
          << where << " (tessellation " << i << ")";
      base += decoded[i].points.size();
      found = true;
    }
    ASSERT_TRUE(found) << where << ": its " << count << " triangles match no tessellation";
    first += count;
    ++meshes;
  }
  EXPECT_EQ(meshes, 218u);
  EXPECT_EQ(base, read.points.size());
}

// A 173 entity written field by field (tolerance 1, four new points, stored plainly): its first
// triangle opens no edge, so the second must start afresh with three more points, which the
// stream does not hold.
prcwriter::CompressedTessBits UndecodableEntity() {
  std::string s = "1 10101101 0";  // type 173
  s += "0 1 0000 0";               // not calculated, has faces, tolerance 1
  s += std::string(96, '0');       // origin (0,0,0)
  s += "0 1 00001100 0";           // point deltas: 12 widths, stored plainly
  s += "00000000 00000000 00000000 00000011 00000000 00000000";
  s += "00000000 00000011 00000000 00000000 00000011 00000000";
  s += "010 010 110";                             // +2, +2, -2 (sign, magnitude)
  s += "0 1 00000010 0 00000000 00000000";        // edge status: no open edge at all
  s += "0 1 00000010 0 00000010 00000000 00 01";  // triangle faces 0, 1 (width 2)
  s += "1 00000100 0 0000";                       // four reference flags, none set
  s += "0";                                       // no point references
  s += "1 00 01 00000101";                        // recalculate; reversed bits; crease 0; flags
  s += "0 0 0 0";                                 // no colours, one line attribute each, none
  s += "1 0";                                     // not textured, no behaviours
  prcwriter::CompressedTessBits bits;
  for (char c : s) {
    if (c == ' ') {
      continue;
    }
    if (bits.bitCount % 8 == 0) {
      bits.bytes.push_back(0);
    }
    if (c == '1') {
      bits.bytes.back() |= static_cast<std::uint8_t>(0x80u >> (bits.bitCount % 8));
    }
    ++bits.bitCount;
  }
  return bits;
}

TEST_F(CompressedExport, ATessellationThatDoesNotDecodeIsNamed) {
  const std::vector<std::uint8_t> prc = prcwriter::SingleMeshModel(UndecodableEntity()).Write({});
  const fs::path pdf = dir_ / "undecodable.pdf";
  WriteWholeFile(pdf, MakePdf({{Stream3D{std::string(prc.begin(), prc.end()), "PRC", true}}}));
  const fs::path output = dir_ / "out.vtk";
  const MarlinRun run = Export(pdf, output);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.alerts, std::vector<std::string>{"Unsupported tesselation type"});
  EXPECT_EQ(run.alert_contexts,
            std::vector<std::string>{pdf.string() +
                                     ", page 1, annotation 1: the model holds 1 highly compressed "
                                     "tessellation (PRC type 173) that could not be decoded (the "
                                     "first is tessellation 0 of file structure 0: more points "
                                     "than reference flags), which the exporter does not convert"})
      << run.err;
  EXPECT_FALSE(fs::exists(output));
}

}  // namespace
}  // namespace marlin::e2e
