#pragma once
// Small pictures as text for canvas tests: one character per pixel.

#include <map>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace velvora::platform::testutil {

inline constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kRed = 0xFFFF0000u,
                          kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

inline TBitmap Filled(int w, int h, uint32_t argb) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  b.Fill(argb);
  return b;
}

// Rows of the picture, '.' for white, '#' for black, 'r', 'g', 'b' for pure red, green, blue,
// '?' for anything else.
inline std::vector<std::string> Rows(const TBitmap& b) {
  static const std::map<uint32_t, char> names{
      {kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'}, {kGreen, 'g'}, {kBlue, 'b'}};
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) {
      auto it = names.find(b.Pixel(x, y));
      row += it == names.end() ? '?' : it->second;
    }
    rows.push_back(row);
  }
  return rows;
}

// Bounding box of the pixels that differ from background; empty when none do.
inline TRect InkBox(const TBitmap& b, uint32_t background = kWhite) {
  TRect r{b.Width(), b.Height(), 0, 0};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) != background) {
        r.Left = std::min(r.Left, x), r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1), r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r.IsEmpty() ? TRect{} : r;
}

}  // namespace velvora::platform::testutil
