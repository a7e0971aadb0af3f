// Small ready-made models that exercise one feature group each. Their contents are stated
// next to each function so that tests can check what a reader gives for them.
#pragma once

#include <vector>

#include "prcwriter/face_builder.h"
#include "prcwriter/model.h"

namespace prcwriter {

// One FS, two 3D tessellations on a 4 x 3 grid of 12 points (each referenced by a
// PolyBrepModel of one part under one root occurrence):
//   tessellation 0: normals and uvs per point; tessellation 1: no normals (must recalculate).
// Each has the same 13 faces: one per layout flag of the twelve (two triangles, or one fan or
// strip of 5 points = 3 triangles) and a last face mixing a strip, a fan and triangles.
// LayoutFaces() gives the faces; ExpectedTriangles() their triangles.
Model LayoutsSample();
std::vector<FaceSpec> LayoutFaces();

// One FS with an assembly: root (last occurrence) with sons A and B; A places part P with
// a Cartesian location (translate + rotate), B is an instance of A (prototype) with a general
// location; A also has external data E. Part P holds a PolyBrepModel with coordinate system 0
// (Cartesian translate) and a Set with coordinate system 1 (general) holding a PolyBrepModel
// and a nested Set with another PolyBrepModel. Three tessellations of one triangle each.
Model AssemblySample();

// Two file structures: FS 1 holds a tessellation (4 points, 2 triangles), a part and
// occurrence X; FS 0's root has son S, and S has prototype X in FS 1 (by UUID).
Model MultiFileStructureSample();

// One FS with instanced sub-assemblies. Parts "bolt" (a fan of 3 points, 1 triangle) and
// "plate" (a fan of 4 points, 2 triangles), each the part of a reference occurrence without a
// location; every fan's first point is the origin. Sub-assembly "bracket" (no location) has
// sons placing the bolt at y = 10 and the plate at y = -10 (instances of the references). The
// root has two instances of the bracket: "bracket 1" at x = 100 without sons of its own, and
// "bracket 2" at x = 200 whose own sons place the bolt at y = 30 and the plate at y = -30,
// overriding the bracket's. Resolved, the four placed parts are: bolt (100, 10, 0), plate
// (100, -10, 0), bolt (200, 30, 0), plate (200, -30, 0).
Model InstanceOverridesSample();

// Occurrences 0 and 1 are each other's son; occurrence 0 is the root.
Model CycleSample();

// Tessellations: 0 a wire (175) of 2 polylines, 1 a markup (176), 2 an empty highly
// compressed tessellation (173), 3 a 3D tessellation with 1 triangle; items: PolyWire -> 0,
// PolyBrepModel -> 2, PolyBrepModel -> 3.
Model OtherTessellationsSample();

}  // namespace prcwriter
