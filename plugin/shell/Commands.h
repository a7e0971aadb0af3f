// The plug-in's user interface inside the host: the initialisation callback that builds it
// and the procedures behind its elements.
#pragma once

#include "HostInterface.h"

// Builds the host-menu entries, the tool bar button and the plug-in menu. Always true.
ACCB1 ASBool ACCB2 InitPlugin(void);

// Export (item and button): the host gate, then the export command.
ACCB1 void ACCB2 RunExportCommand(void* clientData);
// Help and About (entries and items).
ACCB1 void ACCB2 ShowHelpCommand(void* clientData);
ACCB1 void ACCB2 ShowAboutCommand(void* clientData);
// The button and the plug-in menu's items are enabled at all times.
ACCB1 ASBool ACCB2 AlwaysEnabled(void* clientData);
