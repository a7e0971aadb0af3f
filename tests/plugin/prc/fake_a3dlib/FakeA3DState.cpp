/*
 * Exports a C-named accessor to one State that its callers share.
 */
#include "FakeA3DModel.h"

#if defined(_WIN32)
#define FAKE_A3D_STATE_EXPORT __declspec(dllexport)
#else
#define FAKE_A3D_STATE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" FAKE_A3D_STATE_EXPORT fake_a3d::State* FakeA3DState() {
  // Built on the first call; later calls return the same object.
  static fake_a3d::State state;
  return &state;
}
