/*
 * Checks rectangles a skin names against their picture and copies such pieces onto a canvas. The
 * checks look only at the rectangle and at the picture's width and height. The copies go through
 * the canvas's CopyRect, and SizedPiece first makes a fresh bitmap of the wanted size. DrawMorph
 * wraps both looks in TspEffectBmp, blends them and blits the result, so no state is kept between
 * calls.
 */
#include "engine/graphics/SkinPieces.h"

#include <algorithm>

#include "engine/graphics/speffbmp.h"

namespace velvora::engine {

using platform::TBitmap;
using platform::TCanvas;
using platform::TRect;

bool PieceInPicture(const TBitmap* picture, const TRect& r) {
  return picture && !r.IsEmpty() && r.Left >= 0 && r.Top >= 0 && r.Right <= picture->Width() &&
         r.Bottom <= picture->Height();
}

TRect PieceOrEmpty(const TRect& r, const TBitmap* picture) {
  // An empty piece comes back as it is, even with a null picture, so only a non-empty piece that
  // lies outside turns into the default rectangle.
  if (r.IsEmpty()) return r;
  return PieceInPicture(picture, r) ? r : TRect{};
}

TRect ClipPiece(const TRect& r, const TBitmap* picture) {
  if (!picture || r.IsEmpty()) return {};
  // Example: r = {-5, 2, 40, 10} on a 32 x 8 picture gives {0, 2, 32, 8}.
  const TRect c{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, picture->Width()),
                std::min(r.Bottom, picture->Height())};
  return c.IsEmpty() ? TRect{} : c;
}

void CopyPiece(TCanvas& c, const TRect& dest, const TBitmap* picture, const TRect& src) {
  if (!picture || src.IsEmpty() || dest.IsEmpty()) return;
  c.CopyRect(dest, *picture, src);
}

TBitmap SizedPiece(const TBitmap* picture, const TRect& src, int w, int h) {
  // Negative sizes become 0, and an empty bitmap skips the copy.
  TBitmap b(std::max(w, 0), std::max(h, 0));
  if (picture && !src.IsEmpty() && !b.Empty()) {
    TCanvas c(b);
    c.CopyRect({0, 0, b.Width(), b.Height()}, *picture, src);
  }
  return b;
}

void DrawMorph(TCanvas& c, int x, int y, const TBitmap& normal, const TBitmap& active, double kf,
               TMorphKind kind) {
  TspEffectBmp a(normal), b(active);
  a.MorphByKind(b, kf, kind);
  a.Draw(c, x, y);
}

}  // namespace velvora::engine
