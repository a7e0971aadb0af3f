#include "FakeHost.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace marlin::test {

namespace {

FakeHost* current = nullptr;

template <typename T>
T* As(void* handle) {
  return reinterpret_cast<T*>(handle);
}

// --- Core ---
ASAtom FakeAtomFromString(const char* name) {
  return FakeHost::Current().Atom(name);
}

ASCallback FakeCallbackCreate(ExtensionID extension, void* proc) {
  FakeHost& host = FakeHost::Current();
  ++host.callbacksCreated;
  host.callbackOwners.push_back(extension);
  return proc;  // as on Windows, the callback is the procedure itself
}

HFT FakeGetHFT(ASAtom name, ASVersion version) {
  FakeHost& host = FakeHost::Current();
  const std::string table = host.AtomName(name);
  host.requests.emplace_back(table, version);
  const auto service = host.services.find(table);
  if (service == host.services.end()) {
    return nullptr;
  }
  const TableService& s = service->second;
  const bool served = s.exactly.empty() ? (s.servedUpTo != 0 && version <= s.servedUpTo)
                                        : s.exactly.count(version) > 0;
  return served ? host.TableFor(table) : nullptr;
}

// --- AcroSupport ---
ASVersion FakeHFTGetVersion(HFT hft) {
  FakeHost& host = FakeHost::Current();
  for (const auto& [name, service] : host.services) {
    if (hft != nullptr && host.TableFor(name) == hft) {
      if (service.reported) {
        return *service.reported;
      }
      return service.exactly.empty() ? service.servedUpTo : *service.exactly.rbegin();
    }
  }
  return HFT_ERROR_NO_VERSION;
}

// --- AcroView ---
void FakeAlertNote(const char* msg) {
  FakeHost::Current().alerts.emplace_back(msg);
}

void FakeGetVersion(AVTVersionNumPart* majorP, AVTVersionNumPart* minorP) {
  *majorP = FakeHost::Current().major;
  *minorP = FakeHost::Current().minor;
}

// The host in miniature never has a document open.
AVDoc FakeGetActiveDoc() {
  ++FakeHost::Current().activeDocRequests;
  return nullptr;
}

AVMenubar FakeGetMenubar() {
  return reinterpret_cast<AVMenubar>(&FakeHost::Current());
}
AVToolBar FakeGetToolBar() {
  return reinterpret_cast<AVToolBar>(&FakeHost::Current().toolBar);
}

AVMenu FakeAcquireMenuByName(AVMenubar, const char* name) {
  FakeMenu* menu = FakeHost::Current().HostMenu(name);
  if (menu != nullptr) {
    ++menu->acquired;
  }
  return reinterpret_cast<AVMenu>(menu);
}

void FakeMenuRelease(AVMenu menu) {
  ++As<FakeMenu>(menu)->released;
}

AVMenu FakeMenuNew(const char* title, const char* name, ASExtension owner) {
  FakeHost& host = FakeHost::Current();
  if (host.failMenuNew_) {
    return nullptr;
  }
  auto menu = std::make_unique<FakeMenu>();
  menu->title = title;
  menu->name = name;
  menu->owner = owner;
  host.menus.push_back(std::move(menu));
  return reinterpret_cast<AVMenu>(host.menus.back().get());
}

void FakeMenubarAddMenu(AVMenubar, AVMenu menu, AVMenuIndex index) {
  FakeHost::Current().menubar.emplace_back(index, As<FakeMenu>(menu));
}

AVMenuItem FakeMenuItemNew(const char* title, const char* name, AVMenu /*submenu*/,
                           ASBool longMenusOnly, char shortcut, AVFlagBits16 flags, AVIcon icon,
                           ASExtension owner) {
  FakeHost& host = FakeHost::Current();
  if (host.failingItems_.count(name) > 0) {
    return nullptr;
  }
  auto item = std::make_unique<FakeItem>();
  item->title = title;
  item->name = name;
  item->longMenusOnly = longMenusOnly;
  item->shortcut = shortcut;
  item->flags = flags;
  item->icon = icon;
  item->owner = owner;
  host.items.push_back(std::move(item));
  return reinterpret_cast<AVMenuItem>(host.items.back().get());
}

void FakeMenuAddMenuItem(AVMenu menu, AVMenuItem item, AVMenuIndex index) {
  As<FakeMenu>(menu)->items.emplace_back(index, As<FakeItem>(item));
}

void FakeItemSetExecuteProc(AVMenuItem item, AVExecuteProc proc, void* data) {
  As<FakeItem>(item)->execute = proc;
  As<FakeItem>(item)->executeData = data;
}

void FakeItemSetComputeEnabledProc(AVMenuItem item, AVComputeEnabledProc proc, void* data) {
  As<FakeItem>(item)->computeEnabled = proc;
  As<FakeItem>(item)->computeEnabledData = data;
}

AVToolButton FakeGetButtonByName(AVToolBar, ASAtom name) {
  FakeHost& host = FakeHost::Current();
  const std::string wanted = host.AtomName(name);
  for (FakeButton* button : host.toolBar) {
    if (button->name == wanted) {
      return reinterpret_cast<AVToolButton>(button);
    }
  }
  return nullptr;
}

AVToolButton FakeButtonNew(ASAtom name, AVIcon icon, ASBool longOnly, ASBool separator) {
  FakeHost& host = FakeHost::Current();
  auto button = std::make_unique<FakeButton>();
  button->name = host.AtomName(name);
  button->icon = icon;
  button->longOnly = longOnly;
  button->separator = separator;
  host.buttons.push_back(std::move(button));
  return reinterpret_cast<AVToolButton>(host.buttons.back().get());
}

void FakeAddButton(AVToolBar, AVToolButton button, ASBool before, AVToolButton other) {
  auto& bar = FakeHost::Current().toolBar;
  auto place = std::find(bar.begin(), bar.end(), As<FakeButton>(other));
  if (place == bar.end()) {
    bar.push_back(As<FakeButton>(button));
    return;
  }
  bar.insert(before ? place : place + 1, As<FakeButton>(button));
}

void FakeButtonSetExecuteProc(AVToolButton button, AVExecuteProc proc, void* data) {
  As<FakeButton>(button)->execute = proc;
  As<FakeButton>(button)->executeData = data;
}

void FakeButtonSetComputeEnabledProc(AVToolButton button, AVComputeEnabledProc proc, void* data) {
  As<FakeButton>(button)->computeEnabled = proc;
  As<FakeButton>(button)->computeEnabledData = data;
}

void FakeButtonSetHelpText(AVToolButton button, const char* text) {
  As<FakeButton>(button)->helpText = text;
}

template <typename Proc>
HFTEntry Entry(Proc proc) {
  return reinterpret_cast<HFTEntry>(proc);
}

}  // namespace

FakeHost::FakeHost() : extension_(reinterpret_cast<ExtensionID>(&tables_)) {
  if (current != nullptr) {
    throw std::logic_error("one fake host at a time");
  }
  current = this;

  auto& core = tables_["Core"];
  core.assign(CoreNUMSELECTORS, nullptr);
  core[ASAtomFromStringSEL] = Entry(FakeAtomFromString);
  core[ASCallbackCreateSEL] = Entry(FakeCallbackCreate);
  core[ASExtensionMgrGetHFTSEL] = Entry(FakeGetHFT);

  auto& support = tables_["AcroSupport"];
  support.assign(AcroSupportNUMSELECTORS, nullptr);
  support[HFTGetVersionSEL] = Entry(FakeHFTGetVersion);

  auto& view = tables_["AcroView"];
  view.assign(AcroViewNUMSELECTORS, nullptr);
  view[AVAlertNoteSEL] = Entry(FakeAlertNote);
  view[AVAppGetVersionSEL] = Entry(FakeGetVersion);
  view[AVAppGetActiveDocSEL] = Entry(FakeGetActiveDoc);
  view[AVAppGetMenubarSEL] = Entry(FakeGetMenubar);
  view[AVAppGetToolBarSEL] = Entry(FakeGetToolBar);
  view[AVMenubarAcquireMenuByNameSEL] = Entry(FakeAcquireMenuByName);
  view[AVMenubarAddMenuSEL] = Entry(FakeMenubarAddMenu);
  view[AVMenuNewSEL] = Entry(FakeMenuNew);
  view[AVMenuReleaseSEL] = Entry(FakeMenuRelease);
  view[AVMenuAddMenuItemSEL] = Entry(FakeMenuAddMenuItem);
  view[AVMenuItemNewSEL] = Entry(FakeMenuItemNew);
  view[AVMenuItemSetExecuteProcSEL] = Entry(FakeItemSetExecuteProc);
  view[AVMenuItemSetComputeEnabledProcSEL] = Entry(FakeItemSetComputeEnabledProc);
  view[AVToolBarGetButtonByNameSEL] = Entry(FakeGetButtonByName);
  view[AVToolBarAddButtonSEL] = Entry(FakeAddButton);
  view[AVToolButtonNewSEL] = Entry(FakeButtonNew);
  view[AVToolButtonSetExecuteProcSEL] = Entry(FakeButtonSetExecuteProc);
  view[AVToolButtonSetComputeEnabledProcSEL] = Entry(FakeButtonSetComputeEnabledProc);
  view[AVToolButtonSetHelpTextSEL] = Entry(FakeButtonSetHelpText);

  for (const char* name : {"UsingExtensions", "AboutExtensions", "File", "Edit"}) {
    hostMenus_[name] = std::make_unique<FakeMenu>();
    hostMenus_[name]->name = name;
  }
  for (const char* name : {"Hand", "Select", "endToolsGroup", "Zoom"}) {
    auto button = std::make_unique<FakeButton>();
    button->name = name;
    toolBar.push_back(button.get());
    buttons.push_back(std::move(button));
  }
}

FakeHost::~FakeHost() {
  current = nullptr;
}

FakeHost& FakeHost::Current() {
  return *current;
}

void FakeHost::ServeAcrobat9Tables() {
  for (const char* name :
       {"AcroSupport", "Core", "Cos", "PDModel", "PDFEditWrite", "PDFEditRead", "PDSysFont",
        "PagePDEContent", "AcroView", "PDSWrite", "PDSRead", "Win", "ASExtra"}) {
    Serve(name, 0x90000);
  }
}

void FakeHost::Serve(const std::string& name, ASVersion upTo) {
  services[name] = TableService{upTo, {}, std::nullopt};
}

void FakeHost::ServeExactly(const std::string& name, std::set<ASVersion> versions) {
  services[name] = TableService{0, std::move(versions), std::nullopt};
}

void FakeHost::ReportVersion(const std::string& name, ASVersion reported) {
  services[name].reported = reported;
}

void FakeHost::Withdraw(const std::string& name) {
  services.erase(name);
}

void FakeHost::SetVersion(AVTVersionNumPart newMajor, AVTVersionNumPart newMinor) {
  major = newMajor;
  minor = newMinor;
}

void FakeHost::RemoveHostMenu(const std::string& name) {
  missingHostMenus_.insert(name);
}

void FakeHost::RemoveButton(const std::string& name) {
  toolBar.erase(std::remove_if(toolBar.begin(), toolBar.end(),
                               [&](FakeButton* b) { return b->name == name; }),
                toolBar.end());
}

FakeMenu* FakeHost::HostMenu(const std::string& name) {
  if (missingHostMenus_.count(name) > 0) {
    return nullptr;
  }
  const auto menu = hostMenus_.find(name);
  return menu == hostMenus_.end() ? nullptr : menu->second.get();
}

HFT FakeHost::CoreTable() {
  return TableFor("Core");
}

HFT FakeHost::TableFor(const std::string& name) {
  auto& table = tables_[name];
  if (table.empty()) {
    table.assign(1, nullptr);  // a table the plug-in imports but never calls
  }
  return table.data();
}

ASAtom FakeHost::Atom(const char* name) {
  const auto found = std::find(atoms.begin(), atoms.end(), name);
  if (found != atoms.end()) {
    return static_cast<ASAtom>(found - atoms.begin());
  }
  atoms.emplace_back(name);
  return static_cast<ASAtom>(atoms.size() - 1);
}

const char* FakeHost::AtomName(ASAtom atom) const {
  return atom < atoms.size() ? atoms[atom].c_str() : "";
}

bool FakeHost::LoadPlugin(PIMainProcType plugInMain, HINSTANCE instance, ASInt32 offered) {
  PIWindowsData windowsData{nullptr, instance};
  PISetupSDKProcType setupProc = nullptr;
  if (!plugInMain(offered, &answeredHandshake, &setupProc, &windowsData)) {
    return false;
  }
  setup =
      PISDKData_V0200{static_cast<ASUns32>(answeredHandshake), extension_, CoreTable(), nullptr};
  if (setupProc == nullptr || !setupProc(static_cast<ASUns32>(answeredHandshake), &setup)) {
    return false;
  }
  handshake = PIHandshakeData_V0200{HANDSHAKE_V0200, Atom("Acrobat"), ASAtomNull, nullptr,
                                    nullptr,         nullptr,         nullptr};
  auto handshakeProc = reinterpret_cast<PIHandshakeProcType>(setup.handshakeCallback);
  if (handshakeProc == nullptr || !handshakeProc(HANDSHAKE_V0200, &handshake)) {
    return false;
  }
  for (ASCallback callback : {handshake.exportHFTsCallback,
                              handshake.importReplaceAndRegisterCallback, handshake.initCallback}) {
    if (!reinterpret_cast<PIInitProcType>(callback)()) {
      return false;
    }
  }
  return true;
}

void Pick(const FakeItem& item) {
  item.execute(item.executeData);
}
void Pick(const FakeButton& button) {
  button.execute(button.executeData);
}
bool IsEnabled(const FakeItem& item) {
  return item.computeEnabled == nullptr || item.computeEnabled(item.computeEnabledData) != 0;
}
bool IsEnabled(const FakeButton& button) {
  return button.computeEnabled == nullptr || button.computeEnabled(button.computeEnabledData) != 0;
}

}  // namespace marlin::test
