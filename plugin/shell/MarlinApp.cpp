#include "MarlinApp.h"

BEGIN_MESSAGE_MAP(CMarlinApp, CWinApp)
END_MESSAGE_MAP()

CMarlinApp::CMarlinApp() : CWinApp(nullptr) {}

// Built when the module is mapped, before the host calls PlugInMain.
CMarlinApp theApp;
