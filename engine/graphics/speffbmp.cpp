/*
 * Two picture wrappers and the pixel work done on them. TspEffectBmp holds an opaque 24-bit
 * picture: its morphs blend it in place toward a second picture of the same size at progress k,
 * and its other methods change colour, geometry or masked areas row by row. TspBitmap holds 32-bit
 * ARGB pixels plus two flags, set by CheckingAlphaBlend and CheckingTransparent, that choose how
 * DrawPixels puts a pixel down: blended by alpha, colour-keyed, or copied. Those checks must run
 * after the pixels are loaded and before drawing. A file-wide registry of TspBitmaps that have a
 * canvas lets Draw onto such a canvas write the target's pixels directly. BlurBitmap is a two-pass
 * stack blur.
 */
#include "engine/graphics/speffbmp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <random>

#include "engine/graphics/PieceCopy.h"
#include "platform/base/Exception.h"
#include "platform/base/SysColors.h"

namespace velvora::engine {

namespace {

// Channel i of a pixel: 0 is blue, 1 green, 2 red, the same layout Pack builds.
inline uint32_t Ch(uint32_t p, int i) { return (p >> (8 * i)) & 0xFFu; }
inline uint32_t Pack(uint32_t b, uint32_t g, uint32_t r) {
  return 0xFF000000u | r << 16 | g << 8 | b;
}
// Round half to even, clamped to a channel.
inline uint32_t Round(double v) {
  v = std::nearbyint(v);
  // A NaN fails both comparisons and gives 0; 300.2 gives 255.
  return v > 0 ? (v < 255 ? uint32_t(v) : 255u) : 0u;
}
// Rounded and clamped to 0 .. last without converting an out-of-range real.
inline int RoundIndex(double v, int last) {
  v = std::nearbyint(v);
  return v > 0 ? (v < last ? int(v) : last) : 0;
}
inline int RoundInt(double v) { return int(std::nearbyint(v)); }
// A morph position outside 0..1 (or not a number) is taken as the nearer end.
inline double Unit(double k) { return k > 0 ? (k < 1 ? k : 1.0) : 0.0; }

// The plain blend (1 - k) * a + k * b per channel.
struct TBlend {
  // Products for one k are kept in tables, so each channel is two lookups and a rounded sum.
  // Example k = 0.25, a = 200, b = 40: 150 + 10 = 160.
  std::array<double, 256> ta, tb;
  explicit TBlend(double k) {
    for (int v = 0; v < 256; ++v) {
      ta[size_t(v)] = (1 - k) * v;
      tb[size_t(v)] = k * v;
    }
  }
  uint32_t operator()(uint32_t a, uint32_t b) const {
    uint32_t out = 0xFF000000u;
    for (int i = 0; i < 3; ++i) out |= Round(ta[Ch(a, i)] + tb[Ch(b, i)]) << (8 * i);
    return out;
  }
};

// l * a + (1 - l) * b per channel.
uint32_t Weighted(uint32_t a, uint32_t b, double l) {
  uint32_t out = 0xFF000000u;
  for (int i = 0; i < 3; ++i) out |= Round(l * Ch(a, i) + (1 - l) * Ch(b, i)) << (8 * i);
  return out;
}

std::mt19937& Random() {
  // The fixed seed makes the noise effects repeat the same sequence on each run; every noise call
  // shares this one engine.
  static std::mt19937 engine(0x5eed);
  return engine;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TspEffectBmp

namespace {
// A picture without area is 0 x 0, so that row loops never meet a row without pixels.
int Side(int side, int other) { return side > 0 && other > 0 ? side : 0; }
}  // namespace

TspEffectBmp::TspEffectBmp(int width, int height)
    : FBitmap(Side(width, height), Side(height, width), platform::TPixelFormat::pf24bit) {
  FBitmap.Fill(0xFF000000u);
}

TspEffectBmp::TspEffectBmp(const TBitmap& bitmap)
    : FBitmap(Side(bitmap.Width(), bitmap.Height()), Side(bitmap.Height(), bitmap.Width()),
              platform::TPixelFormat::pf24bit) {
  for (int y = 0; y < Height(); ++y) {
    const uint32_t* s = bitmap.ScanLine(y);
    uint32_t* d = FBitmap.ScanLine(y);
    // Source alpha is forced to 255, so every pixel of the copy is opaque.
    for (int x = 0; x < Width(); ++x) d[x] = s[x] | 0xFF000000u;
  }
}

void TspEffectBmp::Draw(TCanvas& c, int x, int y) const {
  c.BitBlt(x, y, Width(), Height(), FBitmap, 0, 0);
}

void TspEffectBmp::Stretch(TCanvas& c, int x, int y, int width, int height) const {
  c.StretchBlt(x, y, width, height, FBitmap, 0, 0, Width(), Height());
}

void TspEffectBmp::DrawRect(TCanvas& c, TPoint dest, const TRect& source) const {
  c.BitBlt(dest.X, dest.Y, source.Width(), source.Height(), FBitmap, source.Left, source.Top);
}

// The alpha byte is stripped; SetPixel and SetLine put it back as 255.
uint32_t TspEffectBmp::GetPixel(int x, int y) const { return FBitmap.Pixel(x, y) & 0xFFFFFFu; }

void TspEffectBmp::SetPixel(int x, int y, uint32_t color) {
  FBitmap.SetPixel(x, y, color | 0xFF000000u);
}

void TspEffectBmp::SetLine(int y, const uint32_t* row) {
  uint32_t* d = FBitmap.ScanLine(y);
  for (int x = 0; x < Width(); ++x) d[x] = row[x] | 0xFF000000u;
}

void TspEffectBmp::GetScanLine(int y, uint32_t* row) const {
  // row must hold Width() words.
  std::memcpy(row, Row(y), size_t(Width()) * 4);
}

void TspEffectBmp::CopyRect(const TspEffectBmp& source, const TRect& r, int x, int y) {
  const piece::Box s = piece::ToBox(r);
  piece::Copy(FBitmap, {x, y, x + s.w(), y + s.h()}, source.FBitmap, s);
}

void TspEffectBmp::Resize(TspEffectBmp& dest) const {
  if (Empty() || dest.Empty()) return;
  // Nearest-neighbour resize that stamps each source pixel as a bw x bh block at its scaled spot,
  // later pixels overwriting earlier ones. Example 4 to 10 wide: dx = 2.25 and bw = 3, so columns
  // 0..3 land at 0, 2, 4 (4.5 rounds to even) and 7, and the clipped blocks cover 0..9.
  const double dx = double(dest.Width() - 1) / Width(), dy = double(dest.Height() - 1) / Height();
  const int bw = RoundInt(dx) + 1, bh = RoundInt(dy) + 1;
  for (int y = 0; y < Height(); ++y) {
    const uint32_t* s = Row(y);
    const int ty = RoundInt(dy * y);
    for (int x = 0; x < Width(); ++x) {
      const int tx = RoundInt(dx * x);
      for (int j = ty; j < std::min(ty + bh, dest.Height()); ++j) {
        uint32_t* d = dest.FBitmap.ScanLine(j);
        for (int i = tx; i < std::min(tx + bw, dest.Width()); ++i) d[i] = s[x];
      }
    }
  }
}

// --- Morphs

void TspEffectBmp::Morph(const TspEffectBmp& b, double k) {
  // Pictures of different sizes are left unchanged.
  if (!SameSize(b)) return;
  const TBlend blend(Unit(k));
  for (int y = 0; y < Height(); ++y) {
    uint32_t* a = FBitmap.ScanLine(y);
    const uint32_t* bb = b.Row(y);
    for (int x = 0; x < Width(); ++x) a[x] = blend(a[x], bb[x]);
  }
}

// r is the area in this picture and (bx, by) the matching top-left point in b. The bounds are
// clipped so that both pictures are read only inside themselves. Example: r.Left = 10 with bx = -5
// starts at x = 15, which maps to b's column 0.
void TspEffectBmp::MorphRect(const TspEffectBmp& b, double k, const TRect& r, int bx, int by) {
  if (b.Empty() || Empty()) return;
  const TBlend blend(Unit(k));
  // Only pixels whose partner lies inside b take part.
  const int64_t l = std::max<int64_t>({r.Left, 0, int64_t(r.Left) - bx});
  const int64_t t = std::max<int64_t>({r.Top, 0, int64_t(r.Top) - by});
  const int64_t rr = std::min<int64_t>({r.Right, Width(), int64_t(r.Left) + b.Width() - bx});
  const int64_t bt = std::min<int64_t>({r.Bottom, Height(), int64_t(r.Top) + b.Height() - by});
  for (int64_t y = t; y < bt; ++y) {
    uint32_t* a = FBitmap.ScanLine(int(y));
    const uint32_t* bb = b.Row(int(y - r.Top + by));
    for (int64_t x = l; x < rr; ++x) a[x] = blend(a[x], bb[x - r.Left + bx]);
  }
}

namespace {
// The centre-out gradient along one axis of n cells at progress k: the middle m = n*k cells
// take the new picture whole (centre true), and going outwards from either end of the middle
// the old picture's weight grows by 1/div per cell, div being the room left on one side. When
// that room is 0 the middle covers all but a cell: the rest takes the new picture too (the weight
// stays 0), so no one-cell stripe of the old picture is left on small objects.
template <class Cell>
void CentreGradient(int n, double k, Cell cell) {
  // Example n = 10, k = 0.4: m = 4, e = 3, c = 7, div = 3. Cells 3..7 take the new picture. The
  // old weight runs 0, 1/3, 2/3, 1 from cell 3 down to cell 0, and 0, 1/3, 2/3 from cell 7 up to
  // cell 9.
  const int m = RoundInt(n * k);
  const int e = std::max(n / 2 - m / 2, 0);
  const int c = std::min(n / 2 + m / 2, n - 1);
  const int div = (n - m) / 2;
  const double g = div == 0 ? 0.0 : 1.0 / div;
  for (int i = e; i <= c; ++i) cell(i, 0.0, true);
  double l = 0;
  for (int i = e; i >= 0; --i, l = std::min(1.0, l + g)) cell(i, l, false);
  l = 0;
  for (int i = c; i < n; ++i, l = std::min(1.0, l + g)) cell(i, l, false);
}
}  // namespace

void TspEffectBmp::MorphHGrad(const TspEffectBmp& b, double k) {
  if (!SameSize(b)) return;
  k = Unit(k);
  for (int y = 0; y < Height(); ++y) {
    uint32_t* a = FBitmap.ScanLine(y);
    const uint32_t* bb = b.Row(y);
    CentreGradient(Width(), k, [&](int x, double l, bool centre) {
      // Weighted's third argument is the old picture's weight, so l = 0 gives b's pixel.
      a[x] = centre ? bb[x] : Weighted(a[x], bb[x], l);
    });
  }
}

void TspEffectBmp::MorphVGrad(const TspEffectBmp& b, double k) {
  if (!SameSize(b)) return;
  k = Unit(k);
  CentreGradient(Height(), k, [&](int y, double l, bool centre) {
    uint32_t* a = FBitmap.ScanLine(y);
    const uint32_t* bb = b.Row(y);
    if (centre) {
      std::memcpy(a, bb, size_t(Width()) * 4);
      return;
    }
    for (int x = 0; x < Width(); ++x) a[x] = Weighted(a[x], bb[x], l);
  });
}

void TspEffectBmp::MorphGrad(const TspEffectBmp& b, double k) {
  // The gradient runs along the longer side; a square picture takes the horizontal one.
  if (Width() < Height())
    MorphVGrad(b, k);
  else
    MorphHGrad(b, k);
}

void TspEffectBmp::MorphLeftGrad(const TspEffectBmp& b, double k) {
  if (!SameSize(b)) return;
  k = Unit(k);
  const int w = Width();
  // With one column the sweep has no room (its edge would divide by zero): blend plainly.
  if (w < 2) return Morph(b, k);
  // m is kept in 1..w-1, so f = x / m never divides by zero. Columns 0..m give the old picture
  // weight x / m, and the columns beyond m stay as they are. Example w = 10, k = 0.3: m = 3, with
  // weights 0, 1/3, 2/3 and 1.
  const int m = std::min(std::max(RoundInt(w * k), 1), w - 1);
  for (int y = 0; y < Height(); ++y) {
    uint32_t* a = FBitmap.ScanLine(y);
    const uint32_t* bb = b.Row(y);
    for (int x = 0; x <= m; ++x) {
      const double f = std::min(1.0, double(x) / m);
      a[x] = Weighted(a[x], bb[x], f);  // (1 - f) * b + f * a
    }
  }
}

void TspEffectBmp::MorphRightGrad(const TspEffectBmp& b, double k) {
  if (!SameSize(b)) return;
  k = Unit(k);
  const int w = Width();
  // Example w = 10, k = 0.3: c = 7 and step = 1/3, so columns 9, 8 and 7 give the old picture
  // weight 0, 1/3 and 2/3, and columns left of 7 stay unchanged.
  const int c = std::clamp(w - RoundInt(w * k), 0, w - 1);
  const double step = 1.0 / (w - c);
  for (int y = 0; y < Height(); ++y) {
    uint32_t* a = FBitmap.ScanLine(y);
    const uint32_t* bb = b.Row(y);
    double f = 0;
    for (int x = w - 1; x >= c; --x, f += step) a[x] = Weighted(a[x], bb[x], f);
  }
}

void TspEffectBmp::MorphLeftSlide(const TspEffectBmp& b, double k) {
  if (!SameSize(b)) return;
  k = Unit(k);
  const int w = Width();
  if (w < 2) return Morph(b, k);
  // The first m columns take b's last m columns, so b appears to slide in from the left. Example w
  // = 10, k = 0.3: columns 0..2 get b's columns 7..9.
  const int m = std::min(std::max(RoundInt(w * k), 1), w - 1);
  for (int y = 0; y < Height(); ++y)
    std::memcpy(FBitmap.ScanLine(y), b.Row(y) + (w - m), size_t(m) * 4);
}

void TspEffectBmp::MorphRightSlide(const TspEffectBmp& b, double k) {
  if (!SameSize(b)) return;
  k = Unit(k);
  const int w = Width();
  if (w < 2) return Morph(b, k);
  // The last m columns take b's first m columns, so b slides in from the right.
  const int m = std::min(std::max(RoundInt(w * k), 1), w - 1);
  for (int y = 0; y < Height(); ++y)
    std::memcpy(FBitmap.ScanLine(y) + (w - m), b.Row(y), size_t(m) * 4);
}

void TspEffectBmp::MorphPush(const TspEffectBmp& b, double k) {
  if (!SameSize(b)) return;
  k = Unit(k);
  const int w = Width();
  // Example w = 10, k = 0.3: m = 3. Old columns 0..5 move to 4..9, and columns 0..3 then take b's
  // columns 6..9, so the loop at the end overwrites a[m].
  const int m = std::clamp(RoundInt(w * k), 0, w - 1);
  std::vector<uint32_t> old(static_cast<size_t>(w));
  for (int y = 0; y < Height(); ++y) {
    uint32_t* a = FBitmap.ScanLine(y);
    const uint32_t* bb = b.Row(y);
    // The row is saved first because the shift writes over columns it still has to read.
    std::memcpy(old.data(), a, size_t(w) * 4);
    for (int j = m + 1; j < w; ++j) a[j] = old[size_t(j - m - 1)];
    a[m] = old[0];
    for (int j = 0; j <= m; ++j) a[j] = bb[std::min(w - m - 1 + j, w - 1)];
  }
}

// A kind not listed here leaves the picture unchanged.
void TspEffectBmp::MorphByKind(const TspEffectBmp& b, double k, TMorphKind kind) {
  switch (kind) {
    case TMorphKind::mkDefault:
      return Morph(b, k);
    case TMorphKind::mkGradient:
      return MorphGrad(b, k);
    case TMorphKind::mkLeftGradient:
      return MorphLeftGrad(b, k);
    case TMorphKind::mkRightGradient:
      return MorphRightGrad(b, k);
    case TMorphKind::mkLeftSlide:
      return MorphLeftSlide(b, k);
    case TMorphKind::mkRightSlide:
      return MorphRightSlide(b, k);
    case TMorphKind::mkPush:
      return MorphPush(b, k);
  }
}

// --- Colour effects

void TspEffectBmp::ChangeBrightness(double k) {
  // Each channel moves toward 255 by k. Example k = 0.5: 100 becomes 177.5, which rounds to 178.
  k = std::clamp(k, 0.0, 1.0);
  std::array<uint32_t, 256> lut;
  for (int v = 0; v < 256; ++v) lut[size_t(v)] = Round(v * (1 - k) + 255 * k);
  for (int y = 0; y < Height(); ++y) {
    uint32_t* a = FBitmap.ScanLine(y);
    for (int x = 0; x < Width(); ++x) a[x] = Pack(lut[Ch(a[x], 0)], lut[Ch(a[x], 1)], lut[Ch(a[x], 2)]);
  }
}

void TspEffectBmp::ChangeDarkness(double k) {
  std::array<uint32_t, 256> lut;
  // k is not clamped here; Round keeps each result in 0..255. Example k = 0.3: 200 becomes 140.
  for (int v = 0; v < 256; ++v) lut[size_t(v)] = Round(v * (1 - k));
  for (int y = 0; y < Height(); ++y) {
    uint32_t* a = FBitmap.ScanLine(y);
    for (int x = 0; x < Width(); ++x) a[x] = Pack(lut[Ch(a[x], 0)], lut[Ch(a[x], 1)], lut[Ch(a[x], 2)]);
  }
}

void TspEffectBmp::GrayScale() {
  for (int y = 0; y < Height(); ++y) {
    uint32_t* a = FBitmap.ScanLine(y);
    for (int x = 0; x < Width(); ++x) {
      // Weighted luma of red, green and blue; Pack writes it to all three channels with alpha 255.
      const uint32_t v = Round(0.3 * Ch(a[x], 2) + 0.59 * Ch(a[x], 1) + 0.11 * Ch(a[x], 0));
      a[x] = Pack(v, v, v);
    }
  }
}

void TspEffectBmp::Invert() {
  for (int y = 0; y < Height(); ++y) {
    uint32_t* a = FBitmap.ScanLine(y);
    // Flips the three colour channels and keeps alpha.
    for (int x = 0; x < Width(); ++x) a[x] ^= 0x00FFFFFFu;
  }
}

void TspEffectBmp::AddMonoNoise(int amount) {
  if (amount <= 0) return;  // no random number in 0 .. amount - 1
  std::uniform_int_distribution<int> r(0, amount - 1);
  for (int y = 0; y < Height(); ++y) {
    uint32_t* a = FBitmap.ScanLine(y);
    for (int x = 0; x < Width(); ++x) {
      // One offset for all three channels, so only brightness varies. Example amount = 50: d lies
      // in -25..24.
      const int d = r(Random()) - amount / 2;
      auto c = [&](int i) { return uint32_t(std::clamp(int(Ch(a[x], i)) + d, 0, 255)); };
      a[x] = Pack(c(0), c(1), c(2));
    }
  }
}

void TspEffectBmp::AddColorNoise(int amount) {
  if (amount <= 0) return;
  std::uniform_int_distribution<int> r(0, amount - 1);
  for (int y = 0; y < Height(); ++y) {
    uint32_t* a = FBitmap.ScanLine(y);
    for (int x = 0; x < Width(); ++x) {
      auto c = [&](int i) {
        return uint32_t(std::clamp(int(Ch(a[x], i)) + r(Random()) - amount / 2, 0, 255));
      };
      // Each channel draws its number in its own statement, so the draws come in a fixed blue,
      // green, red order; inside Pack's argument list that order would be unspecified.
      const uint32_t b = c(0), g = c(1), rr = c(2);
      a[x] = Pack(b, g, rr);
    }
  }
}

uint32_t TspEffectBmp::Diagonal(const uint32_t* above, const uint32_t* below, int x, int n) const {
  // Points left of the picture use column x; points right of it repeat the last column.
  const int xl = x - n < 0 ? x : x - n;
  const int xr = std::min(x + n, Width() - 1);
  uint32_t out = 0xFF000000u;
  for (int i = 0; i < 3; ++i) {
    const uint32_t s = Ch(above[xl], i) + Ch(above[xr], i) + Ch(below[xl], i) + Ch(below[xr], i);
    // The four-point sum is at most 1020, and the shift truncates. Example: 10 + 11 + 11 + 11 = 43
    // gives 10.
    out |= (s >> 2) << (8 * i);
  }
  return out;
}

void TspEffectBmp::SplitBlur(int amount) {
  if (amount <= 0 || Empty()) return;
  std::vector<uint32_t> current(static_cast<size_t>(Width()));
  for (int y = 0; y < Height(); ++y) {
    // Rows above are already blurred (in place, top-down); the row itself is read as it was.
    std::memcpy(current.data(), Row(y), current.size() * 4);
    // Where the row amount above or below lies outside the picture, the saved copy of this row
    // stands in.
    const uint32_t* above = y - amount < 0 ? current.data() : Row(y - amount);
    const int yb = std::min(y + amount, Height() - 1);
    const uint32_t* below = yb == y ? current.data() : Row(yb);
    uint32_t* out = FBitmap.ScanLine(y);
    for (int x = 0; x < Width(); ++x) out[x] = Diagonal(above, below, x, amount);
  }
}

void TspEffectBmp::Mosaic(int size) {
  // Each size x size block takes its top-left pixel's colour. The block's first row is saved
  // before it is overwritten. Example size = 4: column 6 takes column 4's colour.
  if (size <= 1) return;
  for (int by = 0; by < Height(); by += size) {
    const uint32_t* top = Row(by);
    std::vector<uint32_t> colours(top, top + Width());
    for (int y = by; y < std::min(by + size, Height()); ++y) {
      uint32_t* a = FBitmap.ScanLine(y);
      for (int x = 0; x < Width(); ++x) a[x] = colours[size_t(x - x % size)];
    }
  }
}

void TspEffectBmp::ApplyInActiveEffect(TspInActiveEffect effect) {
  switch (effect) {
    case TspInActiveEffect::ieBrightness:
      // Each inactive look applies one effect at a fixed strength.
      return ChangeBrightness(0.5);
    case TspInActiveEffect::ieDarkness:
      return ChangeDarkness(0.3);
    case TspInActiveEffect::ieGrayScale:
      return GrayScale();
    case TspInActiveEffect::ieNoise:
      return AddMonoNoise(50);
    case TspInActiveEffect::ieSplitBlur:
      return SplitBlur(1);
    case TspInActiveEffect::ieInvert:
      return Invert();
  }
}

// --- Geometry

void TspEffectBmp::Rotate90_1(TspEffectBmp& dest) const {
  // Pixel (x, y) goes to row Width() - 1 - x, column y, a quarter turn counter-clockwise. dest
  // must already be Height() x Width(), or nothing is drawn.
  if (dest.Width() != Height() || dest.Height() != Width() || Empty()) return;
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x) dest.FBitmap.ScanLine(Width() - x - 1)[y] = Row(y)[x];
}

void TspEffectBmp::Rotate90_2(TspEffectBmp& dest) const {
  // Pixel (x, y) goes to row x, column Height() - 1 - y, a quarter turn clockwise.
  if (dest.Width() != Height() || dest.Height() != Width() || Empty()) return;
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x) dest.FBitmap.ScanLine(x)[Height() - y - 1] = Row(y)[x];
}

void TspEffectBmp::FlipVert(TspEffectBmp& dest) const {
  if (!SameSize(dest)) return;
  for (int y = 0; y < Height(); ++y)
    std::memcpy(dest.FBitmap.ScanLine(Height() - y - 1), Row(y), size_t(Width()) * 4);
}

void TspEffectBmp::Wave(int xPeriod, int yPeriod, int ratio) {
  if (xPeriod == 0 || yPeriod == 0 || Empty()) return;
  // Every pixel reads from the untouched copy, so displacements do not feed on each other. Rows
  // shift sideways by ratio * sin(y / yPeriod) and columns shift vertically by ratio * sin(x /
  // xPeriod), with source indexes clamped to the edges.
  const TBitmap copy = FBitmap;
  for (int y = 0; y < Height(); ++y) {
    uint32_t* a = FBitmap.ScanLine(y);
    const double sx = std::sin(double(y) / yPeriod) * ratio;
    for (int x = 0; x < Width(); ++x) {
      const int xs = RoundIndex(sx + x, Width() - 1);
      const int ys = RoundIndex(y + ratio * std::sin(double(x) / xPeriod), Height() - 1);
      a[x] = copy.ScanLine(ys)[xs];
    }
  }
}

// --- Mask effects

namespace {
constexpr uint32_t kWhite = 0xFFFFFFu;
}

void TspEffectBmp::MaskBlur(const TspEffectBmp& mask, int amount) {
  // The mask must be exactly as wide and at least as tall. The same diagonal blur as SplitBlur is
  // applied, but only where the mask pixel is not white.
  if (amount <= 0 || Empty() || mask.Width() != Width() || mask.Height() < Height()) return;
  std::vector<uint32_t> current(static_cast<size_t>(Width()));
  for (int y = 0; y < Height(); ++y) {
    std::memcpy(current.data(), Row(y), current.size() * 4);
    const uint32_t* above = y - amount < 0 ? current.data() : Row(y - amount);
    const int yb = std::min(y + amount, Height() - 1);
    const uint32_t* below = yb == y ? current.data() : Row(yb);
    const uint32_t* m = mask.Row(y);
    uint32_t* out = FBitmap.ScanLine(y);
    for (int x = 0; x < Width(); ++x)
      if ((m[x] & kWhite) != kWhite) out[x] = Diagonal(above, below, x, amount);
  }
}

void TspEffectBmp::MaskAntialiasing(const TspEffectBmp& mask, int amount) {
  if (amount <= 0 || Empty() || mask.Width() != Width() || mask.Height() < Height()) return;
  std::vector<uint32_t> current(static_cast<size_t>(Width()));
  for (int y = 0; y < Height(); ++y) {
    std::memcpy(current.data(), Row(y), current.size() * 4);
    // Only non-white mask pixels that have a white mask pixel at one of their four diagonal points
    // are blurred, so just the rim of the masked area softens.
    const int ya = y - amount < 0 ? y : y - amount, yb = std::min(y + amount, Height() - 1);
    const uint32_t* above = y - amount < 0 ? current.data() : Row(ya);
    const uint32_t* below = yb == y ? current.data() : Row(yb);
    const uint32_t *m = mask.Row(y), *ma = mask.Row(ya), *mb = mask.Row(yb);
    uint32_t* out = FBitmap.ScanLine(y);
    for (int x = 0; x < Width(); ++x) {
      if ((m[x] & kWhite) == kWhite) continue;
      const int xl = x - amount < 0 ? x : x - amount, xr = std::min(x + amount, Width() - 1);
      const bool edge = (ma[xl] & kWhite) == kWhite || (ma[xr] & kWhite) == kWhite ||
                        (mb[xl] & kWhite) == kWhite || (mb[xr] & kWhite) == kWhite;
      if (edge) out[x] = Diagonal(above, below, x, amount);
    }
  }
}

void TspEffectBmp::MaskFillColor(const TspEffectBmp& mask, TColor color, double factor) {
  if (Empty() || mask.Width() != Width() || mask.Height() < Height()) return;
  // factor is not clamped, and Round keeps each channel in 0..255. Example factor 0.25 toward
  // black: 200 becomes 150.
  const uint32_t t = platform::ColorToPixel(platform::ColorToRGB(color));
  for (int y = 0; y < Height(); ++y) {
    uint32_t* a = FBitmap.ScanLine(y);
    const uint32_t* m = mask.Row(y);
    for (int x = 0; x < Width(); ++x) {
      if ((m[x] & kWhite) == kWhite) continue;
      uint32_t out = 0xFF000000u;
      for (int i = 0; i < 3; ++i)
        out |= Round((1 - factor) * Ch(a[x], i) + factor * Ch(t, i)) << (8 * i);
      a[x] = out;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TspBitmap

namespace {
// Bitmaps with a canvas, so that drawing onto one of those canvases goes pixel to pixel.
std::vector<const TspBitmap*>& Registry() {
  // Entries are added by the first GetCanvas call and removed by the destructor, so Draw can tell
  // whether a canvas belongs to a live TspBitmap.
  static std::vector<const TspBitmap*> list;
  return list;
}
}  // namespace

TspBitmap::TspBitmap() = default;

TspBitmap::~TspBitmap() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// The canvas is not copied, so the copy starts without one and is not in the registry.
TspBitmap::TspBitmap(const TspBitmap& other)
    : Name(other.Name),
      NewFormat(other.NewFormat),
      FBitmap(other.FBitmap),
      FAlphaBlend(other.FAlphaBlend),
      FTransparent(other.FTransparent) {}

TspBitmap& TspBitmap::operator=(const TspBitmap& other) {
  if (this == &other) return *this;
  FBitmap = other.FBitmap;
  // The pixels are forced to 32 bits; this object's own canvas, if any, is kept.
  FBitmap.SetPixelFormat(platform::TPixelFormat::pf32bit);
  FAlphaBlend = other.FAlphaBlend;
  FTransparent = other.FTransparent;
  Name = other.Name;
  NewFormat = other.NewFormat;
  return *this;
}

void TspBitmap::Assign(const TBitmap& picture) {
  if (picture.Empty()) {
    FBitmap = TBitmap(0, 0, platform::TPixelFormat::pf32bit);
    return;
  }
  TBitmap copy(picture.Width(), picture.Height(), platform::TPixelFormat::pf32bit);
  // Pictures without alpha become opaque, while those with alpha keep it as it is.
  const uint32_t opaque = picture.HasAlpha() ? 0 : 0xFF000000u;
  for (int y = 0; y < picture.Height(); ++y) {
    const uint32_t* s = picture.ScanLine(y);
    uint32_t* d = copy.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) d[x] = s[x] | opaque;
  }
  FBitmap = std::move(copy);
}

void TspBitmap::AssignTo(TBitmap& picture) const { picture = FBitmap; }

void TspBitmap::SetSize(int width, int height) {
  width = std::abs(width);
  height = std::abs(height);
  // Negative sizes count by their absolute value. A zero side, or the current size, leaves the
  // picture unchanged.
  if (width == 0 || height == 0 || (width == Width() && height == Height())) return;
  try {
    TBitmap fresh(width, height, platform::TPixelFormat::pf32bit);
    FBitmap = std::move(fresh);
  } catch (const platform::EInvalidGraphic&) {
    // After a failed allocation the picture is left 0 x 0 before the error is raised.
    FBitmap = TBitmap(0, 0, platform::TPixelFormat::pf32bit);
    throw platform::EOutOfResources("Can't allocate the DIB handle");
  } catch (const std::bad_alloc&) {
    FBitmap = TBitmap(0, 0, platform::TPixelFormat::pf32bit);
    throw platform::EOutOfResources("Can't allocate the DIB handle");
  }
}

void TspBitmap::Clear(uint32_t argb) {
  for (int y = 0; y < Height(); ++y) std::fill_n(FBitmap.ScanLine(y), Width(), argb);
}

uint32_t* TspBitmap::GetPixelPtr(int x, int y) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return nullptr;
  return FBitmap.ScanLine(y) + x;
}

TCanvas& TspBitmap::GetCanvas() {
  // Made on first use, which also registers this bitmap so that drawing onto the canvas goes
  // straight into its pixels.
  if (!FCanvas) {
    FCanvas = std::make_unique<TCanvas>(FBitmap);
    Registry().push_back(this);
  }
  return *FCanvas;
}

void TspBitmap::SetAlpha(uint8_t alpha) { SetAlpha(alpha, {0, 0, Width(), Height()}); }

void TspBitmap::SetAlpha(uint8_t alpha, const TRect& r) {
  if (Empty()) return;
  // The rectangle is clipped to the picture first.
  const int l = std::max(r.Left, 0), t = std::max(r.Top, 0);
  const int rr = std::min(r.Right, Width()), b = std::min(r.Bottom, Height());
  for (int y = t; y < b; ++y) {
    uint32_t* p = FBitmap.ScanLine(y);
    for (int x = l; x < rr; ++x) p[x] = (p[x] & 0xFFFFFFu) | uint32_t(alpha) << 24;
  }
}

void TspBitmap::CheckRGBA() {
  for (int y = 0; y < Height(); ++y) {
    uint32_t* p = FBitmap.ScanLine(y);
    for (int x = 0; x < Width(); ++x) {
      const uint32_t a = p[x] >> 24;
      // Caps each colour channel at the alpha, as premultiplied pixels require.
      p[x] = a << 24 | std::min(Ch(p[x], 2), a) << 16 | std::min(Ch(p[x], 1), a) << 8 |
             std::min(Ch(p[x], 0), a);
    }
  }
}

void TspBitmap::CheckRGBA2() {
  for (int y = 0; y < Height(); ++y) {
    uint32_t* p = FBitmap.ScanLine(y);
    for (int x = 0; x < Width(); ++x) {
      const uint32_t a = p[x] >> 24;
      uint32_t out = a << 24;
      // Premultiplies. Example: alpha 128 and channel 200 give 100.39, which rounds to 100.
      for (int i = 0; i < 3; ++i) out |= Round(a * Ch(p[x], i) / 255.0) << (8 * i);
      p[x] = out;
    }
  }
}

void TspBitmap::CheckingAlphaBlend() {
  // Set when any pixel's alpha is neither 0 nor 255; the scan stops at the first one.
  FAlphaBlend = false;
  for (int y = 0; y < Height() && !FAlphaBlend; ++y) {
    const uint32_t* p = FBitmap.ScanLine(y);
    for (int x = 0; x < Width(); ++x) {
      const uint32_t a = p[x] >> 24;
      if (a != 0 && a != 255) {
        FAlphaBlend = true;
        break;
      }
    }
  }
}

void TspBitmap::CheckingTransparent(TColor color) {
  const uint32_t c = platform::ColorToPixel(platform::ColorToRGB(color));
  FTransparent = false;
  for (int y = 0; y < Height(); ++y) {
    uint32_t* p = FBitmap.ScanLine(y);
    for (int x = 0; x < Width(); ++x) {
      bool near = true;
      // Pixels within 5 of the given colour on every channel become kTransparentKey, and
      // FTransparent records that any did.
      for (int i = 0; i < 3 && near; ++i) near = std::abs(int(Ch(p[x], i)) - int(Ch(c, i))) < 6;
      if (near) {
        p[x] = kTransparentKey;
        FTransparent = true;
      }
    }
  }
}

// --- Drawing

void TspBitmap::DrawPixels(TBitmap& dst, const TRect& d, const TRect& s) const {
  // Nearest-neighbour stretch from s into d, sampling at pixel centres with (2i + 1) * m / (2n).
  // Example: 4 destination columns from 2 source columns map to 0, 0, 1, 1.
  if (Empty() || dst.Empty() || d.IsEmpty() || s.IsEmpty()) return;
  const int64_t dw = int64_t(d.Right) - d.Left, dh = int64_t(d.Bottom) - d.Top;
  const int64_t sw = int64_t(s.Right) - s.Left, sh = int64_t(s.Bottom) - s.Top;
  auto sample = [](int64_t i, int64_t n, int64_t m) { return (2 * i + 1) * m / (2 * n); };
  const int64_t x0 = std::max<int64_t>(d.Left, 0), x1 = std::min<int64_t>(d.Right, dst.Width());
  const int64_t y0 = std::max<int64_t>(d.Top, 0), y1 = std::min<int64_t>(d.Bottom, dst.Height());
  if (x0 >= x1 || y0 >= y1) return;
  // The source column for each destination column is worked out once; -1 marks one outside the
  // picture.
  std::vector<int32_t> cols(size_t(x1 - x0));
  for (int64_t x = x0; x < x1; ++x) {
    const int64_t rel = x - d.Left;
    const int64_t sx = s.Left + (dw == sw ? rel : sample(rel, dw, sw));
    cols[size_t(x - x0)] = sx < 0 || sx >= Width() ? -1 : int32_t(sx);
  }
  for (int64_t y = y0; y < y1; ++y) {
    const int64_t rel = y - d.Top;
    const int64_t sy = s.Top + (dh == sh ? rel : sample(rel, dh, sh));
    if (sy < 0 || sy >= Height()) continue;
    const uint32_t* src = FBitmap.ScanLine(int(sy));
    uint32_t* out = dst.ScanLine(int(y)) + x0;
    for (size_t i = 0; i < cols.size(); ++i) {
      if (cols[i] < 0) continue;
      const uint32_t p = src[cols[i]];
      if (FAlphaBlend) {
        const uint32_t a = p >> 24;
        if (a == 0) continue;
        if (a == 255) {
          out[i] = p;
          continue;
        }
        // Exact where source and destination agree: (a * s + (256 - a) * d) / 256.
        uint32_t v = 0xFF000000u;
        for (int c = 0; c < 3; ++c)
          v |= ((a * Ch(p, c) + (256 - a) * Ch(out[i], c)) >> 8) << (8 * c);
        out[i] = v;
      } else if (FTransparent) {
        // Key-coloured pixels are skipped; the others are written opaque.
        if ((p & 0xFFFFFFu) != (kTransparentKey & 0xFFFFFFu)) out[i] = p | 0xFF000000u;
      } else {
        out[i] = p;
      }
    }
  }
}

void TspBitmap::Draw(TspBitmap& dest, int x, int y) const {
  Draw(dest, {x, y, x + Width(), y + Height()}, {0, 0, Width(), Height()});
}

void TspBitmap::Draw(TspBitmap& dest, const TRect& destRect, const TRect& source) const {
  // Drawing a bitmap onto itself reads from a copy, so overlapping areas never read pixels already
  // overwritten.
  if (&dest == this) {
    const TspBitmap copy(*this);
    copy.DrawPixels(dest.FBitmap, destRect, source);
    return;
  }
  DrawPixels(dest.FBitmap, destRect, source);
}

void TspBitmap::Draw(TCanvas& c, int x, int y) const {
  Draw(c, {x, y, x + Width(), y + Height()}, {0, 0, Width(), Height()});
}

void TspBitmap::Draw(TCanvas& c, const TRect& dest, const TRect& source) const {
  if (Empty() || dest.IsEmpty() || source.IsEmpty()) return;
  // Rectangles no picture can have draw nothing.
  const int64_t dw = int64_t(dest.Right) - dest.Left, dh = int64_t(dest.Bottom) - dest.Top;
  const int64_t sw = int64_t(source.Right) - source.Left, sh = int64_t(source.Bottom) - source.Top;
  // The sizes are 64-bit, so no subtraction overflows before this check.
  if (std::max({dw, dh, sw, sh}) > platform::kMaxPictureSide) return;
  for (const TspBitmap* b : Registry()) {
    if (b->FCanvas.get() != &c) continue;
    // The canvas of another TspBitmap: straight into its pixels, in device coordinates.
    const TPoint tl = c.LogicalToDevice({dest.Left, dest.Top});
    auto clamp32 = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const TRect d{tl.X, tl.Y, clamp32(tl.X + dw), clamp32(tl.Y + dh)};
    TspBitmap* target = const_cast<TspBitmap*>(b);
    if (target == this) {
      const TspBitmap copy(*this);
      copy.DrawPixels(target->FBitmap, d, source);
    } else {
      DrawPixels(target->FBitmap, d, source);
    }
    return;
  }
  const int w = int(dw), h = int(dh);
  if (FAlphaBlend) {
    // Blend onto a copy of what the canvas shows there, then put the result back.
    TBitmap under(w, h, platform::TPixelFormat::pf32bit);
    {
      TCanvas uc(under);
      uc.BitBlt(0, 0, w, h, c, dest.Left, dest.Top);
    }
    DrawPixels(under, {0, 0, w, h}, source);
    c.BitBlt(dest.Left, dest.Top, w, h, under, 0, 0);
  } else if (FTransparent) {
    c.TransparentBlt(dest.Left, dest.Top, w, h, FBitmap, source.Left, source.Top,
                     int(sw), int(sh), kTransparentKey & 0xFFFFFFu);
  } else {
    c.StretchBlt(dest.Left, dest.Top, w, h, FBitmap, source.Left, source.Top, int(sw), int(sh));
  }
}

// --- Unit procedures

void SetAlphaFromMask(TspBitmap& picture, const TspBitmap& mask) {
  for (int y = 0; y < picture.Height(); ++y) {
    uint32_t* p = picture.GetScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      uint32_t alpha = 0;
      if (x < mask.Width() && y < mask.Height()) {
        const uint32_t m = mask.GetPixel(x, y);
        // Alpha is the mean of the mask's three channels. Example: (90, 120, 150) gives 120.
        // Pixels beyond the mask get alpha 0.
        alpha = (Ch(m, 0) + Ch(m, 1) + Ch(m, 2)) / 3;
      }
      p[x] = (p[x] & 0xFFFFFFu) | alpha << 24;
    }
  }
}

void SetAlphaFromMaskPremultiplied(TspBitmap& picture, const TspBitmap& mask) {
  SetAlphaFromMask(picture, mask);
  // Premultiplies colours by the new alpha.
  picture.CheckRGBA2();
}

namespace {

// One pass of the stack blur over n pixels read and written through a stride (in words).
// Weighted sums are kept incrementally: moving one pixel on adds the r + 1 pixels ahead and
// removes the r + 1 pixels behind and at the centre.
void BlurLine(uint32_t* line, int n, ptrdiff_t stride, int r, std::vector<uint32_t>& tmp) {
  tmp.resize(size_t(n));
  for (int i = 0; i < n; ++i) tmp[size_t(i)] = line[i * stride];
  // Reads beyond either end repeat the end pixel.
  auto at = [&](int64_t i) { return tmp[size_t(std::clamp<int64_t>(i, 0, n - 1))]; };
  // The triangle weights r + 1 - |i| add up to (r + 1)^2. Example r = 1: 1 + 2 + 1 = 4.
  const int64_t div = int64_t(r + 1) * (r + 1);
  for (int c = 0; c < 3; ++c) {
    const int shift = 8 * c;
    auto ch = [&](int64_t i) { return int64_t((at(i) >> shift) & 0xFF); };
    int64_t sum = 0, in = 0, out = 0;
    for (int i = -r; i <= r; ++i) sum += (r + 1 - std::abs(i)) * ch(i);
    for (int i = 1; i <= r + 1; ++i) in += ch(i);
    for (int i = -r; i <= 0; ++i) out += ch(i);
    for (int x = 0; x < n; ++x) {
      uint32_t& d = line[x * stride];
      d = (d & ~(0xFFu << shift)) | uint32_t(sum / div) << shift;
      sum += in - out;
      in += ch(x + r + 2) - ch(x + 1);
      out += ch(x + 1) - ch(x - r);
    }
  }
  // Alpha, left alone by the channel passes, is set opaque.
  for (int i = 0; i < n; ++i) line[i * stride] |= 0xFF000000u;
}

}  // namespace

void BlurBitmap(TspBitmap& bitmap, int radius) {
  if (radius <= 0 || bitmap.Empty()) return;
  // The radius is capped at 1024.
  radius = std::min(radius, 1024);
  const int w = bitmap.Width(), h = bitmap.Height();
  uint32_t* p = bitmap.GetScanLine(0);
  std::vector<uint32_t> tmp;
  // A horizontal pass over rows, then a vertical one over columns with stride w. The pixels are
  // treated as one block of w words per row, starting at row 0.
  for (int y = 0; y < h; ++y) BlurLine(p + ptrdiff_t(y) * w, w, 1, radius, tmp);
  for (int x = 0; x < w; ++x) BlurLine(p + x, h, w, radius, tmp);
}

}  // namespace velvora::engine
