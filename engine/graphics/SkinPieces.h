#pragma once
// Pieces of skin pictures: the rectangles a skin names in its pictures, checked before any
// pixel of them is read, and the few ways a skinned thing puts one on the window (as it is,
// stretched to its size, or half-way between two looks while it morphs). Skins from other
// people may hold any numbers: a rectangle that does not lie inside its picture is refused
// (PieceOrEmpty, PieceInPicture) or cut to the picture (ClipPiece), never read past.

#include <string>

#include "engine/graphics/GraphicsTypes.h"
#include "platform/base/Geometry.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace velvora::engine {

// r is not empty and lies wholly inside the picture (a null picture holds nothing).
bool PieceInPicture(const platform::TBitmap* picture, const platform::TRect& r);
// r when it is empty or lies inside the picture, else the empty rectangle: a look whose piece
// is not in its picture is no look.
platform::TRect PieceOrEmpty(const platform::TRect& r, const platform::TBitmap* picture);
// The part of r inside the picture (empty when none, or for a null picture).
platform::TRect ClipPiece(const platform::TRect& r, const platform::TBitmap* picture);

// Copies the piece src of picture onto dest, stretching when the sizes differ; nothing for a
// null picture, an empty piece or an empty destination.
void CopyPiece(platform::TCanvas& c, const platform::TRect& dest, const platform::TBitmap* picture,
               const platform::TRect& src);
// The piece src of picture stretched to w x h (a w x h picture left as made when there is no
// piece).
platform::TBitmap SizedPiece(const platform::TBitmap* picture, const platform::TRect& src, int w,
                             int h);
// Two renderings of one size blended at kf (0: normal, 1: active) the kind's way, drawn at
// (x, y).
void DrawMorph(platform::TCanvas& c, int x, int y, const platform::TBitmap& normal,
               const platform::TBitmap& active, double kf, TMorphKind kind);

}  // namespace velvora::engine
