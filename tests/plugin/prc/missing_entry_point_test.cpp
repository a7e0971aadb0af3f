// The A3DLIB.dll beside this test lacks A3DTess3DGet, which every export calls.
#include "FakeA3DTest.h"

namespace fake_a3d {
namespace {

using MissingEntryPointTest = FakeA3DTest;

TEST_F(MissingEntryPointTest, RefusedAtInitialisationNamingTheEntryPoint) {
  HMODULE module = LoadA3DLibrary();
  ASSERT_NE(module, nullptr) << "a missing entry point does not fail the load";
  EXPECT_EQ(InitializeA3DLibrary(), 0);
  FreeA3DLibrary(module);
  EXPECT_EQ(LastError(), "Incompatible Acrobat 3D Library [Missing entry point A3DTess3DGet]");
  EXPECT_EQ(counters().get_version, 0);
  EXPECT_EQ(counters().initialize, 0);
  EXPECT_EQ(counters().terminate, 0);
  EXPECT_EQ(counters().library_unloads, 1);
}

}  // namespace
}  // namespace fake_a3d
