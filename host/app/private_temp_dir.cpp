#include "private_temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace marlin::host {

std::optional<PrivateTempDir> PrivateTempDir::Create(std::string& error) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/marlin-XXXXXX";
  // mkdtemp makes the directory with mode 0700.
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a private temporary directory " + pattern + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return PrivateTempDir(pattern);
}

PrivateTempDir::PrivateTempDir(PrivateTempDir&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

PrivateTempDir::~PrivateTempDir() {
  if (!path_.empty()) {
    std::error_code ignored;
    // remove_all does not follow symbolic links: only what lies in the directory goes.
    std::filesystem::remove_all(path_, ignored);
  }
}

void PointTempAt(const std::string& dir) {
  ::setenv("TEMP", dir.c_str(), 1);
  ::setenv("temp", dir.c_str(), 1);
  ::setenv("TMP", dir.c_str(), 1);
}

}  // namespace marlin::host
