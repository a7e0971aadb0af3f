// The Core table: exception frames, atoms, callbacks, the table manager, error texts.
#include <cstring>

#include "CoreProcs.h"
#include "entry_points.h"
#include "guard_entry.h"

namespace marlin::host {
namespace {

ACCB1 void ACCB2 PushExceptionFrame(ASExceptionFrame* frame) {
  // The host's error state keeps this pointer beyond the call, so the frame must match a later
  // PopFrame; the two entries work as a stack.
  GuardVoidEntry([&](Host& host) { host.errors.PushFrame(frame); });
}

ACCB1 void ACCB2 PopExceptionFrame() {
  GuardVoidEntry([&](Host& host) { host.errors.PopFrame(); });
}

ACCB1 ASErrorCode ACCB2 GetExceptionErrorCode() {
  return GuardEntry<ASErrorCode>(genErrNoError,
                                 [&](Host& host) { return host.errors.last_code(); });
}

ACCB1 ASAtom ACCB2 AtomFromString(const char* name) {
  return GuardEntry<ASAtom>(ASAtomNull, [&](Host& host) {
    // The pointer goes straight on to FromString, so null is refused here with a parameter error
    // that names the SDK call.
    if (name == nullptr) {
      throw HostError(genErrBadParm, "ASAtomFromString was given no string");
    }
    return host.atoms.FromString(name);
  });
}

ACCB1 const char* ACCB2 AtomGetString(ASAtom atom) {
  return GuardEntry<const char*>(nullptr, [&](Host& host) {
    const char* text = host.atoms.GetString(atom);
    // A null from the atom table means the atom is unknown. It becomes an error here, so the
    // plug-in does not take null for a text. ExtensionMgrGetHFT makes the same lookup but lets
    // null through as "no table".
    if (text == nullptr) {
      throw HostError(genErrBadParm, "ASAtomGetString was given an unknown atom");
    }
    return text;
  });
}

ACCB1 void ACCB2 Raise(ASErrorCode error) {
  // The text is looked up from the code alone, through the same TextFor that GetErrorString uses,
  // so a raised code and a queried code are described alike.
  GuardVoidEntry([&](Host& host) { host.errors.Raise(error, host.errors.TextFor(error)); });
}

ACCB1 ASCallback ACCB2 CallbackCreate(ExtensionID extension, void* proc) {
  return GuardEntry<ASCallback>(nullptr, [&](Host& host) {
    // The extension is checked first, so a refused call leaves neither a trace line nor a callback
    // behind.
    if (!host.IsExtension(extension)) {
      throw HostError(genErrBadParm, "ASCallbackCreate was given an unknown extension");
    }
    host.trace.Line("ASCallbackCreate");
    return host.callbacks.Create(extension, proc);
  });
}

ACCB1 void ACCB2 CallbackDestroy(ASCallback callback) {
  GuardVoidEntry([&](Host& host) { host.callbacks.Destroy(callback); });
}

ACCB1 HFT ACCB2 ExtensionMgrGetHFT(ASAtom name, ASVersion version) {
  return GuardEntry<HFT>(nullptr, [&](Host& host) -> HFT {
    const char* table_name = host.atoms.GetString(name);
    // An unknown name atom or an unavailable table is an ordinary answer, null, and not an error.
    // Request is called only when there is a name to ask for.
    HFT table = table_name != nullptr ? host.tables.Request(table_name, version) : nullptr;
    // Both outcomes are traced, a missing name as "?", so a refused table request shows up with
    // its version.
    host.trace.Line(std::string("ASExtensionMgrGetHFT ") +
                    (table_name != nullptr ? table_name : "?") + " " + Hex(version) + " -> " +
                    (table != nullptr ? "table" : "none"));
    return table;
  });
}

ACCB1 char* ACCB2 GetErrorString(ASErrorCode error, char* buffer, ASInt32 size) {
  return GuardEntry<char*>(buffer, [&](Host& host) {
    // Size must be at least 1 because the terminator takes one byte. Without this test, a size of
    // 0 would make the subtraction below wrap to a huge unsigned count.
    if (buffer == nullptr || size <= 0) {
      throw HostError(genErrBadParm, "ASGetErrorString was given no buffer");
    }
    const std::string text = host.errors.TextFor(error);
    // Longer texts are cut to fit. With size 8 and a text of 20 characters, 7 are copied and the
    // terminator goes to buffer[7]; with size 1 only the terminator is written.
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return buffer;
  });
}

}  // namespace

// The entry functions have internal linkage, so the table is how callers outside reach them. A new
// entry needs its own line here.
void InstallCoreEntries(TableServer& tables) {
  tables.SetEntry("Core", MARLIN_HOST_ENTRY(ASPushExceptionFrame, &PushExceptionFrame));
  tables.SetEntry("Core", MARLIN_HOST_ENTRY(ASPopExceptionFrame, &PopExceptionFrame));
  tables.SetEntry("Core", MARLIN_HOST_ENTRY(ASGetExceptionErrorCode, &GetExceptionErrorCode));
  tables.SetEntry("Core", MARLIN_HOST_ENTRY(ASAtomFromString, &AtomFromString));
  tables.SetEntry("Core", MARLIN_HOST_ENTRY(ASAtomGetString, &AtomGetString));
  tables.SetEntry("Core", MARLIN_HOST_ENTRY(ASRaise, &Raise));
  tables.SetEntry("Core", MARLIN_HOST_ENTRY(ASCallbackCreate, &CallbackCreate));
  tables.SetEntry("Core", MARLIN_HOST_ENTRY(ASCallbackDestroy, &CallbackDestroy));
  tables.SetEntry("Core", MARLIN_HOST_ENTRY(ASExtensionMgrGetHFT, &ExtensionMgrGetHFT));
  tables.SetEntry("Core", MARLIN_HOST_ENTRY(ASGetErrorString, &GetErrorString));
}

}  // namespace marlin::host
