// Decoding of a BMP file into plain pixels.
#ifndef MARLIN_SDK_WIN32_SRC_BITMAP_DECODER_H
#define MARLIN_SDK_WIN32_SRC_BITMAP_DECODER_H

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace marlin::win32 {

struct DecodedBitmap {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;  // as stored in the file
  // Rows top-down, four bytes per pixel: blue, green, red, 0.
  std::vector<std::uint8_t> bgrx;
};

// A BMP file with a BITMAPINFOHEADER (or a later, longer header), uncompressed (BI_RGB), with
// 1, 4 or 8 bits per pixel through a colour table, or 24 or 32 bits per pixel. Anything else,
// or a file whose tables or rows run past its end, gives nullopt.
std::optional<DecodedBitmap> DecodeBitmapFile(std::span<const std::uint8_t> file);

}  // namespace marlin::win32

#endif  // MARLIN_SDK_WIN32_SRC_BITMAP_DECODER_H
