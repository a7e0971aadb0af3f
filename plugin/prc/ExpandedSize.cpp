#include "ExpandedSize.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "A3DEntryPoints.h"
#include "A3DRecord.h"
#include "FaceLayout.h"
#include "LastError.h"
#include "ModelTreeWalk.h"
#include "assembly/instance_resolution.h"

namespace {

// Far above every limit, and small enough that a sum of two never overflows.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 62;

std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
  return std::min(kSaturated, a + b);
}

std::uint64_t Multiply(std::uint64_t a, std::uint64_t n) {
  return n != 0 && a > kSaturated / n ? kSaturated : a * n;
}

void AddTo(ExpandedSize& total, const ExpandedSize& part) {
  total.points = Add(total.points, part.points);
  total.triangles = Add(total.triangles, part.triangles);
  total.meshes = Add(total.meshes, part.meshes);
  total.items = Add(total.items, part.items);
}

// An occurrence and the prototypes behind it, each fetched once and held while the chain's
// contents are measured; released last link first, as the walk releases them. A chain that
// comes back to one of its links ends there (the walk refuses it).
struct Chain {
  Chain() = default;
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;
  ~Chain() {
    while (!links.empty()) {
      links.pop_back();
    }
  }

  // False when a link cannot be fetched, or the chain has more than `room` links (the walk
  // refuses it as too deeply nested).
  bool Fetch(const A3DAsmProductOccurrence* occurrence, std::size_t room) {
    std::unordered_set<const void*> seen;
    while (occurrence != nullptr && seen.insert(occurrence).second) {
      if (links.size() == room) {
        return false;
      }
      A3DRecord<A3DAsmProductOccurrenceData>& link =
          links.emplace_back(A3DEntryPoints.A3DAsmProductOccurrenceGet);
      if (link.Get(occurrence) != A3D_SUCCESS) {
        return false;
      }
      contents.push_back(
          {.external_data = link->m_pExternalData != nullptr,
           .sons = !RecordList(link->m_ppPOccurrences, link->m_uiPOccurrencesSize).empty(),
           .part = link->m_pPart != nullptr});
      occurrence = link->m_pPrototype;
    }
    return true;
  }

  std::deque<A3DRecord<A3DAsmProductOccurrenceData>> links;  // a deque: links never move
  std::vector<assembly::LinkContents> contents;
};

// Each entity is measured once, however often the assembly refers to it. Every measure that
// fails leaves in its `size` what it measured before the failure, and the measurement ends there.
class Measurer {
 public:
  // An occurrence counts what the walk visits of it: its prototype chain resolved by the
  // instance rule (assembly/instance_resolution.h), so sons and a part that an instance
  // overrides count once, not beside the prototype's. `depth` is the length of the walk's path
  // above it, which the nesting limit applies to.
  bool Occurrence(const A3DAsmProductOccurrence* occurrence, std::size_t depth,
                  ExpandedSize& size) {
    size = {};
    if (auto known = occurrences_.find(occurrence); known != occurrences_.end()) {
      size = known->second;
      return true;
    }
    // A cycle: the walk refuses it; here it adds nothing.
    if (!open_.insert(occurrence).second) {
      return true;
    }
    Chain chain;
    if (!chain.Fetch(occurrence, static_cast<std::size_t>(kMaxTreeDepth) - depth)) {
      return false;
    }
    ExpandedSize total;
    const bool measured = assembly::ForEachVisit(
        std::span<const assembly::LinkContents>(chain.contents), [&](const assembly::Visit& visit) {
          const A3DAsmProductOccurrenceData& link = *chain.links[visit.link];
          // The walk's path runs through the chain's links up to this one.
          const std::size_t below = depth + visit.link + 1;
          ExpandedSize part;
          bool complete = true;
          switch (visit.kind) {
            case assembly::VisitKind::kExternalData:
              complete = Occurrence(link.m_pExternalData, below, part);
              break;
            case assembly::VisitKind::kSons:
              for (const A3DAsmProductOccurrence* son :
                   RecordList(link.m_ppPOccurrences, link.m_uiPOccurrencesSize)) {
                complete = Occurrence(son, below, part);
                AddTo(total, part);
                if (!complete) {
                  return false;
                }
              }
              return true;
            case assembly::VisitKind::kPart:
              complete = Part(link.m_pPart, part);
              break;
          }
          AddTo(total, part);
          return complete;
        });
    if (!measured) {
      size = total;
      return false;
    }
    open_.erase(occurrence);
    occurrences_[occurrence] = total;
    size = total;
    return true;
  }

 private:
  bool Part(const A3DAsmPartDefinition* definition, ExpandedSize& size) {
    if (auto known = parts_.find(definition); known != parts_.end()) {
      size = known->second;
      return true;
    }
    A3DRecord<A3DAsmPartDefinitionData> data(A3DEntryPoints.A3DAsmPartDefinitionGet);
    if (data.Get(definition) != A3D_SUCCESS) {
      return false;
    }
    ExpandedSize total;
    for (const A3DRiRepresentationItem* item :
         RecordList(data->m_ppRepItems, data->m_uiRepItemsSize)) {
      if (!Item(item, total, 0)) {
        size = total;
        return false;
      }
    }
    parts_[definition] = total;
    size = total;
    return true;
  }

  // Adds what the walk makes of the item (and a set's children) to `total`. A set may name
  // the same item more than once, so items are measured once each too.
  bool Item(const A3DRiRepresentationItem* item, ExpandedSize& total, int depth) {
    if (depth >= kMaxTreeDepth) {
      return false;  // the walk refuses such nesting
    }
    if (auto known = items_.find(item); known != items_.end()) {
      AddTo(total, known->second);
      return true;
    }
    ExpandedSize own;
    const bool complete = ItemContents(item, own, depth);
    AddTo(total, own);
    if (complete) {
      items_[item] = own;
    }
    return complete;
  }

  bool ItemContents(const A3DRiRepresentationItem* item, ExpandedSize& total, int depth) {
    total.items = Add(total.items, 1);
    A3DRecord<A3DRiRepresentationItemData> data(A3DEntryPoints.A3DRiRepresentationItemGet);
    if (data.Get(item) != A3D_SUCCESS) {
      return false;
    }
    if (data->m_pTessBase != nullptr) {
      ExpandedSize tessellation;
      if (!Tessellation(data->m_pTessBase, tessellation)) {
        return false;
      }
      tessellation.meshes = 1;
      AddTo(total, tessellation);
    }
    A3DEEntityType type = kA3DTypeUnknown;
    if (A3DEntryPoints.A3DEntityGetType(item, &type) != A3D_SUCCESS) {
      return false;
    }
    if (type != kA3DTypeRiSet) {
      return true;
    }
    A3DRecord<A3DRiSetData> set(A3DEntryPoints.A3DRiSetGet);
    if (set.Get(item) != A3D_SUCCESS) {
      return false;
    }
    for (const A3DRiRepresentationItem* child :
         RecordList(set->m_ppRepItems, set->m_uiRepItemsSize)) {
      if (!Item(child, total, depth + 1)) {
        return false;
      }
    }
    return true;
  }

  bool Tessellation(const A3DTessBase* tessellation, ExpandedSize& size) {
    if (auto known = tessellations_.find(tessellation); known != tessellations_.end()) {
      size = known->second;
      return true;
    }
    size = {};
    A3DEEntityType type = kA3DTypeUnknown;
    if (A3DEntryPoints.A3DEntityGetType(tessellation, &type) != A3D_SUCCESS) {
      return false;
    }
    if (type == kA3DTypeTess3D) {
      A3DRecord<A3DTessBaseData> base(A3DEntryPoints.A3DTessBaseGet);
      A3DRecord<A3DTess3DData> tess(A3DEntryPoints.A3DTess3DGet);
      if (base.Get(tessellation) != A3D_SUCCESS || tess.Get(tessellation) != A3D_SUCCESS) {
        return false;
      }
      const A3DUns32 points = base->m_pdCoords == nullptr ? 0 : base->m_uiCoordSize / 3;
      const TriangulatedIndexData index_data{
          RecordArray(tess->m_puiTriangulatedIndexes, tess->m_uiTriangulatedIndexSize),
          RecordArray(tess->m_psFaceTessData, tess->m_uiFaceTessSize),
          !tess->m_bMustRecalculateNormals, points};
      // A tessellation that cannot be expanded fails in the walk, with its own message.
      if (const std::optional<size_t> triangles = CountExpandedTriangles(index_data)) {
        size = {points, static_cast<std::uint64_t>(*triangles)};
      }
    }
    tessellations_[tessellation] = size;
    return true;
  }

  std::unordered_map<const void*, ExpandedSize> occurrences_;
  std::unordered_map<const void*, ExpandedSize> parts_;
  std::unordered_map<const void*, ExpandedSize> items_;
  std::unordered_map<const void*, ExpandedSize> tessellations_;
  std::unordered_set<const void*> open_;
};

}  // namespace

bool MeasureModelFile(const A3DAsmModelFileData& model, ExpandedSize& size) {
  Measurer measurer;
  size = {};
  for (const A3DAsmProductOccurrence* root :
       RecordList(model.m_ppPOccurrences, model.m_uiPOccurrencesSize)) {
    ExpandedSize part;
    const bool complete = measurer.Occurrence(root, 0, part);
    AddTo(size, part);
    if (!complete) {
      return false;
    }
  }
  return true;
}

ExpandedSize MeasureMeshes(const ON_ClassArray<ON_Mesh>& meshes) {
  ExpandedSize size;
  for (int i = 0; i < meshes.Count(); ++i) {
    AddTo(size, {static_cast<std::uint64_t>(meshes[i].m_V.Count()),
                 static_cast<std::uint64_t>(meshes[i].m_F.Count()), 1, 1});
  }
  return size;
}

int ExportBudget::Take(const ExpandedSize& size, std::uint64_t copies) {
  ExpandedSize total = taken_;
  AddTo(total, {Multiply(size.points, copies), Multiply(size.triangles, copies),
                Multiply(size.meshes, copies), Multiply(size.items, copies)});
  const auto refuse = [](std::uint64_t count, const char* what, std::uint64_t limit) {
    CString message;
    message.Format(
        "Model too large [%llu %s once its assembly is expanded; at most %llu per export]",
        static_cast<unsigned long long>(count), what, static_cast<unsigned long long>(limit));
    SetLastErrorMessage(message);
    return 0;
  };
  if (total.triangles > kMaxExportTriangles) {
    return refuse(total.triangles, "triangles", kMaxExportTriangles);
  }
  if (total.points > kMaxExportPoints) {
    return refuse(total.points, "points", kMaxExportPoints);
  }
  if (total.meshes > kMaxExportMeshes) {
    return refuse(total.meshes, "meshes", kMaxExportMeshes);
  }
  if (total.items > kMaxExportItems) {
    return refuse(total.items, "representation items", kMaxExportItems);
  }
  taken_ = total;
  return 1;
}
