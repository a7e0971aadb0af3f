// Call wrappers of the PDModel table, through gPDModelHFT.
#ifndef MARLIN_SDK_ACROBAT_PDCALLS_H
#define MARLIN_SDK_ACROBAT_PDCALLS_H

#include "PDProcs.h"
#include "PIExcept.h"
#include "PIRequir.h"

// Walks from a document to its pages, their annotations and the Cos object beneath each
// annotation, through gPDModelHFT. Outside DURING a failed call throws nothing and yields zero or
// null, so callers there must test results.
inline ASBool PDAnnotIsValid(PDAnnot annot) {
  return ASCallChecked_(ASHFTEntry_<PDAnnotIsValidSELPROTO>(gPDModelHFT, PDAnnotIsValidSEL), annot);
}
inline ASAtom PDAnnotGetSubtype(PDAnnot annot) {
  return ASCallChecked_(ASHFTEntry_<PDAnnotGetSubtypeSELPROTO>(gPDModelHFT, PDAnnotGetSubtypeSEL),
                        annot);
}
inline CosObj PDAnnotGetCosObj(PDAnnot annot) {
  return ASCallChecked_(ASHFTEntry_<PDAnnotGetCosObjSELPROTO>(gPDModelHFT, PDAnnotGetCosObjSEL),
                        annot);
}
inline ASInt32 PDDocGetNumPages(PDDoc doc) {
  return ASCallChecked_(ASHFTEntry_<PDDocGetNumPagesSELPROTO>(gPDModelHFT, PDDocGetNumPagesSEL),
                        doc);
}
// Pages run from 0 to the page count less one: a document of 3 pages takes 0, 1 and 2. A throw
// from a later wrapper skips a plain PDPageRelease further down the DURING block, so the handler
// needs its own release path.
inline PDPage PDDocAcquirePage(PDDoc doc, ASInt32 pageNum) {
  return ASCallChecked_(ASHFTEntry_<PDDocAcquirePageSELPROTO>(gPDModelHFT, PDDocAcquirePageSEL),
                        doc, pageNum);
}
inline void PDPageRelease(PDPage page) {
  ASCallChecked_(ASHFTEntry_<PDPageReleaseSELPROTO>(gPDModelHFT, PDPageReleaseSEL), page);
}
inline PDAnnot PDPageGetAnnot(PDPage page, ASInt32 annotIndex) {
  return ASCallChecked_(ASHFTEntry_<PDPageGetAnnotSELPROTO>(gPDModelHFT, PDPageGetAnnotSEL), page,
                        annotIndex);
}
inline ASInt32 PDPageGetNumAnnots(PDPage page) {
  return ASCallChecked_(ASHFTEntry_<PDPageGetNumAnnotsSELPROTO>(gPDModelHFT, PDPageGetNumAnnotsSEL),
                        page);
}

#endif  // MARLIN_SDK_ACROBAT_PDCALLS_H
