// The plug-in protocol: handshake versions, the records exchanged at start-up and the
// procedure types of the plug-in's entry point and start-up callbacks.
//
// Start-up: the host calls PlugInMain with its handshake version; the plug-in answers with
// its own and hands back a setup procedure. The host calls that with a PISDKData_V0200
// (extension handle, Core table); the plug-in imports its tables and fills the record's
// handshake callback. The host calls the handshake callback with a PIHandshakeData_V0200,
// which the plug-in fills with its name and four callbacks: export tables,
// import-replace-and-register, initialisation, unload (called in that order, the last at exit).
#ifndef MARLIN_SDK_ACROBAT_PIVERSN_H
#define MARLIN_SDK_ACROBAT_PIVERSN_H

#include "CoreExpT.h"

#define HANDSHAKE_V0200 ((ASUns32)0x00020000)
#define HANDSHAKE_VERSION HANDSHAKE_V0200

typedef ACCBPROTO1 ASBool(ACCBPROTO2* PISetupSDKProcType)(ASUns32 handshakeVersion, void* sdkData);
typedef ACCBPROTO1 ASBool(ACCBPROTO2* PIHandshakeProcType)(ASUns32 handshakeVersion,
                                                           void* handshakeData);
typedef ACCBPROTO1 ASBool(ACCBPROTO2* PIExportHFTsProcType)(void);
typedef ACCBPROTO1 ASBool(ACCBPROTO2* PIImportReplaceAndRegisterProcType)(void);
typedef ACCBPROTO1 ASBool(ACCBPROTO2* PIInitProcType)(void);
typedef ACCBPROTO1 ASBool(ACCBPROTO2* PIUnloadProcType)(void);

// The setup record handed to the setup procedure.
typedef struct _t_PISDKData_V0200 {
  ASUns32 handshakeVersion;      // HANDSHAKE_V0200
  ExtensionID extensionID;       // the plug-in's extension handle
  HFT coreHFT;                   // the host's Core table
  ASCallback handshakeCallback;  // filled by the plug-in: a PIHandshakeProcType callback
} PISDKData_V0200;

// The handshake record handed to the handshake callback.
typedef struct _t_PIHandshakeData_V0200 {
  ASUns32 handshakeVersion;                     // HANDSHAKE_V0200
  ASAtom appName;                               // the host's name
  ASAtom extensionName;                         // filled by the plug-in
  ASCallback exportHFTsCallback;                // PIExportHFTsProcType
  ASCallback importReplaceAndRegisterCallback;  // PIImportReplaceAndRegisterProcType
  ASCallback initCallback;                      // PIInitProcType
  ASCallback unloadCallback;                    // PIUnloadProcType
} PIHandshakeData_V0200;

// The Windows data passed to PlugInMain: the host's main window (an HWND), then the plug-in
// module's instance handle (an HINSTANCE). Kept as void* here so this header does not need
// <windows.h>; cast to HWND / HINSTANCE where used.
typedef struct _t_PIWindowsData {
  void* hWnd;
  void* hInstance;
} PIWindowsData;

// The plug-in's exported entry point.
typedef ACCBPROTO1 ASBool(ACCBPROTO2* PIMainProcType)(ASInt32 appHandshakeVersion,
                                                      ASInt32* handshakeVersion,
                                                      PISetupSDKProcType* setupProc,
                                                      void* windowsData);

#endif  // MARLIN_SDK_ACROBAT_PIVERSN_H
