/*
 * Builds skin pictures from one source rectangle of a skin bitmap: nine-part compositions,
 * three-part strips, tiled or stretched backgrounds, separate frame border strips and border
 * masks, plus window regions made from the black pixels of masks, frames cut from picture strips,
 * small line glyphs and text helpers. Skin coordinates are first clamped into 64-bit piece space
 * through ToP and piece::ToBox, and most result pictures are sized through SizeTo before drawing,
 * so an oversized result stays empty and the copies into it draw nothing. CreateSkinRegion builds
 * on CreateSkinMask: it turns each mask strip into a region placed around the new client
 * rectangle.
 */
#include "engine/graphics/SPUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/graphics/PieceCopy.h"
#include "platform/base/TextCodec.h"

namespace velvora::engine {

using piece::Box;
using piece::Clamp;
using piece::i64;

namespace {

// A corner point with both coordinates passed through piece::Clamp, so differences and sums of
// skin points are computed in i64.
struct P {
  i64 x = 0, y = 0;
};
P ToP(TPoint p) { return {Clamp(p.X), Clamp(p.Y)}; }

// Sides of a destination picture: negative sizes make it empty.
int Side(int v) { return v < 0 ? 0 : v; }

// Sizes that come from skin values may exceed what a picture can be: such a picture is left
// empty (nothing drawn) rather than failing the caller's paint.
void SizeTo(TBitmap& b, int w, int h) {
  w = Side(w);
  h = Side(h);
  // The pixel count is multiplied in int64_t so that two large int sides cannot overflow; a zero
  // or over-limit side empties both, e.g. 3 x -1 becomes 0 x 0.
  if (w == 0 || h == 0 || w > platform::kMaxPictureSide || h > platform::kMaxPictureSide ||
      int64_t(w) * h > platform::kMaxPicturePixels)
    w = h = 0;
  b.SetSize(w, h);
}

// Stretches or, when not stretched, cuts copies of the piece (own size) from the destination's
// near edge in one direction every piece length; the other direction is stretched onto d.
// Used for the horizontal and vertical stretch types of the client and the background.
void RepeatStretched(TBitmap& dst, const Box& d, const TBitmap& src, const Box& s, bool horizontal,
                     bool clip) {
  // len is the piece length along the repeat direction and span the destination length along it;
  // the other direction is always scaled onto d.
  const i64 len = horizontal ? s.w() : s.h();
  const i64 span = horizontal ? d.w() : d.h();
  // Returning here keeps the divisions span / len and -origin / len below away from zero.
  if (len <= 0 || s.w() <= 0 || s.h() <= 0 || d.w() <= 0 || d.h() <= 0) return;
  const i64 extent = horizontal ? dst.Width() : dst.Height();
  const i64 origin = horizontal ? d.l : d.t;
  // With clip the last copy is cut at the end of d; without it every copy keeps its full length
  // and only the picture edge limits it.
  const i64 end = clip ? origin + span : piece::kLimit;
  // Starting at -origin / len skips copies lying wholly before 0: with origin -25 and len 10, k
  // starts at 2, so the first copy is at -5. k runs to span / len inclusive, so span 25 gives
  // copies at 0, 10 and 20.
  for (i64 k = origin < 0 ? -origin / len : 0; k <= span / len; ++k) {
    const i64 at = origin + k * len;
    if (at >= extent) break;
    // n is the copy's length after the cut at end: with origin 0, span 25 and len 10, the copy at
    // 20 gets n = 10 - (30 - 25) = 5; with span 20 the copy at 20 gets n = 0 and is skipped.
    const i64 n = len - std::max(i64(0), at + len - end);
    if (n <= 0) continue;
    // A stretched copy cut short equals the stretched piece's first n columns (rows): the
    // sampling along the stretched direction does not depend on the cut.
    if (horizontal)
      piece::Copy(dst, {at, d.t, at + n, d.b}, src, {s.l, s.t, s.l + n, s.b});
    else
      piece::Copy(dst, {d.l, at, d.r, at + n}, src, {s.l, s.t, s.r, s.t + n});
  }
}

}  // namespace

namespace {
// Skin values are arbitrary: sums saturate at the ends of the 32-bit range.
int32_t Sat(i64 v) { return int32_t(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

// Only coordinates that lie on the right or bottom side move; LTPoint, the left and top of ClRect,
// LBPoint.X and RTPoint.Y stay put. Example: r 100 wide and w 150 give dw 50, so RTPoint.X 80
// becomes 130.
TspSkinGeometry MoveSkinGeometry(const TspSkinGeometry& g, const TRect& r, int w, int h) {
  // The sizes of r are taken in i64 so that Right - Left cannot overflow int.
  const i64 dw = i64(w) - (i64(r.Right) - r.Left), dh = i64(h) - (i64(r.Bottom) - r.Top);
  TspSkinGeometry n = g;
  n.RTPoint.X = Sat(n.RTPoint.X + dw);
  n.LBPoint.Y = Sat(n.LBPoint.Y + dh);
  n.RBPoint.X = Sat(n.RBPoint.X + dw);
  n.RBPoint.Y = Sat(n.RBPoint.Y + dh);
  n.ClRect.Right = Sat(n.ClRect.Right + dw);
  n.ClRect.Bottom = Sat(n.ClRect.Bottom + dh);
  return n;
}

void CreateSkinImage(TPoint LTPt, TPoint RTPt, TPoint LBPt, TPoint RBPt, const TRect& ClRect,
                     TPoint NewLTPt, TPoint NewRTPt, TPoint NewLBPt, TPoint NewRBPt,
                     const TRect& NewClRect, TBitmap& b, const TBitmap& sb, const TRect& r, int w,
                     int h, bool drawClient, bool leftStretch, bool topStretch, bool rightStretch,
                     bool bottomStretch, bool stretchEffect, TspStretchType stretchType) {
  // b gets its size first, so callers get a w x h picture even when the early return below draws
  // nothing.
  SizeTo(b, w, h);
  // An empty skin rectangle means the skin gives no picture.
  if (RBPt.X == LTPt.X || RBPt.Y == LTPt.Y || sb.Empty() || b.Empty() || r.IsEmpty()) return;
  const P lt = ToP(LTPt), rt = ToP(RTPt), lb = ToP(LBPt), rb = ToP(RBPt);
  const P nlt = ToP(NewLTPt), nrt = ToP(NewRTPt), nlb = ToP(NewLBPt), nrb = ToP(NewRBPt);
  const Box cl = piece::ToBox(ClRect), ncl = piece::ToBox(NewClRect), R = piece::ToBox(r);
  const i64 W = b.Width(), H = b.Height();
  // Geometry is relative to r, so every source box below is offset by r's left and top (rl, rt_);
  // rr and rbm are r's right and bottom in the skin.
  const i64 rl = R.l, rt_ = R.t, rr = R.r, rbm = R.b;

  // Top edge
  if (topStretch)
    piece::Copy(b, {nlt.x, 0, nrt.x, ncl.t}, sb, {rl + lt.x, rt_, rl + rt.x, rt_ + cl.t});
  else
    piece::Tile(b, true, nlt.x, nrt.x, 0, ncl.t, sb, rl + lt.x, rt.x - lt.x, rt_, rt_ + cl.t);
  // Bottom edge
  if (bottomStretch)
    piece::Copy(b, {nlb.x, ncl.b, nrb.x, H}, sb, {rl + lb.x, rt_ + cl.b, rl + rb.x, rbm});
  else
    piece::Tile(b, true, nlb.x, nrb.x, ncl.b, H, sb, rl + lb.x, rb.x - lb.x, rt_ + cl.b, rbm);
  // Left edge
  if (leftStretch)
    piece::Copy(b, {0, nlt.y, ncl.l, nlb.y}, sb, {rl, rt_ + lt.y, rl + cl.l, rt_ + lb.y});
  else
    piece::Tile(b, false, nlt.y, nlb.y, 0, ncl.l, sb, rt_ + lt.y, lb.y - lt.y, rl, rl + cl.l);
  // Right edge
  if (rightStretch)
    piece::Copy(b, {ncl.r, nrt.y, W, nrb.y}, sb, {rl + cl.r, rt_ + rt.y, rr, rt_ + rb.y});
  else
    piece::Tile(b, false, nrt.y, nrb.y, ncl.r, W, sb, rt_ + rt.y, rb.y - rt.y, rl + cl.r, rr);

  // Corners, 1:1 over the edges
  auto corner = [&](Box s, Box d) { piece::Copy(b, d, sb, s); };
  // Each corner is two pieces: this one lies above the client top and left of lt.x, and the next
  // one is the left column between the client top and lt.y. When ng comes from MoveSkinGeometry,
  // destination and source sizes match, e.g. the right pieces get W - nrt.x = r.w - rt.x columns,
  // so the copy is 1:1.
  corner({rl, rt_, rl + lt.x, rt_ + cl.t}, {0, 0, nlt.x, ncl.t});
  corner({rl, rt_ + cl.t, rl + cl.l, rt_ + lt.y}, {0, ncl.t, ncl.l, nlt.y});
  corner({rl + rt.x, rt_, rr, rt_ + cl.t}, {nrt.x, 0, W, ncl.t});
  corner({rl + cl.r, rt_ + cl.t, rr, rt_ + rt.y}, {ncl.r, ncl.t, W, nrt.y});
  corner({rl, rt_ + lb.y, rl + cl.l, rbm}, {0, nlb.y, ncl.l, H});
  corner({rl + cl.l, rt_ + cl.b, rl + lb.x, rbm}, {ncl.l, ncl.b, nlb.x, H});
  corner({rl + rb.x, rt_ + cl.b, rr, rbm}, {nrb.x, ncl.b, W, H});
  corner({rl + cl.r, rt_ + rb.y, rr, rt_ + cl.b}, {ncl.r, nrb.y, W, ncl.b});

  if (!drawClient) return;
  // The client piece in skin coordinates, as the source for both the stretched and the tiled
  // client.
  const Box piece{rl + cl.l, rt_ + cl.t, rl + cl.r, rt_ + cl.b};
  if (stretchEffect) {
    // A new client without area leaves the client part untouched.
    if (ncl.w() <= 0 || ncl.h() <= 0) return;
    switch (stretchType) {
      case TspStretchType::spstFull:
        piece::Copy(b, ncl, sb, piece);
        break;
      case TspStretchType::spstHorz:
        // clip true keeps the repeated copies inside ncl, the last one cut short.
        RepeatStretched(b, ncl, sb, piece, true, true);
        break;
      case TspStretchType::spstVert:
        RepeatStretched(b, ncl, sb, piece, false, true);
        break;
    }
  } else {
    // Without stretchEffect the client piece is repeated at its own size in both directions over
    // ncl.
    piece::Tile2D(b, ncl, sb, piece.l, piece.t, piece.w(), piece.h());
  }
}

void CreateSkinImage(const TspSkinGeometry& g, const TspSkinGeometry& ng, TBitmap& b,
                     const TBitmap& sb, const TRect& r, int w, int h, bool drawClient,
                     bool leftStretch, bool topStretch, bool rightStretch, bool bottomStretch,
                     bool stretchEffect, TspStretchType stretchType) {
  CreateSkinImage(g.LTPoint, g.RTPoint, g.LBPoint, g.RBPoint, g.ClRect, ng.LTPoint, ng.RTPoint,
                  ng.LBPoint, ng.RBPoint, ng.ClRect, b, sb, r, w, h, drawClient, leftStretch,
                  topStretch, rightStretch, bottomStretch, stretchEffect, stretchType);
}

void CreateStretchImage(TBitmap& b, const TBitmap& sb, const TRect& r, const TRect& c,
                        bool drawClient) {
  // Corner points on the corners of c and client c itself, so each edge span is exactly one side
  // of the client.
  const TspSkinGeometry g{{c.Left, c.Top}, {c.Right, c.Top}, {c.Left, c.Bottom},
                          {c.Right, c.Bottom}, c};
  const int w = b.Width(), h = b.Height();
  // b keeps its current size; MoveSkinGeometry shifts the right and bottom points by the size
  // difference, so the corners are copied 1:1 while the edges and the client stretch.
  CreateSkinImage(g, MoveSkinGeometry(g, r, w, h), b, sb, r, w, h, drawClient, true, true, true,
                  true, true, TspStretchType::spstFull);
}

void CreateHSkinImage(int lo, int ro, TBitmap& b, const TBitmap& sb, const TRect& r, int w,
                      int /*h*/, bool stretch) {
  // The height is r's height, limited to kLimit before the int cast; the h argument is not read.
  SizeTo(b, w, int(std::min(piece::ToBox(r).h(), piece::kLimit)));
  if (b.Empty()) return;
  const Box R = piece::ToBox(r);
  const i64 L = Clamp(lo), Ro = Clamp(ro), W = b.Width(), hh = b.Height();
  if (L > 0) piece::Copy(b, {0, 0, L, hh}, sb, {R.l, R.t, R.l + L, R.b});
  // The right end is taken from the last ro columns of r and placed at the last ro columns of b.
  if (Ro > 0) piece::Copy(b, {W - Ro, 0, W, hh}, sb, {R.r - Ro, R.t, R.r, R.b});
  i64 d = R.w() - L - Ro;
  // A zero middle width is raised to one column: with r 20 wide, lo 10 and ro 10 the middle is the
  // single source column R.l + 10.
  if (d == 0) d = 1;
  if (stretch)
    piece::Copy(b, {L, 0, W - Ro, hh}, sb, {R.l + L, R.t, R.l + L + d, R.b});
  else
    piece::Tile(b, true, L, W - Ro, 0, hh, sb, R.l + L, d, R.t, R.b);
}

void CreateVSkinImage(int to, int bo, TBitmap& b, const TBitmap& sb, const TRect& r, int /*w*/,
                      int h, bool stretch) {
  // The width is r's width, limited to kLimit before the int cast; the w argument is not read.
  SizeTo(b, int(std::min(piece::ToBox(r).w(), piece::kLimit)), h);
  if (b.Empty()) return;
  const Box R = piece::ToBox(r);
  const i64 T = Clamp(to), Bo = Clamp(bo), ww = b.Width(), H = b.Height();
  if (T > 0) piece::Copy(b, {0, 0, ww, T}, sb, {R.l, R.t, R.r, R.t + T});
  if (Bo > 0) piece::Copy(b, {0, H - Bo, ww, H}, sb, {R.l, R.b - Bo, R.r, R.b});
  // d can be zero or negative when to and bo together cover r's height.
  const i64 d = R.h() - T - Bo;
  if (stretch)
    piece::Copy(b, {0, T, ww, H - Bo}, sb, {R.l, R.t + T, R.r, R.t + T + d});
  else
    piece::Tile(b, false, T, H - Bo, 0, ww, sb, R.t + T, d, R.l, R.r);
}

void CreateSkinBackground(const TRect& c, const TRect& t, TBitmap& b, const TBitmap& sb,
                          const TRect& r, int w, int h, bool stretchEffect,
                          TspStretchType stretchType) {
  SizeTo(b, w, h);
  // A target without width or height leaves b sized but undrawn.
  if (piece::ToBox(t).w() == 0 || piece::ToBox(t).h() == 0 || b.Empty()) return;
  const Box R = piece::ToBox(r), C = piece::ToBox(c), T = piece::ToBox(t);
  const Box piece{R.l + C.l, R.t + C.t, R.l + C.r, R.t + C.b};
  if (!stretchEffect) {
    // The tiling covers a box at (0, 0) of t's size; only the stretched cases use t's own
    // position.
    piece::Tile2D(b, {0, 0, T.w(), T.h()}, sb, piece.l, piece.t, piece.w(), piece.h());
    return;
  }
  switch (stretchType) {
    case TspStretchType::spstFull:
      piece::Copy(b, T, sb, piece);
      break;
    case TspStretchType::spstHorz:
      // clip false: copies keep the full piece length and are cut only by the picture edge.
      RepeatStretched(b, T, sb, piece, true, false);
      break;
    case TspStretchType::spstVert:
      RepeatStretched(b, T, sb, piece, false, false);
      break;
  }
}

void CreateSkinBorderImages(const TspSkinGeometry& g, const TspSkinGeometry& ng, TBitmap& left,
                            TBitmap& top, TBitmap& right, TBitmap& bottom, const TBitmap& sb,
                            const TRect& r, int w, int h, bool leftStretch, bool topStretch,
                            bool rightStretch, bool bottomStretch) {
  const P lt = ToP(g.LTPoint), rt = ToP(g.RTPoint), lb = ToP(g.LBPoint), rb = ToP(g.RBPoint);
  const P nlt = ToP(ng.LTPoint), nrt = ToP(ng.RTPoint), nlb = ToP(ng.LBPoint),
          nrb = ToP(ng.RBPoint);
  const Box cl = piece::ToBox(g.ClRect), ncl = piece::ToBox(ng.ClRect), R = piece::ToBox(r);
  const i64 W = Clamp(w), H = Clamp(h);

  // Top strip
  i64 topH = 0;
  // The top strip needs a positive width, rows above the new client and a non-empty span between
  // lt.x and rt.x; topH is the strip's real height, which is 0 when SizeTo rejected the size.
  if (W > 0 && ncl.t > 0 && rt.x > lt.x) {
    SizeTo(top, int(W), int(std::min(ncl.t, piece::kLimit)));
    topH = top.Height();
    // Source rows are the first ncl.t rows of r.
    const i64 s0 = R.t, s1 = R.t + ncl.t;
    if (topStretch)
      piece::Copy(top, {nlt.x, 0, nrt.x, topH}, sb, {R.l + lt.x, s0, R.l + rt.x, s1});
    else
      piece::Tile(top, true, 0, W, 0, topH, sb, R.l + lt.x, rt.x - lt.x, s0, s1);
    // The middle spans the whole width first; the end pieces are copied over it, the left one onto
    // nlt.x columns and the right one from rt.x to r's right edge.
    piece::Copy(top, {0, 0, nlt.x, topH}, sb, {R.l, s0, R.l + lt.x, s1});
    piece::Copy(top, {nrt.x, 0, W, topH}, sb, {R.l + rt.x, s0, R.r, s1});
  } else {
    SizeTo(top, 0, 0);
  }
  // Bottom strip
  i64 bottomH = 0;
  // D is the number of rows below the new client; the source rows are the last D rows of r.
  const i64 D = H - ncl.b;
  if (W > 0 && D > 0 && rb.x > lb.x) {
    SizeTo(bottom, int(W), int(D));
    bottomH = bottom.Height();
    const i64 s0 = R.b - D, s1 = R.b;
    if (bottomStretch)
      piece::Copy(bottom, {nlb.x, 0, nrb.x, D}, sb, {R.l + lb.x, s0, R.l + rb.x, s1});
    else
      piece::Tile(bottom, true, 0, W, 0, D, sb, R.l + lb.x, rb.x - lb.x, s0, s1);
    piece::Copy(bottom, {0, 0, nlb.x, D}, sb, {R.l, s0, R.l + lb.x, s1});
    piece::Copy(bottom, {nrb.x, 0, W, D}, sb, {R.l + rb.x, s0, R.r, s1});
  } else {
    SizeTo(bottom, 0, 0);
  }
  // Side strips between them
  const i64 sideH = H - topH - bottomH;
  // Stretching maps the repeatable rows y0..y1 so that their fixed margins to the client keep
  // their size. With cl.t 30, y0 40, y1 180, cl.b 200 and sideH 250, rows 40..180 stretch onto
  // 10..230, then 10 fixed rows go on top and 20 below.
  auto side = [&](TBitmap& strip, i64 stripW, i64 c0, i64 c1, i64 y0, i64 y1, bool stretch) {
    SizeTo(strip, int(stripW), int(sideH));
    if (strip.Empty()) return;
    if (stretch)
      piece::Copy(strip, {0, y0 - cl.t, stripW, sideH + y1 - cl.b}, sb,
                  {c0, R.t + y0, c1, R.t + y1});
    else
      piece::Tile(strip, false, 0, sideH, 0, stripW, sb, R.t + y0, y1 - y0, c0, c1);
    const i64 fixedTop = y0 - cl.t, fixedBottom = cl.b - y1;
    if (fixedTop > 0)
      piece::Copy(strip, {0, 0, stripW, fixedTop}, sb, {c0, R.t + cl.t, c1, R.t + y0});
    if (fixedBottom > 0)
      piece::Copy(strip, {0, sideH - fixedBottom, stripW, sideH}, sb,
                  {c0, R.t + y1, c1, R.t + cl.b});
  };
  if (ncl.l > 0 && sideH > 0 && lb.y > lt.y)
    side(left, ncl.l, R.l, R.l + ncl.l, lt.y, lb.y, leftStretch);
  else
    SizeTo(left, 0, 0);
  // The right strip is W - ncl.r wide and takes source columns from the client's right edge to r's
  // right edge.
  if (W - ncl.r >= 1 && sideH >= 1 && rb.y > rt.y)
    side(right, W - ncl.r, R.l + cl.r, R.r, rt.y, rb.y, rightStretch);
  else
    SizeTo(right, 0, 0);
}

// Unlike the image functions this reads m from its own origin, with no r offset, and every middle
// is tiled, never stretched.
void CreateSkinMask(const TspSkinGeometry& g, const TspSkinGeometry& ng, int w, int /*h*/,
                    TBitmap& left, TBitmap& top, TBitmap& right, TBitmap& bottom,
                    const TBitmap& m) {
  const P lt = ToP(g.LTPoint), rt = ToP(g.RTPoint), lb = ToP(g.LBPoint), rb = ToP(g.RBPoint);
  const P nlt = ToP(ng.LTPoint), nrt = ToP(ng.RTPoint), nlb = ToP(ng.LBPoint),
          nrb = ToP(ng.RBPoint);
  const Box cl = piece::ToBox(g.ClRect), ncl = piece::ToBox(ng.ClRect);
  const i64 W = Clamp(w), MW = m.Width(), MH = m.Height();
  // End widths and heights come from m's size around the old client; sideH is the new client's
  // height.
  const i64 leftW = cl.l, rightW = MW - cl.r, topH = cl.t, bottomH = MH - cl.b, sideH = ncl.h();
  // Each strip starts all white, so any pixel no copy reaches stays outside the region; sizes
  // outside 1..kLimit give an empty strip and false.
  auto make = [](TBitmap& strip, i64 sw, i64 sh) {
    if (sw <= 0 || sh <= 0 || sw > piece::kLimit || sh > piece::kLimit) {
      SizeTo(strip, 0, 0);
      return false;
    }
    SizeTo(strip, int(sw), int(sh));
    strip.Fill(0xFFFFFFFFu);
    return true;
  };
  auto side = [&](TBitmap& strip, i64 stripW, i64 c0, i64 y0, i64 y1) {
    if (!make(strip, stripW, sideH)) return;
    const i64 c1 = c0 + stripW;
    piece::Tile(strip, false, 0, sideH, 0, stripW, m, y0, y1 - y0, c0, c1);
    if (y0 - cl.t > 0) piece::Copy(strip, {0, 0, stripW, y0 - cl.t}, m, {c0, cl.t, c1, y0});
    if (cl.b - y1 > 0)
      piece::Copy(strip, {0, sideH - (cl.b - y1), stripW, sideH}, m, {c0, y1, c1, cl.b});
  };
  // The band tiles the span x0..x1 between the new points nx0..nx1, then copies the left end 0..x0
  // and the right end x1..MW at their own widths.
  auto band = [&](TBitmap& strip, i64 stripH, i64 r0, i64 x0, i64 x1, i64 nx0, i64 nx1) {
    if (!make(strip, W, stripH)) return;
    const i64 r1 = r0 + stripH;
    piece::Tile(strip, true, nx0, nx1, 0, stripH, m, x0, x1 - x0, r0, r1);
    piece::Copy(strip, {0, 0, x0, stripH}, m, {0, r0, x0, r1});
    piece::Copy(strip, {nx1, 0, W, stripH}, m, {x1, r0, MW, r1});
  };
  side(left, leftW, 0, lt.y, lb.y);
  band(top, topH, 0, lt.x, rt.x, nlt.x, nrt.x);
  side(right, rightW, cl.r, rt.y, rb.y);
  band(bottom, bottomH, cl.b, lb.x, rb.x, nlb.x, nrb.x);
}

std::optional<TRegion> CreateSkinRegion(const TspSkinGeometry& g, const TspSkinGeometry& ng,
                                        int w, int h, const TBitmap& m) {
  // Crossing target points give no region; the caller keeps the whole window.
  if (ng.RTPoint.X < ng.LTPoint.X || ng.LBPoint.Y < ng.LTPoint.Y) return std::nullopt;
  TBitmap left, top, right, bottom;
  CreateSkinMask(g, ng, w, h, left, top, right, bottom, m);
  const TRect& ncl = ng.ClRect;
  // The top strip sits at row 0 and the bottom strip starts at the new client's bottom; the side
  // strips start at the new client's top.
  const TRegion tb = CreateRegionFromBitmap(top).Union(CreateRegionFromBitmap(bottom, 0, ncl.Bottom));
  const TRegion lr = CreateRegionFromBitmap(left, 0, ncl.Top)
                         .Union(CreateRegionFromBitmap(right, ncl.Right, ncl.Top));
  // The new client rectangle is added whole, so it is inside the region whatever the mask holds
  // there.
  return tb.Union(lr).Union(TRegion(ncl));
}

namespace {

// Only red, green and blue are tested; the top byte, such as alpha, is ignored.
inline bool Black(uint32_t p) { return (p & 0xFFFFFFu) == 0; }

// Calls emit(x0, x1) for each run of black pixels of the row.
template <class F>
void ScanRuns(const uint32_t* row, int w, F&& emit) {
  // Runs are half-open: a row white, black, black, white, black emits (1, 3) and (4, 5).
  int x = 0;
  while (x < w) {
    while (x < w && !Black(row[x])) ++x;
    if (x == w) break;
    const int x0 = x;
    while (x < w && Black(row[x])) ++x;
    emit(x0, x);
  }
}

}  // namespace

int CreateRgnFromMask(const TBitmap& mask, int dx, int dy, std::vector<TRect>& rects) {
  // rects is cleared first, so an empty mask returns 0 with rects empty.
  rects.clear();
  if (mask.Empty()) return 0;
  for (int y = 0; y < mask.Height(); ++y)
    ScanRuns(mask.ScanLine(y), mask.Width(), [&](int x0, int x1) {
      rects.push_back({Sat(i64(x0) + dx), Sat(i64(y) + dy), Sat(i64(x1) + dx), Sat(i64(y) + dy + 1)});
    });
  return int(32 + 16 * rects.size());
}

TRegion CreateRegionFromBitmap(const TBitmap& mask, int dx, int dy) {
  if (mask.Empty()) return TRegion();
  // Rows equal to the one above extend its band instead of adding rectangles: masks are mostly
  // runs of identical rows, and the region is built from far fewer rectangles.
  std::vector<TRect> rects;
  // runs holds the current row's runs, prev the runs of the band being extended, and bandStart
  // indexes that band's first rectangle.
  std::vector<std::pair<int, int>> runs, prev;
  const int w = mask.Width();
  size_t bandStart = 0;
  const uint32_t* above = nullptr;
  for (int y = 0; y < mask.Height(); ++y) {
    const uint32_t* row = mask.ScanLine(y);
    // Byte-equal rows must have the same runs, so scanning is skipped; the row is taken as w
    // 32-bit pixels.
    if (above && std::memcmp(row, above, size_t(w) * 4) == 0) {
      for (size_t i = bandStart; i < rects.size(); ++i) rects[i].Bottom = Sat(i64(y) + dy + 1);
      above = row;
      continue;
    }
    runs.clear();
    ScanRuns(row, w, [&](int x0, int x1) { runs.emplace_back(x0, x1); });
    // Rows that differ only in non-black pixels or alpha still share runs and extend the band as
    // well.
    if (above && runs == prev) {
      for (size_t i = bandStart; i < rects.size(); ++i) rects[i].Bottom = Sat(i64(y) + dy + 1);
    } else {
      // A new band starts even when the row has no runs; its empty band then adds nothing for the
      // following equal rows.
      bandStart = rects.size();
      for (const auto& [x0, x1] : runs)
        rects.push_back({Sat(i64(x0) + dx), Sat(i64(y) + dy), Sat(i64(x1) + dx), Sat(i64(y) + dy + 1)});
      prev.swap(runs);
    }
    above = row;
  }
  return TRegion(rects);
}

// --- Frames of a strip

void DrawGlyph(TCanvas& c, int x, int y, const TBitmap& strip, int n, int f) {
  if (strip.Empty() || n <= 0 || f < 1 || f > n) return;
  // Integer division drops leftover columns: a strip 50 wide with n 4 gives frames 12 wide, and
  // frame 3 takes columns 24..36.
  const int fw = strip.Width() / n, h = strip.Height();
  if (fw <= 0) return;
  // The frame is copied into its own picture so the transparent colour can be read from the frame
  // itself.
  TBitmap frame(fw, h, platform::TPixelFormat::pf32bit);
  piece::Copy(frame, {0, 0, fw, h}, strip, {i64(fw) * (f - 1), 0, i64(fw) * f, h});
  const TColor key = platform::PixelToColor(frame.Pixel(0, h - 1));
  c.TransparentBlt(x, y, fw, h, frame, 0, 0, fw, h, key);
}

// --- Glyphs

namespace {

void Line(TCanvas& c, int x0, int y0, int x1, int y1) {
  c.MoveTo(x0, y0);
  c.LineTo(x1, y1);
}

// Rectangles with a clear brush, leaving the canvas's brush as it was.
void Frame(TCanvas& c, int l, int t, int r, int b) {
  // Only the brush is saved and restored; the pen keeps whatever colour the caller set.
  const platform::TBrush saved = c.Brush();
  c.Brush().SetStyle(platform::TBrushStyle::bsClear);
  c.Rectangle(l, t, r, b);
  c.Brush() = saved;
}

void Filled(TCanvas& c, int l, int t, int r, int b, TColor color) {
  const platform::TBrush saved = c.Brush();
  // The pen also takes color for the outline, and it keeps that colour after the call.
  c.Pen().SetColor(color);
  c.Brush().SetColor(color);
  c.Rectangle(l, t, r, b);
  c.Brush() = saved;
}

}  // namespace

void DrawCloseImage(TCanvas& c, int x, int y, TColor color) {
  c.Pen().SetColor(color);
  // Each diagonal of the cross is drawn twice, one pixel apart, for a two-pixel stroke.
  Line(c, x + 1, y + 1, x + 9, y + 9);
  Line(c, x + 9, y + 1, x + 1, y + 9);
  Line(c, x + 2, y + 1, x + 10, y + 9);
  Line(c, x + 8, y + 1, x, y + 9);
}

void DrawSysMenuImage(TCanvas& c, int x, int y, TColor color) {
  c.Pen().SetColor(color);
  Line(c, x + 2, y + 3, x + 8, y + 3);
  Line(c, x + 2, y + 5, x + 8, y + 5);
}

void DrawMinimizeImage(TCanvas& c, int x, int y, TColor color) {
  c.Pen().SetColor(color);
  Line(c, x + 1, y + 8, x + 9, y + 8);
  Line(c, x + 1, y + 9, x + 9, y + 9);
}

void DrawMaximizeImage(TCanvas& c, int x, int y, TColor color) {
  c.Pen().SetColor(color);
  // The second frame makes a two-row title bar inside the 11 x 10 outline.
  Frame(c, x, y, x + 11, y + 10);
  Frame(c, x, y, x + 11, y + 2);
}

void DrawRestoreImage(TCanvas& c, int x, int y, TColor color) {
  c.Pen().SetColor(color);
  // Two overlapping windows, each drawn with a two-row title bar: the back one at the top right,
  // the front one lower left.
  Frame(c, x + 2, y, x + 10, y + 6);
  Frame(c, x + 2, y, x + 10, y + 2);
  Frame(c, x, y + 4, x + 7, y + 10);
  Frame(c, x, y + 4, x + 7, y + 6);
}

void DrawRollDownImage(TCanvas& c, int x, int y, TColor color) {
  c.Pen().SetColor(color);
  Line(c, x + 5, y + 6, x + 6, y + 6);
  Line(c, x + 4, y + 5, x + 7, y + 5);
  Line(c, x + 3, y + 4, x + 8, y + 4);
  Line(c, x + 2, y + 3, x + 9, y + 3);
}

void DrawRollUpImage(TCanvas& c, int x, int y, TColor color) {
  c.Pen().SetColor(color);
  Line(c, x + 2, y + 5, x + 9, y + 5);
  Line(c, x + 3, y + 4, x + 8, y + 4);
  Line(c, x + 4, y + 3, x + 7, y + 3);
  Line(c, x + 5, y + 2, x + 6, y + 2);
}

void DrawMTImage(TCanvas& c, int x, int y, TColor color) {
  Filled(c, x + 2, y + 2, x + 7, y + 7, color);
}

void DrawCheckImage(TCanvas& c, int x, int y, TColor color) {
  c.Pen().SetColor(color);
  // Three check strokes, each one pixel higher, give a three-pixel thick mark.
  for (int i = 0; i < 3; ++i) {
    const TPoint pts[] = {{x, y + 5 - i}, {x + 2, y + 7 - i}, {x + 7, y + 2 - i}};
    c.Polyline(pts);
  }
}

void DrawRadioImage(TCanvas& c, int x, int y, TColor color) {
  Filled(c, x, y, x + 6, y + 6, color);
}

namespace {

// Triangle of n lines of lengths 1, 3, 5, ... with its tip towards the direction.
void Triangle(TCanvas& c, const TRect& q, int direction, int n) {
  const int cx = q.Left + q.Width() / 2, cy = q.Top + q.Height() / 2;
  // The tip's distance from the centre: 1 for three lines and 2 for four, so the triangle stays
  // about centred.
  const int first = n == 3 ? 1 : 2;
  for (int i = 0; i < n; ++i) {
    switch (direction) {
      case 1:
        // Line i stands at cx - first + i, so the one-pixel tip is leftmost and direction 1 points
        // left; the other cases mirror or turn this.
        Line(c, cx - first + i, cy - i, cx - first + i, cy + i + 1);
        break;
      case 2:
        Line(c, cx + first - i, cy - i, cx + first - i, cy + i + 1);
        break;
      case 3:
        Line(c, cx - i, cy - first + i, cx + i + 1, cy - first + i);
        break;
      case 4:
        Line(c, cx - i, cy + first - i, cx + i + 1, cy + first - i);
        break;
      default:
        // An unknown direction draws nothing.
        return;
    }
  }
}

}  // namespace

void DrawArrowImage(TCanvas& c, const TRect& q, TColor color, int direction) {
  c.Pen().SetColor(color);
  Triangle(c, q, direction, 3);
}

void DrawTrackArrowImage(TCanvas& c, const TRect& q, TColor color, int direction) {
  c.Pen().SetColor(color);
  // Any direction but 5 goes to Triangle, so values outside 1..5 draw nothing.
  if (direction != 5) {
    Triangle(c, q, direction, 4);
    return;
  }
  const int cx = q.Left + q.Width() / 2, cy = q.Top + q.Height() / 2;
  // A plus sign two pixels thick: two horizontal and two vertical bars across the centre.
  Line(c, cx - 4, cy - 1, cx + 4, cy - 1);
  Line(c, cx - 4, cy, cx + 4, cy);
  Line(c, cx - 1, cy - 4, cx - 1, cy + 4);
  Line(c, cx, cy - 4, cx, cy + 4);
}

void DrawDropDownArrowImage(TCanvas& c, const TRect& q, TColor color) {
  c.Pen().SetColor(color);
  const int cx = q.Left + q.Width() / 2, cy = q.Top + q.Height() / 2;
  // Rows get shorter going down: n 2 draws row cy from cx - 2, n 0 draws row cy + 2 from cx, so
  // the tip is two rows below the centre.
  for (int n = 2; n >= 0; --n) Line(c, cx - n, cy - n + 2, cx + n + 1, cy - n + 2);
}

// --- Text

void DrawSkinText(TCanvas& c, std::string_view text, TRect& rect, unsigned flags) {
  c.DrawText(text, rect, flags);
}

namespace {
TRect CalcText(TCanvas& c, std::string_view text, bool prefix) {
  TRect r{0, 0, 0, 0};
  // With DT_CALCRECT, DrawText fills r with the text's size instead of drawing; DT_NOPREFIX makes
  // prefix characters count as plain text.
  c.DrawText(text, r, platform::DT_CALCRECT | (prefix ? 0u : platform::DT_NOPREFIX));
  return r;
}
}  // namespace

int GetTextWidth(TCanvas& c, std::string_view text, bool prefix) {
  return CalcText(c, text, prefix).Width();
}

int GetTextHeight(TCanvas& c, std::string_view text, bool prefix) {
  return CalcText(c, text, prefix).Height();
}

std::string CorrectTextByWidth(TCanvas& c, std::string_view text, int width) {
  std::string s(text);
  // Text that fits is returned unchanged, with no "...".
  if (c.TextWidth(s) <= width) return s;
  while (!s.empty()) {
    // Drop one whole UTF-8 character.
    s.erase(platform::PreviousUtf8Start(s, s.size()));
    // Each shorter text is measured with "..." added; if nothing fits, the result is "..." alone
    // even when it is wider than width.
    if (s.empty() || c.TextWidth(s + "...") <= width) break;
  }
  return s + "...";
}

namespace {
// A negative odd height gives -1 here, so the test is != 0, not == 1.
bool OddFontHeight(const TCanvas& c) { return c.Font().Height() % 2 != 0; }
}  // namespace

void DrawCenteredText(TCanvas& c, std::string_view text, TRect rect, unsigned flags) {
  // rect is a copy, so raising it by one row does not change the caller's rectangle.
  if (OddFontHeight(c)) --rect.Top;
  c.DrawText(text, rect, flags | platform::DT_SINGLELINE | platform::DT_VCENTER);
}

void DrawLeftText(TCanvas& c, std::string_view text, const TRect& rect, int offset) {
  // Integer halves: Top 10, height 21 and text height 13 give y = 10 + 10 - 6 = 14.
  int y = rect.Top + rect.Height() / 2 - c.TextHeight(text) / 2;
  if (OddFontHeight(c)) --y;
  c.TextRect(rect, rect.Left + 2 + offset, y, text);
}

}  // namespace velvora::engine
