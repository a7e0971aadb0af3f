// The VTK files made of the PRC fixtures through the real A3DLIB.dll and ZRLib80.dll, in both
// formats, against the pinned sizes and CRC-32s (pinned_vtk_output.h): the Linux and the Windows
// builds must write the very same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "A3DLibraryBinding.h"
#include "LastError.h"
#include "ModelTreeWalk.h"
#include "ZRVTK.h"
#include "pinned_vtk_output.h"

namespace {

namespace fs = std::filesystem;
using marlin::testing::DigestOf;
using marlin::testing::VtkDigest;

class VtkOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadA3DLibrary();
    ASSERT_NE(module_, nullptr) << static_cast<const char*>(GetLastErrorMessage());
    ASSERT_EQ(InitializeA3DLibrary(), 1) << static_cast<const char*>(GetLastErrorMessage());
    target_ = fs::temp_directory_path() /
              ("marlin_vtk_output_" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".vtk");
  }
  void TearDown() override {
    if (module_ != nullptr) {
      TerminateA3DLibrary();
      FreeA3DLibrary(module_);
    }
    std::error_code ignored;
    fs::remove(target_, ignored);
  }

  // Writes the meshes with ZRLib80.dll and describes the file.
  VtkDigest Write(const ON_ClassArray<ON_Mesh>& meshes, int option) {
    EXPECT_EQ(ZRVTK::MeshToVTK(meshes, CString(target_.string().c_str()), option, 0), 1)
        << static_cast<const char*>(ZRVTK::GetError());
    return DigestOf(target_);
  }

  HMODULE module_ = nullptr;
  fs::path target_;
};

TEST_F(VtkOutputTest, EveryPrcFixtureGivesTheSameBytesEverywhere) {
  for (const auto& c : marlin::testing::kPinnedVtkOutputs) {
    SCOPED_TRACE(c.prc_file);
    ON_ClassArray<ON_Mesh> meshes;
    ASSERT_EQ(ConvertPrcFile(marlin::testing::PrcFixture(c.prc_file).string().c_str(), meshes), 1)
        << static_cast<const char*>(GetLastErrorMessage());
    EXPECT_EQ(Write(meshes, ZRVTK::OPTION_BINARY), c.binary);
    EXPECT_EQ(Write(meshes, ZRVTK::OPTION_ASCII), c.ascii);
  }
}

TEST_F(VtkOutputTest, RefusedPrcFixturesSayWhyOnEveryPlatform) {
  for (const auto& c : marlin::testing::kRefusedPrcFixtures) {
    SCOPED_TRACE(c.prc_file);
    ON_ClassArray<ON_Mesh> meshes;
    EXPECT_EQ(ConvertPrcFile(marlin::testing::PrcFixture(c.prc_file).string().c_str(), meshes), 0);
    EXPECT_STREQ(static_cast<const char*>(GetLastErrorMessage()), c.message);
  }
}

}  // namespace
