// Loading the plug-in and running the start-up protocol with it; the unload at exit.
#pragma once

#include <windows.h>

#include <string>

#include "PIVersn.h"
#include "host.h"
#include "marlin/expected.h"

namespace marlin::host {

// Why the plug-in did not start: its module could not be loaded, or it was loaded and
// refused (or refused to start) during the start-up protocol.
enum class StartFailure { kNotLoaded, kRefused };

struct StartError {
  StartFailure failure = StartFailure::kNotLoaded;
  std::string reason;
};

class PluginSession {
 public:
  explicit PluginSession(Host& host) : host_(host) {}
  ~PluginSession();  // calls the unload callback and releases the module
  PluginSession(const PluginSession&) = delete;
  PluginSession& operator=(const PluginSession&) = delete;

  // Maps the module, then: PlugInMain with the offered handshake version, the setup procedure,
  // the handshake callback, export tables, import-replace-and-register, initialisation.
  Expected<void, StartError> Start(const std::string& path, ASUns32 offered_handshake_version);

  HMODULE module() const { return module_; }
  const std::string& extension_name() const { return extension_name_; }

 private:
  static StartError Refuse(std::string reason);
  // Calls one of the four callbacks of the handshake record; fails when it is not a callback
  // of the host's making or it returned false.
  Expected<void> RunStage(ASCallback callback, const char* stage);

  Host& host_;
  HMODULE module_ = nullptr;
  PIHandshakeData_V0200 handshake_{};
  bool started_ = false;
  std::string extension_name_;
};

// plug_ins/Marlin.api in the application directory (install_layout.h).
std::string DefaultPluginPath();

}  // namespace marlin::host
