// Call wrappers of the Cos table, through gCosHFT.
#ifndef MARLIN_SDK_ACROBAT_COSCALLS_H
#define MARLIN_SDK_ACROBAT_COSCALLS_H

#include "CosProcs.h"
#include "PIExcept.h"
#include "PIRequir.h"

// Reads Cos objects through gCosHFT, with ASCallChecked_ turning a stored host error into a throw
// inside DURING.
inline CosType CosObjGetType(CosObj obj) {
  return ASCallChecked_(ASHFTEntry_<CosObjGetTypeSELPROTO>(gCosHFT, CosObjGetTypeSEL), obj);
}
inline ASAtom CosNameValue(CosObj obj) {
  return ASCallChecked_(ASHFTEntry_<CosNameValueSELPROTO>(gCosHFT, CosNameValueSEL), obj);
}
// If the entry is missing and no frame is pushed, the value-initialised result has both words
// zero, so it looks the same as an absent key.
inline CosObj CosDictGet(CosObj dict, ASAtom key) {
  return ASCallChecked_(ASHFTEntry_<CosDictGetSELPROTO>(gCosHFT, CosDictGetSEL), dict, key);
}
inline ASStm CosStreamOpenStm(CosObj stream, CosStreamOpenMode mode) {
  return ASCallChecked_(ASHFTEntry_<CosStreamOpenStmSELPROTO>(gCosHFT, CosStreamOpenStmSEL), stream,
                        mode);
}

#endif  // MARLIN_SDK_ACROBAT_COSCALLS_H
