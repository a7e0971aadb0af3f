/*
 * Turns an uncompressed BMP file held in memory into top-down pixels of four bytes each. The fixed
 * headers are checked first, then the colour table, then the extent of the pixel rows, and only
 * after that is the output allocated. The pixel loop reads without bounds checks and relies on
 * those earlier tests, so a new read needs a matching range test before it. A failed check gives
 * nullopt, not a partial picture.
 */
#include "bitmap_decoder.h"

#include <cstddef>

namespace marlin::win32 {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
// Far beyond any icon or tool bar bitmap; keeps a forged header from asking for gigabytes.
constexpr std::int64_t kMaxSide = 16384;

class LittleEndianReader {
 public:
  explicit LittleEndianReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Subtracts instead of adding offset and count, so that huge values cannot wrap around. In a
  // 100-byte file, offset 60 with count 50 fails because only 40 bytes remain.
  bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  // This and the readers below do not check the range; the caller must have tested it with Has.
  std::uint32_t U16(std::size_t offset) const {
    return static_cast<std::uint32_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
  }
  std::uint32_t U32(std::size_t offset) const { return U16(offset) | (U16(offset + 2) << 16); }
  std::int32_t S32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
  std::uint8_t Byte(std::size_t offset) const { return bytes_[offset]; }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace

std::optional<DecodedBitmap> DecodeBitmapFile(std::span<const std::uint8_t> file) {
  const LittleEndianReader in(file);
  // These 54 bytes cover every fixed field read below; the last, colours_used, ends at byte 50.
  if (!in.Has(0, kFileHeaderSize + kInfoHeaderSize) || in.Byte(0) != 'B' || in.Byte(1) != 'M') {
    return std::nullopt;
  }
  const std::uint32_t pixel_offset = in.U32(10);
  const std::size_t info = kFileHeaderSize;
  const std::uint32_t header_size = in.U32(info);
  const std::int64_t width = in.S32(info + 4);
  // Held in 64 bits so that negating the lowest 32-bit height cannot overflow.
  const std::int64_t signed_height = in.S32(info + 8);
  const std::uint32_t planes = in.U16(info + 12);
  const std::uint32_t bits = in.U16(info + 14);
  const std::uint32_t compression = in.U32(info + 16);
  const std::uint32_t colours_used = in.U32(info + 32);

  // A positive height means the bottom row is stored first; a negative one means the top row is.
  const bool bottom_up = signed_height > 0;
  const std::int64_t height = bottom_up ? signed_height : -signed_height;
  const bool known_depth = bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
  if (header_size < kInfoHeaderSize || !in.Has(info, header_size) || planes != 1 || !known_depth ||
      compression != kBiRgb || width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide) {
    return std::nullopt;
  }

  // The colour table follows the header; a depth of 8 bits or less indexes into it.
  std::vector<std::uint32_t> palette;
  if (bits <= 8) {
    const std::uint32_t full = 1u << bits;
    // A count of 0 stands for the full table, such as 16 entries at 4 bits.
    const std::uint32_t count = colours_used == 0 ? full : colours_used;
    const std::uint64_t table = info + header_size;
    if (count > full || !in.Has(table, std::uint64_t{count} * 4)) {
      return std::nullopt;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      palette.push_back(in.U32(static_cast<std::size_t>(table + i * 4)) & 0x00FFFFFFu);
    }
  }

  // Rows are padded to whole 32-bit words.
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  // One test covers all rows. The stride for 10 pixels at 4 bits is (40 + 31) / 32 * 4 = 8 bytes,
  // of which 5 hold pixels.
  if (!in.Has(pixel_offset, stride * static_cast<std::uint64_t>(height))) {
    return std::nullopt;
  }

  DecodedBitmap bitmap;
  bitmap.width = static_cast<int>(width);
  bitmap.height = static_cast<int>(height);
  bitmap.bits_per_pixel = static_cast<int>(bits);
  bitmap.bgrx.resize(static_cast<std::size_t>(width * height * 4));
  for (std::int64_t y = 0; y < height; ++y) {
    const std::int64_t stored_row = bottom_up ? height - 1 - y : y;
    const auto row = static_cast<std::size_t>(pixel_offset + stored_row * stride);
    for (std::int64_t x = 0; x < width; ++x) {
      std::uint32_t colour = 0;
      if (bits <= 8) {
        const auto bit = static_cast<std::size_t>(x) * bits;
        // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 starts at bit
        // 12, so byte 1 is shifted by 8 - 4 - 4 = 0 and the mask keeps its low half.
        const std::uint32_t shift = 8 - bits - (bit % 8);
        const std::uint32_t index = (in.Byte(row + bit / 8) >> shift) & ((1u << bits) - 1);
        // The table may be shorter than the depth allows, so an index can point past its end; that
        // rejects the whole file.
        if (index >= palette.size()) {
          return std::nullopt;
        }
        colour = palette[index];
      } else {
        const auto at = row + static_cast<std::size_t>(x) * (bits / 8);
        // At 32 bits the pixel's fourth byte is skipped, so both depths yield the same three
        // colour bytes.
        colour = in.Byte(at) | (in.Byte(at + 1) << 8) | (in.Byte(at + 2) << 16);
      }
      const auto out = static_cast<std::size_t>((y * width + x) * 4);
      bitmap.bgrx[out] = static_cast<std::uint8_t>(colour);
      bitmap.bgrx[out + 1] = static_cast<std::uint8_t>(colour >> 8);
      bitmap.bgrx[out + 2] = static_cast<std::uint8_t>(colour >> 16);
      bitmap.bgrx[out + 3] = 0;
    }
  }
  return bitmap;
}

}  // namespace marlin::win32
