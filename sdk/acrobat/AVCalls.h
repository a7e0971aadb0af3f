// Call wrappers of the AcroView table, through gAcroViewHFT.
#ifndef MARLIN_SDK_ACROBAT_AVCALLS_H
#define MARLIN_SDK_ACROBAT_AVCALLS_H

#include "AVProcs.h"
#include "PIExcept.h"
#include "PIRequir.h"

// Gives plug-in code typed functions for the viewer's alerts, documents, menus and tool bar. Each
// wrapper reads gAcroViewHFT when it is called, so that table must be in place first, and hands
// the entry with its arguments to ASCallChecked_. Menus and buttons are built in steps: create the
// object, attach its procs, then add it to its container. The macro pastes both names from one, so
// AVMenuNew yields AVMenuNewSELPROTO and AVMenuNewSEL, which is 78; a mismatched pair cannot be
// written.
#define AV_ENTRY_(name) ASHFTEntry_<name##SELPROTO>(gAcroViewHFT, name##SEL)

inline void AVAlertNote(const char* msg) {
  ASCallChecked_(AV_ENTRY_(AVAlertNote), msg);
}
inline void AVAppGetVersion(AVTVersionNumPart* majorP, AVTVersionNumPart* minorP) {
  ASCallChecked_(AV_ENTRY_(AVAppGetVersion), majorP, minorP);
}
// The result can be null, so test it before passing it to AVDocGetPDDoc.
inline AVDoc AVAppGetActiveDoc() {
  return ASCallChecked_(AV_ENTRY_(AVAppGetActiveDoc));
}
inline AVMenubar AVAppGetMenubar() {
  return ASCallChecked_(AV_ENTRY_(AVAppGetMenubar));
}
inline AVToolBar AVAppGetToolBar() {
  return ASCallChecked_(AV_ENTRY_(AVAppGetToolBar));
}
inline PDDoc AVDocGetPDDoc(AVDoc avDoc) {
  return ASCallChecked_(AV_ENTRY_(AVDocGetPDDoc), avDoc);
}
// Pair each non-null result with one AVMenuRelease, on early exits too.
inline AVMenu AVMenubarAcquireMenuByName(AVMenubar menubar, const char* name) {
  return ASCallChecked_(AV_ENTRY_(AVMenubarAcquireMenuByName), menubar, name);
}
inline void AVMenubarAddMenu(AVMenubar menubar, AVMenu menu, AVMenuIndex menuIndex) {
  ASCallChecked_(AV_ENTRY_(AVMenubarAddMenu), menubar, menu, menuIndex);
}
inline AVMenu AVMenuNew(const char* title, const char* name, ASExtension owner) {
  return ASCallChecked_(AV_ENTRY_(AVMenuNew), title, name, owner);
}
inline void AVMenuRelease(AVMenu menu) {
  ASCallChecked_(AV_ENTRY_(AVMenuRelease), menu);
}
// Pass APPEND_MENUITEM (9999) to put the item last without knowing how many items the menu holds.
inline void AVMenuAddMenuItem(AVMenu menu, AVMenuItem menuItem, AVMenuIndex menuItemIndex) {
  ASCallChecked_(AV_ENTRY_(AVMenuAddMenuItem), menu, menuItem, menuItemIndex);
}
inline AVMenuItem AVMenuItemNew(const char* title, const char* name, AVMenu submenu,
                                ASBool longMenusOnly, char shortcut, AVFlagBits16 flags,
                                AVIcon icon, ASExtension owner) {
  return ASCallChecked_(AV_ENTRY_(AVMenuItemNew), title, name, submenu, longMenusOnly, shortcut,
                        flags, icon, owner);
}
// The host keeps proc and data for later picks, so both must stay valid after this call returns.
inline void AVMenuItemSetExecuteProc(AVMenuItem menuItem, AVExecuteProc proc, void* data) {
  ASCallChecked_(AV_ENTRY_(AVMenuItemSetExecuteProc), menuItem, proc, data);
}
inline void AVMenuItemSetComputeEnabledProc(AVMenuItem menuItem, AVComputeEnabledProc proc,
                                            void* data) {
  ASCallChecked_(AV_ENTRY_(AVMenuItemSetComputeEnabledProc), menuItem, proc, data);
}
// Buttons are looked up by ASAtom, whereas menus are looked up by C string. A null result tells
// the caller that no button has this name yet.
inline AVToolButton AVToolBarGetButtonByName(AVToolBar toolBar, ASAtom buttonName) {
  return ASCallChecked_(AV_ENTRY_(AVToolBarGetButtonByName), toolBar, buttonName);
}
inline void AVToolBarAddButton(AVToolBar toolBar, AVToolButton button, ASBool before,
                               AVToolButton otherButton) {
  ASCallChecked_(AV_ENTRY_(AVToolBarAddButton), toolBar, button, before, otherButton);
}
inline AVToolButton AVToolButtonNew(ASAtom name, AVIcon icon, ASBool longOnly, ASBool isSeparator) {
  return ASCallChecked_(AV_ENTRY_(AVToolButtonNew), name, icon, longOnly, isSeparator);
}
inline void AVToolButtonSetExecuteProc(AVToolButton button, AVExecuteProc proc, void* data) {
  ASCallChecked_(AV_ENTRY_(AVToolButtonSetExecuteProc), button, proc, data);
}
inline void AVToolButtonSetComputeEnabledProc(AVToolButton button, AVComputeEnabledProc proc,
                                              void* data) {
  ASCallChecked_(AV_ENTRY_(AVToolButtonSetComputeEnabledProc), button, proc, data);
}
inline void AVToolButtonSetHelpText(AVToolButton button, const char* text) {
  ASCallChecked_(AV_ENTRY_(AVToolButtonSetHelpText), button, text);
}

#undef AV_ENTRY_

#endif  // MARLIN_SDK_ACROBAT_AVCALLS_H
