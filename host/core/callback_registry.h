// Callbacks made by ASCallbackCreate: the host keeps the procedure and its extension, and
// hands out a handle that only the host resolves.
#pragma once

#include <memory>
#include <vector>

#include "CoreExpT.h"

namespace marlin::host {

class CallbackRegistry {
 public:
  ASCallback Create(ExtensionID extension, void* proc);
  void Destroy(ASCallback callback);
  // The procedure behind a callback; null for anything ASCallbackCreate did not make.
  void* Resolve(ASCallback callback) const;
  // Resolves and casts to the procedure type the host expects at that place.
  template <typename Proc>
  Proc ResolveAs(ASCallback callback) const {
    return reinterpret_cast<Proc>(Resolve(callback));
  }
  int created_count() const { return created_count_; }

 private:
  struct Record {
    ExtensionID extension;
    void* proc;
  };
  std::vector<std::unique_ptr<Record>> records_;
  int created_count_ = 0;
};

}  // namespace marlin::host
