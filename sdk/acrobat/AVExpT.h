// Types of the AcroView table: the viewer's documents, menus, tool bar and alerts.
#ifndef MARLIN_SDK_ACROBAT_AVEXPT_H
#define MARLIN_SDK_ACROBAT_AVEXPT_H

#include "PDExpT.h"

typedef struct _t_AVDoc* AVDoc;
typedef struct _t_AVMenubar* AVMenubar;
typedef struct _t_AVMenu* AVMenu;
typedef struct _t_AVMenuItem* AVMenuItem;
typedef struct _t_AVToolBar* AVToolBar;
typedef struct _t_AVToolButton* AVToolButton;

// An icon; on Windows a bitmap handle (HBITMAP) such as LoadBitmapA returns.
typedef void* AVIcon;

// Position of a menu in the menu bar or of an item in a menu; an index past the end appends.
typedef ASInt32 AVMenuIndex;
#define APPEND_MENU ((AVMenuIndex)9999)
#define APPEND_MENUITEM ((AVMenuIndex)9999)

typedef ASUns16 AVFlagBits16;
typedef ASInt16 AVTVersionNumPart;

// Called when the user picks a menu item or tool button.
typedef ACCBPROTO1 void(ACCBPROTO2* AVExecuteProc)(void* data);
// Asked whether a menu item or tool button is enabled; non-zero enables it.
typedef ACCBPROTO1 ASBool(ACCBPROTO2* AVComputeEnabledProc)(void* data);

#endif  // MARLIN_SDK_ACROBAT_AVEXPT_H
