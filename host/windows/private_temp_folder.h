// The test host's own temporary folder for one run: the plug-in writes its temporary PRC file
// under a fixed name in the folder `TEMP` names, so test hosts running side by side (as the
// tests do) would otherwise meet over one file, and all but one export would fail.
#pragma once

#include <optional>
#include <string>

#include "marlin/expected.h"

namespace marlin::host {

class PrivateTempFolder {
 public:
  // A new folder under the system's temporary folder, with TEMP and TMP pointed at it until the
  // object goes; fails with the reason when no folder can be made.
  static Expected<PrivateTempFolder> Create();

  PrivateTempFolder(PrivateTempFolder&& other) noexcept;
  PrivateTempFolder& operator=(PrivateTempFolder&&) = delete;
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
  // Puts TEMP and TMP back as they were and removes the folder with what is left in it.
  ~PrivateTempFolder();

  const std::string& path() const { return path_; }

 private:
  PrivateTempFolder(std::string path, std::optional<std::string> temp,
                    std::optional<std::string> tmp)
      : path_(std::move(path)), old_temp_(std::move(temp)), old_tmp_(std::move(tmp)) {}

  std::string path_;
  std::optional<std::string> old_temp_;
  std::optional<std::string> old_tmp_;
};

}  // namespace marlin::host
