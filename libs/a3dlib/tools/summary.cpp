#include "summary.h"

#include <algorithm>

#include "prc/occurrences.h"
#include "prc/triangulate.h"
#include "prc/type_codes.h"

namespace prc_info {
namespace {

constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxNodes = 100000;  // shared prototypes can multiply the tree

class TreeBuilder {
 public:
  explicit TreeBuilder(const prc::File& file) : file_(file) {}

  bool truncated() const { return truncated_; }

  OccurrenceNode build(const prc::OccurrenceLocation& at, int depth) {
    OccurrenceNode node;
    node.file_structure = at.file_structure;
    node.index = at.occurrence;
    const prc::ProductOccurrence& po =
        file_.file_structures[at.file_structure].occurrences[at.occurrence];
    node.name = po.base.name;
    node.location = po.location ? po.location->type : 0;
    if (po.part) {
      node.has_part = true;
      node.part = *po.part;
    }
    if (std::find(path_.begin(), path_.end(), at) != path_.end()) {
      node.cycle = true;
      return node;
    }
    if (depth >= kMaxDepth || ++nodes_ > kMaxNodes) {
      truncated_ = true;
      return node;
    }
    path_.push_back(at);
    follow(at, po.prototype, node.prototype, node, depth);
    follow(at, po.external_data, node.external_data, node, depth);
    for (std::uint32_t son : po.sons) {
      follow(at, prc::OccurrenceReference{son, std::nullopt}, node.sons, node, depth);
    }
    path_.pop_back();
    return node;
  }

 private:
  void follow(const prc::OccurrenceLocation& at,
              const std::optional<prc::OccurrenceReference>& reference,
              std::vector<OccurrenceNode>& into, OccurrenceNode& node, int depth) {
    if (!reference) {
      return;
    }
    const auto target = prc::resolve(file_, at.file_structure, *reference);
    if (!target) {
      node.unresolved =
          "reference to occurrence " + std::to_string(reference->index) +
          (reference->file_structure ? " of an unknown file structure" : " out of range");
      return;
    }
    into.push_back(build(*target, depth + 1));
  }

  const prc::File& file_;
  std::vector<prc::OccurrenceLocation> path_;
  std::size_t nodes_ = 0;
  bool truncated_ = false;
};

void count_items(const std::vector<prc::RepresentationItem>& items, Totals& totals) {
  for (const prc::RepresentationItem& item : items) {
    ++totals.items;
    if (!item.tessellation && item.type != prc::type::kRiSet) {
      ++totals.items_without_tessellation;
    }
    count_items(item.children, totals);
  }
}

}  // namespace

bool summarize(const prc::File& file, Summary& summary, std::string& error) {
  Totals& totals = summary.totals;
  totals.file_structures = file.file_structures.size();
  for (std::size_t f = 0; f < file.file_structures.size(); ++f) {
    const prc::FileStructure& fs = file.file_structures[f];
    totals.occurrences += fs.occurrences.size();
    totals.parts += fs.parts.size();
    for (const prc::PartDefinition& part : fs.parts) {
      count_items(part.items, totals);
    }
    for (std::size_t t = 0; t < fs.tessellations.size(); ++t) {
      const prc::Tessellation& tess = fs.tessellations[t];
      TessellationSummary s;
      s.file_structure = f;
      s.index = t;
      s.type = tess.type;
      ++totals.tessellations;
      if (const auto* t3d = std::get_if<prc::Tess3D>(&tess.data)) {
        const auto triangles = prc::expand_triangles(*t3d);
        if (!triangles) {
          error = "file structure " + std::to_string(f) + ", tessellation " + std::to_string(t) +
                  ": " + triangles.error().reason;
          return false;
        }
        s.mesh = true;
        s.points = t3d->coordinates.size() / 3;
        s.triangles = triangles->points.size();
        s.normals = t3d->normals.size() / 3;
        s.must_recalculate_normals = t3d->must_recalculate_normals;
        s.texture_coordinates = t3d->texture_coordinates.size();
        s.faces = t3d->faces.size();
        for (const prc::TessFace& face : t3d->faces) {
          if (std::find(s.face_layouts.begin(), s.face_layouts.end(), face.used_entities_flag) ==
              s.face_layouts.end()) {
            s.face_layouts.push_back(face.used_entities_flag);
          }
        }
        ++totals.tessellations_3d;
        totals.points += s.points;
        totals.triangles += s.triangles;
      } else if (const auto* wire = std::get_if<prc::Tess3DWire>(&tess.data)) {
        s.points = wire->coordinates.size() / 3;
        s.wire_indices = wire->wire_indices.size();
      } else if (const auto* markup = std::get_if<prc::TessMarkup>(&tess.data)) {
        s.points = markup->coordinates.size() / 3;
      } else if (const auto* compressed = std::get_if<prc::Tess3DCompressed>(&tess.data)) {
        s.stored_triangles = compressed->triangle_count;
        s.not_decoded = compressed->not_decoded;
      }
      summary.tessellations.push_back(std::move(s));
    }
  }
  TreeBuilder builder(file);
  for (const prc::OccurrenceLocation& root : prc::root_occurrences(file)) {
    summary.roots.push_back(builder.build(root, 0));
  }
  summary.tree_truncated = builder.truncated();
  return true;
}

const char* item_kind(std::uint32_t type) {
  switch (type) {
    case prc::type::kRiBrepModel:
      return "BrepModel";
    case prc::type::kRiCurve:
      return "Curve";
    case prc::type::kRiDirection:
      return "Direction";
    case prc::type::kRiPlane:
      return "Plane";
    case prc::type::kRiPointSet:
      return "PointSet";
    case prc::type::kRiPolyBrepModel:
      return "PolyBrepModel";
    case prc::type::kRiPolyWire:
      return "PolyWire";
    case prc::type::kRiSet:
      return "Set";
    case prc::type::kRiCoordinateSystem:
      return "CoordinateSystem";
    default:
      return "unknown";
  }
}

const char* tessellation_kind(std::uint32_t type) {
  switch (type) {
    case prc::type::kTess3D:
      return "3D";
    case prc::type::kTess3DCompressed:
      return "3D compressed";
    case prc::type::kTess3DWire:
      return "3D wire";
    case prc::type::kTessMarkup:
      return "markup";
    default:
      return "unknown";
  }
}

}  // namespace prc_info
