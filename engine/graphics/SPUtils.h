#pragma once
// Pictures of any size from one skin rectangle drawn at one size: the nine-part composition
// with corner points, three-part strips, backgrounds, frame borders, masks and window regions
// from mask pictures, frames of a picture strip, and the small glyphs and text helpers that
// skinned components share.
//
// Coordinates come from skins and are not trusted: every copy is clipped to both pictures, a
// tile of zero or negative length draws nothing instead of dividing by it, and geometry beyond
// +-2^24 pixels is clamped (no picture or window is that large) so no arithmetic overflows.
// A result picture whose size from such values exceeds the picture limits (Bitmap.h) is left
// empty.
//
// Copies keep the source's pixel words; a destination without alpha (TBitmap::HasAlpha false)
// gets opaque pixels. A copy between rectangles of different sizes is nearest-neighbour, with
// the canvas's sampling: destination pixel i of n takes source pixel (2i + 1) * m / (2n).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/GraphicsTypes.h"
#include "platform/base/Geometry.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Region.h"

namespace velvora::engine {

using platform::TBitmap;
using platform::TCanvas;
using platform::TColor;
using platform::TPoint;
using platform::TRect;
using platform::TRegion;

// Corner points and client rectangle of a nine-part piece (relative to its skin rectangle).
struct TspSkinGeometry {
  TPoint LTPoint, RTPoint, LBPoint, RBPoint;
  TRect ClRect;
  friend bool operator==(const TspSkinGeometry&, const TspSkinGeometry&) = default;
};

// The target geometry for a W x H picture of the skin rectangle r: right points move by the
// width difference, bottom points by the height difference.
TspSkinGeometry MoveSkinGeometry(const TspSkinGeometry& g, const TRect& r, int w, int h);

// Nine-part composition of r of sb into b, sized w x h. Edges tile (or stretch, per flag)
// between their corner points, corners are copied 1:1 over them, and the client piece is
// tiled or stretched over newClRect when drawClient. Degenerate corner points or an empty
// source leave b sized but undrawn.
void CreateSkinImage(TPoint LTPt, TPoint RTPt, TPoint LBPt, TPoint RBPt, const TRect& ClRect,
                     TPoint NewLTPt, TPoint NewRTPt, TPoint NewLBPt, TPoint NewRBPt,
                     const TRect& NewClRect, TBitmap& b, const TBitmap& sb, const TRect& r, int w,
                     int h, bool drawClient, bool leftStretch, bool topStretch, bool rightStretch,
                     bool bottomStretch, bool stretchEffect, TspStretchType stretchType);
// The same with the geometry in two records.
void CreateSkinImage(const TspSkinGeometry& g, const TspSkinGeometry& ng, TBitmap& b,
                     const TBitmap& sb, const TRect& r, int w, int h, bool drawClient,
                     bool leftStretch, bool topStretch, bool rightStretch, bool bottomStretch,
                     bool stretchEffect, TspStretchType stretchType);

// Nine-part composition into b's current size with the corner points at the corners of c and
// every edge and the client stretched.
void CreateStretchImage(TBitmap& b, const TBitmap& sb, const TRect& r, const TRect& c,
                        bool drawClient);

// Three-part strips: ends lo and ro (to, bo) kept, the middle stretched or tiled. b becomes
// w x height(r) (width(r) x h); the other size argument is not used.
void CreateHSkinImage(int lo, int ro, TBitmap& b, const TBitmap& sb, const TRect& r, int w,
                      int h, bool stretch);
void CreateVSkinImage(int to, int bo, TBitmap& b, const TBitmap& sb, const TRect& r, int w,
                      int h, bool stretch);

// b becomes w x h with the piece c of r (c relative to r) tiled from (0, 0) over t's size, or
// stretched onto t.
void CreateSkinBackground(const TRect& c, const TRect& t, TBitmap& b, const TBitmap& sb,
                          const TRect& r, int w, int h, bool stretchEffect,
                          TspStretchType stretchType);

// The four frame borders of a w x h window as separate strips. A strip that has no area (or
// whose repeatable span is empty) is made empty.
void CreateSkinBorderImages(const TspSkinGeometry& g, const TspSkinGeometry& ng, TBitmap& left,
                            TBitmap& top, TBitmap& right, TBitmap& bottom, const TBitmap& sb,
                            const TRect& r, int w, int h, bool leftStretch, bool topStretch,
                            bool rightStretch, bool bottomStretch);

// The four border strips of mask m for a w x h window, always tiled. Pixels no piece covers
// are white (outside). A strip without area is made empty.
void CreateSkinMask(const TspSkinGeometry& g, const TspSkinGeometry& ng, int w, int h,
                    TBitmap& left, TBitmap& top, TBitmap& right, TBitmap& bottom,
                    const TBitmap& m);

// Window region for a w x h window from mask m: the black pixels of the border strips and the
// client rectangle. None (the whole window visible) when the target corner points cross.
std::optional<TRegion> CreateSkinRegion(const TspSkinGeometry& g, const TspSkinGeometry& ng,
                                        int w, int h, const TBitmap& m);

// Runs of pure black pixels (red, green and blue 0) of each row, left to right, rows top-down,
// as one-row rectangles moved by (dx, dy). Returns the size the platform's region data would
// take (32 + 16 per rectangle), 0 for an empty bitmap (rects then stays empty).
int CreateRgnFromMask(const TBitmap& mask, int dx, int dy, std::vector<TRect>& rects);
// Region of the black pixels.
TRegion CreateRegionFromBitmap(const TBitmap& mask, int dx = 0, int dy = 0);

// Draws frame f (1-based) of a strip of n equal frames side by side at (x, y); the colour of the
// frame's bottom-left pixel is transparent. Nothing for an empty strip or a frame that is not
// in the strip.
void DrawGlyph(TCanvas& c, int x, int y, const TBitmap& strip, int n, int f);

// --- Line-drawn glyphs in the pen colour, (x, y) the glyph's origin
void DrawCloseImage(TCanvas& c, int x, int y, TColor color);
void DrawSysMenuImage(TCanvas& c, int x, int y, TColor color);  // two bars
void DrawMinimizeImage(TCanvas& c, int x, int y, TColor color);
void DrawMaximizeImage(TCanvas& c, int x, int y, TColor color);
void DrawRestoreImage(TCanvas& c, int x, int y, TColor color);
void DrawRollDownImage(TCanvas& c, int x, int y, TColor color);  // triangle pointing down
void DrawRollUpImage(TCanvas& c, int x, int y, TColor color);    // triangle pointing up
void DrawMTImage(TCanvas& c, int x, int y, TColor color);        // filled square (tray)
void DrawCheckImage(TCanvas& c, int x, int y, TColor color);
void DrawRadioImage(TCanvas& c, int x, int y, TColor color);  // dot

// Arrows centred in q; direction 1 left, 2 right, 3 up, 4 down.
void DrawArrowImage(TCanvas& c, const TRect& q, TColor color, int direction);
// The larger arrow; direction 5 is a plus sign.
void DrawTrackArrowImage(TCanvas& c, const TRect& q, TColor color, int direction);
// A small triangle pointing down, just below the centre of q.
void DrawDropDownArrowImage(TCanvas& c, const TRect& q, TColor color);

// --- Text in the canvas's font
void DrawSkinText(TCanvas& c, std::string_view text, TRect& rect, unsigned flags);
int GetTextWidth(TCanvas& c, std::string_view text, bool prefix = true);
int GetTextHeight(TCanvas& c, std::string_view text, bool prefix = true);
// The text cut by whole characters and ended with "..." when it is wider than width.
std::string CorrectTextByWidth(TCanvas& c, std::string_view text, int width);
// Single line, vertically centred; one pixel higher when the font height is odd.
void DrawCenteredText(TCanvas& c, std::string_view text, TRect rect, unsigned flags);
// Left-aligned at x = left + 2 + offset, vertically centred, clipped to rect.
void DrawLeftText(TCanvas& c, std::string_view text, const TRect& rect, int offset = 0);

}  // namespace velvora::engine
