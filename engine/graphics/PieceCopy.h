#pragma once
// Rectangle copies between pictures on 64-bit coordinates, clipped to both pictures. Shared by
// the composition routines and the bitmap classes of this layer.

#include <algorithm>
#include <cstdint>

#include "platform/base/Geometry.h"
#include "platform/graphics/Bitmap.h"

namespace velvora::engine::piece {

using i64 = int64_t;

// Skin geometry beyond this is clamped: no picture or window comes near it, and products of two
// clamped values stay far inside 64 bits.
inline constexpr i64 kLimit = i64(1) << 24;
inline i64 Clamp(i64 v) { return std::clamp(v, -kLimit, kLimit); }

struct Box {
  i64 l = 0, t = 0, r = 0, b = 0;
  i64 w() const { return r - l; }
  i64 h() const { return b - t; }
};
inline Box ToBox(const platform::TRect& r) {
  return {Clamp(r.Left), Clamp(r.Top), Clamp(r.Right), Clamp(r.Bottom)};
}

// Copies source box s onto destination box d: 1:1 when the sizes agree, else nearest-neighbour
// (destination pixel i of n samples source pixel (2i + 1) * m / (2n)). Parts of d outside dst
// and samples outside src are skipped; boxes without area copy nothing.
void Copy(platform::TBitmap& dst, const Box& d, const platform::TBitmap& src, const Box& s);

// Tiles the piece of length len starting at source position from along one axis, from
// destination position start to end: copies k = 0 .. (end - start) div len at start + k * len,
// each cut at end on its far side (the source keeps its near edge). The other axis copies the
// source range [s0, s1) onto the destination range [d0, d1). A piece of length 0 or less draws
// nothing.
void Tile(platform::TBitmap& dst, bool horizontal, i64 start, i64 end, i64 d0, i64 d1,
          const platform::TBitmap& src, i64 from, i64 len, i64 s0, i64 s1);

// Tiles a w x h piece at (sx, sy) over dest box d in both directions from its top-left corner,
// columns outer, rows inner, cut at d's right and bottom.
void Tile2D(platform::TBitmap& dst, const Box& d, const platform::TBitmap& src, i64 sx, i64 sy,
            i64 w, i64 h);

}  // namespace velvora::engine::piece
