// The resources compiled into a module (marlin_resource_table.h).
#ifndef MARLIN_SDK_WIN32_SRC_MODULE_RESOURCES_H
#define MARLIN_SDK_WIN32_SRC_MODULE_RESOURCES_H

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>

namespace marlin::win32 {

// The bytes of the resource of that integer type and identifier in the module's own table;
// nullopt (with the last error set) when the module, its table or the resource is missing.
std::optional<std::span<const std::uint8_t>> FindModuleResource(HMODULE module, WORD type, WORD id);

}  // namespace marlin::win32

#endif  // MARLIN_SDK_WIN32_SRC_MODULE_RESOURCES_H
