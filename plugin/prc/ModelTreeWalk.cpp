#include "ModelTreeWalk.h"

#include <algorithm>
#include <new>
#include <span>

#include "A3DEntryPoints.h"
#include "A3DRecord.h"
#include "ExpandedSize.h"
#include "LastError.h"
#include "TessellationToMesh.h"

namespace {

// A list as the library hands it out; an empty list may come with a null array.
template <class T>
std::span<T* const> RecordList(T* const* entries, A3DUns32 count) {
  return entries == nullptr ? std::span<T* const>() : std::span<T* const>(entries, count);
}

}  // namespace

int ConvertPrcFile(const char* path, ON_ClassArray<ON_Mesh>& meshes) {
  ExportBudget budget(MeasureMeshes(meshes));
  return ConvertPrcFile(path, meshes, budget, 1);
}

int ConvertPrcFile(const char* path, ON_ClassArray<ON_Mesh>& meshes, ExportBudget& budget,
                   std::uint64_t copies) {
  A3DAsmModelFile* model = nullptr;
  if (A3DEntryPoints.A3DAsmModelFileLoadFromFile(path, nullptr, &model) != A3D_SUCCESS) {
    SetLastErrorMessage("Unable to load model file");
    return 0;
  }
  int result = 0;
  try {
    result = ConvertModelFile(model, meshes, budget, copies);
  } catch (const std::bad_alloc&) {
    // The levels on the way out have released their records; the model goes too.
    SetLastErrorMessage("Not enough memory to convert the model");
  }
  A3DEntryPoints.A3DAsmModelFileDelete(model);
  return result;
}

int ConvertModelFile(const A3DAsmModelFile* model, ON_ClassArray<ON_Mesh>& meshes) {
  ExportBudget budget(MeasureMeshes(meshes));
  return ConvertModelFile(model, meshes, budget, 1);
}

int ConvertModelFile(const A3DAsmModelFile* model, ON_ClassArray<ON_Mesh>& meshes,
                     ExportBudget& budget, std::uint64_t copies) {
  A3DRecord<A3DAsmModelFileData> data(A3DEntryPoints.A3DAsmModelFileGet);
  if (data.Get(model) != A3D_SUCCESS) {
    SetLastErrorMessage("Unable to retrieve model file data");
    return 0;
  }
  // Refused before a single mesh is built when the expanded model, as often as the document
  // refers to it, would pass the limits of one export.
  ExpandedSize size;
  if (copies > 0 && MeasureModelFile(*data, size) && !budget.Take(size, copies)) {
    return 0;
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

int ConvertProductOccurrence(const A3DAsmProductOccurrence* occurrence,
                             ON_ClassArray<ON_Mesh>& meshes, ModelWalk& walk,
                             const Placement& parent) {
  if (std::find(walk.path.begin(), walk.path.end(), occurrence) != walk.path.end()) {
    SetLastErrorMessage("Invalid product occurence tree [Cyclic reference]");
    return 0;
  }
  if (walk.path.size() >= static_cast<size_t>(kMaxTreeDepth)) {
    SetLastErrorMessage("Invalid product occurence tree [Too deeply nested]");
    return 0;
  }
  // Shared children are visited once per reference, so a small file can describe an
  // exponential number of visits; no real assembly comes near the limit.
  if (++walk.visits > kMaxOccurrenceVisits) {
    SetLastErrorMessage("Invalid product occurence tree [Too many occurences]");
    return 0;
  }

  A3DRecord<A3DAsmProductOccurrenceData> data(A3DEntryPoints.A3DAsmProductOccurrenceGet);
  if (data.Get(occurrence) != A3D_SUCCESS) {
    SetLastErrorMessage("Unable to retrieve product occurence data");
    return 0;
  }
  Placement placement = parent;
  if (data->m_pLocation != nullptr) {
    Placement location;
    if (!ReadTransformation(data->m_pLocation, location)) {
      SetLastErrorMessage("Unable to retrieve product occurence data");
      return 0;
    }
    placement = parent.Then(location);
  }

  walk.path.push_back(occurrence);
  int result = 1;
  if (data->m_pPrototype != nullptr) {
    result = ConvertProductOccurrence(data->m_pPrototype, meshes, walk, placement);
  }
  if (result && data->m_pExternalData != nullptr) {
    result = ConvertProductOccurrence(data->m_pExternalData, meshes, walk, placement);
  }
  if (result) {
    for (const A3DAsmProductOccurrence* child :
         RecordList(data->m_ppPOccurrences, data->m_uiPOccurrencesSize)) {
      if (!ConvertProductOccurrence(child, meshes, walk, placement)) {
        result = 0;
        break;
      }
    }
  }
  if (result && data->m_pPart != nullptr) {
    result = ConvertPartDefinition(data->m_pPart, meshes, placement);
  }
  walk.path.pop_back();
  return result;
}

int ConvertPartDefinition(const A3DAsmPartDefinition* part, ON_ClassArray<ON_Mesh>& meshes,
                          const Placement& placement) {
  A3DRecord<A3DAsmPartDefinitionData> data(A3DEntryPoints.A3DAsmPartDefinitionGet);
  if (data.Get(part) != A3D_SUCCESS) {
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
  if (set.Get(item) != A3D_SUCCESS) {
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
