// Coordinates at the edges of single precision through the whole program, in both formats and
// from both kinds of triangle tessellation: every value a float holds reads back from the file
// bit for bit (negative zero, subnormals, the largest float, values that round to a
// neighbour); a coordinate no float holds (NaN, or beyond the float range as stored, once
// decoded or once placed) stops the export with the writer's reason, and the target stays as
// it was.
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "pdf_builder.h"
#include "prcwriter/builders.h"
#include "prcwriter/face_builder.h"

namespace marlin::e2e {
namespace {

constexpr float kFloatMin = std::numeric_limits<float>::min();
constexpr float kSmallest = std::numeric_limits<float>::denorm_min();
constexpr float kFloatNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kFloatInf = std::numeric_limits<float>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The double halfway between the largest float and the next power of two: it and everything
// above it rounds to infinity; the double just below it still rounds to the largest float.
const double kHalfwayToInfinity = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);

// A plain tessellation (172) of one triangle per three points, placed by `location`.
prcwriter::Model PlainModel(const std::vector<prcwriter::Vec3>& points,
                            std::optional<prcwriter::Transformation> location = {}) {
  prcwriter::Tess3D tess = prcwriter::MeshTess(points, false, false);
  std::vector<std::array<std::uint32_t, 3>> triangles;
  for (std::uint32_t p = 0; p + 2 < points.size(); p += 3) {
    triangles.push_back({p, p + 1, p + 2});
  }
  prcwriter::AppendFace(tess, {.entities = {prcwriter::Triangles(triangles)}});
  prcwriter::Model model = prcwriter::SingleMeshModel(tess);
  model.FileStructureAt(0).occurrences.front().location = location;
  return model;
}

class UnusualCoordinates : public ExportTest {
 protected:
  fs::path Pdf(const prcwriter::Model& model) {
    const std::vector<std::uint8_t> prc = model.Write();
    const fs::path pdf = dir_ / "model.pdf";
    WriteWholeFile(pdf, MakePdf({{Stream3D{std::string(prc.begin(), prc.end()), "PRC", true}}}));
    return pdf;
  }
};

TEST_F(UnusualCoordinates, EveryValueAFloatHoldsReadsBackExactly) {
  // Plain tessellation: each double of the model and the float it must read back as.
  struct Value {
    double stored;
    float exported;
  };
  const Value values[] = {
      {-0.0, -0.0f},
      {0.1, 0.1f},
      {1e-40, 1e-40f},                                      // subnormal float
      {-1e-46, -0.0f},                                      // below the smallest float: its sign
      {1e-310, 0.0f},                                       // subnormal double
      {0.5 * kSmallest, 0.0f},                              // halfway: to the even zero
      {0.75 * kSmallest, kSmallest},                        // past halfway: up
      {-1e-45, -kSmallest},                                 //
      {kFloatMin * (1 - std::ldexp(1.0, -25)), kFloatMin},  // up across the subnormal boundary
      {1 - std::ldexp(1.0, -25), 1.0f},                     // halfway below 1: to the even one
      {16777217.0, 16777216.0f},                            // an odd integer floats cannot hold
      {FLT_MAX, FLT_MAX},
      {-FLT_MAX, -FLT_MAX},
      {std::nextafter(kHalfwayToInfinity, 0.0), FLT_MAX},  // just short of infinity
      {3.4028235e38, FLT_MAX},
  };
  std::vector<prcwriter::Vec3> points;
  ExpectedMesh plain;
  // Each value once in every axis, the other two axes 1 and 2.
  for (const Value& v : values) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      prcwriter::Vec3 p{1, 2, 0};
      std::array<float, 3> f{1, 2, 0};
      p[axis] = v.stored;
      f[axis] = v.exported;
      if (axis == 2) {
        p[0] = 0;
        f[0] = 0;
      }
      points.push_back(p);
      plain.points.push_back(f);
    }
    const auto first = static_cast<std::uint32_t>(plain.triangles.size() * 3);
    plain.triangles.push_back({first, first + 1, first + 2});
  }

  // Highly compressed tessellations: the points the PRC reader rebuilds, in floats.
  const prcwriter::CompressedTriangle compressed[] = {
      {1.0, {-0.0f, kSmallest, FLT_MAX}},
      {1e-45, {0, 0, 0}, {1, 0, -1, 3, 0, 0, 0, 5, 0}},  // subnormal floats from the deltas
      {0.1, {0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };

  struct Case {
    std::string name;
    prcwriter::Model model;
    ExpectedMesh mesh;
  };
  std::vector<Case> cases;
  cases.push_back({"plain", PlainModel(points), plain});
  for (const prcwriter::CompressedTriangle& t : compressed) {
    prcwriter::Model model = prcwriter::SingleMeshModel(t);
    std::string error;
    std::vector<ExpectedMesh> decoded = TessellationsOf(model.Write(), error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(decoded.size(), 1u);
    cases.push_back({"compressed, tolerance " + std::to_string(t.tolerance), model, decoded[0]});
  }
  // The reader's decoding keeps what the float origin holds.
  EXPECT_EQ(cases[1].mesh.points[0][1], kSmallest);
  EXPECT_EQ(cases[1].mesh.points[0][2], FLT_MAX);
  EXPECT_EQ(cases[2].mesh.points[0][0], kSmallest);

  for (const Case& c : cases) {
    for (const bool ascii : {false, true}) {
      SCOPED_TRACE(c.name + (ascii ? " (ASCII)" : " (BINARY)"));
      const fs::path output = dir_ / "out.vtk";
      std::vector<std::string> extra = {"--force"};
      if (ascii) {
        extra.push_back("--ascii");
      }
      const MarlinRun run = Export(Pdf(c.model), output, extra);
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(run.alerts.empty()) << run.err;
      EXPECT_TRUE(VtkFileHolds(output, {c.mesh}, ascii));
    }
  }
}

TEST_F(UnusualCoordinates, ACoordinateNoFloatHoldsStopsTheExportAndNamesIt) {
  struct Case {
    const char* name;
    prcwriter::Model model;
    std::string reason;
  };
  const std::string nan = " coordinate that is not a number (NaN)";
  const std::string above = " coordinate beyond the range of a VTK float (above 3.4028235e+38)";
  const std::string below = " coordinate beyond the range of a VTK float (below -3.4028235e+38)";
  const std::vector<prcwriter::Vec3> unit = {{1, 2, 3}, {1, 0, 0}, {0, 1, 0}};
  const Case cases[] = {
      {"NaN", PlainModel({{1, 2, 3}, {0, kNan, 0}, {0, 1, 0}}), "Mesh 0, vertex 1 has a y" + nan},
      {"a double beyond the float range", PlainModel({{1, 2, 3}, {1e39, 0, 0}, {0, 1, 0}}),
       "Mesh 0, vertex 1 has an x" + above},
      {"halfway to infinity", PlainModel({{1, 2, 3}, {1, 0, 0}, {0, 1, kHalfwayToInfinity}}),
       "Mesh 0, vertex 2 has a z" + above},
      {"the lowest double", PlainModel({{1, 2, 3}, {1, 0, 0}, {0, -DBL_MAX, 0}}),
       "Mesh 0, vertex 2 has a y" + below},
      {"finite points scaled beyond the float range",
       PlainModel(unit, prcwriter::Cartesian{.scale = 1e300}), "Mesh 0, vertex 0 has an x" + above},
      {"finite points moved beyond the float range",
       PlainModel(unit, prcwriter::Translation(0, 0, -1e39)), "Mesh 0, vertex 0 has a z" + below},
      {"compressed: deltas beyond the float range",
       prcwriter::SingleMeshModel(
           prcwriter::CompressedTriangle{1e30, {0, 0, 0}, {1, 0, 0, 1000000000, 0, 0, 0, 5, 0}}),
       "Mesh 0, vertex 1 has an x" + above},
      {"compressed: a NaN tolerance",
       prcwriter::SingleMeshModel(prcwriter::CompressedTriangle{kNan, {0, 0, 0}}),
       "Mesh 0, vertex 0 has an x" + nan},
      {"compressed: a NaN origin",
       prcwriter::SingleMeshModel(prcwriter::CompressedTriangle{1.0, {0, 0, kFloatNan}}),
       "Mesh 0, vertex 0 has a z" + nan},
      {"compressed: an infinite origin",
       prcwriter::SingleMeshModel(prcwriter::CompressedTriangle{1.0, {0, -kFloatInf, 0}}),
       "Mesh 0, vertex 0 has a y" + below},
  };
  for (const Case& c : cases) {
    for (const bool ascii : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (ascii ? " (ASCII)" : " (BINARY)"));
      const fs::path target = OldTarget();
      std::vector<std::string> extra = {"--force"};
      if (ascii) {
        extra.push_back("--ascii");
      }
      const MarlinRun run = Export(Pdf(c.model), target, extra);
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_EQ(run.alerts,
                (std::vector<std::string>{"Unable to write " + target.string() + ": " + c.reason}))
          << run.err;
      EXPECT_TRUE(run.out.empty()) << run.out;
      // Nothing written: the old target as it was, and no file beside it.
      EXPECT_EQ(ReadWholeFile(target), kOld);
      EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"model.pdf", "out.vtk", "temp"}));
    }
  }
}

}  // namespace
}  // namespace marlin::e2e
