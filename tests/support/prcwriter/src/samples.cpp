#include "prcwriter/samples.h"

#include "prcwriter/face_builder.h"

namespace prcwriter {
namespace {

std::vector<Vec3> GridPoints(int columns, int rows) {
  std::vector<Vec3> points;
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      points.push_back({static_cast<double>(i), static_cast<double>(j), 0.25 * i * j});
    }
  }
  return points;
}

// Faces for a 4 x 3 grid: points 0..3 in row 0, 4..7 in row 1, 8..11 in row 2.
std::vector<FaceSpec> Faces() {
  const std::vector<std::array<uint32_t, 3>> two = {{0, 1, 4}, {1, 5, 4}};
  const std::vector<uint32_t> fan = {5, 1, 2, 6, 10};
  const std::vector<uint32_t> strip = {4, 0, 5, 1, 6};
  std::vector<FaceSpec> faces;
  for (bool textured : {false, true}) {
    for (bool oneNormal : {false, true}) {
      const EntityOptions o{oneNormal, textured, false};
      const EntityOptions single{oneNormal, textured, oneNormal};
      faces.push_back({.entities = {Triangles(two, o)}});
      faces.push_back({.entities = {Fan(fan, single)}});
      faces.push_back({.entities = {Strip(strip, o)}});
    }
  }
  faces.push_back({.entities = {Strip({8, 4, 9, 5}), Fan({6, 2, 3, 7}), Triangles({{10, 11, 7}})}});
  return faces;
}

Tess3D LayoutTess(bool normals) {
  Tess3D tess = MeshTess(GridPoints(4, 3), normals, true);
  for (const FaceSpec& face : Faces()) {
    AppendFace(tess, face);
  }
  return tess;
}

Tess3D OneTriangle(double offset) {
  Tess3D tess = MeshTess({{offset, 0, 0}, {offset + 1, 0, 0}, {offset, 1, 0}}, false, false);
  AppendFace(tess, {.entities = {Triangles({{0, 1, 2}})}});
  return tess;
}

// A fan of `points` points around the origin, the first one at the origin.
Tess3D FanMarker(uint32_t points) {
  std::vector<Vec3> corners{{0, 0, 0}};
  std::vector<uint32_t> fan{0};
  for (uint32_t i = 1; i < points; ++i) {
    corners.push_back({1.0, static_cast<double>(i), 0});
    fan.push_back(i);
  }
  Tess3D tess = MeshTess(corners, false, false);
  AppendFace(tess, {.entities = {Fan(fan)}});
  return tess;
}

}  // namespace

std::vector<FaceSpec> LayoutFaces() {
  return Faces();
}

Model LayoutsSample() {
  Model model;
  FileStructure& fs = model.AddFileStructure();
  const uint32_t withNormals = fs.AddTessellation(LayoutTess(true));
  const uint32_t withoutNormals = fs.AddTessellation(LayoutTess(false));
  const uint32_t part = fs.AddPart({.name = "layouts",
                                    .items = {PolyBrep(withNormals, {}, "with normals"),
                                              PolyBrep(withoutNormals, {}, "without normals")}});
  model.AddRoot(fs.Ref(fs.AddOccurrence({.name = "root", .part = part})));
  return model;
}

Model AssemblySample() {
  Model model;
  FileStructure& fs = model.AddFileStructure();
  const uint32_t t0 = fs.AddTessellation(OneTriangle(0));
  const uint32_t t1 = fs.AddTessellation(OneTriangle(10));
  const uint32_t t2 = fs.AddTessellation(OneTriangle(20));
  const uint32_t cs0 = fs.AddCoordinateSystem(Cartesian{.origin = Vec3{1, 2, 3}}, "cs0");
  const uint32_t cs1 = fs.AddCoordinateSystem(Translation(0, 0, 5), "cs1");
  const uint32_t part = fs.AddPart(
      {.name = "P",
       .boxMax = {21, 1, 5},
       .items = {PolyBrep(t0, cs0, "item0"),
                 Set({PolyBrep(t1, {}, "item1"), Set({PolyBrep(t2, {}, "item2")}, "inner")},
                     "outer", cs1)}});
  const uint32_t e = fs.AddOccurrence({.name = "E"});
  const uint32_t a =
      fs.AddOccurrence({.name = "A",
                        .part = part,
                        .externalData = fs.Ref(e),
                        .location = Cartesian{.origin = Vec3{100, 0, 0},
                                              .axes = {{Vec3{0, 1, 0}, Vec3{-1, 0, 0}}}}});
  const uint32_t b =
      fs.AddOccurrence({.name = "B", .prototype = fs.Ref(a), .location = Translation(0, 200, 0)});
  model.AddRoot(fs.Ref(fs.AddOccurrence({.name = "root", .sons = {a, b}})));
  return model;
}

Model MultiFileStructureSample() {
  Model model;
  FileStructure& first = model.AddFileStructure();
  FileStructure& second = model.AddFileStructure();
  Tess3D tess = MeshTess({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, false, false);
  AppendFace(tess, {.entities = {Triangles({{0, 1, 2}, {0, 2, 3}})}});
  const uint32_t part =
      second.AddPart({.name = "square", .items = {PolyBrep(second.AddTessellation(tess))}});
  const uint32_t x = second.AddOccurrence({.name = "X", .part = part});
  const uint32_t s = first.AddOccurrence({.name = "S", .prototype = second.Ref(x)});
  model.AddRoot(first.Ref(first.AddOccurrence({.name = "root", .sons = {s}})));
  return model;
}

Model CycleSample() {
  Model model;
  FileStructure& fs = model.AddFileStructure();
  const uint32_t part =
      fs.AddPart({.name = "tri", .items = {PolyBrep(fs.AddTessellation(OneTriangle(0)))}});
  fs.AddOccurrence({.name = "loop0", .part = part, .sons = {1}});
  fs.AddOccurrence({.name = "loop1", .sons = {0}});
  fs.rootOccurrence = 0;
  model.AddRoot(fs.Ref(0));
  return model;
}

Model OtherTessellationsSample() {
  Model model;
  FileStructure& fs = model.AddFileStructure();
  WireTess wire;
  wire.coordinates = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  AddPolyline(wire, {0, 1, 2}, kWireIsClosing);
  AddPolyline(wire, {2, 3});
  const uint32_t w = fs.AddTessellation(wire);
  fs.AddTessellation(MarkupTess{.coordinates = {0, 0, 0, 1, 1, 1},
                                .codes = {3, 7},
                                .texts = {"note"},
                                .label = "label",
                                .behaviour = 1});
  const uint32_t c = fs.AddTessellation(CompressedTessPlaceholder{});
  const uint32_t t = fs.AddTessellation(OneTriangle(0));
  const uint32_t part = fs.AddPart(
      {.name = "others",
       .items = {PolyWire(w, "wire"), PolyBrep(c, {}, "compressed"), PolyBrep(t, {}, "mesh")}});
  model.AddRoot(fs.Ref(fs.AddOccurrence({.name = "root", .part = part})));
  return model;
}

Model InstanceOverridesSample() {
  Model model;
  FileStructure& fs = model.AddFileStructure();
  const uint32_t bolt = fs.AddOccurrence(
      {.name = "bolt",
       .part =
           fs.AddPart({.name = "bolt", .items = {PolyBrep(fs.AddTessellation(FanMarker(3)))}})});
  const uint32_t plate = fs.AddOccurrence(
      {.name = "plate",
       .part =
           fs.AddPart({.name = "plate", .items = {PolyBrep(fs.AddTessellation(FanMarker(4)))}})});
  const auto place = [&](const char* name, uint32_t prototype, double y) {
    return fs.AddOccurrence(
        {.name = name, .prototype = fs.Ref(prototype), .location = Translation(0, y, 0)});
  };
  const uint32_t bracket = fs.AddOccurrence(
      {.name = "bracket", .sons = {place("bolt", bolt, 10), place("plate", plate, -10)}});
  const uint32_t first = fs.AddOccurrence(
      {.name = "bracket 1", .prototype = fs.Ref(bracket), .location = Translation(100, 0, 0)});
  const uint32_t second =
      fs.AddOccurrence({.name = "bracket 2",
                        .prototype = fs.Ref(bracket),
                        .sons = {place("bolt", bolt, 30), place("plate", plate, -30)},
                        .location = Translation(200, 0, 0)});
  model.AddRoot(fs.Ref(fs.AddOccurrence({.name = "root", .sons = {first, second}})));
  return model;
}

}  // namespace prcwriter
