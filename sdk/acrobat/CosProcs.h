// Selectors and prototypes of the Cos table.
#ifndef MARLIN_SDK_ACROBAT_COSPROCS_H
#define MARLIN_SDK_ACROBAT_COSPROCS_H

#include "CosExpT.h"

enum {
  CosObjGetTypeSEL = 2,
  CosNameValueSEL = 19,
  CosDictGetSEL = 21,
  CosStreamOpenStmSEL = 32,
  CosNUMSELECTORS = 33
};

typedef ACCBPROTO1 CosType(ACCBPROTO2* CosObjGetTypeSELPROTO)(CosObj obj);
// Raises cosErrExpectedName when obj is not a name.
typedef ACCBPROTO1 ASAtom(ACCBPROTO2* CosNameValueSELPROTO)(CosObj obj);
// The value of key in a dictionary, or in a stream's dictionary; the null object if absent.
typedef ACCBPROTO1 CosObj(ACCBPROTO2* CosDictGetSELPROTO)(CosObj dict, ASAtom key);
typedef ACCBPROTO1 ASStm(ACCBPROTO2* CosStreamOpenStmSELPROTO)(CosObj stream,
                                                               CosStreamOpenMode mode);

#endif  // MARLIN_SDK_ACROBAT_COSPROCS_H
