// Loading, version check, initialisation and release of the 3D library through the
// plug-in's own binding, against the fake A3DLIB.dll beside this test.
#include <windows.h>

#include "A3DEntryPoints.h"
#include "FakeA3DTest.h"

namespace fake_a3d {
namespace {

using BindingTest = FakeA3DTest;

// One row of the version table. With write_version false the fake still reports success but stores
// nothing, so the binding sees whatever it had put in its own variables.
struct VersionCase {
  const char* name;
  bool write_version;
  A3DInt32 major, minor;
  const char* message;  // null: initialised
};

TEST_F(BindingTest, VersionCheckDecidesWhetherTheLibraryIsInitialised) {
  // Major 1 and 3 bracket the accepted 2, and minor 5 passes where -1 does not. The last row holds
  // a valid 2.0 that the fake withholds, so its refusal shows that the binding does not start from
  // values that would pass.
  const VersionCase cases[] = {
      {"2.0", true, 2, 0, nullptr},
      {"2.5", true, 2, 5, nullptr},
      {"1.0", true, 1, 0, "Incompatible Acrobat 3D Library [Invalid major version]"},
      {"3.0", true, 3, 0, "Incompatible Acrobat 3D Library [Invalid major version]"},
      {"2.-1", true, 2, -1, "Incompatible Acrobat 3D Library [Invalid minor version]"},
      {"nothing written", false, 2, 0, "Incompatible Acrobat 3D Library [Invalid major version]"},
  };
  for (const auto& c : cases) {
    // The fixture is set up again for each row because the expectations below are absolute: one
    // version query and one unload per row, not running totals.
    SetUp();
    state().write_version = c.write_version;
    state().major = c.major;
    state().minor = c.minor;

    HMODULE module = LoadA3DLibrary();
    ASSERT_NE(module, nullptr) << c.name;
    const int initialised = InitializeA3DLibrary();
    // Termination is paired with a successful initialisation; the fake notes a misuse when it is
    // terminated while not initialised.
    if (initialised) {
      TerminateA3DLibrary();
    }
    FreeA3DLibrary(module);

    EXPECT_EQ(counters().get_version, 1) << c.name;
    if (c.message == nullptr) {
      EXPECT_EQ(initialised, 1) << c.name;
      EXPECT_EQ(counters().initialize, 1) << c.name;
      EXPECT_EQ(counters().initialized_major, c.major) << c.name;
      EXPECT_EQ(counters().initialized_minor, c.minor) << c.name;
      EXPECT_EQ(counters().terminate, 1) << c.name;
      EXPECT_EQ(LastError(), "") << c.name;
    } else {
      EXPECT_EQ(initialised, 0) << c.name;
      EXPECT_EQ(counters().initialize, 0) << c.name;
      EXPECT_EQ(LastError(), c.message) << c.name;
    }
    // The fake counts an unload in a static destructor, so 1 means the module really left the
    // process, also after a refused version.
    EXPECT_EQ(counters().library_unloads, 1) << c.name << ": module released";
    EXPECT_TRUE(counters().misuse.empty()) << c.name;
  }
}

TEST_F(BindingTest, FailedInitialisationIsReleasedWithoutTermination) {
  // The fake counts the call before it returns this status, hence one initialize below, and it
  // stays uninitialised, so a terminate would be a misuse.
  state().initialize_status = A3D_ERROR;
  HMODULE module = LoadA3DLibrary();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(InitializeA3DLibrary(), 0);
  FreeA3DLibrary(module);
  EXPECT_EQ(LastError(), "Unable to initialize the Acrobat 3D Library");
  EXPECT_EQ(counters().initialize, 1);
  EXPECT_EQ(counters().terminate, 0);
  EXPECT_EQ(counters().library_unloads, 1);
}

TEST_F(BindingTest, EveryExportBindsAFreshModule) {
  ON_ClassArray<ON_Mesh> meshes;
  ModelOf({});
  // The counters run on across both rounds. After the second each must be 2; a module kept loaded
  // between conversions would leave library_loads at 1.
  for (int round = 1; round <= 2; ++round) {
    EXPECT_EQ(Convert(meshes), 1);
    EXPECT_EQ(counters().library_loads, round);
    EXPECT_EQ(counters().library_unloads, round);
    EXPECT_EQ(counters().initialize, round);
    EXPECT_EQ(counters().terminate, round);
  }
  EXPECT_TRUE(counters().misuse.empty());
}

TEST_F(BindingTest, ResolutionFillsEverySlotTheModuleExports) {
  HMODULE module = LoadA3DLibrary();
  ASSERT_NE(module, nullptr);
  // The slot and the result of GetProcAddress have different function pointer types, so both are
  // cast to one common type before their addresses are compared.
  EXPECT_EQ(reinterpret_cast<void (*)()>(A3DEntryPoints.A3DTess3DGet),
            reinterpret_cast<void (*)()>(GetProcAddress(module, "A3DTess3DGet")));
  // Looked up, never called.
  EXPECT_NE(A3DEntryPoints.A3DDllSetAllocationFunctions, nullptr);
  // Not exported by this library: the slot stays null and loading still succeeds.
  EXPECT_EQ(A3DEntryPoints.A3DXXXGet, nullptr);
  EXPECT_EQ(A3DEntryPoints.A3DTopoMultipleVertexCreate, nullptr);
  FreeA3DLibrary(module);
  EXPECT_TRUE(counters().misuse.empty());
}

TEST_F(BindingTest, ConversionFailureStillTerminatesAndKeepsItsMessage) {
  // The failure comes after initialisation but before a model exists, so the library must be
  // terminated and unloaded while no model is deleted. The path is still recorded, because the
  // fake notes it before it looks at the status.
  state().load_status = A3D_LOAD_INVALID_FILE_FORMAT;
  ON_ClassArray<ON_Mesh> meshes;
  EXPECT_EQ(Convert(meshes), 0);
  EXPECT_EQ(LastError(), "Unable to load model file");
  EXPECT_EQ(counters().terminate, 1);
  EXPECT_EQ(counters().library_unloads, 1);
  EXPECT_EQ(counters().delete_model, 0);
  EXPECT_EQ(counters().loaded_path, "C:\\Temp\\MRVTemp.prc");
}

}  // namespace
}  // namespace fake_a3d
