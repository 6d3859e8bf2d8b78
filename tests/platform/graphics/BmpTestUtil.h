#pragma once
// Builds BMP files byte by byte for the reader tests, independent of the writer under test.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace velvora::platform::test {

struct BmpLayout {
  uint32_t infoSize = 40;
  int32_t width = 0;
  int32_t height = 0;  // negative: top-down
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> palette;  // 0xXXRRGGBB; XX goes into the reserved byte
  int64_t colorsUsed = -1;        // -1: palette size for indexed pictures, else 0
  uint32_t masks[4] = {};         // written for bitfield compressions and inside headers of 52+
  std::vector<uint8_t> gap;       // bytes between palette and pixel data
  std::vector<uint8_t> tail;      // bytes after the pixel data, inside bfSize
  std::vector<std::vector<uint8_t>> rows;  // top-down, unpadded; the builder pads and orders them
  std::vector<uint8_t> data;  // pixel data as is (RLE); used instead of rows when not empty
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  int32_t pixelsPerMeter = 0;
  int64_t sizeImage = -1;  // -1: the pixel data's size
};

inline void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = uint8_t(x);
  v[at + 1] = uint8_t(x >> 8);
}
inline void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}
inline uint32_t Get32(const std::vector<uint8_t>& v, size_t at) {
  return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 |
         uint32_t(v[at + 3]) << 24;
}

inline std::vector<uint8_t> BuildBmp(const BmpLayout& s) {
  const bool core = s.infoSize == 12;
  const bool bitfields = s.compression == 3 || s.compression == 6;
  const size_t maskBytes = s.infoSize == 40 && bitfields ? (s.compression == 6 ? 16 : 12) : 0;
  const size_t entry = core ? 3 : 4;
  const size_t offBits = 14 + s.infoSize + maskBytes + entry * s.palette.size() + s.gap.size();

  std::vector<uint8_t> pixels = s.data;
  if (pixels.empty()) {
    const int h = s.height < 0 ? -s.height : s.height;
    const size_t stride = (size_t(s.width) * s.bitCount + 31) / 32 * 4;
    pixels.assign(stride * h, 0);
    for (int r = 0; r < h && r < int(s.rows.size()); ++r) {
      const int fileRow = s.height < 0 ? r : h - 1 - r;
      for (size_t i = 0; i < s.rows[r].size() && i < stride; ++i)
        pixels[fileRow * stride + i] = s.rows[r][i];
    }
  }
  std::vector<uint8_t> out(offBits, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, uint32_t(offBits + pixels.size() + s.tail.size()));
  Put16(out, 6, s.reserved1);
  Put16(out, 8, s.reserved2);
  Put32(out, 10, uint32_t(offBits));
  Put32(out, 14, s.infoSize);
  if (core) {
    Put16(out, 18, uint32_t(s.width));
    Put16(out, 20, uint32_t(s.height));
    Put16(out, 22, 1);
    Put16(out, 24, s.bitCount);
  } else {
    // Fill the fields we do not set with a pattern, so that keeping them verbatim is checked.
    for (size_t i = 40; i < s.infoSize; ++i) out[14 + i] = uint8_t(0xA0 + i);
    if (s.infoSize == 64)  // OS/2 2.x: units, reserved, recording, rendering, sizes, encoding
      for (size_t i = 40; i < 64; ++i) out[14 + i] = 0;
    Put32(out, 18, uint32_t(s.width));
    Put32(out, 22, uint32_t(s.height));
    Put16(out, 26, 1);
    Put16(out, 28, s.bitCount);
  }
  if (!core && s.infoSize >= 40) {  // the OS/2 2.x header of 16 bytes stops after the bit count
    Put32(out, 30, s.compression);
    Put32(out, 34, uint32_t(s.sizeImage < 0 ? pixels.size() : size_t(s.sizeImage)));
    Put32(out, 38, uint32_t(s.pixelsPerMeter));
    Put32(out, 42, uint32_t(s.pixelsPerMeter));
    Put32(out, 46,
          uint32_t(s.colorsUsed >= 0 ? s.colorsUsed
                   : s.bitCount <= 8 ? int64_t(s.palette.size())
                                     : 0));
    Put32(out, 50, 0);
    if (s.infoSize >= 52)
      for (int i = 0; i < 3; ++i) Put32(out, 54 + 4 * i, s.masks[i]);
    if (s.infoSize >= 56) Put32(out, 66, s.masks[3]);
    for (size_t i = 0; i < maskBytes / 4; ++i) Put32(out, 14 + 40 + 4 * i, s.masks[i]);
  }
  size_t at = 14 + s.infoSize + maskBytes;
  for (uint32_t c : s.palette) {
    out[at] = uint8_t(c);
    out[at + 1] = uint8_t(c >> 8);
    out[at + 2] = uint8_t(c >> 16);
    if (!core) out[at + 3] = uint8_t(c >> 24);
    at += entry;
  }
  std::copy(s.gap.begin(), s.gap.end(), out.begin() + at);
  out.insert(out.end(), pixels.begin(), pixels.end());
  out.insert(out.end(), s.tail.begin(), s.tail.end());
  return out;
}

// Packs palette indices into a row of 1, 4 or 8 bits per pixel (unpadded).
inline std::vector<uint8_t> Indices(int bitCount, std::initializer_list<int> values) {
  std::vector<uint8_t> row((values.size() * bitCount + 7) / 8, 0);
  size_t i = 0;
  for (int v : values) {
    const size_t bit = i * bitCount;
    row[bit / 8] |= uint8_t(v << (8 - bitCount - bit % 8));
    ++i;
  }
  return row;
}

inline std::vector<uint8_t> Words16(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> row;
  for (uint32_t v : values) {
    row.push_back(uint8_t(v));
    row.push_back(uint8_t(v >> 8));
  }
  return row;
}

inline std::vector<uint8_t> Words32(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> row;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) row.push_back(uint8_t(v >> (8 * i)));
  return row;
}

// 0xRRGGBB values as B, G, R bytes.
inline std::vector<uint8_t> Bgr(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> row;
  for (uint32_t v : values) {
    row.push_back(uint8_t(v));
    row.push_back(uint8_t(v >> 8));
    row.push_back(uint8_t(v >> 16));
  }
  return row;
}

}  // namespace velvora::platform::test
