#pragma once
// Cursor files made in tests: one image in an icon directory of type 2, either a device-independent
// bitmap (1-bit colours with an AND mask, or 32-bit with alpha) or a PNG.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/Stream.h"
#include "platform/graphics/Bitmap.h"

namespace velvora::test {

inline void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The directory (6 + 16 bytes) in front of one image.
inline std::vector<uint8_t> CursorDirectory(int w, int h, int hotX, int hotY, size_t imageBytes) {
  std::vector<uint8_t> f;
  PutLE(f, 0, 2);
  PutLE(f, 2, 2);
  PutLE(f, 1, 2);
  f.push_back(uint8_t(w));
  f.push_back(uint8_t(h));
  f.push_back(0);
  f.push_back(0);
  PutLE(f, uint32_t(hotX), 2);
  PutLE(f, uint32_t(hotY), 2);
  PutLE(f, uint32_t(imageBytes), 4);
  PutLE(f, 22, 4);
  return f;
}

// A w x h cursor of the picture: with bits32, 32-bit colours with the picture's alpha and an
// empty AND mask; otherwise 1-bit with a black/white palette (a pixel is white when its red is
// above 127) and the AND mask set where the picture's alpha is 0.
inline std::vector<uint8_t> DibCursor(const platform::TBitmap& pic, int hotX, int hotY, bool bits32) {
  const int w = pic.Width(), h = pic.Height(), bpp = bits32 ? 32 : 1;
  const size_t xorStride = size_t((w * bpp + 31) / 32 * 4), andStride = size_t((w + 31) / 32 * 4);
  std::vector<uint8_t> img;
  PutLE(img, 40, 4);
  PutLE(img, uint32_t(w), 4);
  PutLE(img, uint32_t(2 * h), 4);
  PutLE(img, 1, 2);
  PutLE(img, uint32_t(bpp), 2);
  for (int i = 0; i < 6; ++i) PutLE(img, 0, 4);
  if (!bits32) {
    PutLE(img, 0x000000, 4);
    PutLE(img, 0xFFFFFF, 4);
  }
  std::vector<uint8_t> xorRows(xorStride * size_t(h)), andRows(andStride * size_t(h));
  for (int y = 0; y < h; ++y) {
    const size_t row = size_t(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pic.Pixel(x, y);
      if (bits32) {
        for (int i = 0; i < 4; ++i) xorRows[row * xorStride + size_t(x) * 4 + size_t(i)] = uint8_t(p >> (8 * i));
      } else {
        if (((p >> 16) & 0xFF) > 127) xorRows[row * xorStride + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        if ((p >> 24) == 0) andRows[row * andStride + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
      }
    }
  }
  img.insert(img.end(), xorRows.begin(), xorRows.end());
  img.insert(img.end(), andRows.begin(), andRows.end());
  std::vector<uint8_t> f = CursorDirectory(w, h, hotX, hotY, img.size());
  f.insert(f.end(), img.begin(), img.end());
  return f;
}

inline std::vector<uint8_t> PngCursor(const platform::TBitmap& pic, int hotX, int hotY) {
  platform::TMemoryStream s;
  platform::SavePngToStream(pic, s);
  const auto* p = static_cast<const uint8_t*>(s.Memory());
  std::vector<uint8_t> f = CursorDirectory(pic.Width(), pic.Height(), hotX, hotY, size_t(s.Size()));
  f.insert(f.end(), p, p + s.Size());
  return f;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace velvora::test
