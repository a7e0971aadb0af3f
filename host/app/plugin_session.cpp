/*
 * Loads a plug-in module and takes it through a chain of calls in which each step supplies the
 * next: the module gives PlugInMain, that gives the setup procedure, setup gives the handshake
 * callback, and the handshake fills the record that holds the remaining callbacks. The first
 * failure ends Start with a StartError. The module then stays loaded until the destructor, which
 * first runs the unload callback if the handshake had succeeded. The Host is held by reference and
 * must outlive the session.
 */
#include "plugin_session.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "install_layout.h"

namespace marlin::host {

std::string DefaultPluginPath() {
  return (ApplicationDirectory() / "plug_ins" / "Marlin.api").string();
}

PluginSession::~PluginSession() {
  // A plug-in that failed before the end of the handshake gets no unload call, since its record
  // may be incomplete.
  if (started_ && handshake_.unloadCallback != nullptr &&
      host_.callbacks.Resolve(handshake_.unloadCallback) != nullptr) {
    host_.trace.Line("unload");
    host_.CallPlugin<PIUnloadProcType>(handshake_.unloadCallback);
  }
  // Released last, because the unload callback's code lies in this module.
  if (module_ != nullptr) {
    FreeLibrary(module_);
  }
}

StartError PluginSession::Refuse(std::string reason) {
  return StartError{StartFailure::kRefused, std::move(reason)};
}

Expected<void> PluginSession::RunStage(ASCallback callback, const char* stage) {
  // A stage is optional: a null callback is traced and counts as success.
  if (callback == nullptr) {
    host_.trace.Line(std::string(stage) + ": no callback");
    return {};
  }
  // Tested before the call, so that a pointer the host did not make is reported and not called.
  if (host_.callbacks.Resolve(callback) == nullptr) {
    return Error{std::string("its ") + stage + " callback was not made by ASCallbackCreate"};
  }
  const ASBool ok = host_.CallPlugin<PIInitProcType>(callback);
  host_.trace.Line(std::string(stage) + " -> " + (ok != 0 ? "true" : "false"));
  if (ok == 0) {
    return Error{std::string("its ") + stage + " callback returned false"};
  }
  return {};
}

// Call this once per session: a second call would overwrite module_, and the first handle would no
// longer be released.
Expected<void, StartError> PluginSession::Start(const std::string& path, ASUns32 offered) {
  std::error_code missing;
  // The error_code overload does not throw for a file system error; such a path is reported as
  // having no plug-in.
  if (!std::filesystem::is_regular_file(path, missing)) {
    return StartError{StartFailure::kNotLoaded, "there is no plug-in at " + path};
  }
  module_ = LoadLibraryExA(path.c_str(), nullptr, 0);
  if (module_ == nullptr) {
    return StartError{StartFailure::kNotLoaded, "cannot load the plug-in " + path + " (error " +
                                                    std::to_string(GetLastError()) + ")"};
  }
  // Through void*: FARPROC has no parameters, and a direct cast between function types warns.
  auto plug_in_main = reinterpret_cast<PIMainProcType>(
      reinterpret_cast<void*>(GetProcAddress(module_, "PlugInMain")));
  if (plug_in_main == nullptr) {
    return Refuse("the plug-in " + path + " has no entry point PlugInMain");
  }

  PIWindowsData windows_data{nullptr, module_};
  ASInt32 answered = 0;
  PISetupSDKProcType setup = nullptr;
  // PlugInMain and setup are called directly, not through CallPlugin, so each call has its own
  // barrier; every push needs its pop before any return.
  host_.errors.PushBarrier();
  const ASBool main_ok =
      plug_in_main(static_cast<ASInt32>(offered), &answered, &setup, &windows_data);
  host_.errors.PopBarrier();
  // From here on the version the plug-in answered is used, not the one offered.
  const auto answered_version = static_cast<ASUns32>(answered);
  host_.trace.Line("PlugInMain " + Hex(offered) + " -> " + (main_ok != 0 ? "true" : "false") +
                   ", handshake version " + Hex(answered_version));
  if (main_ok == 0 || setup == nullptr) {
    return Refuse("PlugInMain returned false");
  }

  const ExtensionID extension = host_.NewExtension(std::filesystem::path(path).filename().string());
  PISDKData_V0200 sdk_data{answered_version, extension, host_.tables.Table("Core"), nullptr};
  host_.errors.PushBarrier();
  const ASBool setup_ok = setup(answered_version, &sdk_data);
  host_.errors.PopBarrier();
  host_.trace.Line(std::string("setup -> ") + (setup_ok != 0 ? "true" : "false"));
  if (setup_ok == 0) {
    return Refuse("its setup procedure returned false (handshake version " + Hex(answered_version) +
                  ")");
  }

  if (host_.callbacks.Resolve(sdk_data.handshakeCallback) == nullptr) {
    return Refuse("its handshake callback was not made by ASCallbackCreate");
  }
  // The record starts zeroed, so a callback the plug-in does not fill in stays null and RunStage
  // passes over it.
  handshake_.handshakeVersion = answered_version;
  handshake_.appName = host_.atoms.FromString("Acrobat");
  handshake_.extensionName = ASAtomNull;
  const ASBool handshake_ok = host_.CallPlugin<PIHandshakeProcType>(
      sdk_data.handshakeCallback, answered_version, static_cast<void*>(&handshake_));
  // Read before the result is tested, so the name is known and traced even when the handshake is
  // refused.
  if (const char* name = host_.atoms.GetString(handshake_.extensionName)) {
    extension_name_ = name;
  }
  host_.trace.Line(std::string("handshake -> ") + (handshake_ok != 0 ? "true" : "false") +
                   ", extension name " + (extension_name_.empty() ? "(none)" : extension_name_));
  if (handshake_ok == 0) {
    return Refuse("its handshake callback returned false");
  }

  started_ = true;  // from here on the unload callback runs at exit
  // The array order is the calling order. A failing stage keeps the later ones from running, but
  // unload still follows because started_ is already set.
  const std::pair<ASCallback, const char*> stages[] = {
      {handshake_.exportHFTsCallback, "export-tables"},
      {handshake_.importReplaceAndRegisterCallback, "import-replace-and-register"},
      {handshake_.initCallback, "initialisation"}};
  for (const auto& [callback, stage] : stages) {
    if (const Expected<void> ran = RunStage(callback, stage); !ran) {
      return Refuse(ran.error().reason);
    }
  }
  return {};
}

}  // namespace marlin::host
