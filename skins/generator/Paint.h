#pragma once
// Drawing helpers of the skin generator. Shapes are signed distance functions (negative inside,
// in pixels); a pixel's coverage is taken from the distance at its centre, which gives smooth
// one-pixel edges without supersampling. Fills blend straight-alpha colours with the canvas's
// own pixel arithmetic, so the same input always gives the same bytes.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/graphics/Bitmap.h"

namespace velvora::skins {

using platform::TBitmap;
using platform::TColor;
using platform::TPoint;
using platform::TRect;

using Argb = uint32_t;
using Shape = std::function<double(double x, double y)>;
using Paint = std::function<Argb(double x, double y)>;

// Colour arithmetic on 0xAARRGGBB.
Argb Rgb(int r, int g, int b);
Argb Mix(Argb a, Argb b, double t);  // t = 0: a, t = 1: b
Argb Lighter(Argb c, double t);      // towards white
Argb Darker(Argb c, double t);       // towards black
Argb WithAlpha(Argb c, int alpha);
TColor ToColor(Argb c);  // skin colour (0x00BBGGRR)

// Shapes (pixel edges: the square of pixel (x, y) spans x .. x + 1).
Shape RoundRect(double l, double t, double r, double b, double radius);
Shape RoundRect(const TRect& rc, double radius, double inset = 0);
Shape Circle(double cx, double cy, double radius);
Shape Ring(double cx, double cy, double radius, double width);
// Convex polygon, points in order (either winding).
Shape Polygon(std::initializer_list<std::pair<double, double>> points);
Shape Segment(double x0, double y0, double x1, double y1, double width);  // round caps
Shape Outline(Shape s, double width);  // a band of the given width centred on the edge
Shape Inset(Shape s, double by);
Shape Union(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);

// Paints.
Paint Solid(Argb c);
Paint VGradient(double top, double bottom, Argb a, Argb b);
Paint HGradient(double left, double right, Argb a, Argb b);
Paint Radial(double cx, double cy, double radius, Argb inner, Argb outer);

// Blends paint through the shape's coverage, inside bounds (pixel rectangle) only.
void Fill(TBitmap& b, const TRect& bounds, const Shape& shape, const Paint& paint, double opacity = 1.0);
void Fill(TBitmap& b, const TRect& bounds, const Shape& shape, Argb colour, double opacity = 1.0);
// Plain pixel rectangles for crisp 1-pixel lines and flat areas.
void FillRect(TBitmap& b, const TRect& r, Argb c);
void FrameRect(TBitmap& b, const TRect& r, Argb c);
void HLine(TBitmap& b, int x0, int x1, int y, Argb c);  // x1 exclusive
void VLine(TBitmap& b, int x, int y0, int y1, Argb c);  // y1 exclusive
void Blend(TBitmap& b, int x, int y, Argb c, double a);

// Text through the canvas and the pinned fonts; `align` 0 left, 1 centre, 2 right, vertically
// centred in r.
void Text(TBitmap& b, const TRect& r, const std::string& text, Argb colour, int height, bool bold = false,
          int align = 1, const std::string& face = "Tahoma");
int TextWidth(const std::string& text, int height, bool bold = false, const std::string& face = "Tahoma");

// Copy of a rectangle of src to (x, y) of dst.
void Copy(TBitmap& dst, int x, int y, const TBitmap& src, const TRect& r);
// A 1-bit picture: black where the shape covers at least half a pixel, white elsewhere.
TBitmap MaskFrom(int w, int h, const Shape& inside);
// A 24-bit picture whose grey level is the coverage of the shape (white = opaque), for alpha
// masks of glow and layer pictures. `falloff` softens the edge outward over that many pixels.
TBitmap AlphaMaskFrom(int w, int h, const Shape& inside, double falloff);

// Glyphs used across skins, drawn centred in r.
enum class Glyph { Close, Maximize, Restore, Minimize, RollUp, RollDown, Tray, Menu, Play, Pause, Stop,
                   Prev, Next, Eject, ArrowUp, ArrowDown, ArrowLeft, ArrowRight, Check, Dot, Repeat, Search };
void DrawGlyph(TBitmap& b, const TRect& r, Glyph g, Argb colour, double scale = 1.0);

}  // namespace velvora::skins
