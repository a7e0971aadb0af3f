// The thirteen host function tables a plug-in imports. The plug-in defines these globals
// (table handle and resulting version, both zero until imported); the call wrappers of the
// *Calls.h headers go through them.
#ifndef MARLIN_SDK_ACROBAT_PIREQUIR_H
#define MARLIN_SDK_ACROBAT_PIREQUIR_H

#include "CoreExpT.h"

extern HFT gCoreHFT;
extern ASUns32 gCoreVersion;
extern HFT gAcroSupportHFT;
extern ASUns32 gAcroSupportVersion;
extern HFT gCosHFT;
extern ASUns32 gCosVersion;
extern HFT gPDModelHFT;
extern ASUns32 gPDModelVersion;
extern HFT gPDFEditWriteHFT;
extern ASUns32 gPDFEditWriteVersion;
extern HFT gPDFEditReadHFT;
extern ASUns32 gPDFEditReadVersion;
extern HFT gPDSysFontHFT;
extern ASUns32 gPDSysFontVersion;
extern HFT gPagePDEContentHFT;
extern ASUns32 gPagePDEContentVersion;
extern HFT gAcroViewHFT;
extern ASUns32 gAcroViewVersion;
extern HFT gPDSWriteHFT;
extern ASUns32 gPDSWriteVersion;
extern HFT gPDSReadHFT;
extern ASUns32 gPDSReadVersion;
extern HFT gWinHFT;
extern ASUns32 gWinVersion;
extern HFT gASExtraHFT;
extern ASUns32 gASExtraVersion;

#endif  // MARLIN_SDK_ACROBAT_PIREQUIR_H
