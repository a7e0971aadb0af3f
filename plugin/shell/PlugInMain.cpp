#include "PlugInMain.h"

#include "Commands.h"
#include "HostTables.h"

HINSTANCE gHINSTANCE = nullptr;

namespace {

constexpr ASUns32 kAcroSupportProbeVersion = 0x60000;
constexpr ASUns32 kAcroSupportRequiredVersion = 0x80000;

ASCallback MakeCallback(void* proc) {
  return ASCallbackCreate(gExtensionID, proc);
}

template <typename Proc>
void* ProcAddress(Proc proc) {
  return reinterpret_cast<void*>(proc);
}

ASBool ImportHostTables() {
  // The version of AcroSupport decides how the tables of the list are asked for.
  HFT probe = ASExtensionMgrGetHFT(ASAtomFromString("AcroSupport"), kAcroSupportProbeVersion);
  if (probe != nullptr) {
    gAcroSupportHFT = probe;
    gAcroSupportVersion = kAcroSupportProbeVersion;
    gAcroSupportVersion = HFTGetVersion(gAcroSupportHFT);
  }
  if (!RequestHostTable("AcroSupport", kAcroSupportRequiredVersion, &gAcroSupportVersion,
                        &gAcroSupportHFT)) {
    return false;
  }
  for (const HostTableRequest& request : HostTableRequests) {
    if (!RequestHostTable(request.name, request.requiredVersion, request.resultingVersion,
                          request.table) &&
        !request.optional) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" PI_EXPORT ACCB1 ASBool ACCB2 PlugInMain(ASInt32 appHandshakeVersion,
                                                   ASInt32* handshakeVersion,
                                                   PISetupSDKProcType* setupProc,
                                                   void* windowsData) {
  gHINSTANCE = static_cast<HINSTANCE>(static_cast<PIWindowsData*>(windowsData)->hInstance);
  // Versions compare as unsigned numbers: a "negative" offer is a very high version.
  const auto offered = static_cast<ASUns32>(appHandshakeVersion);
  *handshakeVersion =
      static_cast<ASInt32>(offered >= kPluginHandshakeVersion ? kPluginHandshakeVersion : offered);
  *setupProc = SetUpHostInterface;
  return true;
}

ACCB1 ASBool ACCB2 SetUpHostInterface(ASUns32 handshakeVersion, void* sdkData) {
  try {
    if (handshakeVersion != kPluginHandshakeVersion) {
      return false;
    }
    auto* setup = static_cast<PISDKData_V0200*>(sdkData);
    if (setup->handshakeVersion != kPluginHandshakeVersion) {
      return false;
    }
    gExtensionID = setup->extensionID;
    gCoreHFT = setup->coreHFT;
    gCoreVersion = kPluginHandshakeVersion;
    if (!ImportHostTables()) {
      return false;
    }
    setup->handshakeCallback = MakeCallback(ProcAddress(HostHandshake));
    return true;
  } catch (...) {
    return false;
  }
}

ACCB1 ASBool ACCB2 HostHandshake(ASUns32 handshakeVersion, void* handshakeData) {
  try {
    if (handshakeVersion != kPluginHandshakeVersion) {
      return false;
    }
    auto* handshake = static_cast<PIHandshakeData_V0200*>(handshakeData);
    handshake->extensionName = ASAtomFromString("AcroSDK:Marlin");
    handshake->exportHFTsCallback = MakeCallback(ProcAddress(ExportTables));
    handshake->importReplaceAndRegisterCallback =
        MakeCallback(ProcAddress(ImportReplaceAndRegister));
    handshake->initCallback = MakeCallback(ProcAddress(InitPlugin));
    handshake->unloadCallback = MakeCallback(ProcAddress(UnloadPlugin));
    return true;
  } catch (...) {
    return false;
  }
}

ACCB1 ASBool ACCB2 ExportTables(void) {
  return true;
}

ACCB1 ASBool ACCB2 ImportReplaceAndRegister(void) {
  return true;
}

ACCB1 ASBool ACCB2 UnloadPlugin(void) {
  return true;
}
