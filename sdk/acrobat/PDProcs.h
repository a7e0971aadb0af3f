// Selectors and prototypes of the PDModel table.
#ifndef MARLIN_SDK_ACROBAT_PDPROCS_H
#define MARLIN_SDK_ACROBAT_PDPROCS_H

#include "PDExpT.h"

// Pairs the slot numbers of the PDModel table with the function pointer types used to call them.
// ASHFTEntry_ indexes the table by selector and casts the untyped entry without any check, so a
// selector and its prototype must change together.
enum {
  PDAnnotIsValidSEL = 15,
  PDAnnotGetSubtypeSEL = 16,
  PDAnnotGetCosObjSEL = 26,
  PDDocGetNumPagesSEL = 83,
  PDDocAcquirePageSEL = 84,
  PDPageReleaseSEL = 87,
  PDPageGetAnnotSEL = 152,
  PDPageGetNumAnnotsSEL = 157,
  // One past the highest selector, 157, so a table needs at least 158 entries for these lookups to
  // stay in bounds.
  PDModelNUMSELECTORS = 158
};

typedef ACCBPROTO1 ASBool(ACCBPROTO2* PDAnnotIsValidSELPROTO)(PDAnnot annot);
typedef ACCBPROTO1 ASAtom(ACCBPROTO2* PDAnnotGetSubtypeSELPROTO)(PDAnnot annot);
typedef ACCBPROTO1 CosObj(ACCBPROTO2* PDAnnotGetCosObjSELPROTO)(PDAnnot annot);
typedef ACCBPROTO1 ASInt32(ACCBPROTO2* PDDocGetNumPagesSELPROTO)(PDDoc doc);
// Zero-based page; released with PDPageRelease (the host also releases it with its document).
typedef ACCBPROTO1 PDPage(ACCBPROTO2* PDDocAcquirePageSELPROTO)(PDDoc doc, ASInt32 pageNum);
typedef ACCBPROTO1 void(ACCBPROTO2* PDPageReleaseSELPROTO)(PDPage page);
typedef ACCBPROTO1 PDAnnot(ACCBPROTO2* PDPageGetAnnotSELPROTO)(PDPage page, ASInt32 annotIndex);
typedef ACCBPROTO1 ASInt32(ACCBPROTO2* PDPageGetNumAnnotsSELPROTO)(PDPage page);

#endif  // MARLIN_SDK_ACROBAT_PDPROCS_H
