// Expands the triangulated index array of a 3D tessellation into triangles, following each
// face record's layout: triangles, fans and strips; a normal entry per corner, one per
// triangle or entity, or none at all when the tessellation stores no normals; texture
// entries per vertex as the face record says (at least one in a textured layout).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include <A3DSDKIncludes.h>
#include <opennurbs.h>

struct TriangulatedIndexData {
  std::span<const A3DUns32> indices;
  std::span<const A3DTessFaceData> faces;
  // False when normals must be recalculated: the index array then has no normal entries.
  bool has_normal_entries;
  A3DUns32 point_count;
};

// Appends the triangles of every face, in face order, to a mesh's face list (a triangle
// repeats its third corner), reserving room for all of them first from the face records'
// sizes.
// - A point entry is the offset of the point's x value: a multiple of 3 naming a stored point
//   (point number = entry / 3). Normal and texture entries are passed over.
// - Only one-normal fans and strips keep flags in the high bits of their point counts.
// - Faces are read in order and never share entries. Where normals must be recalculated, a
//   stored start that still counts the absent normal entries of the face before it is read
//   as that face's end.
// - Without face records the whole array is read as triangles, with a normal entry before
//   each corner when normals are stored; a trailing incomplete triangle is not read.
// Returns false, leaving `faces` unspecified, when an entry names a point the tessellation
// does not have, a face starts inside the stretch of the face before it, a stretch runs past
// the array, a layout is unknown or the faces would be more than a mesh can count.
bool ExpandTriangulatedFaces(const TriangulatedIndexData& data, ON_SimpleArray<ON_MeshFace>& faces);

// How many triangles ExpandTriangulatedFaces appends to an empty list, checked entry by entry
// exactly as it checks them but without storing one; nothing where it would return false.
std::optional<size_t> CountExpandedTriangles(const TriangulatedIndexData& data);
