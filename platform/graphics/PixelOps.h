#pragma once
// Row loops of the canvas on straight-alpha 0xAARRGGBB words.
//
// Rounding: every product of two 8-bit values is divided by 255 rounding to nearest
// (Div255(x) = round(x / 255) for 0 <= x <= 255 * 255). Blending source colour s with coverage
// or alpha a (0..255) onto destination d:
//   opaque d:  out = Div255(s * a + d * (255 - a)) per channel, alpha stays 255;
//   other d:   out alpha A = a + Div255(d.alpha * (255 - a)), colour = (s * a * 255 +
//              d * d.alpha * (255 - a)) / (A * 255) rounded to nearest, 0 when A is 0.
// AlphaBlend's effective alpha of a source pixel is Div255(source alpha * constant alpha).

#include <cstdint>

namespace velvora::platform::pixelops {

inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Colour s at opacity a over an opaque d, without branches (exact for a = 0 and 255 too).
inline uint32_t BlendOpaque(uint32_t s, uint32_t a, uint32_t d) {
  // Red and blue side by side in one word, then green: each 16-bit lane stays below 65536.
  const uint32_t na = 255 - a;
  uint32_t rb = (s & 0xFF00FFu) * a + (d & 0xFF00FFu) * na + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  uint32_t g = ((s >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * na + 0x80u;
  g = ((g + (g >> 8)) >> 8) & 0xFFu;
  return 0xFF000000u | rb | g << 8;
}

// One pixel of colour s (its alpha ignored) at opacity a over d.
inline uint32_t BlendPixel(uint32_t s, uint32_t a, uint32_t d) {
  if (a == 0) return d;
  if (a == 255) return s | 0xFF000000u;
  const uint32_t da = d >> 24;
  if (da == 255) return BlendOpaque(s, a, d);
  const uint32_t outA = a + Div255(da * (255 - a));
  if (outA == 0) return 0;
  const uint32_t ws = a * 255, wd = da * (255 - a), den = outA * 255;
  auto ch = [&](int shift) {
    const uint32_t v = (((s >> shift) & 0xFFu) * ws + ((d >> shift) & 0xFFu) * wd + den / 2) / den;
    return (v > 255 ? 255u : v) << shift;
  };
  return outA << 24 | ch(16) | ch(8) | ch(0);
}

// Colour c (its alpha ignored) through an 8-bit coverage row onto n destination pixels.
void BlendMaskRow(uint32_t* dst, const uint8_t* mask, int n, uint32_t c);
// Straight-alpha source row over destination, scaled by constant alpha ca.
void AlphaBlendRow(uint32_t* dst, const uint32_t* src, int n, uint32_t ca, bool perPixel);
// Nearest-neighbour row: dst[i] = src[map[i]], in the given mode.
void StretchRowCopy(uint32_t* dst, const uint32_t* src, const int32_t* map, int n);
void StretchRowKey(uint32_t* dst, const uint32_t* src, const int32_t* map, int n, uint32_t key);
void StretchRowBlend(uint32_t* dst, const uint32_t* src, const int32_t* map, int n, uint32_t ca,
                     bool perPixel);

}  // namespace velvora::platform::pixelops
