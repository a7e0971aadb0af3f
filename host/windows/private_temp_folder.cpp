#include "private_temp_folder.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace marlin::host {
namespace {

std::optional<std::string> VariableValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

// Through the C runtime, which the plug-in's getenv reads, and which passes it on to the
// process environment as well. No value removes the variable.
void SetVariable(const char* name, const std::optional<std::string>& value) {
  _putenv_s(name, value ? value->c_str() : "");
}

}  // namespace

Expected<PrivateTempFolder> PrivateTempFolder::Create() {
  char base[MAX_PATH + 1] = "";
  const DWORD length = GetTempPathA(sizeof base, base);
  if (length == 0 || length > sizeof base) {
    return Error{"cannot find the temporary folder (error " + std::to_string(GetLastError()) + ")"};
  }
  const std::string prefix =
      std::string(base) + "marlin-testhost-" + std::to_string(GetCurrentProcessId()) + "-";
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string path = prefix + std::to_string(attempt);
    if (CreateDirectoryA(path.c_str(), nullptr)) {
      PrivateTempFolder folder(path, VariableValue("TEMP"), VariableValue("TMP"));
      SetVariable("TEMP", path);
      SetVariable("TMP", path);
      return folder;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      break;
    }
  }
  return Error{"cannot make a temporary folder under " + std::string(base) + " (error " +
               std::to_string(GetLastError()) + ")"};
}

PrivateTempFolder::PrivateTempFolder(PrivateTempFolder&& other) noexcept
    : path_(std::move(other.path_)),
      old_temp_(std::move(other.old_temp_)),
      old_tmp_(std::move(other.old_tmp_)) {
  other.path_.clear();
}

PrivateTempFolder::~PrivateTempFolder() {
  if (path_.empty()) {
    return;
  }
  SetVariable("TEMP", old_temp_);
  SetVariable("TMP", old_tmp_);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace marlin::host
