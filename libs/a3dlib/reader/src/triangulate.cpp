#include "prc/triangulate.h"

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

  // Expands face `index`; returns the entry after its stretch.
  std::size_t expand(std::size_t index, std::size_t start) {
    face_index_ = index;
    const TessFace& face = tess_.faces[index];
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

  std::uint32_t normal_entry() {
    const std::uint32_t e = entry();
    if (e % 3 != 0 || e / 3 >= normal_count_) {
      fail("names missing normal entry " + std::to_string(e) + " (" +
           std::to_string(normal_count_) + " normals)");
    }
    return e / 3;
  }

  std::uint32_t texture_entries() {
    std::uint32_t first = kNone;
    for (std::uint32_t i = 0; i < texture_entries_; ++i) {
      const std::uint32_t e = entry();
      if (e >= tess_.texture_coordinates.size()) {
        fail("names missing texture entry " + std::to_string(e));
      }
      if (i == 0) {
        first = e;
      }
    }
    any_texture_ = true;
    return first;
  }

  // One corner whose normal (if any) is `shared` or read here when `own_normal`.
  Corner corner(const Kind& kind, bool own_normal, std::uint32_t shared) {
    Corner c{kNone, shared, kNone};
    if (own_normal && has_normals_) {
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
          const std::uint32_t normal = has_normals_ ? normal_entry() : kNone;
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
      const std::uint32_t raw = take_size(face);
      const std::uint32_t n = raw & layout::kCountMask;
      const bool single = kind.one_normal && (raw & layout::kNormalSingle);
      std::uint32_t shared = kNone;
      if (single && has_normals_) {
        shared = normal_entry();
      }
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
  std::uint32_t texture_entries_ = 1;
  std::size_t pos_ = 0;
  std::size_t next_size_ = 0;
  bool any_texture_ = false;
  std::vector<Corner> strand_;
  std::vector<std::array<std::uint32_t, 3>> corner_normals_;
  std::vector<std::array<std::uint32_t, 3>> corner_textures_;
};

}  // namespace

Expected<TriangleSet> expand_triangles(const Tess3D& tess) {
  TriangleSet out;
  try {
    FaceExpander expander(tess, out);
    std::size_t running = 0;
    for (std::size_t f = 0; f < tess.faces.size(); ++f) {
      // Some writers store starts that still count the normal entries a tessellation without
      // normals leaves out; there the faces follow each other, so the running end is right.
      std::size_t start = tess.faces[f].start_triangulated;
      if (tess.must_recalculate_normals && start != running) {
        start = running;
      }
      running = expander.expand(f, start);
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
  for (const TessFace& face : tess.faces) {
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
        const std::uint32_t n = take() & layout::kCountMask;
        total += n >= 2 ? n - 2 : 0;
      }
    }
  }
  return total;
}

}  // namespace prc
