// The MFC application object of the plug-in's module. MFC needs one per module that uses its
// strings and dialogs; the plug-in does its start-up in PlugInMain, not here.
#pragma once

#include <afxwin.h>

class CMarlinApp : public CWinApp {
 public:
  CMarlinApp();

  DECLARE_MESSAGE_MAP()
};
