// The plug-in's side of start-up: the exported entry point and the extension handle.
#ifndef MARLIN_SDK_ACROBAT_PIMAIN_H
#define MARLIN_SDK_ACROBAT_PIMAIN_H

#include "PIVersn.h"

#if defined(_WIN32)
#define PI_EXPORT __declspec(dllexport)
#else
#define PI_EXPORT __attribute__((visibility("default")))
#endif

// Exported by name ("PlugInMain") from the plug-in module; the host looks it up and calls it
// once. windowsData points to a PIWindowsData.
extern "C" PI_EXPORT ACCB1 ASBool ACCB2 PlugInMain(ASInt32 appHandshakeVersion,
                                                   ASInt32* handshakeVersion,
                                                   PISetupSDKProcType* setupProc,
                                                   void* windowsData);

// The extension handle taken from the setup record; used by ASCallbackCreateProto.
extern ExtensionID gExtensionID;

#endif  // MARLIN_SDK_ACROBAT_PIMAIN_H
