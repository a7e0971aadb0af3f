// Call wrappers of the AcroSupport table, through gAcroSupportHFT.
#ifndef MARLIN_SDK_ACROBAT_ASCALLS_H
#define MARLIN_SDK_ACROBAT_ASCALLS_H

#include "ASProcs.h"
#include "PIExcept.h"
#include "PIRequir.h"

// Calls stream and table-version routines of the host by fetching each entry from gAcroSupportHFT
// by selector, typed by its prototype, and running it through ASCallChecked_. A stream is read
// with ASStmRead before ASStmClose ends its use.
inline ASTCount ASStmRead(char* ptr, ASTCount itemSize, ASTCount nItems, ASStm stm) {
  return ASCallChecked_(ASHFTEntry_<ASStmReadSELPROTO>(gAcroSupportHFT, ASStmReadSEL), ptr,
                        itemSize, nItems, stm);
}
inline void ASStmClose(ASStm stm) {
  ASCallChecked_(ASHFTEntry_<ASStmCloseSELPROTO>(gAcroSupportHFT, ASStmCloseSEL), stm);
}
inline ASVersion HFTGetVersion(HFT hft) {
  return ASCallChecked_(ASHFTEntry_<HFTGetVersionSELPROTO>(gAcroSupportHFT, HFTGetVersionSEL), hft);
}

#endif  // MARLIN_SDK_ACROBAT_ASCALLS_H
