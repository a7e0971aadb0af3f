// The modules mapped into the process, seen the way Windows lists them: by full path, with a
// handle per module.
#ifndef MARLIN_SDK_WIN32_SRC_LOADED_MODULES_H
#define MARLIN_SDK_WIN32_SRC_LOADED_MODULES_H

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace marlin::win32 {

// Full path of the running executable.
std::string ExecutablePath();

// Full path of the loaded module whose file name (or full path, when the name has a directory)
// equals the name without regard to case; the executable counts as a module.
std::optional<std::string> FindLoadedModulePath(std::string_view name);

// The handle of a loaded module, without changing its reference count; null if not loaded.
HMODULE HandleOfLoadedModule(const std::string& path);

// Full path of the module a handle stands for; nullopt when it is no loaded module's handle.
std::optional<std::string> PathOfModule(HMODULE module);

// True when the symbol's address lies in the module itself, not in one of its dependencies.
bool SymbolBelongsToModule(HMODULE module, const void* symbol);

}  // namespace marlin::win32

#endif  // MARLIN_SDK_WIN32_SRC_LOADED_MODULES_H
