// The host's interface as the shell sees it: the Acrobat plug-in headers, and the plug-in's
// own handles that every part of the shell reads.
#pragma once

#include <windows.h>

#include <PIHeaders.h>

// The plug-in module's instance handle, from PlugInMain's Windows data; resources are loaded
// from it.
extern HINSTANCE gHINSTANCE;
