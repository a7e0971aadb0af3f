// The AcroView table: alerts, version, active document, menus and the tool bar.
#include "AVProcs.h"
#include "entry_points.h"
#include "guard_entry.h"

namespace marlin::host {
namespace {

// Throws rather than returning a flag, so it must be called inside a GuardEntry body, before
// anything is changed.
void CheckMenubar(Host& host, AVMenubar menubar) {
  if (!host.ui.IsMenubar(menubar)) {
    throw HostError(genErrBadParm, "Not the menu bar of this host");
  }
}

void CheckToolBar(Host& host, AVToolBar toolbar) {
  if (!host.ui.IsToolBar(toolbar)) {
    throw HostError(genErrBadParm, "Not the tool bar of this host");
  }
}

// A procedure given for an item or button must be a callback the host made.
ProcBinding Bind(Host& host, void* proc, void* data, const char* what) {
  // A null procedure is accepted and gives an empty binding: IsEnabled takes that as enabled,
  // while RunExecute refuses to run it.
  if (proc != nullptr && host.callbacks.Resolve(proc) == nullptr) {
    throw HostError(genErrBadParm,
                    std::string(what) + " was given a procedure not made by ASCallbackCreate");
  }
  return ProcBinding{proc, data};
}

ACCB1 void ACCB2 AlertNote(const char* msg) {
  // A null message still counts as an alert, with an empty text.
  GuardVoidEntry([&](Host& host) { host.Alert(msg != nullptr ? msg : ""); });
}

// Either pointer may be null if the caller wants only one part. Without an installed host neither
// is written, so the caller's values stay as they were.
ACCB1 void ACCB2 AppGetVersion(AVTVersionNumPart* major, AVTVersionNumPart* minor) {
  GuardVoidEntry([&](Host& host) {
    if (major != nullptr)
      *major = host.settings().version_major;
    if (minor != nullptr)
      *minor = host.settings().version_minor;
  });
}

// Null means either that no document is active or that the call failed; only a failure raises an
// error.
ACCB1 AVDoc ACCB2 AppGetActiveDoc() {
  return GuardEntry<AVDoc>(nullptr, [&](Host& host) -> AVDoc {
    Document* active = host.active_document();
    return active != nullptr ? active->av_handle() : nullptr;
  });
}

ACCB1 AVMenubar ACCB2 AppGetMenubar() {
  return GuardEntry<AVMenubar>(nullptr, [&](Host& host) { return host.ui.menubar_handle(); });
}

ACCB1 AVToolBar ACCB2 AppGetToolBar() {
  return GuardEntry<AVToolBar>(nullptr, [&](Host& host) { return host.ui.toolbar_handle(); });
}

// A handle that no open document owns raises genErrBadParm and gives null.
ACCB1 PDDoc ACCB2 DocGetPDDoc(AVDoc doc) {
  return GuardEntry<PDDoc>(nullptr,
                           [&](Host& host) { return host.CheckDocument(doc).pd_handle(); });
}

// Each menu found here raises its acquire count by one, and the plug-in is expected to give it
// back with AVMenuRelease. After two successful calls, two releases pass and a third raises an
// error.
ACCB1 AVMenu ACCB2 MenubarAcquireMenuByName(AVMenubar menubar, const char* name) {
  // The return type is spelled out because the body returns both nullptr and an AVMenu, from which
  // no single type could be deduced.
  return GuardEntry<AVMenu>(nullptr, [&](Host& host) -> AVMenu {
    CheckMenubar(host, menubar);
    if (name == nullptr) {
      throw HostError(genErrBadParm, "AVMenubarAcquireMenuByName was given no name");
    }
    Menu* menu = host.ui.FindMenu(name);
    // Traced before the early return, so that lookups that find nothing show up too.
    host.trace.Line(std::string("AVMenubarAcquireMenuByName ") + name + " -> " +
                    (menu != nullptr ? "menu" : "none"));
    // A name that is not found is an ordinary answer: null without an error raised. A plug-in can
    // use this to test whether a menu exists.
    if (menu == nullptr) {
      return nullptr;
    }
    // Counted only once the menu is known to exist, so a failed lookup needs no release.
    ++menu->acquire_count;
    return reinterpret_cast<AVMenu>(menu);
  });
}

ACCB1 void ACCB2 MenubarAddMenu(AVMenubar menubar, AVMenu menu, AVMenuIndex index) {
  GuardVoidEntry([&](Host& host) {
    CheckMenubar(host, menubar);
    Menu& record = host.ui.CheckMenu(menu);
    // Traced before the menu is added, so the line appears even when AddMenu throws. The index is
    // passed on as the plug-in gave it.
    host.trace.Line("AVMenubarAddMenu " + record.name + " " + std::to_string(index));
    host.ui.AddMenu(record, index);
  });
}

// A null from NewMenu is handed on as it is, without raising an error here. The acquire count is
// not touched here either, unlike in MenubarAcquireMenuByName.
ACCB1 AVMenu ACCB2 MenuNew(const char* title, const char* name, ASExtension owner) {
  return GuardEntry<AVMenu>(nullptr, [&](Host& host) {
    Menu* menu = host.ui.NewMenu(title, name, owner);
    // name may be null at this point, and a std::string must not be built from null, hence the
    // "?".
    host.trace.Line(std::string("AVMenuNew ") + (name != nullptr ? name : "?") + " -> " +
                    (menu != nullptr ? "menu" : "none"));
    return reinterpret_cast<AVMenu>(menu);
  });
}

ACCB1 void ACCB2 MenuRelease(AVMenu menu) {
  GuardVoidEntry([&](Host& host) {
    Menu& record = host.ui.CheckMenu(menu);
    // Keeps the count from going below zero. A release too many is reported to the plug-in and
    // leaves the count unchanged.
    if (record.acquire_count <= 0) {
      throw HostError(genErrBadParm,
                      "AVMenuRelease of the menu " + record.name + ", which was not acquired");
    }
    // Only the count changes here; the menu's record is not deleted, whatever the count becomes.
    --record.acquire_count;
    host.trace.Line("AVMenuRelease " + record.name);
  });
}

ACCB1 void ACCB2 MenuAddMenuItem(AVMenu menu, AVMenuItem item, AVMenuIndex index) {
  GuardVoidEntry([&](Host& host) {
    // Both handles are checked before AddItem runs, so a bad item handle leaves the menu as it
    // was.
    Menu& menu_record = host.ui.CheckMenu(menu);
    MenuItem& item_record = host.ui.CheckItem(item);
    host.trace.Line("AVMenuAddMenuItem " + menu_record.name + " " + item_record.name + " " +
                    std::to_string(index));
    host.ui.AddItem(menu_record, item_record, index);
  });
}

ACCB1 AVMenuItem ACCB2 MenuItemNew(const char* title, const char* name, AVMenu submenu,
                                   ASBool long_menus_only, char shortcut, AVFlagBits16 flags,
                                   AVIcon icon, ASExtension owner) {
  return GuardEntry<AVMenuItem>(nullptr, [&](Host& host) {
    // Null means an item without a submenu. Any other value must be a known menu, otherwise
    // CheckMenu throws before an item is made.
    Menu* sub = submenu != nullptr ? &host.ui.CheckMenu(submenu) : nullptr;
    MenuItem* item =
        host.ui.NewItem(title, name, sub, long_menus_only != 0, shortcut, flags, icon, owner);
    host.trace.Line(std::string("AVMenuItemNew ") + (name != nullptr ? name : "?") + " -> " +
                    (item != nullptr ? "item" : "none"));
    return reinterpret_cast<AVMenuItem>(item);
  });
}

// The proc parameter has a function type but carries the handle from ASCallbackCreate, not the
// address of a function. It is stored as a handle and only resolved when the item is run, so it
// must never be called directly.
ACCB1 void ACCB2 MenuItemSetExecuteProc(AVMenuItem item, AVExecuteProc proc, void* data) {
  GuardVoidEntry([&](Host& host) {
    MenuItem& record = host.ui.CheckItem(item);
    // Bind runs before the assignment, so a refused procedure leaves the earlier binding in place.
    record.execute = Bind(host, reinterpret_cast<void*>(proc), data, "AVMenuItemSetExecuteProc");
  });
}

// Passing null removes the procedure, after which IsEnabled reports the item as enabled. The data
// pointer is kept as given and handed back to the procedure on each call.
ACCB1 void ACCB2 MenuItemSetComputeEnabledProc(AVMenuItem item, AVComputeEnabledProc proc,
                                               void* data) {
  GuardVoidEntry([&](Host& host) {
    MenuItem& record = host.ui.CheckItem(item);
    record.compute_enabled =
        Bind(host, reinterpret_cast<void*>(proc), data, "AVMenuItemSetComputeEnabledProc");
  });
}

// The atom is turned back into its string, and the button is looked up by that. A number that is
// no atom raises an error, while a valid atom without a button just gives null.
ACCB1 AVToolButton ACCB2 ToolBarGetButtonByName(AVToolBar toolbar, ASAtom name) {
  return GuardEntry<AVToolButton>(nullptr, [&](Host& host) {
    CheckToolBar(host, toolbar);
    const char* text = host.atoms.GetString(name);
    if (text == nullptr) {
      throw HostError(genErrBadParm, "AVToolBarGetButtonByName was given an unknown atom");
    }
    ToolButton* button = host.ui.FindButton(text);
    host.trace.Line(std::string("AVToolBarGetButtonByName ") + text + " -> " +
                    (button != nullptr ? "button" : "none"));
    return reinterpret_cast<AVToolButton>(button);
  });
}

ACCB1 void ACCB2 ToolBarAddButton(AVToolBar toolbar, AVToolButton button, ASBool before,
                                  AVToolButton other) {
  GuardVoidEntry([&](Host& host) {
    CheckToolBar(host, toolbar);
    ToolButton& record = host.ui.CheckButton(button);
    // Null stands for no neighbour and is passed on as such; a handle that is not null has to be a
    // known button.
    ToolButton* other_record = other != nullptr ? &host.ui.CheckButton(other) : nullptr;
    host.trace.Line("AVToolBarAddButton " + record.name + (before != 0 ? " before " : " after ") +
                    (other_record != nullptr ? other_record->name : std::string("(none)")));
    // The plug-in's ASBool counts as true for any non-zero value, so it is compared with 0 here
    // instead of with 1.
    host.ui.AddButton(record, before != 0, other_record);
  });
}

ACCB1 AVToolButton ACCB2 ToolButtonNew(ASAtom name, AVIcon icon, ASBool long_only,
                                       ASBool separator) {
  return GuardEntry<AVToolButton>(nullptr, [&](Host& host) {
    // The string belongs to the atom table, and a new atom can make that table move its strings.
    // Use the pointer at once and do not keep it.
    const char* text = host.atoms.GetString(name);
    if (text == nullptr) {
      throw HostError(genErrBadParm, "AVToolButtonNew was given an unknown atom");
    }
    host.trace.Line(std::string("AVToolButtonNew ") + text);
    return reinterpret_cast<AVToolButton>(
        host.ui.NewButton(text, icon, long_only != 0, separator != 0));
  });
}

// As with menu items, proc is a handle from ASCallbackCreate, and Bind rejects anything else
// before the button is changed.
ACCB1 void ACCB2 ToolButtonSetExecuteProc(AVToolButton button, AVExecuteProc proc, void* data) {
  GuardVoidEntry([&](Host& host) {
    ToolButton& record = host.ui.CheckButton(button);
    record.execute = Bind(host, reinterpret_cast<void*>(proc), data, "AVToolButtonSetExecuteProc");
  });
}

// The procedure is only stored here, not called, so setting it does not yet tell whether the
// button is enabled.
ACCB1 void ACCB2 ToolButtonSetComputeEnabledProc(AVToolButton button, AVComputeEnabledProc proc,
                                                 void* data) {
  GuardVoidEntry([&](Host& host) {
    ToolButton& record = host.ui.CheckButton(button);
    record.compute_enabled =
        Bind(host, reinterpret_cast<void*>(proc), data, "AVToolButtonSetComputeEnabledProc");
  });
}

ACCB1 void ACCB2 ToolButtonSetHelpText(AVToolButton button, const char* text) {
  GuardVoidEntry([&](Host& host) {
    ToolButton& record = host.ui.CheckButton(button);
    // Null clears the help text instead of raising an error.
    record.help_text = text != nullptr ? text : "";
  });
}

}  // namespace

// MARLIN_HOST_ENTRY supplies both the selector and the entry, the last two arguments of SetEntry.
// Slots not filled here stay null, so a new function needs its own line. SetEntry throws for an
// unknown table or a selector out of range, and no GuardEntry catches that here, so it reaches the
// caller.
void InstallAcroViewEntries(TableServer& tables) {
  const char* table = "AcroView";
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVAlertNote, &AlertNote));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVAppGetVersion, &AppGetVersion));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVAppGetActiveDoc, &AppGetActiveDoc));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVAppGetMenubar, &AppGetMenubar));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVAppGetToolBar, &AppGetToolBar));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVDocGetPDDoc, &DocGetPDDoc));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVMenubarAcquireMenuByName, &MenubarAcquireMenuByName));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVMenubarAddMenu, &MenubarAddMenu));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVMenuNew, &MenuNew));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVMenuRelease, &MenuRelease));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVMenuAddMenuItem, &MenuAddMenuItem));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVMenuItemNew, &MenuItemNew));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVMenuItemSetExecuteProc, &MenuItemSetExecuteProc));
  tables.SetEntry(
      table, MARLIN_HOST_ENTRY(AVMenuItemSetComputeEnabledProc, &MenuItemSetComputeEnabledProc));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVToolBarGetButtonByName, &ToolBarGetButtonByName));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVToolBarAddButton, &ToolBarAddButton));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVToolButtonNew, &ToolButtonNew));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVToolButtonSetExecuteProc, &ToolButtonSetExecuteProc));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVToolButtonSetComputeEnabledProc,
                                           &ToolButtonSetComputeEnabledProc));
  tables.SetEntry(table, MARLIN_HOST_ENTRY(AVToolButtonSetHelpText, &ToolButtonSetHelpText));
}

}  // namespace marlin::host
