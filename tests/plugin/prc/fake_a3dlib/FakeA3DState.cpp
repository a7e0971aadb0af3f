#include "FakeA3DModel.h"

extern "C" __attribute__((visibility("default"))) fake_a3d::State* FakeA3DState() {
  static fake_a3d::State state;
  return &state;
}
