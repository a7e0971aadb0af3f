// The MFC application object of the plug-in's module. MFC needs one per module that uses its
// strings and dialogs; the plug-in does its start-up in PlugInMain, not here.
#ifndef MARLIN_PLUGIN_SHELL_MARLINAPP_H
#define MARLIN_PLUGIN_SHELL_MARLINAPP_H

#include <afxwin.h>

class CMarlinApp : public CWinApp {
 public:
  CMarlinApp();

  DECLARE_MESSAGE_MAP()
};

#endif  // MARLIN_PLUGIN_SHELL_MARLINAPP_H
