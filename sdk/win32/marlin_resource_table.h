// The resources compiled into a module off Windows (see Win32Resources.cmake). Each module that
// has resources exports one table under the name MarlinModuleResources; LoadBitmapA looks it up
// in the module whose handle it is given, as Windows reads a module's resource section.
#ifndef MARLIN_SDK_WIN32_MARLIN_RESOURCE_TABLE_H
#define MARLIN_SDK_WIN32_MARLIN_RESOURCE_TABLE_H

#include <cstddef>

#include "windef.h"

#define MARLIN_RESOURCE_TABLE_SYMBOL "MarlinModuleResources"
#define MARLIN_RESOURCE_TABLE_VERSION 1u

struct MarlinResourceEntry {
  WORD type;  // the integer resource type: 2 (RT_BITMAP) for a bitmap
  WORD id;    // the integer resource identifier (MAKEINTRESOURCE)
  const BYTE* data;
  std::size_t size;
};

struct MarlinResourceTable {
  DWORD version;  // MARLIN_RESOURCE_TABLE_VERSION
  std::size_t count;
  const MarlinResourceEntry* entries;
};

#endif  // MARLIN_SDK_WIN32_MARLIN_RESOURCE_TABLE_H
