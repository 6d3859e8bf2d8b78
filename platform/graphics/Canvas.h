#pragma once
// A drawing surface with the semantics the engine was written against (the platform's device
// context): pen lines leave out their end pixel, one-pixel pens hit exact pixels, stretched
// copies are nearest-neighbour, clip and origin state can be saved and restored.
//
// Pixels. A canvas draws on 32-bit rows of 0xAARRGGBB words with straight (not premultiplied)
// alpha: a TBitmap, or any buffer of that layout a window core hands it (TPixelBuffer), e.g. the
// data of an opaque Cairo image surface, where straight and premultiplied words are the same.
// Every blend is done here on straight alpha with exact rounding; Cairo and Pango only rasterise
// shape and glyph coverage (see PixelOps.h for the arithmetic). Drawing onto an opaque pixel
// leaves it opaque.
//
// Coordinates. Logical coordinates (what drawing calls take) become device coordinates by
// device = logical - WindowOrg + ViewportOrg. Device (0, 0) sits at DeviceOrigin in the target
// buffer: a window core gives a child window's canvas its offset in the top-level back buffer.
// The system clip (device coordinates, from the window core) bounds everything; the clip region
// that SelectClipRgn, ExcludeClipRect and IntersectClipRect change lies within it.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/PenBrush.h"
#include "platform/graphics/Region.h"

namespace velvora::platform {

namespace text {
struct TTextRun;
}

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// A caller-owned buffer of straight-alpha 0xAARRGGBB rows; Stride in bytes, a multiple of 4.
struct TPixelBuffer {
  uint32_t* Pixels = nullptr;
  int Width = 0;
  int Height = 0;
  int Stride = 0;
};

// DrawText flags (values of the platform's API, so stored flag words read the same).
inline constexpr unsigned DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2,
                          DT_VCENTER = 0x4, DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10,
                          DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80,
                          DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400,
                          DT_NOPREFIX = 0x800, DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000,
                          DT_HIDEPREFIX = 0x100000;

// Background modes for text.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Blend parameters of AlphaBlend: the source's constant opacity and whether its own alpha counts.
struct TBlendFunction {
  uint8_t SourceConstantAlpha = 255;
  bool PerPixelAlpha = false;  // the platform's AC_SRC_ALPHA
};

// Metrics of the canvas's font, in pixels.
struct TTextMetric {
  int Height = 0;  // cell height: Ascent + Descent
  int Ascent = 0;
  int Descent = 0;
  int InternalLeading = 0;  // Height - character (em) height
  int AveCharWidth = 0;
};

class TCanvas;

// What blits copy from: a picture, or what another canvas shows (in its logical coordinates).
class TBlitSource {
 public:
  TBlitSource(const TBitmap& bitmap);  // NOLINT: implicit on purpose
  TBlitSource(const TCanvas& canvas);  // NOLINT
  TBlitSource(TPixelBuffer buffer);    // NOLINT

 private:
  friend class TCanvas;
  const uint32_t* FPixels;
  int FWidth, FHeight, FStride;  // stride in words
  TPoint FOffset;                // added to source coordinates
};

class TCanvas {
 public:
  // Draws on the whole picture; follows it when it is resized.
  explicit TCanvas(TBitmap& target);
  // A window's view of a back buffer: device (0, 0) at deviceOrigin, limited to systemClip
  // (device coordinates).
  TCanvas(TBitmap& target, TPoint deviceOrigin, const TRegion& systemClip);
  TCanvas(TPixelBuffer target, TPoint deviceOrigin, const TRegion& systemClip);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // --- Drawing objects and state
  TPen& Pen() { return FState.Pen; }
  TBrush& Brush() { return FState.Brush; }
  TFont& Font() { return FState.Font; }
  const TPen& Pen() const { return FState.Pen; }
  const TBrush& Brush() const { return FState.Brush; }
  const TFont& Font() const { return FState.Font; }
  // Text background: OPAQUE (the default) fills behind text with the brush colour unless the
  // brush is clear; TRANSPARENT never does.
  int BkMode() const { return FState.BkMode; }
  int SetBkMode(int mode);  // returns the previous mode

  // Pushes the whole state (objects, pen position, origins, clip); returns the new depth (>= 1).
  int SaveDC();
  // A positive level restores the state saved by the SaveDC that returned it; a negative one
  // counts back from the latest (-1: the latest). False, changing nothing, for a level that
  // was never saved.
  bool RestoreDC(int level);

  // --- Origins
  TPoint WindowOrg() const { return FState.WindowOrg; }
  TPoint SetWindowOrg(TPoint org);  // both return the previous value
  TPoint ViewportOrg() const { return FState.ViewportOrg; }
  TPoint SetViewportOrg(TPoint org);
  TPoint OffsetViewportOrg(int dx, int dy);
  TPoint DeviceOrigin() const { return FDeviceOrigin; }
  TPoint LogicalToDevice(TPoint p) const;
  TPoint DeviceToLogical(TPoint p) const;

  // --- Clipping. Results are region kinds (NULLREGION, SIMPLEREGION, COMPLEXREGION).
  // Replaces the clip with region (device coordinates) within the system clip; nullptr removes
  // it.
  int SelectClipRgn(const TRegion* region);
  int ExcludeClipRect(int left, int top, int right, int bottom);    // logical
  int IntersectClipRect(int left, int top, int right, int bottom);  // logical
  // The clip region in force, device coordinates (the system clip when none is selected).
  TRegion ClipRegion() const;
  // Bounding box of what may be drawn, logical coordinates.
  int GetClipBox(TRect& box) const;
  TRect ClipRect() const;
  bool PtVisible(int x, int y) const;
  bool RectVisible(const TRect& rect) const;

  // --- Pixels and lines
  // 0xFFFFFFFF (CLR_INVALID) outside the clip.
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);
  TPoint PenPos() const { return FState.PenPos; }
  void SetPenPos(TPoint p) { FState.PenPos = p; }
  void MoveTo(int x, int y) { FState.PenPos = {x, y}; }
  // Up to, not including, (x, y); the pen moves there.
  void LineTo(int x, int y);
  void Polyline(std::span<const TPoint> points);

  // --- Shapes: outline with the pen, inside with the brush; right and bottom exclusive
  void FillRect(const TRect& rect);   // brush only
  void FrameRect(const TRect& rect);  // one-pixel frame in the brush colour
  void Rectangle(int left, int top, int right, int bottom);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
  void Ellipse(int left, int top, int right, int bottom);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void Polygon(std::span<const TPoint> points);
  // Inverts every other pixel of the one-pixel frame (drawing it twice removes it).
  void DrawFocusRect(const TRect& rect);

  // --- Copies. Sizes of 0 or less copy nothing. Source pixels outside the source are skipped.
  void BitBlt(int x, int y, int width, int height, const TBlitSource& source, int sx, int sy);
  // Nearest-neighbour: destination pixel i of n samples source pixel (2i + 1) * m / (2n).
  void StretchBlt(int x, int y, int width, int height, const TBlitSource& source, int sx, int sy,
                  int sw, int sh);
  // Copies all but the source pixels whose colour (alpha ignored) equals key; stretches as
  // StretchBlt does.
  void TransparentBlt(int x, int y, int width, int height, const TBlitSource& source, int sx,
                      int sy, int sw, int sh, TColor key);
  // Blends the source over the canvas, stretching as StretchBlt does. The source's alpha is
  // straight (TBitmap's form), scaled by SourceConstantAlpha; see PixelOps.h for the rounding.
  void AlphaBlend(int x, int y, int width, int height, const TBlitSource& source, int sx, int sy,
                  int sw, int sh, TBlendFunction blend);
  void Draw(int x, int y, const TBitmap& bitmap);  // copy, or blend when the bitmap has alpha
  void Draw(int x, int y, const TBitmap& bitmap, uint8_t opacity);
  void StretchDraw(const TRect& dest, const TBitmap& bitmap);
  void CopyRect(const TRect& dest, const TBlitSource& source, const TRect& sourceRect);

  // --- Text, in the font colour; the background follows BkMode and the brush.
  void TextOut(int x, int y, std::string_view text);
  // Text at (x, y) clipped to rect; an opaque background fills the whole rect.
  void TextRect(const TRect& rect, int x, int y, std::string_view text);
  int TextWidth(std::string_view text);
  int TextHeight(std::string_view text);
  TSize TextExtent(std::string_view text);
  TTextMetric GetTextMetrics();
  // Draws text formatted into rect and returns the height of the text. DT_CALCRECT draws
  // nothing and sets rect's Right and Bottom to what the text needs (the width may grow past
  // the rect for a word longer than it).
  int DrawText(std::string_view text, TRect& rect, unsigned flags);
  // Tabs stop at tabStops (pixels from tabOrigin); one stop repeats at that interval, none at
  // eight average character widths. Returns the extent of the text.
  TSize TabbedTextOut(int x, int y, std::string_view text, std::span<const int> tabStops,
                      int tabOrigin);
  TSize GetTabbedTextExtent(std::string_view text, std::span<const int> tabStops);

 private:
  struct TState {
    TPen Pen;
    TBrush Brush;
    TFont Font;
    int BkMode = OPAQUE;
    TPoint PenPos;
    TPoint WindowOrg;
    TPoint ViewportOrg;
    std::optional<TRegion> Clip;  // device coordinates; none: the system clip
  };
  struct TTarget {
    uint32_t* Pixels;
    int Width, Height, Stride;  // stride in words
  };
  struct TTextLine;
  friend class TBlitSource;

  TTarget Target() const;
  // The rectangles that may be drawn on, buffer coordinates (cached until the clip changes).
  const std::vector<TRect>& ClipRects() const;
  void ClipChanged() { FClipValid = false; }
  TRegion SystemClip() const;
  TPoint ToBuffer(int x, int y) const;
  TRect ToBufferRect(const TRect& r) const;
  void FillBufferRect(TRect r, uint32_t argb);
  void PlotPixel(int x, int y, uint32_t argb);
  TRect ClipRegionBox() const;  // buffer coordinates
  // Colour argb through 8-bit coverage over bounds (buffer coordinates), within the clip.
  void PaintMask(const TRect& bounds, const uint8_t* data, int stride, uint32_t argb,
                 const TRect* limit);
  // path(cairo_t*, forFill) adds the shape in buffer coordinates.
  void FillAndStroke(const TRect& bounds, const std::function<void(void*, bool)>& path);
  void PenLine(TPoint a, TPoint b, int& patternPhase);
  void Blit(int mode, int x, int y, int width, int height, const TBlitSource& source, int sx,
            int sy, int sw, int sh, uint32_t key, TBlendFunction blend);
  // Text at (x, y) logical, limited to limit (buffer coordinates) when given.
  void DrawRun(const text::TTextRun& run, int x, int y, const TRect* limit);
  std::vector<TTextLine> LayoutText(std::string_view text, int width, unsigned flags);

  TBitmap* FBitmap = nullptr;
  TPixelBuffer FBuffer;
  TPoint FDeviceOrigin;
  std::optional<TRegion> FSystemClip;  // none: the whole target
  TState FState;
  std::vector<TState> FSaved;
  mutable bool FClipValid = false;
  mutable std::vector<TRect> FClipRects;
  mutable TSize FClipForSize;
};

// Chooses the font configuration; the first text call does it otherwise. A file named here or
// by VELVORA_FONTS_CONF is pinned: loaded under the face aliases of its folder (aliases.conf),
// with its own rendering (the tests pin fonts/fonts.conf so). Without one a program loads the
// face aliases it carries in fonts/ beside its executable over the system's and the user's
// configuration. Returns whether a pinned configuration is in force.
bool InitFonts(const std::string& fontsConf = {});

// The canvas text is measured on (TextWidth, TextHeight, DrawText with DT_CALCRECT) where there
// is no window to ask: one scratch picture shared by every caller, on the UI thread, with font
// selected. The font stays until the next call; nothing is drawn on it.
TCanvas& MeasureCanvas(const TFont& font);

}  // namespace velvora::platform
