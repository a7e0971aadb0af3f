// The import of the host's function tables: the request list, the fallback versions and the
// import of one table. The table handles and versions themselves are the globals that the
// Acrobat interface declares (gCoreHFT, gCoreVersion, ...), defined by sdk_acrobat_plugin.
#pragma once

#include <array>

#include "HostInterface.h"

// One table the plug-in imports: its name, the version asked for, where the resulting version
// and the handle go, and whether the plug-in can do without it.
struct HostTableRequest {
  const char* name;
  ASUns32 requiredVersion;
  ASUns32* resultingVersion;
  HFT* table;
  ASBool optional;
};

// The tables of the list, in the order in which they are requested. AcroSupport is not among
// them: it is imported first, because the requests depend on its version.
extern const std::array<HostTableRequest, 12> HostTableRequests;

// The versions tried, highest first, when a table is not served at the version asked for.
extern const std::array<ASUns32, 7> HostTableFallbackVersions;

// Imports one table into *table, its version into *resultingVersion (0 when none was found).
// True when a table was found.
ASBool RequestHostTable(const char* name, ASUns32 requiredVersion, ASUns32* resultingVersion,
                        HFT* table);
