// Types of the PDModel table: documents, pages, annotations.
#ifndef MARLIN_SDK_ACROBAT_PDEXPT_H
#define MARLIN_SDK_ACROBAT_PDEXPT_H

#include "CosExpT.h"

typedef struct _t_PDDoc* PDDoc;
typedef struct _t_PDPage* PDPage;
typedef struct _t_PDAnnot* PDAnnot;

#endif  // MARLIN_SDK_ACROBAT_PDEXPT_H
