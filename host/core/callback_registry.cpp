/*
 * Keeps each procedure in a heap record of its own and uses the record's address as the callback
 * handle, so handles stay valid while records_ grows.
 */
#include "callback_registry.h"

#include <algorithm>

#include "host_error.h"

namespace marlin::host {

ASCallback CallbackRegistry::Create(ExtensionID extension, void* proc) {
  if (proc == nullptr) {
    throw HostError(genErrBadParm, "ASCallbackCreate was given no procedure");
  }
  records_.push_back(std::make_unique<Record>(Record{extension, proc}));
  ++created_count_;
  return records_.back().get();
}

void CallbackRegistry::Destroy(ASCallback callback) {
  auto it = std::find_if(records_.begin(), records_.end(),
                         [callback](const auto& record) { return record.get() == callback; });
  if (it == records_.end()) {
    throw HostError(genErrBadParm, "ASCallbackDestroy was given an unknown callback");
  }
  records_.erase(it);
}

// Compares addresses and never dereferences the handle, so a pointer that is no record can be
// passed in.
void* CallbackRegistry::Resolve(ASCallback callback) const {
  for (const auto& record : records_) {
    if (record.get() == callback) {
      return record->proc;
    }
  }
  return nullptr;
}

}  // namespace marlin::host
