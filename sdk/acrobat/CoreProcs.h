// Selectors and prototypes of the Core table.
#ifndef MARLIN_SDK_ACROBAT_COREPROCS_H
#define MARLIN_SDK_ACROBAT_COREPROCS_H

#include "CoreExpT.h"

enum {
  ASPushExceptionFrameSEL = 1,
  ASPopExceptionFrameSEL = 2,
  ASGetExceptionErrorCodeSEL = 3,
  ASAtomFromStringSEL = 5,
  ASAtomGetStringSEL = 6,
  ASRaiseSEL = 7,
  ASCallbackCreateSEL = 8,
  ASCallbackDestroySEL = 9,
  ASExtensionMgrGetHFTSEL = 10,
  ASGetErrorStringSEL = 11,
  CoreNUMSELECTORS  // one past the highest selector: the least length of a Core table
};

// Pushes a frame that the plug-in owns; the host stores raised error codes in the innermost.
typedef ACCBPROTO1 void(ACCBPROTO2* ASPushExceptionFrameSELPROTO)(ASExceptionFrame* frame);
typedef ACCBPROTO1 void(ACCBPROTO2* ASPopExceptionFrameSELPROTO)(void);
// The code of the error the host raised last (0 when none was raised).
typedef ACCBPROTO1 ASErrorCode(ACCBPROTO2* ASGetExceptionErrorCodeSELPROTO)(void);
typedef ACCBPROTO1 ASAtom(ACCBPROTO2* ASAtomFromStringSELPROTO)(const char* nameStr);
typedef ACCBPROTO1 const char*(ACCBPROTO2* ASAtomGetStringSELPROTO)(ASAtom atm);
typedef ACCBPROTO1 void(ACCBPROTO2* ASRaiseSELPROTO)(ASErrorCode error);
typedef ACCBPROTO1 ASCallback(ACCBPROTO2* ASCallbackCreateSELPROTO)(ExtensionID extension,
                                                                    void* proc);
typedef ACCBPROTO1 void(ACCBPROTO2* ASCallbackDestroySELPROTO)(ASCallback callback);
typedef ACCBPROTO1 HFT(ACCBPROTO2* ASExtensionMgrGetHFTSELPROTO)(ASAtom name, ASVersion version);
// Copies the text of an error (at most bufSize - 1 characters and a terminating zero) and
// returns buffer. For the error raised last it is the host's detailed text.
typedef ACCBPROTO1 char*(ACCBPROTO2* ASGetErrorStringSELPROTO)(ASErrorCode error, char* buffer,
                                                               ASInt32 bufSize);

#endif  // MARLIN_SDK_ACROBAT_COREPROCS_H
