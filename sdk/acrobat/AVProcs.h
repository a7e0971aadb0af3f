// Selectors and prototypes of the AcroView table.
#ifndef MARLIN_SDK_ACROBAT_AVPROCS_H
#define MARLIN_SDK_ACROBAT_AVPROCS_H

#include "AVExpT.h"

enum {
  AVAlertNoteSEL = 5,
  AVAppGetVersionSEL = 7,
  AVAppGetActiveDocSEL = 12,
  AVAppGetMenubarSEL = 16,
  AVAppGetToolBarSEL = 17,
  AVDocGetPDDocSEL = 48,
  AVMenubarAcquireMenuByNameSEL = 71,
  AVMenubarAddMenuSEL = 77,
  AVMenuNewSEL = 78,
  AVMenuReleaseSEL = 80,
  AVMenuAddMenuItemSEL = 89,
  AVMenuItemNewSEL = 90,
  AVMenuItemSetExecuteProcSEL = 99,
  AVMenuItemSetComputeEnabledProcSEL = 100,
  AVToolBarGetButtonByNameSEL = 163,
  AVToolBarAddButtonSEL = 165,
  AVToolButtonNewSEL = 169,
  AVToolButtonSetExecuteProcSEL = 175,
  AVToolButtonSetComputeEnabledProcSEL = 176,
  AVToolButtonSetHelpTextSEL = 214,
  AcroViewNUMSELECTORS = 215
};

// Shows a modal note with an OK button and returns once the user dismissed it.
typedef ACCBPROTO1 void(ACCBPROTO2* AVAlertNoteSELPROTO)(const char* msg);
typedef ACCBPROTO1 void(ACCBPROTO2* AVAppGetVersionSELPROTO)(AVTVersionNumPart* majorP,
                                                             AVTVersionNumPart* minorP);
// The document of the front window; null when no document is open.
typedef ACCBPROTO1 AVDoc(ACCBPROTO2* AVAppGetActiveDocSELPROTO)(void);
typedef ACCBPROTO1 AVMenubar(ACCBPROTO2* AVAppGetMenubarSELPROTO)(void);
typedef ACCBPROTO1 AVToolBar(ACCBPROTO2* AVAppGetToolBarSELPROTO)(void);
typedef ACCBPROTO1 PDDoc(ACCBPROTO2* AVDocGetPDDocSELPROTO)(AVDoc avDoc);
// The named menu, or null; a menu acquired is released with AVMenuRelease.
typedef ACCBPROTO1 AVMenu(ACCBPROTO2* AVMenubarAcquireMenuByNameSELPROTO)(AVMenubar menubar,
                                                                          const char* name);
typedef ACCBPROTO1 void(ACCBPROTO2* AVMenubarAddMenuSELPROTO)(AVMenubar menubar, AVMenu menu,
                                                              AVMenuIndex menuIndex);
// A new menu, or null when the host cannot create it.
typedef ACCBPROTO1 AVMenu(ACCBPROTO2* AVMenuNewSELPROTO)(const char* title, const char* name,
                                                         ASExtension owner);
typedef ACCBPROTO1 void(ACCBPROTO2* AVMenuReleaseSELPROTO)(AVMenu menu);
typedef ACCBPROTO1 void(ACCBPROTO2* AVMenuAddMenuItemSELPROTO)(AVMenu menu, AVMenuItem menuItem,
                                                               AVMenuIndex menuItemIndex);
// A new menu item, or null when the host cannot create it.
typedef ACCBPROTO1 AVMenuItem(ACCBPROTO2* AVMenuItemNewSELPROTO)(const char* title,
                                                                 const char* name, AVMenu submenu,
                                                                 ASBool longMenusOnly,
                                                                 char shortcut, AVFlagBits16 flags,
                                                                 AVIcon icon, ASExtension owner);
// proc is a callback made by ASCallbackCreate; the host passes data back to it.
typedef ACCBPROTO1 void(ACCBPROTO2* AVMenuItemSetExecuteProcSELPROTO)(AVMenuItem menuItem,
                                                                      AVExecuteProc proc,
                                                                      void* data);
typedef ACCBPROTO1 void(ACCBPROTO2* AVMenuItemSetComputeEnabledProcSELPROTO)(
    AVMenuItem menuItem, AVComputeEnabledProc proc, void* data);
// The button named buttonName, or null.
typedef ACCBPROTO1 AVToolButton(ACCBPROTO2* AVToolBarGetButtonByNameSELPROTO)(AVToolBar toolBar,
                                                                              ASAtom buttonName);
// Adds button before (or after) otherButton; with no otherButton the host chooses the place.
typedef ACCBPROTO1 void(ACCBPROTO2* AVToolBarAddButtonSELPROTO)(AVToolBar toolBar,
                                                                AVToolButton button, ASBool before,
                                                                AVToolButton otherButton);
typedef ACCBPROTO1 AVToolButton(ACCBPROTO2* AVToolButtonNewSELPROTO)(ASAtom name, AVIcon icon,
                                                                     ASBool longOnly,
                                                                     ASBool isSeparator);
typedef ACCBPROTO1 void(ACCBPROTO2* AVToolButtonSetExecuteProcSELPROTO)(AVToolButton button,
                                                                        AVExecuteProc proc,
                                                                        void* data);
typedef ACCBPROTO1 void(ACCBPROTO2* AVToolButtonSetComputeEnabledProcSELPROTO)(
    AVToolButton button, AVComputeEnabledProc proc, void* data);
typedef ACCBPROTO1 void(ACCBPROTO2* AVToolButtonSetHelpTextSELPROTO)(AVToolButton button,
                                                                     const char* text);

#endif  // MARLIN_SDK_ACROBAT_AVPROCS_H
