#include "ModelTreeWalk.h"

#include <algorithm>
#include <deque>
#include <new>
#include <span>

#include "A3DEntryPoints.h"
#include "A3DRecord.h"
#include "ExpandedSize.h"
#include "LastError.h"
#include "LoadedModelFile.h"
#include "TessellationToMesh.h"
#include "assembly/instance_resolution.h"

int ConvertPrcFile(const char* path, ON_ClassArray<ON_Mesh>& meshes) {
  ExportBudget budget(MeasureMeshes(meshes));
  return ConvertPrcFile(path, meshes, budget, 1);
}

int ConvertPrcFile(const char* path, ON_ClassArray<ON_Mesh>& meshes, ExportBudget& budget,
                   std::uint64_t copies) {
  const LoadedModelFile model(path);
  if (model.get() == nullptr) {
    SetLastErrorMessage("Unable to load model file");
    return 0;
  }
  try {
    return ConvertModelFile(model.get(), meshes, budget, copies);
  } catch (const std::bad_alloc&) {
    // The levels on the way out have released their records; the model goes too.
    SetLastErrorMessage("Not enough memory to convert the model");
  }
  return 0;
}

int ConvertModelFile(const A3DAsmModelFile* model, ON_ClassArray<ON_Mesh>& meshes) {
  ExportBudget budget(MeasureMeshes(meshes));
  return ConvertModelFile(model, meshes, budget, 1);
}

int ConvertModelFile(const A3DAsmModelFile* model, ON_ClassArray<ON_Mesh>& meshes,
                     ExportBudget& budget, std::uint64_t copies) {
  A3DRecord<A3DAsmModelFileData> data(A3DEntryPoints.A3DAsmModelFileGet);
  if (data.Get(model) != A3D_SUCCESS ||
      IsMissingArray(data->m_ppPOccurrences, data->m_uiPOccurrencesSize)) {
    SetLastErrorMessage("Unable to retrieve model file data");
    return 0;
  }
  // Refused before a single mesh is built when the expanded model, as often as the document
  // refers to it, would pass the limits of one export. Where the measure stops short, at an
  // entity the library cannot describe or nesting too deep, the walk stops there too (if not
  // before), having built no more than what was measured.
  if (copies > 0) {
    ExpandedSize size;
    MeasureModelFile(*data, size);
    if (!budget.Take(size, copies)) {
      return 0;
    }
  }
  ModelWalk walk;
  const Placement root = Placement::Identity();
  for (const A3DAsmProductOccurrence* occurrence :
       RecordList(data->m_ppPOccurrences, data->m_uiPOccurrencesSize)) {
    if (!ConvertProductOccurrence(occurrence, meshes, walk, root)) {
      return 0;
    }
  }
  return 1;
}

namespace {

// One link of an occurrence's prototype chain, held for the whole visit of the occurrence.
struct ChainLink {
  explicit ChainLink(const A3DAsmProductOccurrence* entity)
      : occurrence(entity), data(A3DEntryPoints.A3DAsmProductOccurrenceGet) {}
  const A3DAsmProductOccurrence* occurrence;
  A3DRecord<A3DAsmProductOccurrenceData> data;
};

// The links of one chain. They are released last link first, as a recursive visit would
// release them; the path of the walk is put back to where it was.
class PrototypeChain {
 public:
  explicit PrototypeChain(ModelWalk& walk) : walk_(walk), base_(walk.path.size()) {}
  PrototypeChain(const PrototypeChain&) = delete;
  PrototypeChain& operator=(const PrototypeChain&) = delete;
  ~PrototypeChain() {
    walk_.path.resize(base_);
    while (!links_.empty()) {
      links_.pop_back();
    }
  }

  // Takes the occurrence's link and every prototype behind it, each checked against the
  // walk's limits and fetched, and places the occurrence by the first location along the
  // chain. 0 with the last error set on the first failure.
  int Resolve(const A3DAsmProductOccurrence* occurrence, const Placement& parent) {
    placement_ = parent;
    bool placed = false;
    while (occurrence != nullptr) {
      if (!Admit(occurrence)) {
        return 0;
      }
      ChainLink& link = links_.emplace_back(occurrence);
      if (link.data.Get(occurrence) != A3D_SUCCESS ||
          IsMissingArray(link.data->m_ppPOccurrences, link.data->m_uiPOccurrencesSize)) {
        SetLastErrorMessage("Unable to retrieve product occurence data");
        return 0;
      }
      if (!placed && link.data->m_pLocation != nullptr) {
        Placement location;
        if (!ReadTransformation(link.data->m_pLocation, location)) {
          SetLastErrorMessage("Unable to retrieve product occurence data");
          return 0;
        }
        placement_ = parent.Then(location);
        placed = true;
      }
      walk_.path.push_back(occurrence);
      occurrence = link.data->m_pPrototype;
    }
    return 1;
  }

  // Where the occurrence sits in its parent: the external data, sons and part of every link
  // are placed by it.
  const Placement& placement() const { return placement_; }

  std::vector<assembly::LinkContents> Contents() const {
    std::vector<assembly::LinkContents> contents;
    contents.reserve(links_.size());
    for (const ChainLink& link : links_) {
      contents.push_back(
          {.external_data = link.data->m_pExternalData != nullptr,
           .sons =
               !RecordList(link.data->m_ppPOccurrences, link.data->m_uiPOccurrencesSize).empty(),
           .part = link.data->m_pPart != nullptr});
    }
    return contents;
  }

  const ChainLink& operator[](std::size_t k) const { return links_[k]; }

  // Links 0..k on the path from the root, while link k's external data or sons are visited.
  void PathThrough(std::size_t k) {
    walk_.path.resize(base_);
    for (std::size_t i = 0; i <= k; ++i) {
      walk_.path.push_back(links_[i].occurrence);
    }
  }

 private:
  int Admit(const A3DAsmProductOccurrence* occurrence) {
    if (std::find(walk_.path.begin(), walk_.path.end(), occurrence) != walk_.path.end()) {
      SetLastErrorMessage("Invalid product occurence tree [Cyclic reference]");
      return 0;
    }
    if (walk_.path.size() >= static_cast<size_t>(kMaxTreeDepth)) {
      SetLastErrorMessage("Invalid product occurence tree [Too deeply nested]");
      return 0;
    }
    // Shared children are visited once per reference, so a small file can describe an
    // exponential number of visits; no real assembly comes near the limit.
    if (++walk_.visits > kMaxOccurrenceVisits) {
      SetLastErrorMessage("Invalid product occurence tree [Too many occurences]");
      return 0;
    }
    return 1;
  }

  ModelWalk& walk_;
  std::size_t base_;
  std::deque<ChainLink> links_;  // a deque: links never move once fetched
  Placement placement_;
};

}  // namespace

// An occurrence is resolved against its prototype chain first (assembly/instance_resolution.h):
// its own sons and part replace those of its prototypes, every link's external data is
// visited, and its own location replaces its prototypes' (which place it only when it has
// none).
int ConvertProductOccurrence(const A3DAsmProductOccurrence* occurrence,
                             ON_ClassArray<ON_Mesh>& meshes, ModelWalk& walk,
                             const Placement& parent) {
  PrototypeChain chain(walk);
  if (!chain.Resolve(occurrence, parent)) {
    return 0;
  }
  const std::vector<assembly::LinkContents> contents = chain.Contents();
  const bool converted = assembly::ForEachVisit(
      std::span<const assembly::LinkContents>(contents), [&](const assembly::Visit& visit) {
        const ChainLink& link = chain[visit.link];
        switch (visit.kind) {
          case assembly::VisitKind::kExternalData:
            chain.PathThrough(visit.link);
            return ConvertProductOccurrence(link.data->m_pExternalData, meshes, walk,
                                            chain.placement()) != 0;
          case assembly::VisitKind::kSons:
            chain.PathThrough(visit.link);
            for (const A3DAsmProductOccurrence* son :
                 RecordList(link.data->m_ppPOccurrences, link.data->m_uiPOccurrencesSize)) {
              if (!ConvertProductOccurrence(son, meshes, walk, chain.placement())) {
                return false;
              }
            }
            return true;
          case assembly::VisitKind::kPart:
            return ConvertPartDefinition(link.data->m_pPart, meshes, chain.placement()) != 0;
        }
        return false;
      });
  return converted ? 1 : 0;
}

int ConvertPartDefinition(const A3DAsmPartDefinition* part, ON_ClassArray<ON_Mesh>& meshes,
                          const Placement& placement) {
  A3DRecord<A3DAsmPartDefinitionData> data(A3DEntryPoints.A3DAsmPartDefinitionGet);
  if (data.Get(part) != A3D_SUCCESS || IsMissingArray(data->m_ppRepItems, data->m_uiRepItemsSize)) {
    SetLastErrorMessage("Unable to retrieve part definition data");
    return 0;
  }
  for (const A3DRiRepresentationItem* item :
       RecordList(data->m_ppRepItems, data->m_uiRepItemsSize)) {
    if (!ConvertRepresentationItem(item, meshes, placement, 0)) {
      return 0;
    }
  }
  return 1;
}

int ConvertRepresentationItem(const A3DRiRepresentationItem* item, ON_ClassArray<ON_Mesh>& meshes,
                              const Placement& placement, int depth) {
  if (depth >= kMaxTreeDepth) {
    SetLastErrorMessage("Invalid representation item tree [Too deeply nested]");
    return 0;
  }
  A3DRecord<A3DRiRepresentationItemData> data(A3DEntryPoints.A3DRiRepresentationItemGet);
  if (data.Get(item) != A3D_SUCCESS) {
    SetLastErrorMessage("Unable to retrieve representation item data");
    return 0;
  }

  Placement local = placement;
  if (data->m_pCoordinateSystem != nullptr) {
    A3DRecord<A3DRiCoordinateSystemData> system(A3DEntryPoints.A3DRiCoordinateSystemGet);
    Placement frame;
    if (system.Get(data->m_pCoordinateSystem) != A3D_SUCCESS ||
        (system->m_pTransformation != nullptr &&
         !ReadTransformation(system->m_pTransformation, frame))) {
      SetLastErrorMessage("Unable to retrieve representation item data");
      return 0;
    }
    if (system->m_pTransformation != nullptr) {
      local = placement.Then(frame);
    }
  }

  // Items without a tessellation (exact geometry only) contribute nothing.
  if (data->m_pTessBase != nullptr && !ConvertTessellation(data->m_pTessBase, meshes, local)) {
    return 0;
  }

  A3DEEntityType type = kA3DTypeUnknown;
  if (A3DEntryPoints.A3DEntityGetType(item, &type) != A3D_SUCCESS) {
    SetLastErrorMessage("Unable to retrieve representation item data");
    return 0;
  }
  if (type != kA3DTypeRiSet) {
    return 1;
  }
  A3DRecord<A3DRiSetData> set(A3DEntryPoints.A3DRiSetGet);
  if (set.Get(item) != A3D_SUCCESS || IsMissingArray(set->m_ppRepItems, set->m_uiRepItemsSize)) {
    SetLastErrorMessage("Unable to retrieve representation item data");
    return 0;
  }
  for (const A3DRiRepresentationItem* child :
       RecordList(set->m_ppRepItems, set->m_uiRepItemsSize)) {
    if (!ConvertRepresentationItem(child, meshes, local, depth + 1)) {
      return 0;
    }
  }
  return 1;
}
