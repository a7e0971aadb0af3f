#include "module_resources.h"

#include <dlfcn.h>
#include <marlin_resource_table.h>

#include "loaded_modules.h"

namespace marlin::win32 {

std::optional<std::span<const std::uint8_t>> FindModuleResource(HMODULE module, WORD type,
                                                                WORD id) {
  if (!PathOfModule(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return std::nullopt;
  }
  const void* symbol = dlsym(module, MARLIN_RESOURCE_TABLE_SYMBOL);
  // Every module with resources exports a table of the same name: the one found must be this
  // module's own, not that of a module it depends on.
  if (symbol == nullptr || !SymbolBelongsToModule(module, symbol)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return std::nullopt;
  }
  const auto* table = static_cast<const MarlinResourceTable*>(symbol);
  if (table->version != MARLIN_RESOURCE_TABLE_VERSION) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return std::nullopt;
  }
  for (const auto& entry : std::span(table->entries, table->count)) {
    if (entry.type == type && entry.id == id) {
      return std::span(entry.data, entry.size);
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return std::nullopt;
}

}  // namespace marlin::win32
