/*
 * Draws skin bitmaps from two kinds of functions: a Shape gives the signed distance from a point
 * to an outline (negative inside), and a Paint gives the colour at a point. Shapes combine through
 * plain arithmetic on their distances (min, max, offsets), so unions, cut-outs, outlines and
 * insets need no geometry of their own. Fill samples every pixel centre in a clipped box, turns
 * the distance into antialiased coverage and blends the paint's colour into the bitmap through
 * Blend. Around this sit solid rectangles and lines, canvas text, pixel copies, masks made from
 * shapes, and the window and player glyphs built from these shapes.
 */
#include "skins/generator/Paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/PixelOps.h"

namespace velvora::skins {

namespace {
// The byte at `shift`, following Rgb's layout: 24 alpha, 16 red, 8 green, 0 blue.
int Channel(Argb c, int shift) { return int(c >> shift & 0xFF); }
// Rounds first, then clamps: 255.6 gives 255, -0.4 gives 0.
int Clamp255(double v) { return std::clamp(int(std::lround(v)), 0, 255); }
}  // namespace

// Each argument must lie in 0..255, or its bits spill into the next channel.
Argb Rgb(int r, int g, int b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// Linear per channel, alpha included: t 0 gives a, t 1 gives b. Red 0x20 to 0xA0 at t 0.25 gives
// 0x40.
Argb Mix(Argb a, Argb b, double t) {
  auto ch = [&](int s) { return uint32_t(Clamp255(Channel(a, s) + (Channel(b, s) - Channel(a, s)) * t)) << s; };
  return ch(24) | ch(16) | ch(8) | ch(0);
}
// Moves towards white (Lighter) or black (Darker) with the alpha byte unchanged, since both
// targets keep c's alpha.
Argb Lighter(Argb c, double t) { return Mix(c, c | 0x00FFFFFFu, t); }
Argb Darker(Argb c, double t) { return Mix(c, c & 0xFF000000u, t); }
Argb WithAlpha(Argb c, int alpha) { return (c & 0x00FFFFFFu) | uint32_t(alpha) << 24; }
TColor ToColor(Argb c) { return platform::PixelToColor(c); }

// The radius is capped at the half width and half height. abs() folds the point into one quadrant,
// and q is its offset past the inner box shrunk by the radius. For a 0..10 square with radius 2,
// the centre gives q = (-3,-3) and a distance of -3 - 2 = -5, five pixels inside the edge.
Shape RoundRect(double l, double t, double r, double b, double radius) {
  const double cx = (l + r) / 2, cy = (t + b) / 2, hw = (r - l) / 2, hh = (b - t) / 2;
  radius = std::min({radius, hw, hh});
  return [=](double x, double y) {
    const double qx = std::abs(x - cx) - (hw - radius), qy = std::abs(y - cy) - (hh - radius);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
  };
}
// A positive inset moves all four edges inward by that amount.
Shape RoundRect(const TRect& rc, double radius, double inset) {
  return RoundRect(rc.Left + inset, rc.Top + inset, rc.Right - inset, rc.Bottom - inset, radius);
}
Shape Circle(double cx, double cy, double radius) {
  return [=](double x, double y) { return std::hypot(x - cx, y - cy) - radius; };
}
// A band `width` wide centred on the circle of `radius`.
Shape Ring(double cx, double cy, double radius, double width) {
  return [=](double x, double y) { return std::abs(std::hypot(x - cx, y - cy) - radius) - width / 2; };
}
Shape Polygon(std::initializer_list<std::pair<double, double>> pts) {
  std::vector<std::pair<double, double>> p(pts);
  // Orientation so that "inside" is the left of every edge.
  double area = 0;
  // The shoelace sum is twice the signed area, and its sign gives the winding.
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    area += a.first * b.second - b.first * a.second;
  }
  if (area < 0) std::reverse(p.begin(), p.end());
  // A point counts as inside only when it lies on the inner side of every edge, so the inside is
  // the intersection of the edges' half-planes. Inside, the result is the largest, and so nearest
  // to zero, negative edge-line distance. Outside, it is the distance to the nearest edge segment.
  return [p](double x, double y) {
    double outside = -1e9, nearest = 1e9;
    bool in = true;
    for (size_t i = 0; i < p.size(); ++i) {
      const auto& a = p[i];
      const auto& b = p[(i + 1) % p.size()];
      const double ex = b.first - a.first, ey = b.second - a.second, len = std::hypot(ex, ey);
      // The cross product divided by the edge length is the perpendicular distance to the edge's
      // line.
      const double side = ((x - a.first) * ey - (y - a.second) * ex) / len;  // > 0: outside
      outside = std::max(outside, side);
      if (side > 0) in = false;
      // Projects the point onto the edge, with t clamped so that the nearest point stays between
      // the edge's ends.
      const double t = std::clamp(((x - a.first) * ex + (y - a.second) * ey) / (len * len), 0.0, 1.0);
      nearest = std::min(nearest, std::hypot(x - a.first - t * ex, y - a.second - t * ey));
    }
    return in ? outside : nearest;
  };
}
// A capsule with rounded ends. A zero-length segment becomes a circle `width` across.
Shape Segment(double x0, double y0, double x1, double y1, double width) {
  return [=](double x, double y) {
    const double ex = x1 - x0, ey = y1 - y0, l2 = ex * ex + ey * ey;
    const double t = l2 > 0 ? std::clamp(((x - x0) * ex + (y - y0) * ey) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(x - x0 - t * ex, y - y0 - t * ey) - width / 2;
  };
}
// A band `width` wide that lies just inside s's edge. For width 2, d = -1 gives -1, the middle of
// the band, and d = 0 and d = -2 both give 0.
Shape Outline(Shape s, double width) {
  return [=](double x, double y) { return std::abs(s(x, y) + width / 2) - width / 2; };
}
// A positive `by` shrinks the shape by that distance.
Shape Inset(Shape s, double by) {
  return [=](double x, double y) { return s(x, y) + by; };
}
Shape Union(Shape a, Shape b) {
  return [=](double x, double y) { return std::min(a(x, y), b(x, y)); };
}
// The minimum distance is a union. max(a, -b) keeps what lies in a and outside b.
Shape Subtract(Shape a, Shape b) {
  return [=](double x, double y) { return std::max(a(x, y), -b(x, y)); };
}

Paint Solid(Argb c) {
  return [c](double, double) { return c; };
}
// The denominator is at least 1, so bottom <= top does not divide by zero. With top 10 and bottom
// 30, y 20 gives the halfway colour.
Paint VGradient(double top, double bottom, Argb a, Argb b) {
  return [=](double, double y) { return Mix(a, b, std::clamp((y - top) / std::max(1.0, bottom - top), 0.0, 1.0)); };
}
Paint HGradient(double left, double right, Argb a, Argb b) {
  return [=](double x, double) { return Mix(a, b, std::clamp((x - left) / std::max(1.0, right - left), 0.0, 1.0)); };
}
// t is the distance over the radius, so everything at or beyond the radius takes `outer`.
Paint Radial(double cx, double cy, double radius, Argb inner, Argb outer) {
  return [=](double x, double y) { return Mix(inner, outer, std::clamp(std::hypot(x - cx, y - cy) / radius, 0.0, 1.0)); };
}

// Points outside the bitmap and zero coverage are dropped. The colour's own alpha is scaled by a,
// capped at 1 (alpha 200 at a 0.5 gives 100), before BlendPixel combines it with the pixel already
// there.
void Blend(TBitmap& b, int x, int y, Argb c, double a) {
  if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height() || a <= 0) return;
  const uint32_t alpha = uint32_t(Clamp255(Channel(c, 24) * std::min(a, 1.0)));
  uint32_t& d = b.ScanLine(y)[x];
  d = platform::pixelops::BlendPixel(c, alpha, d);
}

// The bounds are clipped to the bitmap, so pixels are never sampled outside it.
void Fill(TBitmap& b, const TRect& bounds, const Shape& shape, const Paint& paint, double opacity) {
  const int x0 = std::max(0, bounds.Left), y0 = std::max(0, bounds.Top);
  const int x1 = std::min(b.Width(), bounds.Right), y1 = std::min(b.Height(), bounds.Bottom);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // A distance of -0.5 or less gives full coverage, +0.5 or more gives none, and an edge
      // through the pixel centre gives half. This antialiases across about one pixel.
      const double cov = std::clamp(0.5 - shape(x + 0.5, y + 0.5), 0.0, 1.0);
      if (cov > 0) Blend(b, x, y, paint(x + 0.5, y + 0.5), cov * opacity);
    }
}
void Fill(TBitmap& b, const TRect& bounds, const Shape& shape, Argb colour, double opacity) {
  Fill(b, bounds, shape, Solid(colour), opacity);
}

// Blends with c's alpha instead of overwriting. Right and Bottom are exclusive.
void FillRect(TBitmap& b, const TRect& r, Argb c) {
  for (int y = std::max(0, r.Top); y < std::min(b.Height(), r.Bottom); ++y)
    for (int x = std::max(0, r.Left); x < std::min(b.Width(), r.Right); ++x) Blend(b, x, y, c, 1.0);
}
void HLine(TBitmap& b, int x0, int x1, int y, Argb c) { FillRect(b, TRect{x0, y, x1, y + 1}, c); }
void VLine(TBitmap& b, int x, int y0, int y1, Argb c) { FillRect(b, TRect{x, y0, x + 1, y1}, c); }
// The sides start at Top + 1 and end before Bottom - 1, so corner pixels are not blended twice,
// which would darken translucent colours.
void FrameRect(TBitmap& b, const TRect& r, Argb c) {
  HLine(b, r.Left, r.Right, r.Top, c);
  HLine(b, r.Left, r.Right, r.Bottom - 1, c);
  VLine(b, r.Left, r.Top + 1, r.Bottom - 1, c);
  VLine(b, r.Right - 1, r.Top + 1, r.Bottom - 1, c);
}

namespace {
void SetFont(platform::TCanvas& c, int height, bool bold, const std::string& face) {
  c.Font().SetName(face);
  c.Font().SetHeight(-height);
  c.Font().SetStyle(bold ? platform::fsBold : 0);
}
}  // namespace

// align 0 is left, 2 is right, and any other value centres. The text is one line, vertically
// centred, with a transparent background so that only the glyphs are drawn. rc is a copy because
// DrawText takes a rect it may change.
void Text(TBitmap& b, const TRect& r, const std::string& text, Argb colour, int height, bool bold, int align,
          const std::string& face) {
  platform::TCanvas c(b);
  SetFont(c, height, bold, face);
  c.Font().SetColor(ToColor(colour));
  c.SetBkMode(platform::TRANSPARENT);
  c.Brush().SetStyle(platform::TBrushStyle::bsClear);
  TRect rc = r;
  const unsigned h = align == 0 ? platform::DT_LEFT : align == 2 ? platform::DT_RIGHT : platform::DT_CENTER;
  c.DrawText(text, rc, h | platform::DT_SINGLELINE | platform::DT_VCENTER | platform::DT_NOPREFIX);
}

// Sets the font the same way as Text so that widths match. The 1x1 bitmap only serves as a canvas
// to measure on.
int TextWidth(const std::string& text, int height, bool bold, const std::string& face) {
  TBitmap scratch(1, 1, platform::TPixelFormat::pf32bit);
  platform::TCanvas c(scratch);
  SetFont(c, height, bold, face);
  return c.TextWidth(text);
}

// Overwrites instead of blending and forces alpha to 255. Only the destination is clipped, so r
// must lie within src.
void Copy(TBitmap& dst, int x, int y, const TBitmap& src, const TRect& r) {
  for (int j = 0; j < r.Height(); ++j)
    for (int i = 0; i < r.Width(); ++i)
      if (x + i >= 0 && y + j >= 0 && x + i < dst.Width() && y + j < dst.Height())
        dst.ScanLine(y + j)[x + i] = src.Pixel(r.Left + i, r.Top + j) | 0xFF000000u;
}

// Tests each pixel centre with no antialiasing: black inside, white outside, then reduced to one
// bit per pixel.
TBitmap MaskFrom(int w, int h, const Shape& inside) {
  TBitmap m(w, h, platform::TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.ScanLine(y)[x] = inside(x + 0.5, y + 0.5) <= 0 ? 0xFF000000u : 0xFFFFFFFFu;
  m.SetPixelFormat(platform::TPixelFormat::pf1bit);
  return m;
}

// Grey is 255 inside and falls to 0 over `falloff` pixels outside, eased by smoothstep. With
// falloff 4, d 1 gives a 0.75, then 0.84375, so 215; d 2 gives 0.5, so 128.
TBitmap AlphaMaskFrom(int w, int h, const Shape& inside, double falloff) {
  TBitmap m(w, h, platform::TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double d = inside(x + 0.5, y + 0.5);
      double a = d <= 0 ? 1.0 : falloff > 0 ? std::max(0.0, 1.0 - d / falloff) : 0.0;
      a = a * a * (3 - 2 * a);  // smooth tail
      const int g = Clamp255(a * 255);
      m.ScanLine(y)[x] = Rgb(g, g, g);
    }
  m.SetPixelFormat(platform::TPixelFormat::pf24bit);
  return m;
}

// The glyph is centred in r and clipped to it. u is 4.5 * s, so s 1 gives a box about 9 pixels
// across, and the stroke never drops below 1.3 pixels.
void DrawGlyph(TBitmap& b, const TRect& r, Glyph g, Argb c, double s) {
  const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
  const double u = 4.5 * s;  // half size of the glyph box
  const double w = std::max(1.3, 1.6 * s);  // stroke
  auto fill = [&](const Shape& sh) { Fill(b, r, sh, c); };
  switch (g) {
    case Glyph::Close:
      fill(Union(Segment(cx - u * 0.8, cy - u * 0.8, cx + u * 0.8, cy + u * 0.8, w),
                 Segment(cx + u * 0.8, cy - u * 0.8, cx - u * 0.8, cy + u * 0.8, w)));
      break;
    case Glyph::Maximize:
      // An outlined window with a thicker title strip along its top edge.
      fill(Outline(RoundRect(cx - u, cy - u * 0.85, cx + u, cy + u * 0.85, 1.5), w * 0.8));
      fill(RoundRect(cx - u, cy - u * 0.85, cx + u, cy - u * 0.85 + w * 1.6, 1));
      break;
    case Glyph::Restore:
      // The front window is outlined lower-left, and two segments on the top and right suggest the
      // window behind it.
      fill(Outline(RoundRect(cx - u, cy - u * 0.3, cx + u * 0.45, cy + u, 1.2), w * 0.7));
      fill(Union(Segment(cx - u * 0.4, cy - u, cx + u, cy - u, w * 0.7), Segment(cx + u, cy - u, cx + u, cy + u * 0.3, w * 0.7)));
      break;
    case Glyph::Minimize: fill(RoundRect(cx - u * 0.85, cy + u * 0.5 - w / 2, cx + u * 0.85, cy + u * 0.5 + w / 2, w / 2)); break;
    case Glyph::RollUp:
      fill(Union(Segment(cx - u * 0.8, cy + u * 0.35, cx, cy - u * 0.45, w), Segment(cx, cy - u * 0.45, cx + u * 0.8, cy + u * 0.35, w)));
      break;
    case Glyph::RollDown:
    case Glyph::ArrowDown:
      // RollDown and ArrowDown share the same downward triangle.
      fill(Polygon({{cx - u * 0.8, cy - u * 0.4}, {cx + u * 0.8, cy - u * 0.4}, {cx, cy + u * 0.5}}));
      break;
    case Glyph::ArrowUp: fill(Polygon({{cx - u * 0.8, cy + u * 0.4}, {cx + u * 0.8, cy + u * 0.4}, {cx, cy - u * 0.5}})); break;
    case Glyph::ArrowLeft: fill(Polygon({{cx + u * 0.4, cy - u * 0.8}, {cx + u * 0.4, cy + u * 0.8}, {cx - u * 0.5, cy}})); break;
    case Glyph::ArrowRight: fill(Polygon({{cx - u * 0.4, cy - u * 0.8}, {cx - u * 0.4, cy + u * 0.8}, {cx + u * 0.5, cy}})); break;
    case Glyph::Tray:
      fill(RoundRect(cx - u, cy + u * 0.55, cx + u, cy + u * 0.55 + w, 0.5));
      fill(Polygon({{cx - u * 0.55, cy - u * 0.5}, {cx + u * 0.55, cy - u * 0.5}, {cx, cy + u * 0.25}}));
      break;
    case Glyph::Menu:
      // Three bars, at -0.6u, 0 and +0.6u from the centre.
      for (int i = -1; i <= 1; ++i) fill(RoundRect(cx - u * 0.85, cy + i * u * 0.6 - w / 2, cx + u * 0.85, cy + i * u * 0.6 + w / 2, w / 2));
      break;
    case Glyph::Play: fill(Polygon({{cx - u * 0.6, cy - u * 0.85}, {cx - u * 0.6, cy + u * 0.85}, {cx + u * 0.85, cy}})); break;
    case Glyph::Pause:
      fill(RoundRect(cx - u * 0.75, cy - u * 0.8, cx - u * 0.2, cy + u * 0.8, 0.8));
      fill(RoundRect(cx + u * 0.2, cy - u * 0.8, cx + u * 0.75, cy + u * 0.8, 0.8));
      break;
    case Glyph::Stop: fill(RoundRect(cx - u * 0.7, cy - u * 0.7, cx + u * 0.7, cy + u * 0.7, 1.2)); break;
    case Glyph::Prev:
      fill(Polygon({{cx + u * 0.8, cy - u * 0.75}, {cx + u * 0.8, cy + u * 0.75}, {cx - u * 0.1, cy}}));
      fill(RoundRect(cx - u * 0.8, cy - u * 0.75, cx - u * 0.4, cy + u * 0.75, 0.5));
      break;
    case Glyph::Next:
      fill(Polygon({{cx - u * 0.8, cy - u * 0.75}, {cx - u * 0.8, cy + u * 0.75}, {cx + u * 0.1, cy}}));
      fill(RoundRect(cx + u * 0.4, cy - u * 0.75, cx + u * 0.8, cy + u * 0.75, 0.5));
      break;
    case Glyph::Eject:
      fill(Polygon({{cx - u * 0.8, cy + u * 0.1}, {cx + u * 0.8, cy + u * 0.1}, {cx, cy - u * 0.75}}));
      fill(RoundRect(cx - u * 0.8, cy + u * 0.4, cx + u * 0.8, cy + u * 0.75, 0.5));
      break;
    case Glyph::Check:
      fill(Union(Segment(cx - u * 0.7, cy, cx - u * 0.2, cy + u * 0.55, w * 1.1), Segment(cx - u * 0.2, cy + u * 0.55, cx + u * 0.75, cy - u * 0.6, w * 1.1)));
      break;
    case Glyph::Dot: fill(Circle(cx, cy, u * 0.5)); break;
    case Glyph::Repeat:
      // The triangle cuts a wedge out of the ring on the upper right, and the second triangle puts
      // an arrowhead at that gap.
      fill(Subtract(Ring(cx, cy, u * 0.65, w), Polygon({{cx, cy}, {cx + u, cy - u}, {cx + u, cy}})));
      fill(Polygon({{cx + u * 0.2, cy - u * 1.0}, {cx + u * 0.2, cy - u * 0.3}, {cx + u * 0.95, cy - u * 0.65}}));
      break;
    case Glyph::Search:
      // The lens ring is shifted up and left, and the handle runs from its rim to the lower right.
      fill(Ring(cx - u * 0.2, cy - u * 0.2, u * 0.5, w));
      fill(Segment(cx + u * 0.2, cy + u * 0.2, cx + u * 0.8, cy + u * 0.8, w * 1.2));
      break;
  }
}

}  // namespace velvora::skins
