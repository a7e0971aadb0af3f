// Everything a plug-in needs from the host interface, in one include.
#ifndef MARLIN_SDK_ACROBAT_PIHEADERS_H
#define MARLIN_SDK_ACROBAT_PIHEADERS_H

#include "ASCalls.h"
#include "ASExpT.h"
#include "AVCalls.h"
#include "AVExpT.h"
#include "CoreCalls.h"
#include "CoreExpT.h"
#include "CosCalls.h"
#include "CosExpT.h"
#include "PDCalls.h"
#include "PDExpT.h"
#include "PIExcept.h"
#include "PIMain.h"
#include "PIRequir.h"
#include "PIVersn.h"

#endif  // MARLIN_SDK_ACROBAT_PIHEADERS_H
