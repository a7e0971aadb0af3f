// A host in miniature for the plug-in's tests: it serves the Core, AcroSupport and AcroView
// tables (and empty tables under the other names) at versions each test chooses, and records
// what the plug-in asked for and built: tables requested, callbacks, menus, items, the tool
// bar and the alerts. A test may open one document (FakeDocument), which the PDModel and Cos
// tables then serve; errors go to the plug-in's innermost exception frame, as the host's do.
#pragma once

#include <windows.h>

#include <PIHeaders.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FakeDocument.h"

namespace marlin::test {

struct FakeItem {
  std::string title;
  std::string name;
  ASBool longMenusOnly = false;
  char shortcut = 0;
  AVFlagBits16 flags = 0;
  AVIcon icon = nullptr;
  ASExtension owner = nullptr;
  AVExecuteProc execute = nullptr;
  void* executeData = nullptr;
  AVComputeEnabledProc computeEnabled = nullptr;
  void* computeEnabledData = nullptr;
};

struct FakeMenu {
  std::string title;
  std::string name;
  ASExtension owner = nullptr;
  // Items in the order added, with the index each was added at.
  std::vector<std::pair<AVMenuIndex, FakeItem*>> items;
  int acquired = 0;
  int released = 0;
};

struct FakeButton {
  std::string name;
  AVIcon icon = nullptr;
  ASBool longOnly = false;
  ASBool separator = false;
  std::string helpText;
  AVExecuteProc execute = nullptr;
  void* executeData = nullptr;
  AVComputeEnabledProc computeEnabled = nullptr;
  void* computeEnabledData = nullptr;
};

// How the host answers requests for one table.
struct TableService {
  // Requests at or below this version get the table (when `exactly` is empty).
  ASVersion servedUpTo = 0;
  // When not empty, only requests at exactly these versions get the table.
  std::set<ASVersion> exactly;
  // What HFTGetVersion reports for the table; servedUpTo when unset.
  std::optional<ASVersion> reported;
};

class FakeHost {
 public:
  FakeHost();
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  // The host in use by the fake entry points (one at a time).
  static FakeHost& Current();

  // --- what the test sets up ---
  // Every table of the plug-in's list at its usual Acrobat 9 version, AcroSupport at 0x80000.
  void ServeAcrobat9Tables();
  void Serve(const std::string& name, ASVersion upTo);
  void ServeExactly(const std::string& name, std::set<ASVersion> versions);
  void ReportVersion(const std::string& name, ASVersion reported);
  void Withdraw(const std::string& name);
  void SetVersion(AVTVersionNumPart major, AVTVersionNumPart minor);
  void RemoveHostMenu(const std::string& name);
  void FailMenuNew() { failMenuNew_ = true; }
  void FailItemNew(const std::string& name) { failingItems_.insert(name); }
  void RemoveButton(const std::string& name);

  // --- the start-up protocol, as the host runs it ---
  ExtensionID extension() const { return extension_; }
  HFT CoreTable();
  // The plug-in's entry point, the setup procedure, the handshake and the three callbacks
  // after it. Returns false where the host would refuse the plug-in.
  bool LoadPlugin(PIMainProcType plugInMain, HINSTANCE instance = nullptr,
                  ASInt32 offered = HANDSHAKE_V0200);

  // --- what the plug-in did ---
  std::vector<std::pair<std::string, ASVersion>> requests;  // ASExtensionMgrGetHFT calls
  std::vector<std::string> alerts;
  int activeDocRequests = 0;  // AVAppGetActiveDoc calls
  // The open document (none unless a test opens one).
  FakeDocument* document = nullptr;
  // The exception frames the plug-in pushed, innermost last.
  std::vector<ASExceptionFrame*> frames;
  // Errors raised while no frame was pushed, which the host reports itself.
  std::vector<ASErrorCode> unhandledErrors;
  // Fails the running entry point as the host does: the code goes to the innermost frame.
  void Raise(ASErrorCode code);
  // The host's text for an error code ("Fake error 51").
  static std::string ErrorText(ASErrorCode code);
  int callbacksCreated = 0;
  std::vector<ExtensionID> callbackOwners;
  ASInt32 answeredHandshake = 0;
  PISDKData_V0200 setup{};
  PIHandshakeData_V0200 handshake{};

  FakeMenu* HostMenu(const std::string& name);
  // The plug-in's menus in the menu bar, with the index each was added at.
  std::vector<std::pair<AVMenuIndex, FakeMenu*>> menubar;
  // Buttons of the tool bar, in order.
  std::vector<FakeButton*> toolBar;
  std::vector<std::unique_ptr<FakeMenu>> menus;
  std::vector<std::unique_ptr<FakeItem>> items;
  std::vector<std::unique_ptr<FakeButton>> buttons;
  std::vector<std::string> atoms;

  // Table handle the host hands out for a name (null for a name it never serves).
  HFT TableFor(const std::string& name);
  ASAtom Atom(const char* name);
  const char* AtomName(ASAtom atom) const;

  // Entry points of the fake tables (selector by selector).
  std::map<std::string, TableService> services;
  AVTVersionNumPart major = 9;
  AVTVersionNumPart minor = 0;
  bool failMenuNew_ = false;
  std::set<std::string> failingItems_;
  std::set<std::string> missingHostMenus_;

 private:
  ExtensionID extension_;
  std::map<std::string, std::vector<HFTEntry>> tables_;
  std::map<std::string, std::unique_ptr<FakeMenu>> hostMenus_;
};

// Picks an element as the user would: runs its execute callback with its client data.
void Pick(const FakeItem& item);
void Pick(const FakeButton& button);
bool IsEnabled(const FakeItem& item);
bool IsEnabled(const FakeButton& button);

}  // namespace marlin::test
