/*
 * Writes the host's menu bar and tool bar as indented text, with button icons drawn in characters.
 * PrintMenus walks the two bars in order, PrintMenu calls itself for submenus, and PrintIconBitmap
 * reads an icon's pixels through GDI. The enabled state is asked of the host as each line is
 * written, so the listing shows the state at that moment.
 */
#include "menu_listing.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace marlin::host {
namespace {

// Bounds the recursion, so a submenu that leads back to its own menu cannot run it without end.
// Depths 0 to 8 are listed.
constexpr int kMaxDepth = 8;

const char* EnabledText(Host& host, const ProcBinding& compute_enabled) {
  return host.IsEnabled(compute_enabled) ? "enabled" : "disabled";
}

void PrintMenu(Host& host, const Menu& menu, int depth, std::FILE* out) {
  const std::string indent(static_cast<std::size_t>(depth) * 2 + 2, ' ');
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    MenuItem& item = *menu.items[i];
    std::fprintf(out, "%s%zu item %s \"%s\" %s", indent.c_str(), i, item.name.c_str(),
                 item.title.c_str(), EnabledText(host, item.compute_enabled));
    if (item.long_menus_only)
      std::fprintf(out, " long-menus-only");
    if (item.execute.callback != nullptr)
      std::fprintf(out, " runs-plug-in");
    if (item.submenu != nullptr) {
      std::fprintf(out, " submenu %s \"%s\"\n", item.submenu->name.c_str(),
                   item.submenu->title.c_str());
      // The submenu's name is already printed, so at the limit only its contents are left out.
      if (depth < kMaxDepth) {
        PrintMenu(host, *item.submenu, depth + 1, out);
      }
    } else {
      std::fprintf(out, "\n");
    }
  }
}

}  // namespace

void PrintIconBitmap(AVIcon icon, std::FILE* out) {
  auto bitmap_handle = reinterpret_cast<HBITMAP>(icon);
  BITMAP bitmap{};
  // GetObjectA returns 0 for a handle it cannot describe, which is reported just as a null icon
  // is.
  if (icon == nullptr || GetObjectA(bitmap_handle, sizeof bitmap, &bitmap) == 0) {
    std::fprintf(out, "    (no bitmap)\n");
    return;
  }
  const LONG width = bitmap.bmWidth;
  const LONG height = bitmap.bmHeight;
  // The upper bound also limits the pixel buffer below to 256 x 256 = 65536 entries.
  if (width <= 0 || height <= 0 || width > 256 || height > 256) {
    std::fprintf(out, "    bitmap %ldx%ld, %u bits per pixel (not drawn)\n",
                 static_cast<long>(width), static_cast<long>(height), bitmap.bmBitsPixel);
    return;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  // GetDIBits converts from the bitmap's own depth to this one. At 32 bits a pixel fills exactly
  // one RGBQUAD and rows need no padding, so y * width + x finds it.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<RGBQUAD> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const int lines = GetDIBits(nullptr, bitmap_handle, 0, static_cast<UINT>(height), pixels.data(),
                              &info, DIB_RGB_COLORS);
  std::fprintf(out, "    bitmap %ldx%ld, %u bits per pixel\n", static_cast<long>(width),
               static_cast<long>(height), bitmap.bmBitsPixel);
  // GetDIBits returns the number of rows copied, 0 on failure; a partial copy is not drawn either.
  if (lines != height) {
    std::fprintf(out, "    (pixels unreadable)\n");
    return;
  }
  // Each colour gets a character in the order the colours first appear.
  static const char kSymbols[] = ".#+o*=x%@-:~&$^!abcdefghijklmnopqrstuvwxyz";
  std::map<unsigned, char> symbols;
  std::vector<unsigned> order;
  std::vector<std::string> rows;
  for (LONG y = 0; y < height; ++y) {
    std::string row;
    for (LONG x = 0; x < width; ++x) {
      const RGBQUAD& p = pixels[static_cast<std::size_t>(y * width + x)];
      // The fourth byte is left out, so pixels that differ only there count as one colour. Red FF,
      // green 80, blue 00 gives FF8000.
      const unsigned rgb = (unsigned{p.rgbRed} << 16) | (unsigned{p.rgbGreen} << 8) | p.rgbBlue;
      auto found = symbols.find(rgb);
      if (found == symbols.end()) {
        const std::size_t n = order.size();
        // sizeof counts the closing NUL, hence the minus 1. The string has 42 characters, so the
        // 43rd colour and those after it share '?'.
        const char symbol = n < sizeof kSymbols - 1 ? kSymbols[n] : '?';
        found = symbols.emplace(rgb, symbol).first;
        order.push_back(rgb);
      }
      row.push_back(found->second);
    }
    rows.push_back(row);
  }
  for (const std::string& row : rows) {
    std::fprintf(out, "    |%s|\n", row.c_str());
  }
  // The legend follows order, since walking the map would sort by colour value instead of first
  // appearance.
  for (unsigned rgb : order) {
    std::fprintf(out, "    %c = #%06X\n", symbols[rgb], rgb);
  }
}

void PrintMenus(Host& host, std::FILE* out) {
  std::fprintf(out, "menu bar\n");
  const auto& menus = host.ui.menubar();
  for (std::size_t i = 0; i < menus.size(); ++i) {
    const Menu& menu = *menus[i];
    std::fprintf(out, "%zu menu %s \"%s\"\n", i, menu.name.c_str(), menu.title.c_str());
    PrintMenu(host, menu, 0, out);
  }
  std::fprintf(out, "tool bar\n");
  const auto& buttons = host.ui.toolbar();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    ToolButton& button = *buttons[i];
    std::fprintf(out, "%zu button %s %s", i, button.name.c_str(),
                 EnabledText(host, button.compute_enabled));
    if (button.separator)
      std::fprintf(out, " separator");
    if (button.long_only)
      std::fprintf(out, " long-only");
    if (button.execute.callback != nullptr)
      std::fprintf(out, " runs-plug-in");
    if (!button.help_text.empty())
      std::fprintf(out, " help \"%s\"", button.help_text.c_str());
    std::fprintf(out, "\n");
    // A button without an icon gets no bitmap line, so "(no bitmap)" in this listing means an icon
    // that could not be read.
    if (button.icon != nullptr) {
      PrintIconBitmap(button.icon, out);
    }
  }
}

}  // namespace marlin::host
