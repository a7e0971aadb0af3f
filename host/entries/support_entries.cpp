// The AcroSupport table: streams and table versions.
#include <cstdint>
#include <limits>

#include "ASProcs.h"
#include "entry_points.h"
#include "guard_entry.h"
#include "stage_clock.h"

namespace marlin::host {
namespace {

ACCB1 ASTCount ACCB2 StmRead(char* ptr, ASTCount item_size, ASTCount item_count, ASStm stm) {
  return GuardEntry<ASTCount>(0, [&](Host& host) -> ASTCount {
    Document::Stream& stream = host.CheckStream(stm);
    // A zero item size is refused because the byte count is divided by it below. A zero item count
    // is allowed and asks for no bytes.
    if (item_size <= 0 || item_count < 0) {
      throw HostError(genErrBadParm, "ASStmRead was given a negative or zero size");
    }
    // The product is formed in 64 bits: 65,536 items of 65,536 bytes are 4,294,967,296 bytes, more
    // than 32 bits can hold.
    const std::int64_t wanted = static_cast<std::int64_t>(item_size) * item_count;
    // A null buffer is an error only when bytes are wanted.
    if (wanted > 0 && ptr == nullptr) {
      throw HostError(genErrBadParm, "ASStmRead was given no buffer");
    }
    StageClock& clock = StageClock::Instance();
    // The time is taken only when the clock is enabled; otherwise AddRead receives a default time
    // point.
    const auto start = clock.enabled() ? clock.Now() : std::chrono::steady_clock::time_point();
    const std::size_t got = stream.data->Read(ptr, static_cast<std::size_t>(wanted));
    clock.AddRead(start, got);
    // Only whole items are counted. If 10 bytes arrive for items of 4, the result is 2, although
    // the stream has moved on by all 10 bytes.
    const auto items = static_cast<ASTCount>(got / static_cast<std::size_t>(item_size));
    if (host.trace.enabled()) {
      host.trace.Line("ASStmRead " + std::to_string(wanted) + " -> " + std::to_string(got));
    }
    return items;
  });
}

ACCB1 void ACCB2 StmClose(ASStm stm) {
  GuardVoidEntry([&](Host& host) {
    Document::Stream& stream = host.CheckStream(stm);
    host.trace.Line("ASStmClose");
    StageClock::Instance().MarkStreamClose();
    // This must come last: CloseStream destroys the record that the reference names, and the
    // handle is no longer found afterwards.
    stream.document->CloseStream(stream);
  });
}

ACCB1 ASVersion ACCB2 GetVersion(HFT hft) {
  return GuardEntry<ASVersion>(HFT_ERROR_NO_VERSION, [&](Host& host) {
    const ASVersion version = host.tables.VersionOf(hft);
    // The name is needed only for the trace, so it is not looked up otherwise. An empty name is
    // shown as "?".
    if (host.trace.enabled()) {
      const std::string name = host.tables.NameOf(hft);
      host.trace.Line("HFTGetVersion " + (name.empty() ? std::string("?") : name) + " -> " +
                      Hex(version));
    }
    return version;
  });
}

}  // namespace

void InstallSupportEntries(TableServer& tables) {
  tables.SetEntry("AcroSupport", MARLIN_HOST_ENTRY(ASStmRead, &StmRead));
  tables.SetEntry("AcroSupport", MARLIN_HOST_ENTRY(ASStmClose, &StmClose));
  tables.SetEntry("AcroSupport", MARLIN_HOST_ENTRY(HFTGetVersion, &GetVersion));
}

}  // namespace marlin::host
