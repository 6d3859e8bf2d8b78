/*
 * Draws into 32-bit pixels owned by a TBitmap or by an outside TPixelBuffer, in the manner of a
 * GDI device context. Logical coordinates pass through the window and viewport origins of the
 * current state, then the device origin, to reach buffer coordinates. The clip, which is the
 * target area and system clip intersected with the state's own clip, is cached as buffer
 * rectangles that every pixel write goes through. Thin lines are walked pixel by pixel, rectangles
 * are filled directly, and curves and wide pens are rasterised by cairo, without antialiasing,
 * into A8 masks that are then blended. SaveDC and RestoreDC stack whole states, and any change to
 * the clip must call ClipChanged so the cached rectangles are rebuilt.
 */
#include "platform/graphics/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <utility>

#include "platform/base/SysColors.h"
#include "platform/graphics/PixelOps.h"

namespace velvora::platform {

namespace {

// Converts a TColor through ColorToRGB into the pixel word written to the buffer.
uint32_t PixelOf(TColor color) { return ColorToPixel(ColorToRGB(color)); }

// The result may be empty or inverted, so callers test IsEmpty.
TRect Intersect(const TRect& a, const TRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

TRect Normalized(int left, int top, int right, int bottom) {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right),
          std::max(top, bottom)};
}

// Copy overwrites, key skips source pixels of one colour, and blend mixes by alpha.
enum BlitMode { kCopy, kKey, kBlend };

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Coverage of a path rasterised without antialiasing (pixel centres decide), as an A8 mask over
// bounds (buffer coordinates).
struct Mask {
  // Bounds are in buffer coordinates, and row y of Data covers buffer row Bounds.Top + y.
  TRect Bounds;
  int Stride = 0;
  std::vector<uint8_t> Data;
  // Declared after Data, so the surface and context are destroyed before the buffer they draw
  // into.
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> Surface;
  std::unique_ptr<cairo_t, CairoDeleter> Cr;

  explicit Mask(const TRect& bounds) : Bounds(bounds) {
    // An empty box leaves no context, and Valid() then reports false.
    if (Bounds.IsEmpty()) return;
    // The stride comes from cairo so the A8 rows meet its alignment rules.
    Stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, Bounds.Width());
    Data.assign(size_t(Stride) * Bounds.Height(), 0);
    Surface.reset(cairo_image_surface_create_for_data(Data.data(), CAIRO_FORMAT_A8, Bounds.Width(),
                                                      Bounds.Height(), Stride));
    Cr.reset(cairo_create(Surface.get()));
    cairo_set_antialias(Cr.get(), CAIRO_ANTIALIAS_NONE);
    // Paths can then be given in buffer coordinates.
    cairo_translate(Cr.get(), -Bounds.Left, -Bounds.Top);
  }
  cairo_t* cr() const { return Cr.get(); }
  bool Valid() const { return Cr != nullptr; }
  // Must run after drawing so that Data holds the finished coverage before it is read.
  void Finish() {
    if (Surface) cairo_surface_flush(Surface.get());
  }
};

// Ellipse or rounded rectangle path; the box is in pixel-centre coordinates.
void RoundedPath(cairo_t* cr, double l, double t, double r, double b, double rx, double ry) {
  // Radii are clamped to half the box. If either radius is zero or negative, the path is a plain
  // rectangle.
  rx = std::min(rx, (r - l) / 2);
  ry = std::min(ry, (b - t) / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, l, t, r - l, b - t);
    return;
  }
  // Each corner is a quarter of a unit circle scaled to the radii. Restoring the matrix keeps the
  // scale off the rest of the path and off the later stroke.
  auto corner = [&](double cx, double cy, double a0) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a0, a0 + std::numbers::pi / 2);
    cairo_restore(cr);
  };
  // Corners run clockwise from the top right. When the radii are half the box, the four arcs join
  // into an ellipse.
  cairo_new_sub_path(cr);
  corner(r - rx, t + ry, -std::numbers::pi / 2);
  corner(r - rx, b - ry, 0);
  corner(l + rx, b - ry, std::numbers::pi / 2);
  corner(l + rx, t + ry, std::numbers::pi);
  cairo_close_path(cr);
}

}  // namespace

// --- Blit sources

TBlitSource::TBlitSource(const TBitmap& bitmap)
    : FPixels(reinterpret_cast<const uint32_t*>(bitmap.Bits())),
      FWidth(bitmap.Width()),
      FHeight(bitmap.Height()),
      FStride(bitmap.Width()),
      FOffset{} {}

// The buffer's stride is in bytes, while FStride counts pixels.
TBlitSource::TBlitSource(TPixelBuffer buffer)
    : FPixels(buffer.Pixels),
      FWidth(buffer.Width),
      FHeight(buffer.Height),
      FStride(buffer.Stride / 4),
      FOffset{} {}

TBlitSource::TBlitSource(const TCanvas& canvas) {
  const TCanvas::TTarget t = canvas.Target();
  FPixels = t.Pixels;
  FWidth = t.Width;
  FHeight = t.Height;
  FStride = t.Stride;
  // The buffer position of the canvas's logical origin, so source coordinates are read as that
  // canvas's logical ones.
  FOffset = canvas.ToBuffer(0, 0);
}

// --- Construction and state

TCanvas::TCanvas(TBitmap& target) : FBitmap(&target) {}

TCanvas::TCanvas(TBitmap& target, TPoint deviceOrigin, const TRegion& systemClip)
    : FBitmap(&target), FDeviceOrigin(deviceOrigin), FSystemClip(systemClip) {}

TCanvas::TCanvas(TPixelBuffer target, TPoint deviceOrigin, const TRegion& systemClip)
    : FBuffer(target), FDeviceOrigin(deviceOrigin), FSystemClip(systemClip) {
  // A buffer without pixels, with negative sizes or with rows shorter than its width is replaced
  // by an empty one, so nothing is drawn.
  if (!FBuffer.Pixels || FBuffer.Width < 0 || FBuffer.Height < 0 ||
      FBuffer.Stride < FBuffer.Width * 4)
    FBuffer = {};
}

TCanvas::~TCanvas() = default;

TCanvas::TTarget TCanvas::Target() const {
  // A bitmap's rows are packed, so its stride equals its width.
  if (FBitmap)
    return {reinterpret_cast<uint32_t*>(FBitmap->Bits()), FBitmap->Width(), FBitmap->Height(),
            FBitmap->Width()};
  return {FBuffer.Pixels, FBuffer.Width, FBuffer.Height, FBuffer.Stride / 4};
}

int TCanvas::SetBkMode(int mode) {
  const int old = FState.BkMode;
  // Values other than TRANSPARENT and OPAQUE leave the mode unchanged, but the old mode is still
  // returned.
  if (mode == TRANSPARENT || mode == OPAQUE) FState.BkMode = mode;
  return old;
}

int TCanvas::SaveDC() {
  FSaved.push_back(FState);
  // The new depth is the level that RestoreDC takes to return to this state.
  return int(FSaved.size());
}

bool TCanvas::RestoreDC(int level) {
  const int depth = int(FSaved.size());
  // A negative level counts back from the top. With depth 3, -1 means level 3 and -3 means level
  // 1.
  if (level < 0) level = depth + 1 + level;
  if (level < 1 || level > depth) return false;
  FState = std::move(FSaved[size_t(level) - 1]);
  // The restored state and every state saved after it are dropped.
  FSaved.resize(size_t(level) - 1);
  // The restored state may carry a different clip, so the cached rectangles are rebuilt.
  ClipChanged();
  return true;
}

// Each origin setter returns the previous origin.
TPoint TCanvas::SetWindowOrg(TPoint org) { return std::exchange(FState.WindowOrg, org); }
TPoint TCanvas::SetViewportOrg(TPoint org) { return std::exchange(FState.ViewportOrg, org); }
TPoint TCanvas::OffsetViewportOrg(int dx, int dy) {
  return SetViewportOrg({FState.ViewportOrg.X + dx, FState.ViewportOrg.Y + dy});
}

// Device coordinates here do not include the device origin, which only ToBuffer adds.
TPoint TCanvas::LogicalToDevice(TPoint p) const {
  return {p.X - FState.WindowOrg.X + FState.ViewportOrg.X,
          p.Y - FState.WindowOrg.Y + FState.ViewportOrg.Y};
}
TPoint TCanvas::DeviceToLogical(TPoint p) const {
  return {p.X + FState.WindowOrg.X - FState.ViewportOrg.X,
          p.Y + FState.WindowOrg.Y - FState.ViewportOrg.Y};
}
// Saturates far outside any buffer, so that sums and differences of buffer coordinates stay
// within int even for absurd values from skins.
TPoint TCanvas::ToBuffer(int x, int y) const {
  // The limit is 2^28, so the sum or difference of two clamped values stays within int.
  static constexpr int64_t kFar = int64_t(1) << 28;
  auto map = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -kFar, kFar)); };
  return {map(int64_t(x) - FState.WindowOrg.X + FState.ViewportOrg.X + FDeviceOrigin.X),
          map(int64_t(y) - FState.WindowOrg.Y + FState.ViewportOrg.Y + FDeviceOrigin.Y)};
}

TRect TCanvas::ToBufferRect(const TRect& r) const {
  const TPoint a = ToBuffer(r.Left, r.Top), b = ToBuffer(r.Right, r.Bottom);
  return {a.X, a.Y, b.X, b.Y};
}

// --- Clipping

TRegion TCanvas::SystemClip() const {
  // The whole target expressed in device coordinates, where buffer pixel (0,0) lies at minus the
  // device origin, cut down by the system clip when one was given.
  const TTarget t = Target();
  const TRegion whole(TRect{-FDeviceOrigin.X, -FDeviceOrigin.Y, t.Width - FDeviceOrigin.X,
                            t.Height - FDeviceOrigin.Y});
  return FSystemClip ? FSystemClip->Intersect(whole) : whole;
}

// The clip in device coordinates. The state's clip can only narrow the system clip.
TRegion TCanvas::ClipRegion() const {
  TRegion r = SystemClip();
  return FState.Clip ? r.Intersect(*FState.Clip) : r;
}

const std::vector<TRect>& TCanvas::ClipRects() const {
  const TTarget t = Target();
  // The rectangles are also rebuilt when the target's size changes, since a bitmap can be resized
  // without any clip call.
  if (!FClipValid || FClipForSize != TSize{t.Width, t.Height}) {
    TRegion r = ClipRegion();
    // The cache is kept in buffer coordinates, so it is shifted by the device origin.
    r.Offset(FDeviceOrigin.X, FDeviceOrigin.Y);
    FClipRects = r.Rects();
    FClipForSize = {t.Width, t.Height};
    FClipValid = true;
  }
  return FClipRects;
}

int TCanvas::SelectClipRgn(const TRegion* region) {
  if (region)
    FState.Clip = *region;
  else
    FState.Clip.reset();
  ClipChanged();
  return ClipRegion().Kind();
}

int TCanvas::ExcludeClipRect(int left, int top, int right, int bottom) {
  const TPoint a = LogicalToDevice({left, top}), b = LogicalToDevice({right, bottom});
  // The rectangle is converted from logical to device coordinates and normalised, so reversed
  // corners work. The result, which already includes the system clip, becomes the state's clip.
  FState.Clip = ClipRegion().Subtract(TRegion(Normalized(a.X, a.Y, b.X, b.Y)));
  ClipChanged();
  return FState.Clip->Kind();
}

int TCanvas::IntersectClipRect(int left, int top, int right, int bottom) {
  const TPoint a = LogicalToDevice({left, top}), b = LogicalToDevice({right, bottom});
  FState.Clip = ClipRegion().Intersect(TRegion(Normalized(a.X, a.Y, b.X, b.Y)));
  ClipChanged();
  return FState.Clip->Kind();
}

int TCanvas::GetClipBox(TRect& box) const {
  const TRegion r = ClipRegion();
  const TRect b = r.BoundingBox();
  // The box is converted back to logical coordinates for the caller.
  const TPoint a = DeviceToLogical({b.Left, b.Top});
  box = {a.X, a.Y, a.X + b.Width(), a.Y + b.Height()};
  return r.Kind();
}

TRect TCanvas::ClipRect() const {
  TRect box;
  GetClipBox(box);
  return box;
}

bool TCanvas::PtVisible(int x, int y) const {
  return ClipRegion().Contains(LogicalToDevice({x, y}));
}

bool TCanvas::RectVisible(const TRect& rect) const {
  const TPoint a = LogicalToDevice({rect.Left, rect.Top});
  // Only the rectangle's top-left corner is mapped; its size is kept.
  return ClipRegion().Intersects({a.X, a.Y, a.X + rect.Width(), a.Y + rect.Height()});
}

// --- Pixels

void TCanvas::PaintMask(const TRect& bounds, const uint8_t* data, int stride, uint32_t argb,
                        const TRect* limit) {
  const TTarget t = Target();
  // Each clip rectangle is cut to the mask bounds and the optional limit. Mask rows and columns
  // are then indexed relative to bounds.
  for (TRect r : ClipRects()) {
    r = Intersect(r, bounds);
    if (limit) r = Intersect(r, *limit);
    if (r.IsEmpty()) continue;
    for (int y = r.Top; y < r.Bottom; ++y)
      pixelops::BlendMaskRow(t.Pixels + size_t(y) * t.Stride + r.Left,
                             data + size_t(y - bounds.Top) * stride + (r.Left - bounds.Left),
                             r.Width(), argb);
  }
}

// Overwrites pixels in buffer coordinates without blending.
void TCanvas::FillBufferRect(TRect rect, uint32_t argb) {
  if (rect.IsEmpty()) return;
  const TTarget t = Target();
  for (const TRect& c : ClipRects()) {
    const TRect r = Intersect(c, rect);
    if (r.IsEmpty()) continue;
    for (int y = r.Top; y < r.Bottom; ++y)
      std::fill_n(t.Pixels + size_t(y) * t.Stride + r.Left, r.Width(), argb);
  }
}

// Buffer coordinates. A pixel outside every clip rectangle is not written.
void TCanvas::PlotPixel(int x, int y, uint32_t argb) {
  for (const TRect& c : ClipRects())
    if (c.Contains({x, y})) {
      const TTarget t = Target();
      t.Pixels[size_t(y) * t.Stride + x] = argb;
      return;
    }
}

TColor TCanvas::Pixel(int x, int y) const {
  const TPoint b = ToBuffer(x, y);
  for (const TRect& c : ClipRects())
    if (c.Contains(b)) {
      const TTarget t = Target();
      return PixelToColor(t.Pixels[size_t(b.Y) * t.Stride + b.X]);
    }
  // This all-ones value is returned for points outside the clip.
  return 0xFFFFFFFFu;
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  const TPoint b = ToBuffer(x, y);
  PlotPixel(b.X, b.Y, PixelOf(color));
}

// --- Lines

// One-pixel line in buffer coordinates from a up to, not including, b.
void TCanvas::PenLine(TPoint a, TPoint b, int& phase) {
  const uint32_t argb = PixelOf(FState.Pen.Color());
  const TPenStyle style = FState.Pen.Style();
  const int dx = std::abs(b.X - a.X), dy = std::abs(b.Y - a.Y);
  const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
  const int steps = std::max(dx, dy);
  // A zero-length segment draws nothing and leaves phase unchanged.
  if (steps == 0) return;
  // Error term of the major axis; ties round towards the start, like the platform's lines.
  const bool xMajor = dx >= dy;
  const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  // The error starts at half the major length. Each step subtracts the minor length, and the minor
  // coordinate moves whenever the error drops below zero.
  const int e0 = major / 2;
  // Only the steps whose major coordinate lies in the clip box are walked.
  const TRect box = ClipRegionBox();
  if (box.IsEmpty()) return;
  const int start = xMajor ? a.X : a.Y, dir = xMajor ? sx : sy;
  const int lo = xMajor ? box.Left : box.Top, hi = (xMajor ? box.Right : box.Bottom) - 1;
  // For example, a right-going segment from x=0 with steps 50 and a clip box from 10 to 20 walks
  // steps 10 to 19.
  int64_t first = dir > 0 ? int64_t(lo) - start : int64_t(start) - hi;
  int64_t last = dir > 0 ? int64_t(hi) - start : int64_t(start) - lo;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, steps - 1);
  // A segment wholly outside the box still advances phase, so the dash pattern carries on to the
  // next segment.
  if (first > last) {
    phase += steps;
    return;
  }
  // State after `first` steps: k minor-axis moves so far.
  const int64_t moved = int64_t(first) * minor - e0 - 1 + major;
  const int64_t k = moved >= 0 ? moved / major : 0;
  int err = int(e0 - int64_t(first) * minor + k * major);
  int x = int(a.X + (xMajor ? first : k) * sx), y = int(a.Y + (xMajor ? k : first) * sy);
  phase += int(first);
  const int count = int(last - first + 1);
  for (int i = 0; i < count; ++i, ++phase) {
    bool on = true;
    // Dots light every other pixel. Dashes light 18 of every 24 pixels, counted along the whole
    // polyline.
    if (style == TPenStyle::psDot) on = phase % 2 == 0;
    if (style == TPenStyle::psDash) on = phase % 24 < 18;
    if (on) PlotPixel(x, y, argb);
    if (xMajor) {
      x += sx;
      err -= dy;
      if (err < 0) y += sy, err += dx;
    } else {
      y += sy;
      err -= dx;
      if (err < 0) x += sx, err += dy;
    }
  }
  // The steps past the box also count, keeping the pattern continuous into the next segment.
  phase += int(steps - 1 - last);
}

namespace {
// Wide pen strokes: round caps and joins through pixel centres.
void StrokeWide(Mask& m, const std::vector<TPoint>& pts, bool closed, int width) {
  cairo_t* cr = m.cr();
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (size_t i = 0; i < pts.size(); ++i)
    (i ? cairo_line_to : cairo_move_to)(cr, pts[i].X + 0.5, pts[i].Y + 0.5);
  if (closed) cairo_close_path(cr);
  cairo_stroke(cr);
  m.Finish();
}

// pts must not be empty. The box is grown by grow on every side, and the extra 1 makes Right and
// Bottom exclusive.
TRect BoundsOf(const std::vector<TPoint>& pts, int grow) {
  TRect r{pts[0].X, pts[0].Y, pts[0].X, pts[0].Y};
  for (const TPoint& p : pts) {
    r.Left = std::min(r.Left, p.X), r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X), r.Bottom = std::max(r.Bottom, p.Y);
  }
  return {r.Left - grow, r.Top - grow, r.Right + grow + 1, r.Bottom + grow + 1};
}
}  // namespace

void TCanvas::Polyline(std::span<const TPoint> points) {
  if (points.empty()) return;
  // The pen position moves to the last point even when nothing is drawn.
  FState.PenPos = points.back();
  if (FState.Pen.Style() == TPenStyle::psClear || points.size() < 2) return;
  std::vector<TPoint> pts;
  for (const TPoint& p : points) pts.push_back(ToBuffer(p.X, p.Y));
  if (FState.Pen.Width() <= 1) {
    int phase = 0;
    // Each segment stops short of its end point, so shared vertices are drawn once and the last
    // point is not drawn. Sharing phase keeps the dash pattern running across vertices.
    for (size_t i = 1; i < pts.size(); ++i) PenLine(pts[i - 1], pts[i], phase);
    return;
  }
  // Wide lines have caps at both ends, as the platform's geometric pens do.
  const TRect box = Intersect(BoundsOf(pts, FState.Pen.Width()), ClipRegionBox());
  Mask m(box);
  if (!m.Valid()) return;
  StrokeWide(m, pts, false, FState.Pen.Width());
  PaintMask(m.Bounds, m.Data.data(), m.Stride, PixelOf(FState.Pen.Color()), nullptr);
}

void TCanvas::LineTo(int x, int y) {
  const TPoint pts[2] = {FState.PenPos, {x, y}};
  // Polyline updates the pen position to (x, y).
  Polyline(pts);
}

// --- Shapes

void TCanvas::FillRect(const TRect& rect) {
  // Right and bottom are exclusive.
  if (FState.Brush.Style() == TBrushStyle::bsClear) return;
  FillBufferRect(ToBufferRect(rect), PixelOf(FState.Brush.Color()));
}

// A one-pixel border in the brush colour. The side strips skip the top and bottom rows, which the
// horizontal strips already cover.
void TCanvas::FrameRect(const TRect& rect) {
  if (rect.IsEmpty() || FState.Brush.Style() == TBrushStyle::bsClear) return;
  const TRect r = ToBufferRect(rect);
  const uint32_t c = PixelOf(FState.Brush.Color());
  FillBufferRect({r.Left, r.Top, r.Right, r.Top + 1}, c);
  FillBufferRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, c);
  FillBufferRect({r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}, c);
  FillBufferRect({r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, c);
}

void TCanvas::DrawFocusRect(const TRect& rect) {
  if (rect.IsEmpty()) return;
  const TRect r = ToBufferRect(rect);
  const TTarget t = Target();
  auto invert = [&](int x, int y) {
    // Only pixels with even x + y are inverted. Each inversion flips the colour bits and keeps
    // alpha, so drawing the same rectangle twice restores the pixels.
    if ((x + y) % 2 != 0) return;
    for (const TRect& c : ClipRects())
      if (c.Contains({x, y})) {
        t.Pixels[size_t(y) * t.Stride + x] ^= 0x00FFFFFFu;
        return;
      }
  };
  const TRect box = ClipRegionBox();
  // The loops are limited to the clip box. Each pixel is still checked against the clip
  // rectangles.
  for (int x = std::max(r.Left, box.Left); x < std::min(r.Right, box.Right); ++x) {
    invert(x, r.Top);
    // A one-row rectangle must not invert its only row twice, which would cancel out.
    if (r.Bottom - 1 > r.Top) invert(x, r.Bottom - 1);
  }
  for (int y = std::max(r.Top + 1, box.Top); y < std::min(r.Bottom - 1, box.Bottom); ++y) {
    invert(r.Left, y);
    if (r.Right - 1 > r.Left) invert(r.Right - 1, y);
  }
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  const TRect n = Normalized(left, top, right, bottom);
  const TRect r = ToBufferRect(n);
  if (r.IsEmpty()) return;
  const bool pen = FState.Pen.Style() != TPenStyle::psClear;
  const bool brush = FState.Brush.Style() != TBrushStyle::bsClear;
  const int w = FState.Pen.Width();
  if (brush) {
    // Without a pen the inside stops one pixel short on the right and bottom, as on the platform.
    const TRect inside = pen ? TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}
                             : TRect{r.Left, r.Top, r.Right - 1, r.Bottom - 1};
    FillBufferRect(inside, PixelOf(FState.Brush.Color()));
  }
  if (!pen) return;
  // A thin solid pen is drawn as four strips, the same way as FrameRect.
  if (w <= 1 && FState.Pen.Style() == TPenStyle::psSolid) {
    const uint32_t c = PixelOf(FState.Pen.Color());
    FillBufferRect({r.Left, r.Top, r.Right, r.Top + 1}, c);
    FillBufferRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, c);
    FillBufferRect({r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}, c);
    FillBufferRect({r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, c);
    return;
  }
  const std::vector<TPoint> pts{
      {r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}};
  // Styled thin pens walk the closed outline with one phase, so dashes continue around the
  // corners.
  if (w <= 1) {
    int phase = 0;
    for (size_t i = 0; i < pts.size(); ++i) PenLine(pts[i], pts[(i + 1) % pts.size()], phase);
    return;
  }
  Mask m(Intersect(BoundsOf(pts, w), ClipRegionBox()));
  if (!m.Valid()) return;
  // Mitered joins give square corners. The stroke is centred on the outermost pixel centres.
  cairo_set_line_join(m.cr(), CAIRO_LINE_JOIN_MITER);
  cairo_set_line_width(m.cr(), w);
  cairo_rectangle(m.cr(), r.Left + 0.5, r.Top + 0.5, r.Width() - 1, r.Height() - 1);
  cairo_stroke(m.cr());
  m.Finish();
  PaintMask(m.Bounds, m.Data.data(), m.Stride, PixelOf(FState.Pen.Color()), nullptr);
}

TRect TCanvas::ClipRegionBox() const {
  const auto& rects = ClipRects();
  // With no clip rectangles the box is empty, and callers then draw nothing.
  if (rects.empty()) return {};
  TRect box = rects[0];
  for (const TRect& r : rects)
    box = {std::min(box.Left, r.Left), std::min(box.Top, r.Top), std::max(box.Right, r.Right),
           std::max(box.Bottom, r.Bottom)};
  return box;
}

// Fills a path with the brush and strokes it with the pen. The path is built in buffer
// coordinates by the callback; the outline runs through pixel centres.
void TCanvas::FillAndStroke(const TRect& bounds, const std::function<void(void*, bool)>& path) {
  const bool pen = FState.Pen.Style() != TPenStyle::psClear;
  const bool brush = FState.Brush.Style() != TBrushStyle::bsClear;
  const int w = FState.Pen.Width();
  // Grown by the pen width so that a stroke centred on the outline fits.
  const TRect box = Intersect(
      {bounds.Left - w, bounds.Top - w, bounds.Right + w, bounds.Bottom + w}, ClipRegionBox());
  if (box.IsEmpty()) return;
  // Fill and stroke use separate masks because they take different colours. The fill is painted
  // first, so the pen lies over it.
  if (brush) {
    Mask m(box);
    // Even-odd filling decides what a self-crossing outline encloses.
    cairo_set_fill_rule(m.cr(), CAIRO_FILL_RULE_EVEN_ODD);
    path(m.cr(), true);
    cairo_fill(m.cr());
    m.Finish();
    PaintMask(m.Bounds, m.Data.data(), m.Stride, PixelOf(FState.Brush.Color()), nullptr);
  }
  if (pen) {
    Mask m(box);
    cairo_set_line_width(m.cr(), w);
    cairo_set_line_join(m.cr(), CAIRO_LINE_JOIN_ROUND);
    path(m.cr(), false);
    cairo_stroke(m.cr());
    m.Finish();
    PaintMask(m.Bounds, m.Data.data(), m.Stride, PixelOf(FState.Pen.Color()), nullptr);
  }
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth,
                        int cornerHeight) {
  const TRect n = Normalized(left, top, right, bottom);
  const TRect r = ToBufferRect(n);
  if (r.IsEmpty()) return;
  // The corner sizes are the full width and height of the corner ellipse and are halved here into
  // radii. Negative sizes give square corners.
  const double rx = std::max(0, cornerWidth) / 2.0, ry = std::max(0, cornerHeight) / 2.0;
  FillAndStroke(r, [&](void* c, bool) {
    // The outline runs through the centres of the rectangle's outermost pixels.
    RoundedPath(static_cast<cairo_t*>(c), r.Left + 0.5, r.Top + 0.5, r.Right - 0.5, r.Bottom - 0.5,
                rx, ry);
  });
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  const TRect n = Normalized(left, top, right, bottom);
  const TRect r = ToBufferRect(n);
  if (r.IsEmpty()) return;
  FillAndStroke(r, [&](void* c, bool) {
    // The radii reach the outermost pixel centres. For a width of 10 the path spans 0.5 to 9.5
    // with rx 4.5, touching both sides.
    RoundedPath(static_cast<cairo_t*>(c), r.Left + 0.5, r.Top + 0.5, r.Right - 0.5, r.Bottom - 0.5,
                (r.Width() - 1) / 2.0, (r.Height() - 1) / 2.0);
  });
}

void TCanvas::Polygon(std::span<const TPoint> points) {
  if (points.size() < 2) return;
  std::vector<TPoint> pts;
  for (const TPoint& p : points) pts.push_back(ToBuffer(p.X, p.Y));
  // Pens of width one or less are drawn below by PenLine rather than by cairo.
  const bool thinPen = FState.Pen.Width() <= 1;
  const TPen pen = FState.Pen;
  if (thinPen) FState.Pen.SetStyle(TPenStyle::psClear);  // outline below, pixel-exact
  FillAndStroke(BoundsOf(pts, 0), [&](void* c, bool fill) {
    cairo_t* cr = static_cast<cairo_t*>(c);
    // The fill takes the vertices as pixel corners, while the stroke passes through their centres.
    const double off = fill ? 0.0 : 0.5;
    for (size_t i = 0; i < pts.size(); ++i)
      (i ? cairo_line_to : cairo_move_to)(cr, pts[i].X + off, pts[i].Y + off);
    cairo_close_path(cr);
  });
  // Restores the caller's pen, which was cleared only to suppress the stroke inside FillAndStroke.
  FState.Pen = pen;
  // The outline is closed from the last vertex back to the first, with one dash phase.
  if (thinPen && pen.Style() != TPenStyle::psClear) {
    int phase = 0;
    for (size_t i = 0; i < pts.size(); ++i) PenLine(pts[i], pts[(i + 1) % pts.size()], phase);
  }
}

// --- Copies

void TCanvas::Blit(int mode, int x, int y, int width, int height, const TBlitSource& src, int sx,
                   int sy, int sw, int sh, uint32_t key, TBlendFunction blend) {
  // Non-positive sizes, or a source without pixels, draw nothing.
  if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0 || !src.FPixels) return;
  // A constant alpha of zero would leave every pixel unchanged, so nothing is done.
  if (mode == kBlend && blend.SourceConstantAlpha == 0) return;
  const TPoint d = ToBuffer(x, y);
  const TTarget t = Target();
  const bool stretched = sw != width || sh != height;
  // Only the destination columns inside the clip box get a source column.
  const TRect box = ClipRegionBox();
  // Only destination columns inside the clip box are mapped, clamped to 0..width.
  const int c0 = int(std::clamp<int64_t>(int64_t(box.Left) - d.X, 0, width));
  const int c1 = int(std::clamp<int64_t>(int64_t(box.Right) - d.X, 0, width));
  if (c0 >= c1) return;
  // Nearest source index at the centre of destination pixel i. For n=4 and m=2, columns 0..3 map
  // to 0, 0, 1, 1.
  auto sample = [](int i, int n, int m) {
    return int((int64_t(2 * int64_t(i) + 1) * m) / (int64_t(2) * n));
  };
  std::vector<int32_t> cols(size_t(c1 - c0), 0);
  for (int i = c0; i < c1; ++i) {
    const int64_t col = int64_t(sx) + src.FOffset.X + (stretched ? sample(i, width, sw) : i);
    // Out-of-range columns clamp to -1 or FWidth, so they can be recognised and still fit in
    // int32.
    cols[size_t(i - c0)] = int32_t(std::clamp<int64_t>(col, -1, src.FWidth));
  }
  auto rowOf = [&](int j) {
    return std::clamp<int64_t>(
        int64_t(sy) + src.FOffset.Y + (stretched ? sample(j, height, sh) : j), -1, src.FHeight);
  };
  // Destination columns whose source lies inside the source picture.
  int i0 = c0, i1 = c1;
  while (i0 < i1 && cols[size_t(i0 - c0)] < 0) ++i0;
  while (i1 > i0 && cols[size_t(i1 - c0) - 1] >= src.FWidth) --i1;
  if (i0 >= i1) return;
  // The bottom is cut to the clip box. Each clip rectangle then trims the rest.
  const TRect dest{d.X + i0, d.Y, d.X + i1,
                   int(std::min<int64_t>(int64_t(d.Y) + height, box.Bottom))};
  // Copies within one buffer run bottom-up when moving down, so rows are read before written.
  const bool up = src.FPixels == t.Pixels && d.Y > rowOf(0);
  const uint32_t ca = blend.SourceConstantAlpha;
  for (const TRect& c : ClipRects()) {
    const TRect r = Intersect(c, dest);
    if (r.IsEmpty()) continue;
    for (int k = 0; k < r.Height(); ++k) {
      const int yy = up ? r.Bottom - 1 - k : r.Top + k;
      const int64_t srow = rowOf(yy - d.Y);
      // Destination rows whose source row falls outside the source are skipped.
      if (srow < 0 || srow >= src.FHeight) continue;
      uint32_t* out = t.Pixels + size_t(yy) * t.Stride + r.Left;
      const uint32_t* in = src.FPixels + size_t(srow) * src.FStride;
      // The column map is indexed from this clip rectangle's left edge.
      const int32_t* map = cols.data() + (r.Left - d.X - c0);
      const int n = r.Width();
      if (!stretched) {
        // Unstretched copies read consecutive source columns starting at map[0]. Keyed copies
        // still go through the column map.
        const uint32_t* s = in + map[0];
        if (mode == kCopy)
          std::memmove(out, s, size_t(n) * 4);
        else if (mode == kBlend)
          pixelops::AlphaBlendRow(out, s, n, ca, blend.PerPixelAlpha);
        else
          pixelops::StretchRowKey(out, in, map, n, key);
      } else if (mode == kCopy) {
        pixelops::StretchRowCopy(out, in, map, n);
      } else if (mode == kBlend) {
        pixelops::StretchRowBlend(out, in, map, n, ca, blend.PerPixelAlpha);
      } else {
        pixelops::StretchRowKey(out, in, map, n, key);
      }
    }
  }
}

void TCanvas::BitBlt(int x, int y, int width, int height, const TBlitSource& source, int sx,
                     int sy) {
  Blit(kCopy, x, y, width, height, source, sx, sy, width, height, 0, {});
}

void TCanvas::StretchBlt(int x, int y, int width, int height, const TBlitSource& source, int sx,
                         int sy, int sw, int sh) {
  Blit(kCopy, x, y, width, height, source, sx, sy, sw, sh, 0, {});
}

void TCanvas::TransparentBlt(int x, int y, int width, int height, const TBlitSource& source, int sx,
                             int sy, int sw, int sh, TColor key) {
  // The key is compared on colour only, so its alpha bits are cleared.
  Blit(kKey, x, y, width, height, source, sx, sy, sw, sh, PixelOf(key) & 0xFFFFFFu, {});
}

void TCanvas::AlphaBlend(int x, int y, int width, int height, const TBlitSource& source, int sx,
                         int sy, int sw, int sh, TBlendFunction blend) {
  Blit(kBlend, x, y, width, height, source, sx, sy, sw, sh, 0, blend);
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  // Bitmaps with alpha are blended through their per-pixel alpha, and the rest are copied.
  if (bitmap.HasAlpha())
    AlphaBlend(x, y, bitmap.Width(), bitmap.Height(), bitmap, 0, 0, bitmap.Width(), bitmap.Height(),
               {255, true});
  else
    BitBlt(x, y, bitmap.Width(), bitmap.Height(), bitmap, 0, 0);
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap, uint8_t opacity) {
  // Blends every pixel by opacity, and uses per-pixel alpha only when the bitmap has alpha.
  AlphaBlend(x, y, bitmap.Width(), bitmap.Height(), bitmap, 0, 0, bitmap.Width(), bitmap.Height(),
             {opacity, bitmap.HasAlpha()});
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& bitmap) {
  if (bitmap.HasAlpha())
    AlphaBlend(dest.Left, dest.Top, dest.Width(), dest.Height(), bitmap, 0, 0, bitmap.Width(),
               bitmap.Height(), {255, true});
  else
    StretchBlt(dest.Left, dest.Top, dest.Width(), dest.Height(), bitmap, 0, 0, bitmap.Width(),
               bitmap.Height());
}

void TCanvas::CopyRect(const TRect& dest, const TBlitSource& source, const TRect& sourceRect) {
  // The source rectangle's size sets the scale, so differing sizes stretch.
  StretchBlt(dest.Left, dest.Top, dest.Width(), dest.Height(), source, sourceRect.Left,
             sourceRect.Top, sourceRect.Width(), sourceRect.Height());
}

// Every call returns the same static canvas on a 1x1 bitmap and replaces its font, so a later call
// changes the font seen through an earlier reference.
TCanvas& MeasureCanvas(const TFont& font) {
  static TBitmap scratch(1, 1, TPixelFormat::pf32bit);
  static TCanvas canvas(scratch);
  canvas.Font() = font;
  return canvas;
}

}  // namespace velvora::platform
