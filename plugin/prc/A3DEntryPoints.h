// The process-wide table of the 3D library's entry points. Every load overwrites all slots;
// release leaves them stale, so they are called only between a resolution and the next
// release. The slots Marlin calls are typed and carry the library's own names.
#pragma once

#include <A3DSDKIncludes.h>

struct A3DEntryPointTable {
#define MARLIN_A3D_TYPED_SLOT(name) PF##name name;
#define MARLIN_A3D_UNTYPED_SLOT(name) PFA3DUncalled name;
  A3D_ENTRY_POINT_LIST(MARLIN_A3D_TYPED_SLOT, MARLIN_A3D_UNTYPED_SLOT)
#undef MARLIN_A3D_TYPED_SLOT
#undef MARLIN_A3D_UNTYPED_SLOT
};

extern A3DEntryPointTable A3DEntryPoints;
