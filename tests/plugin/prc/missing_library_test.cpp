// No A3DLIB.dll beside this test nor on the library path.
#include <gtest/gtest.h>

#include <string>

#include "A3DEntryPoints.h"
#include "A3DLibraryBinding.h"
#include "LastError.h"

namespace {

TEST(MissingLibrary, LoadFailsWithItsMessageAndLeavesTheTableAsItWas) {
  auto* sentinel = reinterpret_cast<PFA3DTess3DGet>(0x1234);
  A3DEntryPoints.A3DTess3DGet = sentinel;
  EXPECT_EQ(LoadA3DLibrary(), nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(GetLastErrorMessage())),
            "Unable to load Acrobat 3D Library (A3DLIB.DLL)");
  EXPECT_EQ(A3DEntryPoints.A3DTess3DGet, sentinel);
}

}  // namespace
