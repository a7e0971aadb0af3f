// The plug-in's entry point and its part of the start-up protocol with the host.
#pragma once

#include "HostInterface.h"

// The only handshake version the plug-in speaks.
constexpr ASUns32 kPluginHandshakeVersion = HANDSHAKE_V0200;

// The setup procedure that PlugInMain hands to the host: imports the host's tables and
// registers the handshake callback.
ACCB1 ASBool ACCB2 SetUpHostInterface(ASUns32 handshakeVersion, void* sdkData);

// The handshake callback: names the plug-in and registers its four callbacks.
ACCB1 ASBool ACCB2 HostHandshake(ASUns32 handshakeVersion, void* handshakeData);

// Callbacks with nothing to do: the plug-in exports no tables, replaces no host operation and
// leaves its menus and button with the host at exit.
ACCB1 ASBool ACCB2 ExportTables(void);
ACCB1 ASBool ACCB2 ImportReplaceAndRegister(void);
ACCB1 ASBool ACCB2 UnloadPlugin(void);
