// Selectors and prototypes of the AcroSupport table.
#ifndef MARLIN_SDK_ACROBAT_ASPROCS_H
#define MARLIN_SDK_ACROBAT_ASPROCS_H

#include "ASExpT.h"

enum {
  ASStmReadSEL = 43,
  ASStmCloseSEL = 45,
  HFTGetVersionSEL = 103,
  AcroSupportNUMSELECTORS = 104
};

// Reads up to nItems items of itemSize bytes; returns the number of items read, fewer
// than asked only at the end of the data.
typedef ACCBPROTO1 ASTCount(ACCBPROTO2* ASStmReadSELPROTO)(char* ptr, ASTCount itemSize,
                                                           ASTCount nItems, ASStm stm);
typedef ACCBPROTO1 void(ACCBPROTO2* ASStmCloseSELPROTO)(ASStm stm);
// The version of a table the host served; HFT_ERROR_NO_VERSION for one it does not know.
typedef ACCBPROTO1 ASVersion(ACCBPROTO2* HFTGetVersionSELPROTO)(HFT hft);

#endif  // MARLIN_SDK_ACROBAT_ASPROCS_H
