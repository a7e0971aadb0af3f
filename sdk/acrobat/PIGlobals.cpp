// The table handles and versions that every plug-in defines once and that the call wrappers
// read (declared in PIRequir.h), and the plug-in's extension handle (PIMain.h). Compiled into
// each plug-in module through the sdk_acrobat_plugin library.
#include "PIHeaders.h"

HFT gCoreHFT = nullptr;
ASUns32 gCoreVersion = 0;
HFT gAcroSupportHFT = nullptr;
ASUns32 gAcroSupportVersion = 0;
HFT gCosHFT = nullptr;
ASUns32 gCosVersion = 0;
HFT gPDModelHFT = nullptr;
ASUns32 gPDModelVersion = 0;
HFT gPDFEditWriteHFT = nullptr;
ASUns32 gPDFEditWriteVersion = 0;
HFT gPDFEditReadHFT = nullptr;
ASUns32 gPDFEditReadVersion = 0;
HFT gPDSysFontHFT = nullptr;
ASUns32 gPDSysFontVersion = 0;
HFT gPagePDEContentHFT = nullptr;
ASUns32 gPagePDEContentVersion = 0;
HFT gAcroViewHFT = nullptr;
ASUns32 gAcroViewVersion = 0;
HFT gPDSWriteHFT = nullptr;
ASUns32 gPDSWriteVersion = 0;
HFT gPDSReadHFT = nullptr;
ASUns32 gPDSReadVersion = 0;
HFT gWinHFT = nullptr;
ASUns32 gWinVersion = 0;
HFT gASExtraHFT = nullptr;
ASUns32 gASExtraVersion = 0;
ExtensionID gExtensionID = nullptr;
