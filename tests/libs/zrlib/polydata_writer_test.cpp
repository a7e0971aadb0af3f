#include "zrlib/vtk/polydata_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <locale>
#include <string>
#include <vector>

#include "expected_testing.h"
#include "mesh_builder.h"

namespace zrlib::test {
namespace {

using vtk::Encoding;
using vtk::PolyDataPlan;

PolyDataPlan PlanOf(const std::vector<vtk::MeshInput>& views) {
  auto result = PolyDataPlan::Check(views);
  EXPECT_TRUE(marlin::testing::Succeeded(result));
  return *std::move(result);
}

std::string Write(const std::vector<ON_Mesh>& meshes, Encoding encoding) {
  const auto views = ViewsOf(meshes);
  vtk::StringSink sink;
  EXPECT_TRUE(vtk::WritePolyData(PlanOf(views), encoding, sink));
  return sink.text();
}

// A triangle, then a mesh with a triangle and a quad whose values need care: a fraction
// without a finite binary form, a negative zero and a large exponent.
std::vector<ON_Mesh> TwoMeshes() {
  ON_Mesh second =
      MakeMesh({{0.1f, -0.0f, 1e38f}, {1.5f, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{2, 1, 0}});
  second.SetQuad(1, 0, 1, 2, 3);
  return {MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}), second};
}

constexpr const char* kTwoMeshesHeader =
    "# vtk DataFile Version 4.2\n"
    "ZRLib80 mesh export\n";

TEST(PolyDataWriter, WritesAsciiInTheClassicLayout) {
  EXPECT_EQ(Write(TwoMeshes(), Encoding::kAscii), std::string(kTwoMeshesHeader) +
                                                      "ASCII\n"
                                                      "DATASET POLYDATA\n"
                                                      "POINTS 7 float\n"
                                                      "0 0 0\n1 0 0\n0 1 0\n"
                                                      "0.1 -0 1e+38\n1.5 2 3\n4 5 6\n7 8 9\n"
                                                      "POLYGONS 3 13\n"
                                                      "3 0 1 2\n"
                                                      "3 5 4 3\n"
                                                      "4 3 4 5 6\n"
                                                      "CELL_DATA 3\n"
                                                      "SCALARS mesh_id int\n"
                                                      "LOOKUP_TABLE default\n"
                                                      "0 1 1\n");
}

// Big-endian words, built independently of the writer's own byte swapping.
void AppendWord(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += static_cast<char>((v >> shift) & 0xFF);
  }
}
void AppendFloats(std::string& out, std::initializer_list<float> values) {
  for (float v : values)
    AppendWord(out, std::bit_cast<std::uint32_t>(v));
}
void AppendInts(std::string& out, std::initializer_list<std::int32_t> values) {
  for (std::int32_t v : values)
    AppendWord(out, static_cast<std::uint32_t>(v));
}

TEST(PolyDataWriter, WritesBigEndianBinaryBlocksEachEndedByANewline) {
  std::string expected =
      std::string(kTwoMeshesHeader) + "BINARY\nDATASET POLYDATA\nPOINTS 7 float\n";
  AppendFloats(expected,
               {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.1f, -0.0f, 1e38f, 1.5f, 2, 3, 4, 5, 6, 7, 8, 9});
  expected += "\nPOLYGONS 3 13\n";
  AppendInts(expected, {3, 0, 1, 2, 3, 5, 4, 3, 4, 3, 4, 5, 6});
  expected += "\nCELL_DATA 3\nSCALARS mesh_id int\nLOOKUP_TABLE default\n";
  AppendInts(expected, {0, 1, 1});
  expected += "\n";
  EXPECT_EQ(Write(TwoMeshes(), Encoding::kBinary), expected);
}

TEST(PolyDataWriter, WritesAnEmptyDataSetForAnEmptyCollection) {
  const std::string tail =
      "DATASET POLYDATA\nPOINTS 0 float\n%POLYGONS 0 0\n%CELL_DATA 0\nSCALARS mesh_id "
      "int\nLOOKUP_TABLE default\n%";
  auto expected = [&](const std::string& end_of_block) {
    std::string text = tail;
    for (auto pos = text.find('%'); pos != std::string::npos; pos = text.find('%')) {
      text.replace(pos, 1, end_of_block);
    }
    return text;
  };
  EXPECT_EQ(Write({}, Encoding::kAscii), std::string(kTwoMeshesHeader) + "ASCII\n" + expected(""));
  EXPECT_EQ(Write({}, Encoding::kBinary),
            std::string(kTwoMeshesHeader) + "BINARY\n" + expected("\n"));
}

TEST(PolyDataWriter, PutsNineMeshNumbersOnAnAsciiLine) {
  std::vector<Triangle> triangles(10, Triangle{0, 1, 2});
  const std::vector<ON_Mesh> meshes = {MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, triangles),
                                       Tetrahedron(1)};
  const std::string text = Write(meshes, Encoding::kAscii);
  const std::string ids = text.substr(text.find("LOOKUP_TABLE default\n") + 21);
  EXPECT_EQ(ids, "0 0 0 0 0 0 0 0 0\n0 1 1 1 1\n");
}

// A decimal comma in the process's locale must not reach the file.
struct CommaNumbers : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(PolyDataWriter, IgnoresTheProcessLocale) {
  const std::string plain = Write(TwoMeshes(), Encoding::kAscii);
  std::vector<Triangle> many(1234, Triangle{0, 1, 2});
  const std::vector<ON_Mesh> big = {MakeMesh({{1234.5f, 0, 0}, {1, 0, 0}, {0, 1, 0}}, many)};
  const std::string big_plain = Write(big, Encoding::kAscii);

  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
  const std::string localised = Write(TwoMeshes(), Encoding::kAscii);
  const std::string big_localised = Write(big, Encoding::kAscii);
  std::locale::global(previous);

  EXPECT_EQ(localised, plain);
  EXPECT_EQ(big_localised, big_plain);
  EXPECT_NE(big_plain.find("POLYGONS 1234 4936\n"), std::string::npos);
  EXPECT_NE(big_plain.find("1234.5 0 0\n"), std::string::npos);
}

// Accepts `budget` chunks, then refuses every further one.
class FailingSink final : public vtk::ByteSink {
 public:
  explicit FailingSink(int budget) : budget_(budget) {}
  bool Write(std::span<const char> bytes) override {
    ++calls_;
    largest_ = std::max(largest_, bytes.size());
    if (budget_ == 0)
      return false;
    --budget_;
    bytes_ += bytes.size();
    return true;
  }
  int calls() const { return calls_; }
  std::size_t bytes() const { return bytes_; }
  std::size_t largest() const { return largest_; }

 private:
  int budget_;
  int calls_ = 0;
  std::size_t bytes_ = 0;
  std::size_t largest_ = 0;
};

std::vector<ON_Mesh> LargeMeshes() {
  // About 3 MB in BINARY and more in ASCII: several chunks.
  std::vector<ON_3fPoint> points;
  std::vector<Triangle> triangles;
  for (int i = 0; i < 60000; ++i) {
    points.push_back({static_cast<float>(i) / 7.0f, 1.0f / static_cast<float>(i + 1), -1.5f});
  }
  for (int i = 0; i + 2 < 60000; ++i) {
    triangles.push_back({i, i + 1, i + 2});
  }
  return {MakeMesh(points, triangles), Tetrahedron(3)};
}

TEST(PolyDataWriter, HandsLargeOutputToTheSinkInChunks) {
  const auto meshes = LargeMeshes();
  const auto views = ViewsOf(meshes);
  const PolyDataPlan plan = PlanOf(views);
  for (Encoding encoding : {Encoding::kAscii, Encoding::kBinary}) {
    FailingSink sink(1000);
    ASSERT_TRUE(vtk::WritePolyData(plan, encoding, sink));
    EXPECT_GE(sink.calls(), 2);
    EXPECT_LE(sink.largest(), std::size_t{1} << 20);
    vtk::StringSink whole;
    ASSERT_TRUE(vtk::WritePolyData(plan, encoding, whole));
    EXPECT_EQ(sink.bytes(), whole.text().size());
  }
  // BINARY size: the keyword lines, 12 bytes a point, 16 a triangle plus 4 for its mesh number,
  // and one newline after each of the three blocks.
  vtk::StringSink binary;
  ASSERT_TRUE(vtk::WritePolyData(plan, Encoding::kBinary, binary));
  const std::size_t keywords =
      std::string(kTwoMeshesHeader).size() +
      std::string("BINARY\nDATASET POLYDATA\nPOINTS 60004 float\n").size() +
      std::string("POLYGONS 60002 240008\n").size() +
      std::string("CELL_DATA 60002\nSCALARS mesh_id int\nLOOKUP_TABLE default\n").size();
  EXPECT_EQ(binary.text().size(), keywords + 12 * 60004 + 20 * 60002 + 3);
}

TEST(PolyDataWriter, StopsAtTheFirstRefusedChunk) {
  const auto meshes = LargeMeshes();
  const auto views = ViewsOf(meshes);
  const PolyDataPlan plan = PlanOf(views);
  for (Encoding encoding : {Encoding::kAscii, Encoding::kBinary}) {
    for (int budget : {0, 1}) {
      FailingSink sink(budget);
      EXPECT_FALSE(vtk::WritePolyData(plan, encoding, sink));
      EXPECT_EQ(sink.calls(), budget + 1);
    }
  }
}

}  // namespace
}  // namespace zrlib::test
