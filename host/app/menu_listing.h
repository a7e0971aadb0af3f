// `marlin menus`: the menu bar, the tool bar and the plug-in's button bitmap as text.
#pragma once

#include <cstdio>

#include "host.h"

namespace marlin::host {

void PrintMenus(Host& host, std::FILE* out);

// The bitmap behind an icon, one character per pixel with a legend of the colours; a line
// saying why when the icon is no bitmap.
void PrintIconBitmap(AVIcon icon, std::FILE* out);

}  // namespace marlin::host
