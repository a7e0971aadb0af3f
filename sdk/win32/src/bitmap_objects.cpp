// Bitmap objects: LoadBitmapA, GetObjectA, GetDIBits and DeleteObject.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "bitmap_decoder.h"
#include "entry_guard.h"
#include "module_resources.h"

namespace {

using marlin::win32::DecodedBitmap;

// Handles are looked up, never dereferenced: a stale or foreign handle is simply not found.
class BitmapObjects {
 public:
  HBITMAP Add(DecodedBitmap bitmap) {
    auto owned = std::make_unique<DecodedBitmap>(std::move(bitmap));
    auto* handle = reinterpret_cast<HBITMAP>(owned.get());
    const std::lock_guard lock(mutex_);
    objects_.emplace(handle, std::move(owned));
    return handle;
  }

  // The bitmap stays valid until DeleteObject; the caller must not delete it meanwhile.
  const DecodedBitmap* Find(HGDIOBJ handle) {
    const std::lock_guard lock(mutex_);
    const auto found = objects_.find(static_cast<HBITMAP>(handle));
    return found == objects_.end() ? nullptr : found->second.get();
  }

  bool Remove(HGDIOBJ handle) {
    const std::lock_guard lock(mutex_);
    return objects_.erase(static_cast<HBITMAP>(handle)) == 1;
  }

 private:
  std::mutex mutex_;
  std::map<HBITMAP, std::unique_ptr<DecodedBitmap>> objects_;
};

BitmapObjects& Objects() {
  static BitmapObjects objects;
  return objects;
}

LONG Stride(const DecodedBitmap& bitmap, int bits, int alignment_bytes) {
  const int alignment_bits = alignment_bytes * 8;
  return (bitmap.width * bits + alignment_bits - 1) / alignment_bits * alignment_bytes;
}

}  // namespace

extern "C" {

HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) {
  return marlin::win32::GuardWinEntry(static_cast<HBITMAP>(nullptr), [&]() -> HBITMAP {
    // Bitmaps are named by integer identifiers only; system bitmaps (null module) do not exist.
    if (hInstance == nullptr || lpBitmapName == nullptr || !IS_INTRESOURCE(lpBitmapName)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(lpBitmapName));
    const WORD bitmap_type = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(RT_BITMAP));
    const auto resource = marlin::win32::FindModuleResource(hInstance, bitmap_type, id);
    if (!resource) {
      return nullptr;
    }
    auto bitmap = marlin::win32::DecodeBitmapFile(*resource);
    if (!bitmap) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    return Objects().Add(std::move(*bitmap));
  });
}

int WINAPI GetObjectA(HGDIOBJ h, int c, LPVOID pv) {
  const DecodedBitmap* bitmap = Objects().Find(h);
  if (bitmap == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (pv == nullptr) {
    return sizeof(BITMAP);
  }
  if (c < static_cast<int>(sizeof(BITMAP))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  BITMAP description{};
  description.bmWidth = bitmap->width;
  description.bmHeight = bitmap->height;
  description.bmWidthBytes = Stride(*bitmap, bitmap->bits_per_pixel, 2);
  description.bmPlanes = 1;
  description.bmBitsPixel = static_cast<WORD>(bitmap->bits_per_pixel);
  std::memcpy(pv, &description, sizeof description);
  return sizeof(BITMAP);
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  return Objects().Remove(ho) ? TRUE : FALSE;
}

int WINAPI GetDIBits(HDC /*hdc*/, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
                     LPBITMAPINFO lpbmi, UINT usage) {
  const DecodedBitmap* bitmap = Objects().Find(hbm);
  if (bitmap == nullptr || lpbmi == nullptr || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
      usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& header = lpbmi->bmiHeader;
  if (lpvBits == nullptr) {
    // Describe the bitmap in its own format, bottom-up as Windows reports it.
    header.biWidth = bitmap->width;
    header.biHeight = bitmap->height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitmap->bits_per_pixel);
    header.biCompression = BI_RGB;
    header.biSizeImage =
        static_cast<DWORD>(Stride(*bitmap, bitmap->bits_per_pixel, 4) * bitmap->height);
    header.biXPelsPerMeter = header.biYPelsPerMeter = 0;
    header.biClrUsed = header.biClrImportant = 0;
    return bitmap->height;
  }
  const bool top_down = header.biHeight < 0;
  const LONG rows = top_down ? -header.biHeight : header.biHeight;
  if (header.biBitCount != 32 || header.biCompression != BI_RGB ||
      header.biWidth != bitmap->width || rows != bitmap->height) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto height = static_cast<UINT>(bitmap->height);
  const UINT lines = start >= height ? 0 : std::min(cLines, height - start);
  const auto row_bytes = static_cast<std::size_t>(bitmap->width) * 4;
  auto* out = static_cast<BYTE*>(lpvBits);
  // Scan lines count from the top of a top-down image and from the bottom of a bottom-up one.
  for (UINT line = 0; line < lines; ++line) {
    const UINT scan = start + line;
    const UINT image_row = top_down ? scan : height - 1 - scan;
    std::memcpy(out + line * row_bytes, bitmap->bgrx.data() + image_row * row_bytes, row_bytes);
  }
  return static_cast<int>(lines);
}

}  // extern "C"
