// Bitmap objects: their description, their pixels and their release.
#ifndef MARLIN_SDK_WIN32_WINGDI_H
#define MARLIN_SDK_WIN32_WINGDI_H

#include "windef.h"

#define BI_RGB 0L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;

extern "C" {

// For a bitmap: fills the BITMAP at pv (c must be at least its size) and returns sizeof(BITMAP),
// which is also the result when pv is null; 0 for anything else. Off Windows bmBitsPixel is the
// resource's own bit depth and bmBits is null.
WINGDIAPI int WINAPI GetObjectA(HGDIOBJ h, int c, LPVOID pv);
WINGDIAPI BOOL WINAPI DeleteObject(HGDIOBJ ho);

// Reads scan lines of a bitmap. With lpvBits null it fills lpbmi->bmiHeader with the bitmap's
// size and bit depth. Off Windows the device context may be null, and the pixels are delivered
// only as 32-bit BI_RGB (blue, green, red, 0 per pixel); a positive biHeight asks for bottom-up
// rows, a negative one for top-down rows. Returns the number of lines copied, 0 on failure.
WINGDIAPI int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
                               LPBITMAPINFO lpbmi, UINT usage);

}  // extern "C"

#define GetObject GetObjectA

#endif  // MARLIN_SDK_WIN32_WINGDI_H
