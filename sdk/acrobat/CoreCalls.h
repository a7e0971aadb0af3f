// Call wrappers of the Core table, through gCoreHFT.
#ifndef MARLIN_SDK_ACROBAT_CORECALLS_H
#define MARLIN_SDK_ACROBAT_CORECALLS_H

#include "CoreProcs.h"
#include "PIExcept.h"
#include "PIRequir.h"

// Routes calls on the host's Core table through gCoreHFT: each wrapper picks its entry by
// selector, casts it to the matching prototype and hands it to ASCallChecked_, which throws to the
// innermost HANDLER if the host stored an error. DURING bypasses this wrapper and calls the table
// entry itself, because it must also set gASInnermostFrame_; a frame pushed here leaves that
// pointer unchanged.
inline void ASPushExceptionFrame(ASExceptionFrame* frame) {
  ASCallChecked_(ASHFTEntry_<ASPushExceptionFrameSELPROTO>(gCoreHFT, ASPushExceptionFrameSEL),
                 frame);
}
inline void ASPopExceptionFrame() {
  ASCallChecked_(ASHFTEntry_<ASPopExceptionFrameSELPROTO>(gCoreHFT, ASPopExceptionFrameSEL));
}
// ERRORCODE does not come from here but from gASHandledError_, which also holds errors raised
// locally, such as genErrNotImplemented.
inline ASErrorCode ASGetExceptionErrorCode() {
  return ASCallChecked_(
      ASHFTEntry_<ASGetExceptionErrorCodeSELPROTO>(gCoreHFT, ASGetExceptionErrorCodeSEL));
}
// With the entry missing and no frame pushed, the result is atom 0, not ASAtomNull (0xFFFF).
inline ASAtom ASAtomFromString(const char* nameStr) {
  return ASCallChecked_(ASHFTEntry_<ASAtomFromStringSELPROTO>(gCoreHFT, ASAtomFromStringSEL),
                        nameStr);
}
inline const char* ASAtomGetString(ASAtom atm) {
  return ASCallChecked_(ASHFTEntry_<ASAtomGetStringSELPROTO>(gCoreHFT, ASAtomGetStringSEL), atm);
}
// Inside DURING the stored code becomes a throw, so statements after this call do not run; with no
// frame pushed, it returns normally.
inline void ASRaise(ASErrorCode error) {
  ASCallChecked_(ASHFTEntry_<ASRaiseSELPROTO>(gCoreHFT, ASRaiseSEL), error);
}
inline ASCallback ASCallbackCreate(ExtensionID extension, void* proc) {
  return ASCallChecked_(ASHFTEntry_<ASCallbackCreateSELPROTO>(gCoreHFT, ASCallbackCreateSEL),
                        extension, proc);
}
inline void ASCallbackDestroy(ASCallback callback) {
  ASCallChecked_(ASHFTEntry_<ASCallbackDestroySELPROTO>(gCoreHFT, ASCallbackDestroySEL), callback);
}
inline HFT ASExtensionMgrGetHFT(ASAtom name, ASVersion version) {
  return ASCallChecked_(
      ASHFTEntry_<ASExtensionMgrGetHFTSELPROTO>(gCoreHFT, ASExtensionMgrGetHFTSEL), name, version);
}
inline char* ASGetErrorString(ASErrorCode error, char* buffer, ASInt32 bufSize) {
  return ASCallChecked_(ASHFTEntry_<ASGetErrorStringSELPROTO>(gCoreHFT, ASGetErrorStringSEL), error,
                        buffer, bufSize);
}

// Wraps a procedure of the plug-in as a callback of the given type, for the extension
// gExtensionID (defined by the plug-in when it uses this macro).
#define ASCallbackCreateProto(type, proc) \
  (reinterpret_cast<type>(ASCallbackCreate(gExtensionID, reinterpret_cast<void*>(proc))))

#endif  // MARLIN_SDK_ACROBAT_CORECALLS_H
