// Types of the Cos table: the objects of a PDF file.
#ifndef MARLIN_SDK_ACROBAT_COSEXPT_H
#define MARLIN_SDK_ACROBAT_COSEXPT_H

#include "ASExpT.h"

// A Cos object: two words that only the host interprets, passed by value. The object whose
// words are both zero is the null object.
typedef struct _t_CosObj {
  ASUns32 a;
  ASUns32 b;
} CosObj;

typedef ASInt32 CosType;
#define CosNull 0
#define CosInteger 1
#define CosFixed 2
#define CosReal CosFixed
#define CosBoolean 3
#define CosName 4
#define CosString 5
#define CosDict 6
#define CosArray 7
#define CosStream 8

// How CosStreamOpenStm presents a stream's data.
typedef ASInt32 CosStreamOpenMode;
#define cosOpenRaw 0         // the bytes as stored in the file (still encrypted)
#define cosOpenUnfiltered 1  // decrypted, every filter left in place
#define cosOpenFiltered 2    // decrypted, every filter undone

#endif  // MARLIN_SDK_ACROBAT_COSEXPT_H
