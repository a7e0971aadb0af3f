#include "zrlib/vtk/polydata_plan.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

namespace zrlib::vtk {
namespace {

constexpr std::int64_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();

bool IsFinite(const ON_3fPoint& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Whether every coordinate is finite, in one pass without early exits (a float is not finite
// when its exponent bits are all ones); the caller looks for the first bad one only then.
bool AllFinite(std::span<const ON_3fPoint> vertices) {
  constexpr std::uint32_t kExponent = 0x7F800000u;
  std::uint32_t bad = 0;
  for (const ON_3fPoint& p : vertices) {
    bad |= static_cast<std::uint32_t>((std::bit_cast<std::uint32_t>(p.x) & kExponent) == kExponent);
    bad |= static_cast<std::uint32_t>((std::bit_cast<std::uint32_t>(p.y) & kExponent) == kExponent);
    bad |= static_cast<std::uint32_t>((std::bit_cast<std::uint32_t>(p.z) & kExponent) == kExponent);
  }
  return bad == 0;
}

// Whether every face names vertices in [0, vertex_count), in one pass without early exits;
// `quads` counts the faces that are quads. A triangle's fourth number repeats its third, so
// all four are checked alike; a negative number is a large one as unsigned.
bool AllVerticesExist(std::span<const ON_MeshFace> faces, std::uint32_t vertex_count,
                      std::int64_t& quads) {
  std::uint32_t bad = 0;
  std::int64_t quad_count = 0;
  for (const ON_MeshFace& face : faces) {
    const auto a = static_cast<std::uint32_t>(face.vi[0]);
    const auto b = static_cast<std::uint32_t>(face.vi[1]);
    const auto c = static_cast<std::uint32_t>(face.vi[2]);
    const auto d = static_cast<std::uint32_t>(face.vi[3]);
    bad |= static_cast<std::uint32_t>(a >= vertex_count) |
           static_cast<std::uint32_t>(b >= vertex_count) |
           static_cast<std::uint32_t>(c >= vertex_count) |
           static_cast<std::uint32_t>(d >= vertex_count);
    quad_count += static_cast<std::int64_t>(c != d);  // CornerCount(face) == 4, branch-free
  }
  quads = quad_count;
  return bad == 0;
}

std::string MissingVertexMessage(std::size_t mesh, std::size_t face, int vertex,
                                 std::size_t vertex_count) {
  return "Mesh " + std::to_string(mesh) + ", face " + std::to_string(face) + " uses vertex " +
         std::to_string(vertex) + ", but the mesh has only " + std::to_string(vertex_count) +
         (vertex_count == 1 ? " vertex" : " vertices");
}

// The largest float in the shortest form that reads back as it, as the files write it.
std::string LargestFloatText() {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, std::numeric_limits<float>::max()).ptr;
  return std::string(text, end);
}

// Names the vertex's first coordinate that is not finite and says what it is: NaN, or an
// infinity, which is what a coordinate beyond the float range becomes in a single-precision
// vertex (the model itself may well hold a finite number there).
std::string NotFiniteMessage(std::size_t mesh, std::size_t vertex, const ON_3fPoint& p) {
  const float value = !std::isfinite(p.x) ? p.x : !std::isfinite(p.y) ? p.y : p.z;
  const char* axis = !std::isfinite(p.x) ? "an x" : !std::isfinite(p.y) ? "a y" : "a z";
  const std::string what = std::isnan(value)
                               ? " coordinate that is not a number (NaN)"
                               : std::string(" coordinate beyond the range of a VTK float (") +
                                     (value < 0 ? "below -" : "above ") + LargestFloatText() + ")";
  return "Mesh " + std::to_string(mesh) + ", vertex " + std::to_string(vertex) + " has " + axis +
         what;
}

std::string TooManyPointsMessage(std::int64_t points) {
  return "The meshes hold too many vertices for a VTK file (" + std::to_string(points) +
         "; at most " + std::to_string(kMaxInt32) + ")";
}

std::string TooManyFacesMessage(std::int64_t list_size) {
  return "The meshes hold too many faces for a VTK file (their polygon list needs " +
         std::to_string(list_size) + " numbers; at most " + std::to_string(kMaxInt32) + ")";
}

}  // namespace

marlin::Expected<PolyDataPlan> PolyDataPlan::Check(std::span<const MeshInput> meshes) {
  if (meshes.size() > static_cast<std::size_t>(kMaxInt32)) {
    return marlin::Error{"The collection holds too many meshes for a VTK file (" +
                         std::to_string(meshes.size()) + ")"};
  }
  // The counts first, before a single vertex is looked at. Sums in 64 bits: each mesh's
  // counts fit an int, their sum need not; checked per mesh, so the sums cannot overflow.
  std::int64_t points = 0;
  std::int64_t cells = 0;
  std::int64_t list_size = 0;
  for (const MeshInput& mesh : meshes) {
    points += static_cast<std::int64_t>(mesh.vertices.size());
    cells += static_cast<std::int64_t>(mesh.faces.size());
    // A triangle takes 4 numbers in the polygon list, a quad 5: at least 4 per face.
    list_size += 4 * static_cast<std::int64_t>(mesh.faces.size());
    if (points > kMaxInt32) {
      return marlin::Error{TooManyPointsMessage(points)};
    }
    if (list_size > kMaxInt32) {
      return marlin::Error{TooManyFacesMessage(list_size)};
    }
  }

  for (std::size_t m = 0; m < meshes.size(); ++m) {
    const MeshInput& mesh = meshes[m];
    const std::size_t vertex_count = mesh.vertices.size();
    std::int64_t quads = 0;
    // A quad takes one more number in the polygon list than a triangle.
    if (AllFinite(mesh.vertices) &&
        AllVerticesExist(mesh.faces, static_cast<std::uint32_t>(vertex_count), quads) &&
        list_size + quads <= kMaxInt32) {
      list_size += quads;
      continue;
    }
    // Something is wrong: find the first fault, in order, to name it.
    for (std::size_t v = 0; v < vertex_count; ++v) {
      if (!IsFinite(mesh.vertices[v])) {
        return marlin::Error{NotFiniteMessage(m, v, mesh.vertices[v])};
      }
    }
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
      const ON_MeshFace& face = mesh.faces[f];
      const int corners = CornerCount(face);
      for (int c = 0; c < corners; ++c) {
        const int vertex = face.vi[c];
        if (vertex < 0 || static_cast<std::size_t>(vertex) >= vertex_count) {
          return marlin::Error{MissingVertexMessage(m, f, vertex, vertex_count)};
        }
      }
      if (corners == 4) {
        ++list_size;
        if (list_size > kMaxInt32) {
          return marlin::Error{TooManyFacesMessage(list_size)};
        }
      }
    }
  }
  return PolyDataPlan(meshes, static_cast<std::int32_t>(points), static_cast<std::int32_t>(cells),
                      static_cast<std::int32_t>(list_size));
}

}  // namespace zrlib::vtk
