#include "prc/triangulate.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "prc/type_codes.h"

namespace prc {
namespace {

enum class Shape { kTriangles, kFan, kStrip };

struct Kind {
  std::uint32_t bit;
  Shape shape;
  bool one_normal;
  bool textured;
};

// Every layout bit that carries triangles, in the order a face stores them.
constexpr Kind kKinds[] = {
    {layout::kTriangle, Shape::kTriangles, false, false},
    {layout::kTriangleFan, Shape::kFan, false, false},
    {layout::kTriangleStripe, Shape::kStrip, false, false},
    {layout::kTriangleOneNormal, Shape::kTriangles, true, false},
    {layout::kTriangleFanOneNormal, Shape::kFan, true, false},
    {layout::kTriangleStripeOneNormal, Shape::kStrip, true, false},
    {layout::kTriangleTextured, Shape::kTriangles, false, true},
    {layout::kTriangleFanTextured, Shape::kFan, false, true},
    {layout::kTriangleStripeTextured, Shape::kStrip, false, true},
    {layout::kTriangleOneNormalTextured, Shape::kTriangles, true, true},
    {layout::kTriangleFanOneNormalTextured, Shape::kFan, true, true},
    {layout::kTriangleStripeOneNormalTextured, Shape::kStrip, true, true},
};

constexpr std::uint32_t kSupportedBits = 0xEEEE;

constexpr std::uint32_t kNone = ~std::uint32_t{0};

std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

struct Corner {
  std::uint32_t point;
  std::uint32_t normal;
  std::uint32_t texture;
};

class FaceExpander {
 public:
  FaceExpander(const Tess3D& tess, TriangleSet& out)
      : tess_(tess),
        out_(out),
        has_normals_(!tess.must_recalculate_normals),
        point_count_(tess.coordinates.size() / 3),
        normal_count_(tess.normals.size() / 3) {}

  // Expands `face` (number `index`) from entry `start`; returns the entry after its stretch.
  std::size_t expand(std::size_t index, const TessFace& face, std::size_t start) {
    face_index_ = index;
    absent_normals_ = 0;
    const std::uint32_t flags = face.used_entities_flag;
    if (flags & ~kSupportedBits) {
      fail("uses unsupported tessellation layout " + hex(flags));
    }
    texture_entries_ = std::max<std::uint32_t>(1, face.number_of_texture_coordinate_indexes);
    pos_ = start;
    next_size_ = 0;
    ExpandedFace expanded{flags, out_.points.size(), 0};
    for (const Kind& kind : kKinds) {
      if (flags & kind.bit) {
        expand_kind(face, kind);
      }
    }
    expanded.triangle_count = out_.points.size() - expanded.first_triangle;
    out_.faces.push_back(expanded);
    return pos_;
  }

  // Normal entries the last face would have had if the tessellation stored normals.
  std::size_t absent_normals() const { return absent_normals_; }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw FormatError("tessellation face " + std::to_string(face_index_) + " " + what);
  }

  std::uint32_t take_size(const TessFace& face) {
    if (next_size_ >= face.sizes_triangulated.size()) {
      fail("has fewer triangulated sizes than its layout needs");
    }
    return face.sizes_triangulated[next_size_++];
  }

  std::uint32_t entry() {
    if (pos_ >= tess_.triangulated_indices.size()) {
      fail("runs past the end of the triangulated index array (" +
           std::to_string(tess_.triangulated_indices.size()) + " entries)");
    }
    return tess_.triangulated_indices[pos_++];
  }

  std::uint32_t point_entry() {
    const std::uint32_t e = entry();
    if (e % 3 != 0 || e / 3 >= point_count_) {
      fail("names missing point entry " + std::to_string(e) + " (" + std::to_string(point_count_) +
           " points)");
    }
    return e / 3;
  }

  // The normal of a corner, triangle or entity: an entry when normals are stored, else none.
  std::uint32_t normal_entry() {
    if (!has_normals_) {
      ++absent_normals_;
      return kNone;
    }
    // Normals are not needed for the triangles: one the tessellation does not have is marked
    // absent, as prc-info and the export read the same triangles either way.
    const std::uint32_t e = entry();
    return e % 3 == 0 && e / 3 < normal_count_ ? e / 3 : kNone;
  }

  std::uint32_t texture_entries() {
    std::uint32_t first = kNone;
    for (std::uint32_t i = 0; i < texture_entries_; ++i) {
      const std::uint32_t e = entry();
      if (i == 0 && e < tess_.texture_coordinates.size()) {
        first = e;
      }
    }
    any_texture_ = true;
    return first;
  }

  // One corner whose normal (if any) is `shared` or read here when `own_normal`.
  Corner corner(const Kind& kind, bool own_normal, std::uint32_t shared) {
    Corner c{kNone, shared, kNone};
    if (own_normal) {
      c.normal = normal_entry();
    }
    if (kind.textured) {
      c.texture = texture_entries();
    }
    c.point = point_entry();
    return c;
  }

  void emit(const Corner& a, const Corner& b, const Corner& c) {
    out_.points.push_back({a.point, b.point, c.point});
    corner_normals_.push_back({a.normal, b.normal, c.normal});
    corner_textures_.push_back({a.texture, b.texture, c.texture});
  }

  void expand_kind(const TessFace& face, const Kind& kind) {
    if (kind.shape == Shape::kTriangles) {
      const std::uint32_t count = take_size(face);
      for (std::uint32_t t = 0; t < count; ++t) {
        if (kind.one_normal) {
          const std::uint32_t normal = normal_entry();
          const Corner a = corner(kind, false, normal);
          const Corner b = corner(kind, false, normal);
          const Corner c = corner(kind, false, normal);
          emit(a, b, c);
        } else {
          const Corner a = corner(kind, true, kNone);
          const Corner b = corner(kind, true, kNone);
          const Corner c = corner(kind, true, kNone);
          emit(a, b, c);
        }
      }
      return;
    }
    const std::uint32_t strands = take_size(face);
    for (std::uint32_t s = 0; s < strands; ++s) {
      // Only one-normal entities keep flags in the high bits of their point count.
      const std::uint32_t raw = take_size(face);
      const std::uint32_t n = kind.one_normal ? raw & layout::kCountMask : raw;
      const bool single = kind.one_normal && (raw & layout::kNormalSingle);
      // A single normal comes before the entity's first point: an empty entity has none.
      const std::uint32_t shared = single && n > 0 ? normal_entry() : kNone;
      strand_.clear();
      for (std::uint32_t i = 0; i < n; ++i) {
        strand_.push_back(corner(kind, !single, shared));
      }
      for (std::uint32_t i = 0; i + 2 < n; ++i) {
        if (kind.shape == Shape::kFan) {
          emit(strand_[0], strand_[i + 1], strand_[i + 2]);
        } else if (i % 2 == 0) {
          emit(strand_[i], strand_[i + 1], strand_[i + 2]);
        } else {
          emit(strand_[i + 1], strand_[i], strand_[i + 2]);
        }
      }
    }
  }

 public:
  void finish() {
    if (has_normals_) {
      out_.normals = std::move(corner_normals_);
    }
    if (any_texture_) {
      out_.textures = std::move(corner_textures_);
    }
  }

 private:
  const Tess3D& tess_;
  TriangleSet& out_;
  bool has_normals_;
  std::size_t point_count_;
  std::size_t normal_count_;
  std::size_t face_index_ = 0;
  std::size_t absent_normals_ = 0;
  std::uint32_t texture_entries_ = 1;
  std::size_t pos_ = 0;
  std::size_t next_size_ = 0;
  bool any_texture_ = false;
  std::vector<Corner> strand_;
  std::vector<std::array<std::uint32_t, 3>> corner_normals_;
  std::vector<std::array<std::uint32_t, 3>> corner_textures_;
};

// Without face records the whole array is plain triangles, with a normal entry before each
// corner when normals are stored; a trailing incomplete triangle is not read.
TessFace plain_triangles(const Tess3D& tess) {
  const std::size_t per_triangle = tess.must_recalculate_normals ? 3 : 6;
  TessFace face;
  face.used_entities_flag = layout::kTriangle;
  const std::size_t count = tess.triangulated_indices.size() / per_triangle;
  face.sizes_triangulated = {static_cast<std::uint32_t>(std::min<std::size_t>(count, kNone))};
  return face;
}

}  // namespace

Expected<TriangleSet> expand_triangles(const Tess3D& tess) {
  TriangleSet out;
  try {
    FaceExpander expander(tess, out);
    if (tess.faces.empty()) {
      expander.expand(0, plain_triangles(tess), 0);
    }
    std::size_t running = 0;       // the entry after the previous face's stretch
    std::size_t counted_next = 0;  // where a writer counting absent normals puts the next face
    for (std::size_t f = 0; f < tess.faces.size(); ++f) {
      const TessFace& face = tess.faces[f];
      std::size_t start = face.start_triangulated;
      // Some writers store starts that still count the normal entries a tessellation without
      // normals leaves out; such a start is where the previous face really ends.
      if (tess.must_recalculate_normals && start != running && start == counted_next) {
        start = running;
      }
      if (start < running) {
        throw FormatError("tessellation face " + std::to_string(f) + " starts at entry " +
                          std::to_string(start) + ", inside the stretch of the face before it");
      }
      const std::size_t end = expander.expand(f, face, start);
      counted_next = face.start_triangulated + (end - start) + expander.absent_normals();
      running = end;
    }
    expander.finish();
  } catch (const FormatError& e) {
    return Error{e.what()};
  } catch (const std::bad_alloc&) {
    return Error{"out of memory while expanding a tessellation"};
  }
  return out;
}

std::size_t count_triangles(const Tess3D& tess) {
  std::size_t total = 0;
  const std::vector<TessFace> plain =
      tess.faces.empty() ? std::vector<TessFace>{plain_triangles(tess)} : std::vector<TessFace>{};
  for (const TessFace& face : tess.faces.empty() ? plain : tess.faces) {
    std::size_t next = 0;
    auto take = [&]() -> std::uint32_t {
      return next < face.sizes_triangulated.size() ? face.sizes_triangulated[next++] : 0;
    };
    for (const Kind& kind : kKinds) {
      if (!(face.used_entities_flag & kind.bit)) {
        continue;
      }
      if (kind.shape == Shape::kTriangles) {
        total += take();
        continue;
      }
      const std::uint32_t strands = take();
      for (std::uint32_t s = 0; s < strands && next < face.sizes_triangulated.size(); ++s) {
        const std::uint32_t raw = take();
        const std::uint32_t n = kind.one_normal ? raw & layout::kCountMask : raw;
        total += n >= 2 ? n - 2 : 0;
      }
    }
  }
  return total;
}

}  // namespace prc
