// The Acrobat 3D Library interface as Marlin uses it.
#pragma once

#include "A3DSDKEntryPoints.h"
#include "A3DSDKEnums.h"
#include "A3DSDKStructures.h"
#include "A3DSDKTypes.h"
