/*
 * Checks the bytes that WritePolyData hands to a ByteSink, in ASCII and in BINARY. Meshes become
 * views, PlanOf turns the views into a plan, and the writer sends the plan to a sink that
 * collects, counts, refuses or throws. Expected output is spelled out or assembled here from the
 * meshes, so a mistake in the writer is not repeated in the expectation. Larger mesh sets exercise
 * the division into chunks and the use of several threads. Meshes and views must stay alive until
 * writing is done.
 */
#include "zrlib/vtk/polydata_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include "expected_testing.h"
#include "mesh_builder.h"

namespace zrlib::test {
namespace {

using vtk::Encoding;
using vtk::PolyDataPlan;

// Only for meshes that pass the check: EXPECT_TRUE records a failure but does not stop, and the
// result is dereferenced right after it.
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
  // Appends a quad behind the triangle, so the second mesh mixes both cell sizes.
  second.SetQuad(1, 0, 1, 2, 3);
  return {MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}), second};
}

constexpr const char* kTwoMeshesHeader =
    "# vtk DataFile Version 4.2\n"
    "ZRLib80 mesh export\n";

TEST(PolyDataWriter, WritesAsciiInTheClassicLayout) {
  // The second mesh's vertices follow the three of the first, so its indices grow by 3: {2, 1, 0}
  // becomes "5 4 3". The list size is 4 + 4 + 5 = 13, counting the leading corner count of each
  // polygon.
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
  // The highest byte goes first whatever the byte order of the machine: 3 becomes 00 00 00 03.
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += static_cast<char>((v >> shift) & 0xFF);
  }
}
void AppendFloats(std::string& out, std::initializer_list<float> values) {
  // The bit pattern is copied, so -0.0f keeps its sign and becomes 80 00 00 00.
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
  // The leading newline ends the block of points; the bytes before it have no separators of their
  // own.
  expected += "\nPOLYGONS 3 13\n";
  AppendInts(expected, {3, 0, 1, 2, 3, 5, 4, 3, 4, 3, 4, 5, 6});
  expected += "\nCELL_DATA 3\nSCALARS mesh_id int\nLOOKUP_TABLE default\n";
  AppendInts(expected, {0, 1, 1});
  expected += "\n";
  EXPECT_EQ(Write(TwoMeshes(), Encoding::kBinary), expected);
}

TEST(PolyDataWriter, WritesAnEmptyDataSetForAnEmptyCollection) {
  // Each % marks the end of a data block. An empty block adds nothing in ASCII but still has its
  // closing newline in BINARY, and the keyword lines stay even when the counts are 0.
  const std::string tail =
      "DATASET POLYDATA\nPOINTS 0 float\n%POLYGONS 0 0\n%CELL_DATA 0\nSCALARS mesh_id "
      "int\nLOOKUP_TABLE default\n%";
  auto expected = [&](const std::string& end_of_block) {
    std::string text = tail;
    // The search restarts from the beginning each time, which ends only because the replacement
    // contains no % itself.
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
  // Ten faces of mesh 0 and four of mesh 1 give 14 numbers: nine on the first line and five on the
  // second, which mixes both meshes.
  std::vector<Triangle> triangles(10, Triangle{0, 1, 2});
  const std::vector<ON_Mesh> meshes = {MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, triangles),
                                       Tetrahedron(1)};
  const std::string text = Write(meshes, Encoding::kAscii);
  // 21 is the length of "LOOKUP_TABLE default\n", so the rest of the text is the mesh numbers
  // alone.
  const std::string ids = text.substr(text.find("LOOKUP_TABLE default\n") + 21);
  EXPECT_EQ(ids, "0 0 0 0 0 0 0 0 0\n0 1 1 1 1\n");
}

// A decimal comma in the process's locale must not reach the file.
struct CommaNumbers : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character with value 3 asks for groups of three digits, so a stream using this locale
  // would print 1234.5 as "1.234,5".
  std::string do_grouping() const override { return "\3"; }
};

TEST(PolyDataWriter, IgnoresTheProcessLocale) {
  const std::string plain = Write(TwoMeshes(), Encoding::kAscii);
  // 1234 faces and the coordinate 1234.5 are large enough for digit grouping to show; the small
  // meshes would reveal only the decimal comma.
  std::vector<Triangle> many(1234, Triangle{0, 1, 2});
  const std::vector<ON_Mesh> big = {MakeMesh({{1234.5f, 0, 0}, {1, 0, 0}, {0, 1, 0}}, many)};
  const std::string big_plain = Write(big, Encoding::kAscii);

  // The new locale takes ownership of the facet. Streams created from here on start with this
  // global locale, which is how it could reach the writer.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
  const std::string localised = Write(TwoMeshes(), Encoding::kAscii);
  const std::string big_localised = Write(big, Encoding::kAscii);
  // Restored before the comparisons, so that failure messages and later tests do not run under the
  // changed locale.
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
    // Counted before the budget is looked at, so the refused call is included: a budget of 2 ends
    // with calls() at 3, while bytes() covers only the two accepted chunks.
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
  // Gives 59998 triangles; with the tetrahedron the totals are 60004 points and 60002 faces, the
  // numbers expected in the keyword lines.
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
    // The budget is meant to be larger than the number of chunks, so here the sink only counts.
    FailingSink sink(1000);
    ASSERT_TRUE(vtk::WritePolyData(plan, encoding, sink));
    EXPECT_GE(sink.calls(), 2);
    EXPECT_LE(sink.largest(), std::size_t{1} << 20);
    vtk::StringSink whole;
    ASSERT_TRUE(vtk::WritePolyData(plan, encoding, whole));
    // Equal totals show that the chunks together make up the whole output.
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
    for (unsigned threads : {1u, 2u, 4u}) {
      // The output must have more than five chunks in both encodings, or a budget of 5 would let
      // the write succeed.
      for (int budget : {0, 1, 2, 5}) {
        FailingSink sink(budget);
        EXPECT_FALSE(vtk::WritePolyData(plan, encoding, sink, threads));
        // One refused call and none after it, also when several threads prepare the data.
        EXPECT_EQ(sink.calls(), budget + 1);
      }
    }
  }
}

// Meshes whose lists each fill several of the writer's 1 MB blocks in both encodings, with
// empty meshes between them, so that blocks start inside a mesh, at its first item and right
// after an empty one.
std::vector<ON_Mesh> BlockSpanningMeshes() {
  std::vector<ON_Mesh> meshes;
  // Size 0 gives an empty mesh and size 3 a single triangle. The last mesh has faces, so the
  // highest mesh number, 6, appears in the output.
  for (int size : {120000, 0, 3, 60000, 0, 0, 30001}) {
    std::vector<ON_3fPoint> points;
    std::vector<Triangle> triangles;
    for (int i = 0; i < size; ++i) {
      points.push_back({static_cast<float>(i) / 3.0f, static_cast<float>(size), -1.0f / (i + 1)});
    }
    for (int i = 0; i + 2 < size; ++i) {
      triangles.push_back({i + 2, i, i + 1});
    }
    meshes.push_back(MakeMesh(points, triangles));
  }
  // Face 5 already exists, so this replaces a triangle and leaves the face count alone. The list
  // grows by one number, and positions behind this face can no longer be found by counting four
  // numbers per face.
  meshes[3].SetQuad(5, 0, 1, 2, 3);
  return meshes;
}

TEST(PolyDataWriter, WritesTheSameBytesOnAnyNumberOfThreads) {
  const auto meshes = BlockSpanningMeshes();
  const auto views = ViewsOf(meshes);
  const PolyDataPlan plan = PlanOf(views);

  // BINARY built here mesh by mesh, apart from the writer's blocks.
  std::string expected = std::string(kTwoMeshesHeader) + "BINARY\nDATASET POLYDATA\nPOINTS " +
                         std::to_string(plan.point_count()) + " float\n";
  for (const ON_Mesh& mesh : meshes) {
    for (int i = 0; i < mesh.VertexCount(); ++i) {
      AppendFloats(expected, {mesh.m_V[i].x, mesh.m_V[i].y, mesh.m_V[i].z});
    }
  }
  expected += "\nPOLYGONS " + std::to_string(plan.cell_count()) + " " +
              std::to_string(plan.cell_list_size()) + "\n";
  // Counts the points of the meshes already handled; the mesh of size 3, for example, starts at
  // 120000.
  int first_point = 0;
  for (const ON_Mesh& mesh : meshes) {
    for (int f = 0; f < mesh.FaceCount(); ++f) {
      const ON_MeshFace& face = mesh.m_F[f];
      const int corners = face.IsTriangle() ? 3 : 4;
      AppendInts(expected, {corners});
      for (int c = 0; c < corners; ++c) {
        AppendInts(expected, {first_point + face.vi[c]});
      }
    }
    // Moved on only after the mesh's own faces, whose indices are relative to its first point.
    first_point += mesh.VertexCount();
  }
  expected += "\nCELL_DATA " + std::to_string(plan.cell_count()) +
              "\nSCALARS mesh_id int\nLOOKUP_TABLE default\n";
  for (std::size_t m = 0; m < meshes.size(); ++m) {
    for (int f = 0; f < meshes[m].FaceCount(); ++f) {
      // The number is the position in the collection, empty meshes included, so only 0, 2, 3 and 6
      // occur.
      AppendInts(expected, {static_cast<std::int32_t>(m)});
    }
  }
  expected += "\n";

  std::string ascii_one_thread;
  // One thread must come first, because its ASCII text is the reference for the other counts.
  for (unsigned threads : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(threads);
    vtk::StringSink binary;
    ASSERT_TRUE(vtk::WritePolyData(plan, Encoding::kBinary, binary, threads));
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of binary data.
    EXPECT_TRUE(binary.text() == expected);
    vtk::StringSink ascii;
    ASSERT_TRUE(vtk::WritePolyData(plan, Encoding::kAscii, ascii, threads));
    if (threads == 1) {
      ascii_one_thread = ascii.text();
    } else {
      EXPECT_TRUE(ascii.text() == ascii_one_thread);
    }
  }

  // The mesh numbers keep nine to a line across the blocks, the last line shorter.
  const std::string ids =
      ascii_one_thread.substr(ascii_one_thread.find("LOOKUP_TABLE default\n") + 21);
  std::size_t lines = 0;
  std::size_t numbers = 0;
  for (std::size_t start = 0; start < ids.size(); ++lines) {
    const std::size_t end = ids.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    // Numbers are separated by single spaces, so a line holds one more number than it has spaces.
    const std::size_t in_line =
        static_cast<std::size_t>(std::count(ids.begin() + start, ids.begin() + end, ' ')) + 1;
    // Only a line with text behind it must be full; the last may hold fewer than nine.
    if (end + 1 < ids.size()) {
      ASSERT_EQ(in_line, 9u) << "line " << lines;
    }
    numbers += in_line;
    start = end + 1;
  }
  // Catches numbers lost or repeated where two blocks meet, which full lines alone would not show.
  EXPECT_EQ(numbers, static_cast<std::size_t>(plan.cell_count()));
  EXPECT_EQ(ids.substr(ids.size() - 2), "6\n");
}

// Throws at the second chunk, as a sink whose memory runs out would.
class ThrowingSink final : public vtk::ByteSink {
 public:
  bool Write(std::span<const char>) override {
    // The first chunk is accepted, so the exception arrives while the writer is in the middle of
    // its output.
    if (++calls_ == 2) {
      throw std::runtime_error("sink failed");
    }
    return true;
  }

 private:
  int calls_ = 0;
};

TEST(PolyDataWriter, EndsItsThreadsWhenTheSinkThrows) {
  const auto meshes = BlockSpanningMeshes();
  const auto views = ViewsOf(meshes);
  const PolyDataPlan plan = PlanOf(views);
  for (Encoding encoding : {Encoding::kAscii, Encoding::kBinary}) {
    ThrowingSink sink;
    // The sink's exception must reach the caller unchanged in type, even with two threads at work.
    EXPECT_THROW((void)vtk::WritePolyData(plan, encoding, sink, 2), std::runtime_error);
  }
}

}  // namespace
}  // namespace zrlib::test
