#include "HostTables.h"

namespace {

// Hosts serve a table by version number directly from AcroSupport 6.0 on.
constexpr ASUns32 kAcroSupportDirectRequests = 0x60000;

}  // namespace

const std::array<HostTableRequest, 12> HostTableRequests = {{
    {"Core", 0x50000, &gCoreVersion, &gCoreHFT, false},
    {"Cos", 0x60000, &gCosVersion, &gCosHFT, false},
    {"PDModel", 0x60000, &gPDModelVersion, &gPDModelHFT, false},
    {"PDFEditWrite", 0x60000, &gPDFEditWriteVersion, &gPDFEditWriteHFT, false},
    {"PDFEditRead", 0x60000, &gPDFEditReadVersion, &gPDFEditReadHFT, false},
    {"PDSysFont", 0x40000, &gPDSysFontVersion, &gPDSysFontHFT, false},
    {"PagePDEContent", 0x60000, &gPagePDEContentVersion, &gPagePDEContentHFT, false},
    {"AcroView", 0x60000, &gAcroViewVersion, &gAcroViewHFT, false},
    {"PDSWrite", 0x60000, &gPDSWriteVersion, &gPDSWriteHFT, false},
    {"PDSRead", 0x60000, &gPDSReadVersion, &gPDSReadHFT, false},
    {"Win", 0x50000, &gWinVersion, &gWinHFT, false},
    {"ASExtra", 0x60000, &gASExtraVersion, &gASExtraHFT, false},
}};

const std::array<ASUns32, 7> HostTableFallbackVersions = {0x50001, 0x50000, 0x40005, 0x40000,
                                                          0x20003, 0x20002, 0x20001};

ASBool RequestHostTable(const char* name, ASUns32 requiredVersion, ASUns32* resultingVersion,
                        HFT* table) {
  const ASAtom atom = ASAtomFromString(name);
  HFT found = nullptr;
  ASUns32 version = HFT_ERROR_NO_VERSION;

  if (gAcroSupportVersion >= kAcroSupportDirectRequests) {
    found = ASExtensionMgrGetHFT(atom, requiredVersion);
    if (found != nullptr) {
      version = HFTGetVersion(found);
    }
  }

  // Older hosts know a table only by the versions they were released with: try those, from
  // the highest down to the one asked for.
  if (version == HFT_ERROR_NO_VERSION) {
    found = nullptr;
    ASUns32 foundAt = 0;
    for (const ASUns32 candidate : HostTableFallbackVersions) {
      if (candidate < requiredVersion) {
        break;
      }
      found = ASExtensionMgrGetHFT(atom, candidate);
      if (found != nullptr) {
        foundAt = candidate;
        break;
      }
    }
    version = found != nullptr ? foundAt : 0;
  }

  *table = found;
  *resultingVersion = version;
  return version != 0;
}
