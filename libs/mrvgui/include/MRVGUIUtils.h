// MRVGUI80.dll: the user-interface helpers shared by the maker's plug-ins.
#ifndef MARLIN_LIBS_MRVGUI_MRVGUIUTILS_H
#define MARLIN_LIBS_MRVGUI_MRVGUIUTILS_H

#include <afxwin.h>

// The class is exported with C++ linkage, so callers import its members by their decorated
// names from MRVGUI80.dll.
#if defined(_WIN32)
#if defined(MRVGUI_EXPORTS)
#define MRVGUI_API __declspec(dllexport)
#else
#define MRVGUI_API __declspec(dllimport)
#endif
#else
#define MRVGUI_API __attribute__((visibility("default")))
#endif

class MRVGUI_API MRVGUIUtils {
 public:
  // Shows the About box: the product title and a line about what the product does. parent
  // points to the owner window's handle, or is null for none. Returns once the user has closed
  // the box; nothing is reported back.
  static void About(const CString& title, const HWND* parent);
};

#endif  // MARLIN_LIBS_MRVGUI_MRVGUIUTILS_H
