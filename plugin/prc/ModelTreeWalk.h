// Turns one PRC file into meshes: loads it as a model through the 3D library, walks its
// assembly tree depth-first and converts every tessellation it reaches, composing placements
// on the way down. Each occurrence is first resolved against its prototype chain
// (assembly/instance_resolution.h): its own sons and part replace its prototypes', and the
// visits come in the order of a plain walk of prototype, external data, children, then own
// part. Representation items come in order, a set's children after the set's own
// tessellation.
#pragma once

#include <cstdint>
#include <vector>

#include <A3DSDKIncludes.h>
#include <opennurbs.h>

#include "ExpandedSize.h"
#include "Placement.h"

// Deepest assembly or set nesting accepted. Real assemblies stay far below it; a deeper
// or cyclic tree fails the file instead of exhausting the stack.
inline constexpr int kMaxTreeDepth = 256;

// Most occurrence visits one file may take.
inline constexpr long kMaxOccurrenceVisits = 1000000;

// State of one walk: the occurrences on the current path, to catch cycles, and the visits
// made so far.
struct ModelWalk {
  std::vector<const A3DAsmProductOccurrence*> path;
  long visits = 0;
};

// The entry point: non-zero when every tessellation reached was converted; 0 after the
// first failure, with the last error set. The model is deleted on every path once loaded.
int ConvertPrcFile(const char* path, ON_ClassArray<ON_Mesh>& meshes);
int ConvertModelFile(const A3DAsmModelFile* model, ON_ClassArray<ON_Mesh>& meshes);
// The same, within an export's budget: the model is measured before it is converted and takes
// `copies` times its size (the number of times the document refers to it; 0 when it has been
// counted already). The forms above take a budget of their own, for one copy.
int ConvertPrcFile(const char* path, ON_ClassArray<ON_Mesh>& meshes, ExportBudget& budget,
                   std::uint64_t copies);
int ConvertModelFile(const A3DAsmModelFile* model, ON_ClassArray<ON_Mesh>& meshes,
                     ExportBudget& budget, std::uint64_t copies);

int ConvertProductOccurrence(const A3DAsmProductOccurrence* occurrence,
                             ON_ClassArray<ON_Mesh>& meshes, ModelWalk& walk,
                             const Placement& parent);
int ConvertPartDefinition(const A3DAsmPartDefinition* part, ON_ClassArray<ON_Mesh>& meshes,
                          const Placement& placement);
int ConvertRepresentationItem(const A3DRiRepresentationItem* item, ON_ClassArray<ON_Mesh>& meshes,
                              const Placement& placement, int depth);
