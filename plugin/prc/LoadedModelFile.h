// A model file loaded by the 3D library, deleted when the holder goes, on every path out.
#pragma once

#include <A3DSDKIncludes.h>

#include "A3DEntryPoints.h"

class LoadedModelFile {
 public:
  // Loads the PRC file at `path`; get() is null when the library refused it.
  explicit LoadedModelFile(const char* path) {
    if (A3DEntryPoints.A3DAsmModelFileLoadFromFile(path, nullptr, &model_) != A3D_SUCCESS) {
      model_ = nullptr;
    }
  }
  ~LoadedModelFile() {
    if (model_ != nullptr) {
      A3DEntryPoints.A3DAsmModelFileDelete(model_);
    }
  }
  LoadedModelFile(const LoadedModelFile&) = delete;
  LoadedModelFile& operator=(const LoadedModelFile&) = delete;

  const A3DAsmModelFile* get() const { return model_; }

 private:
  A3DAsmModelFile* model_ = nullptr;
};
