// Types of the AcroSupport table: streams.
#ifndef MARLIN_SDK_ACROBAT_ASEXPT_H
#define MARLIN_SDK_ACROBAT_ASEXPT_H

#include "CoreExpT.h"

// A byte stream handed out by the host (for instance by CosStreamOpenStm).
typedef struct _t_ASStmRec* ASStm;

// Counts of items or bytes in stream operations.
typedef ASInt32 ASTCount;

#endif  // MARLIN_SDK_ACROBAT_ASEXPT_H
