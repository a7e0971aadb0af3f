#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

namespace {

// Loads TestMod.dll, whose bitmaps are built from fixtures/make_test_bitmaps.py.
class BitmapResourceTest : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExA("TestMod.dll", nullptr, 0);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }

  HMODULE module_ = nullptr;
};

struct Pixel {
  BYTE red, green, blue;
  bool operator==(const Pixel&) const = default;
};

// Every pixel, top row first, read the way a host draws the bitmap.
std::vector<Pixel> ReadTopDown(HBITMAP bitmap, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<BYTE> bits(static_cast<std::size_t>(width * height * 4));
  EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, height, bits.data(), &info, DIB_RGB_COLORS), height);
  std::vector<Pixel> pixels;
  for (std::size_t i = 0; i < bits.size(); i += 4) {
    pixels.push_back({bits[i + 2], bits[i + 1], bits[i]});
  }
  return pixels;
}

// Colour i of the sixteen-colour table.
Pixel Palette(int i) {
  return {static_cast<BYTE>(i * 16), static_cast<BYTE>(255 - i * 16), static_cast<BYTE>(i)};
}

TEST_F(BitmapResourceTest, SixteenColourBitmapIsDecodedThroughItsColourTable) {
  HBITMAP bitmap = LoadBitmapA(module_, MAKEINTRESOURCEA(1));
  ASSERT_NE(bitmap, nullptr);
  BITMAP description{};
  ASSERT_EQ(GetObjectA(bitmap, sizeof description, &description),
            static_cast<int>(sizeof description));
  EXPECT_EQ(description.bmWidth, 3);
  EXPECT_EQ(description.bmHeight, 2);
  EXPECT_EQ(description.bmBitsPixel, 4);
  EXPECT_EQ(ReadTopDown(bitmap, 3, 2), (std::vector<Pixel>{Palette(1), Palette(2), Palette(3),
                                                           Palette(4), Palette(5), Palette(15)}));
  EXPECT_NE(DeleteObject(bitmap), FALSE);
  EXPECT_EQ(DeleteObject(bitmap), FALSE);
  EXPECT_EQ(GetObjectA(bitmap, sizeof description, &description), 0);
}

TEST_F(BitmapResourceTest, BottomUpReadingStartsAtTheLastRow) {
  HBITMAP bitmap = LoadBitmapA(module_, MAKEINTRESOURCEA(2));  // 24 bits, stored top-down
  ASSERT_NE(bitmap, nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  ASSERT_EQ(GetDIBits(nullptr, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(info.bmiHeader.biBitCount, 24);
  info.bmiHeader.biBitCount = 32;
  std::uint32_t row[2] = {};
  // One line from scan line 0 of a bottom-up request: the image's bottom row.
  ASSERT_EQ(GetDIBits(nullptr, bitmap, 0, 1, row, &info, DIB_RGB_COLORS), 1);
  EXPECT_EQ(row[0], (70u << 16) | (80u << 8) | 90u);  // red 70, green 80, blue 90
  EXPECT_EQ(row[1], (100u << 16) | (110u << 8) | 120u);
  EXPECT_EQ(GetDIBits(nullptr, bitmap, 2, 1, row, &info, DIB_RGB_COLORS), 0);
  DeleteObject(bitmap);
}

TEST_F(BitmapResourceTest, DamagedOrMissingBitmapsGiveNull) {
  EXPECT_EQ(LoadBitmapA(module_, MAKEINTRESOURCEA(3)), nullptr);  // rows past the end
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(LoadBitmapA(module_, MAKEINTRESOURCEA(4)), nullptr);  // colour outside the table
  EXPECT_EQ(LoadBitmapA(module_, MAKEINTRESOURCEA(102)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(LoadBitmapA(module_, "NAMED"), nullptr);
}

TEST_F(BitmapResourceTest, ResourcesOfADependencyAreNotTheModulesOwn) {
  HMODULE dependent = LoadLibraryExA("Dependent.dll", nullptr, 0);
  ASSERT_NE(dependent, nullptr);
  EXPECT_EQ(LoadBitmapA(dependent, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  FreeLibrary(dependent);
}

}  // namespace
