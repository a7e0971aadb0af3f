// The VTK files made of the PRC fixtures through the real A3DLIB.dll and ZRLib80.dll, in both
// formats, pinned by size and CRC-32: the Linux and the Windows builds must write the very same
// bytes (the table was taken from the Linux build, whose files VTK's own reader checks in the
// end-to-end tests).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "A3DLibraryBinding.h"
#include "LastError.h"
#include "ModelTreeWalk.h"
#include "ZRVTK.h"

namespace {

namespace fs = std::filesystem;

struct Written {
  std::uintmax_t size;
  std::uint32_t crc;
};

bool operator==(const Written& a, const Written& b) {
  return a.size == b.size && a.crc == b.crc;
}

void PrintTo(const Written& w, std::ostream* out) {
  *out << "{" << w.size << ", 0x" << std::hex << w.crc << std::dec << "}";
}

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
  Written Write(const ON_ClassArray<ON_Mesh>& meshes, int option) {
    EXPECT_EQ(ZRVTK::MeshToVTK(meshes, CString(target_.string().c_str()), option, 0), 1)
        << static_cast<const char*>(ZRVTK::GetError());
    std::ifstream in(target_, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto crc = crc32_z(crc32_z(0, nullptr, 0), bytes.data(), bytes.size());
    return {bytes.size(), static_cast<std::uint32_t>(crc)};
  }

  HMODULE module_ = nullptr;
  fs::path target_;
};

TEST_F(VtkOutputTest, EveryPrcFixtureGivesTheSameBytesEverywhere) {
  const struct {
    const char* file;
    Written binary;
    Written ascii;
  } cases[] = {
      {"g01_tetra_mesh.prc", {284, 0x9c5da97}, {306, 0x15c79ddb}},
      {"g02_cube_mesh.prc", {494, 0x4899a774}, {439, 0xf65c6cac}},
      {"g03_sphere_mesh.prc", {57599, 0x2a9ebadf}, {68602, 0xde16c7b9}},
      {"g04_sphere_nurbs.prc", {155, 0xeea964c9}, {151, 0x26e43b15}},
      {"g05_param_surface_mesh.prc", {188820, 0xea2601c1}, {244273, 0xfde4fc60}},
      {"g06_param_surface_patches.prc", {155, 0xeea964c9}, {151, 0x26e43b15}},
      {"g07_scene_multi.prc", {984, 0xb2e68234}, {1070, 0x2d2dacaa}},
      {"g10_mixed_items.prc", {284, 0xa676e8ab}, {318, 0xbfb3dd45}},
      {"k02_mgl_surf_only.prc", {59807, 0x28253118}, {73358, 0x4ffa154e}},
      {"spdf3d_outputTest_occt_libharu__obj7.prc", {42598, 0x862e5457}, {50059, 0xee34dda4}},
      {"tharupdf_3d_demo_prc_and_u3d__obj4.prc", {155, 0xeea964c9}, {151, 0x26e43b15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ON_ClassArray<ON_Mesh> meshes;
    ASSERT_EQ(ConvertPrcFile((fs::path(MARLIN_PRC_FIXTURES) / c.file).string().c_str(), meshes), 1)
        << static_cast<const char*>(GetLastErrorMessage());
    EXPECT_EQ(Write(meshes, ZRVTK::OPTION_BINARY), c.binary);
    EXPECT_EQ(Write(meshes, ZRVTK::OPTION_ASCII), c.ascii);
  }
}

}  // namespace
