#include "engine/graphics/PieceCopy.h"

#include <cstring>
#include <vector>

namespace velvora::engine::piece {

namespace {

// Pixel words of a picture without alpha must stay opaque.
void CopyRow(uint32_t* d, const uint32_t* s, i64 n, bool forceOpaque) {
  if (!forceOpaque) {
    std::memmove(d, s, size_t(n) * 4);
    return;
  }
  for (i64 i = 0; i < n; ++i) d[i] = s[i] | 0xFF000000u;
}

}  // namespace

void Copy(platform::TBitmap& dst, const Box& d, const platform::TBitmap& src, const Box& s) {
  const i64 dw = d.w(), dh = d.h(), sw = s.w(), sh = s.h();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || dst.Empty() || src.Empty()) return;
  const i64 DW = dst.Width(), DH = dst.Height(), SW = src.Width(), SH = src.Height();
  const bool forceOpaque = !dst.HasAlpha() && src.HasAlpha();
  uint32_t* dp = reinterpret_cast<uint32_t*>(dst.Bits());
  const uint32_t* sp = reinterpret_cast<const uint32_t*>(src.Bits());

  if (dw == sw && dh == sh) {
    const i64 ox = s.l - d.l, oy = s.t - d.t;
    const i64 l = std::max({d.l, i64(0), -ox}), r = std::min({d.r, DW, SW - ox});
    const i64 t = std::max({d.t, i64(0), -oy}), b = std::min({d.b, DH, SH - oy});
    if (l >= r || t >= b) return;
    // Within one picture a copy downwards runs bottom-up so rows are read before written.
    const bool up = &dst == &src && oy < 0;
    for (i64 k = 0; k < b - t; ++k) {
      const i64 y = up ? b - 1 - k : t + k;
      CopyRow(dp + y * DW + l, sp + (y + oy) * SW + l + ox, r - l, forceOpaque);
    }
    return;
  }

  // Stretched: sample columns once; the map is monotone, so the columns whose sample lies in
  // the source form one range.
  i64 x0 = std::max(d.l, i64(0)), x1 = std::min(d.r, DW);
  const i64 y0 = std::max(d.t, i64(0)), y1 = std::min(d.b, DH);
  if (x0 >= x1 || y0 >= y1) return;
  auto sample = [](i64 i, i64 n, i64 m) { return (2 * i + 1) * m / (2 * n); };
  while (x0 < x1 && s.l + sample(x0 - d.l, dw, sw) < 0) ++x0;
  while (x1 > x0 && s.l + sample(x1 - 1 - d.l, dw, sw) >= SW) --x1;
  if (x0 >= x1) return;
  // A source copied onto itself while stretched is read from a snapshot.
  std::vector<uint32_t> snapshot;
  if (&dst == &src) {
    snapshot.assign(sp, sp + SW * SH);
    sp = snapshot.data();
  }
  // The samples of consecutive columns, stepped without a division per column: the numerator
  // (2i + 1) * sw grows by 2 * sw over the denominator 2 * dw.
  std::vector<int32_t> cols(size_t(x1 - x0));
  bool identity = true;
  {
    const i64 den = 2 * dw, num = (2 * (x0 - d.l) + 1) * sw;
    const i64 stepQ = 2 * sw / den, stepR = 2 * sw % den;
    i64 q = num / den, r = num % den;
    for (i64 i = x0; i < x1; ++i) {
      cols[size_t(i - x0)] = int32_t(s.l + q);
      identity = identity && cols[size_t(i - x0)] == cols[0] + (i - x0);
      q += stepQ;
      r += stepR;
      if (r >= den) r -= den, ++q;
    }
  }
  i64 lastRow = -1, lastY = -1;
  for (i64 y = y0; y < y1; ++y) {
    const i64 sy = s.t + sample(y - d.t, dh, sh);
    if (sy < 0 || sy >= SH) continue;
    uint32_t* out = dp + y * DW + x0;
    if (sy == lastRow && lastY == y - 1) {
      std::memcpy(out, out - DW, size_t(x1 - x0) * 4);
    } else if (identity) {
      CopyRow(out, sp + sy * SW + cols[0], x1 - x0, forceOpaque);
    } else {
      const uint32_t* in = sp + sy * SW;
      const uint32_t orMask = forceOpaque ? 0xFF000000u : 0u;
      for (size_t i = 0; i < cols.size(); ++i) out[i] = in[cols[i]] | orMask;
    }
    lastRow = sy;
    lastY = y;
  }
}

void Tile(platform::TBitmap& dst, bool horizontal, i64 start, i64 end, i64 d0, i64 d1,
          const platform::TBitmap& src, i64 from, i64 len, i64 s0, i64 s1) {
  if (len <= 0) return;
  const i64 count = (end - start) / len;  // truncates toward zero, as the tiling rule wants
  const i64 extent = horizontal ? dst.Width() : dst.Height();
  // Tiles wholly before the picture's edge draw nothing; skip them without looping.
  for (i64 k = start < 0 ? -start / len : 0; k <= count; ++k) {
    const i64 at = start + k * len;
    if (at >= extent) break;
    const i64 n = len - std::max(i64(0), at + len - end);
    if (n <= 0) continue;
    if (horizontal)
      Copy(dst, {at, d0, at + n, d1}, src, {from, s0, from + n, s1});
    else
      Copy(dst, {d0, at, d1, at + n}, src, {s0, from, s1, from + n});
  }
}

void Tile2D(platform::TBitmap& dst, const Box& d, const platform::TBitmap& src, i64 sx, i64 sy,
            i64 w, i64 h) {
  if (w <= 0 || h <= 0 || d.w() <= 0 || d.h() <= 0) return;
  const i64 cols = d.w() / w, rows = d.h() / h;
  for (i64 kx = d.l < 0 ? -d.l / w : 0; kx <= cols; ++kx) {
    const i64 x = d.l + kx * w;
    if (x >= dst.Width()) break;
    const i64 pw = w - std::max(i64(0), x + w - d.r);
    if (pw <= 0) continue;
    for (i64 ky = d.t < 0 ? -d.t / h : 0; ky <= rows; ++ky) {
      const i64 y = d.t + ky * h;
      if (y >= dst.Height()) break;
      const i64 ph = h - std::max(i64(0), y + h - d.b);
      if (ph <= 0) continue;
      Copy(dst, {x, y, x + pw, y + ph}, src, {sx, sy, sx + pw, sy + ph});
    }
  }
}

}  // namespace velvora::engine::piece
