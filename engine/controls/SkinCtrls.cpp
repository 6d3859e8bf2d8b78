/*
 * Implements the drawing, geometry and value arithmetic that skinned controls share.
 * GetParentImage rebuilds what lies behind a control: it paints the parent's background into a
 * canvas shifted to the control's origin, then replays the paint of each visible windowless
 * sibling that comes before the control in the parent's list and overlaps it. Button content goes
 * through DrawContent. DrawGlyphAndText and DrawImageAndText size their picture, DT_CALCRECT
 * measures the caption, CalcButtonLayout places both, and the picture is drawn through a callback.
 * Track bars and gauges get one arithmetic for values, factors and thumb offsets from
 * ClampToRange, RangeFactor, RoundEven, PlaceThumb and TravelFactor.
 */
#include "engine/controls/SkinCtrls.h"

#include <algorithm>
#include <cmath>

#include "engine/controls/SkinPanel.h"
#include "engine/graphics/SkinPieces.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/ImageList.h"
#include "platform/backends/KeyCodes.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

void GetParentImage(TControl* control, TCanvas& canvas) {
  TWinControl* parent = control ? control->Parent() : nullptr;
  if (!parent) return;
  const TRect bounds = control->BoundsRect();
  // Shifts the origin so that the parent's client point at the control's top-left lands on the
  // canvas origin. For a control at (10,5), parent pixel (10,5) is drawn at (0,0). The clip then
  // stops at the parent's client edge.
  const int saved = canvas.SaveDC();
  canvas.OffsetViewportOrg(-bounds.Left, -bounds.Top);
  canvas.IntersectClipRect(0, 0, parent->ClientWidth(), parent->ClientHeight());
  // The parent's own background and client (a skinned panel paints its skin picture), then
  // the windowless controls behind this one.
  if (auto* panel = dynamic_cast<TspSkinPanel*>(parent)) {
    panel->PaintSkinBackground(canvas);
  } else {
    // The canvas itself travels as the WM_ERASEBKGND WPARAM, so the parent erases into it and not
    // into a window DC.
    if (parent->HandleAllocated())
      SendMessage(parent->WindowHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(&canvas), 0);
    // A form gets only its erase; other parents also paint their client content.
    if (!dynamic_cast<TForm*>(parent)) parent->PaintClientInto(canvas);
  }
  // The shift is undone before the siblings, because each sibling computes its own offset relative
  // to the control's origin.
  canvas.RestoreDC(saved);
  const std::vector<TControl*> siblings = parent->ControlList();
  // The list is walked in order and stops at the control itself, so only controls listed before it
  // (behind it) are replayed.
  for (TControl* c : siblings) {
    if (c == control) break;
    // Windowed siblings are skipped because they have windows of their own; hidden ones draw
    // nothing.
    if (dynamic_cast<TWinControl*>(c) || !c->Visible()) continue;
    const TRect b = c->BoundsRect();
    // Half-open rectangles: a sibling whose right edge equals the control's left edge does not
    // overlap it and is skipped.
    if (b.Right <= bounds.Left || bounds.Right <= b.Left || b.Bottom <= bounds.Top ||
        bounds.Bottom <= b.Top)
      continue;
    const int s = canvas.SaveDC();
    // Places the sibling at its position relative to the control. A sibling at x 30 behind a
    // control at x 10 is drawn from canvas x 20.
    canvas.OffsetViewportOrg(b.Left - bounds.Left, b.Top - bounds.Top);
    canvas.IntersectClipRect(0, 0, b.Width(), b.Height());
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(&canvas), 0);
    canvas.RestoreDC(s);
  }
}

void DrawSkinFocusRect(TCanvas& c, const TRect& rect) {
  // r and b are the last pixel column and row inside rect, both inclusive.
  const int l = rect.Left, t = rect.Top, r = rect.Right - 1, b = rect.Bottom - 1;
  if (r < l || b < t) return;
  const TColor color = c.Font().Color();
  // Sets the starting phase. The first pixel is drawn only when both r-l and b-t are even:
  // {0,0,5,3} gives r-l 4 and b-t 2, so it is drawn, while {0,0,4,3} gives r-l 3, so it is
  // skipped.
  bool draw = (r - l) % 2 == 0 && (b - t) % 2 == 0;
  auto dot = [&](int x, int y) {
    if (draw) c.SetPixel(x, y, color);
    draw = !draw;
  };
  // A rectangle one pixel wide or high has no inside, so each of its pixels is visited once in row
  // order.
  if (r == l || b == t) {  // a line: each pixel once
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) dot(x, y);
    return;
  }
  // Each edge stops one short of its end, so every corner is visited exactly once and the phase
  // carries on unbroken round the corners.
  for (int x = l; x < r; ++x) dot(x, t);
  for (int y = t; y < b; ++y) dot(r, y);
  for (int x = r; x > l; --x) dot(x, b);
  for (int y = b; y > t; --y) dot(l, y);
}

TspButtonPlacement CalcButtonLayout(TspButtonLayout layout, const TRect& r, int gw, int gh, int tw,
                                    int th, int margin, int spacing) {
  // Without a glyph, spacing would only push the text off centre, so it is dropped.
  if (gw == 0) spacing = 0;
  const int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
  TspButtonPlacement p;
  // In centred mode, m is half the width of glyph plus spacing plus text. With r 0..100, gw 16, tw
  // 40 and spacing 4: cx 50, m 30, the glyph starts at 20 and ends at 36, and the text starts at
  // 40.
  if (margin == -1) {
    const int m = (gw + tw + spacing) / 2, v = (th + gh + spacing) / 2;
    switch (layout) {
      case TspButtonLayout::blGlyphLeft:
        p = {{cx - m, cy - gh / 2}, {cx + m - tw, cy - th / 2}};
        break;
      case TspButtonLayout::blGlyphRight:
        p = {{cx + m - gw, cy - gh / 2}, {cx - m, cy - th / 2}};
        break;
      case TspButtonLayout::blGlyphTop:
        p = {{cx - gw / 2, cy - v}, {cx - tw / 2, cy + v - th}};
        break;
      case TspButtonLayout::blGlyphBottom:
        p = {{cx - gw / 2, cy + v - gh}, {cx - tw / 2, cy - v}};
        break;
    }
    return p;
  }
  // With a fixed margin, the glyph sits margin pixels in from its own side and the text lies
  // beyond it by spacing. For glyph right, the text is placed from the glyph's left edge.
  switch (layout) {
    case TspButtonLayout::blGlyphLeft:
      p = {{r.Left + margin, cy - gh / 2}, {r.Left + margin + gw + spacing, cy - th / 2}};
      break;
    case TspButtonLayout::blGlyphRight:
      p.Glyph = {r.Right - gw - margin, cy - gh / 2};
      p.Text = {p.Glyph.X - spacing - tw, cy - th / 2};
      break;
    case TspButtonLayout::blGlyphTop:
      p.Glyph = {cx - gw / 2, r.Top + margin};
      p.Text = {cx - tw / 2, p.Glyph.Y + gh + spacing};
      break;
    case TspButtonLayout::blGlyphBottom:
      p.Glyph = {cx - gw / 2, r.Bottom - gh - margin};
      p.Text = {cx - tw / 2, p.Glyph.Y - spacing - th};
      break;
  }
  return p;
}

namespace {

// Packs the channels with the first argument in the low byte, the COLORREF order.
constexpr TColor Rgb(int r, int g, int b) { return TColor(r | g << 8 | b << 16); }

// The same flags measure the caption and draw it, so word wrapping gives the same lines both
// times.
constexpr unsigned kCaptionFlags = DT_EXPANDTABS | DT_WORDBREAK;

// The common part of both content drawings: measures, places, writes the caption, and hands
// the glyph's place to drawPicture; then the marker. Returns nothing: all drawing is on c.
template <class DrawPicture>
void DrawContent(TCanvas& c, const TRect& r, const TspButtonContent& content, int gw, int gh,
                 int markerWidth, bool markerRectPressed, DrawPicture drawPicture) {
  int spacing = content.Spacing;
  // A picture with either side 0 counts as none and takes its spacing with it.
  if (gw == 0 || gh == 0) {
    gw = gh = 0;
    spacing = 0;
  }
  int tw = 0, th = 0;
  if (!content.Caption.empty()) {
    // The caption is measured in what r leaves beside or under the glyph, so word wrapping keeps
    // clear of it.
    TRect m{0, 0, r.Width(), r.Height()};
    if (content.Layout == TspButtonLayout::blGlyphLeft || content.Layout == TspButtonLayout::blGlyphRight)
      m.Right -= gw + spacing;
    else
      m.Bottom -= gh + spacing;
    // The measuring width is never below 1, even when the glyph fills r.
    m.Right = std::max(m.Right, 1);
    c.Brush().SetStyle(TBrushStyle::bsClear);
    // DT_CALCRECT only resizes m to the wrapped text's extent; nothing is drawn here.
    c.DrawText(content.Caption, m, kCaptionFlags | DT_CALCRECT);
    tw = m.Width();
    th = m.Height();
  } else {
    // A glyph alone gets no spacing, so it is centred on its own.
    spacing = 0;
  }
  TspButtonPlacement p = CalcButtonLayout(content.Layout, r, gw, gh, tw, th, content.Margin, spacing);
  // The pressed look moves the glyph and the text one pixel right and down together.
  if (content.PressedOffset) {
    p.Glyph.X += 1, p.Glyph.Y += 1, p.Text.X += 1, p.Text.Y += 1;
  }
  TRect tr{p.Text.X, p.Text.Y, p.Text.X + tw, p.Text.Y + th};
  if (!content.Caption.empty()) {
    // With an odd font height the text box rises one pixel. The box is widened by 2 before
    // drawing, and the caption marker below uses the wider box too.
    if (c.Font().Height() % 2 != 0) tr.Top -= 1;
    tr.Right += 2;
    TRect dr = tr;
    c.Brush().SetStyle(TBrushStyle::bsClear);
    c.DrawText(content.Caption, dr, kCaptionFlags | DT_CENTER | DT_VCENTER);
  }
  if (gw > 0) drawPicture(p.Glyph.X, p.Glyph.Y);
  if (!content.DrawMarker) return;
  c.Pen().SetColor(content.MarkerColor);
  auto line = [&c](int x0, int x1, int y) {
    c.MoveTo(x0, y);
    c.LineTo(x1, y);
  };
  // The marker is three lines of markerWidth under the glyph's bottom edge, at rows gh-1, gh+1 and
  // gh from the glyph's top.
  if (gw > 0) {
    const int y = p.Glyph.Y + gh;
    for (int dy : {-1, 1, 0}) line(p.Glyph.X, p.Glyph.X + markerWidth, y + dy);
  } else if (!content.Caption.empty()) {
    for (int dy : {-1, 0, 1}) line(tr.Left, tr.Right, tr.Bottom + dy);
  } else {
    // With neither glyph nor caption, the marker is a filled block inset in r. When
    // markerRectPressed is set it is one pixel lower, matching the pressed offset.
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(content.MarkerColor);
    c.FillRect(markerRectPressed ? TRect{r.Left + 4, r.Top + 5, r.Right - 2, r.Bottom - 3}
                                 : TRect{r.Left + 4, r.Top + 4, r.Right - 2, r.Bottom - 4});
  }
}

}  // namespace

void DrawGlyphAndText(TCanvas& c, const TRect& r, const TspButtonContent& content,
                      const TBitmap* glyph, int glyphNum, int numGlyphs) {
  // The strip holds 1 to 4 equal frames side by side; a 64-pixel strip with 4 frames gives
  // 16-pixel glyphs. glyphNum is clamped to the same range.
  numGlyphs = std::clamp(numGlyphs, 1, 4);
  const bool has = glyph && !glyph->Empty() && glyph->Width() / numGlyphs > 0;
  const int gw = has ? glyph->Width() / numGlyphs : 0, gh = has ? glyph->Height() : 0;
  DrawContent(c, r, content, gw, gh, gw, content.PressedOffset, [&](int x, int y) {
    DrawGlyph(c, x, y, *glyph, numGlyphs, std::clamp(glyphNum, 1, numGlyphs));
  });
}

void DrawImageAndText(TCanvas& c, const TRect& r, const TspButtonContent& content,
                      const TImageList* images, int imageIndex, bool enabled) {
  // An image is drawn only for an index the list holds; its marker is as wide as the image, and
  // the pressed marker shift is not used.
  const bool has = images && imageIndex >= 0 && imageIndex < images->Count();
  const int gw = has ? images->Width() : 0, gh = has ? images->Height() : 0;
  DrawContent(c, r, content, gw, gh, gw, false,
              [&](int x, int y) { images->Draw(c, x, y, imageIndex, enabled); });
}

void TileClientArea(TCanvas& c, const TRect& area, const TBitmap& tile, bool stretch,
                    TspStretchType stretchType) {
  const int tw = tile.Width(), th = tile.Height();
  if (area.Width() <= 0 || area.Height() <= 0 || tw <= 0 || th <= 0) return;
  // Full stretch covers the area in one draw, with no tiling.
  if (stretch && stretchType == TspStretchType::spstFull) {
    c.StretchDraw(area, tile);
    return;
  }
  // The piece repeated: stretched across first when the skin asks for it.
  TBitmap piece;
  const TBitmap* src = &tile;
  int pw = tw, ph = th;
  // Horizontal stretch makes one piece of the tile's width and the area's height, so only the
  // column count matters below; vertical stretch is the same across.
  if (stretch && stretchType == TspStretchType::spstHorz) {
    ph = area.Height();
    piece = SizedPiece(&tile, TRect{0, 0, tw, th}, pw, ph);
    src = &piece;
  } else if (stretch && stretchType == TspStretchType::spstVert) {
    pw = area.Width();
    piece = SizedPiece(&tile, TRect{0, 0, tw, th}, pw, ph);
    src = &piece;
  }
  // One extra column and row cover the partial last tile, and the clip cuts off the overhang. Area
  // width 100 with pw 30 gives 4 columns reaching 120, clipped back to 100.
  const int cols = area.Width() / pw + 1, rows = area.Height() / ph + 1;
  const int saved = c.SaveDC();
  c.IntersectClipRect(area.Left, area.Top, area.Right, area.Bottom);
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j) c.Draw(area.Left + i * pw, area.Top + j * ph, *src);
  c.RestoreDC(saved);
}

std::unique_ptr<TTimer> MakeIdleTimer(std::function<void()> tick) {
  // The timer has no owner; the returned unique_ptr alone frees it.
  auto t = std::make_unique<TTimer>(nullptr);
  t->SetEnabled(false);
  t->OnTimer = [tick = std::move(tick)](TObject*) { tick(); };
  return t;
}

// The bound is 2^24 = 16,777,216, so the sum of two clamped values stays far inside int.
int SaneCoord(int v) { return std::clamp(v, -(1 << 24), 1 << 24); }
TPoint SanePoint(TPoint p) { return {SaneCoord(p.X), SaneCoord(p.Y)}; }
TRect SaneRect(const TRect& r) {
  return {SaneCoord(r.Left), SaneCoord(r.Top), SaneCoord(r.Right), SaneCoord(r.Bottom)};
}

bool IsArrowKey(WPARAM key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN; }

int ArrowKeyStep(unsigned key, bool upRaises) {
  switch (key) {
    case VK_LEFT: return -1;
    case VK_RIGHT: return 1;
    case VK_UP: return upRaises ? 1 : -1;
    case VK_DOWN: return upRaises ? -1 : 1;
    default: return 0;
  }
}

// The wheel turn is the high word of WParam read as signed 16 bits. A high word of 0xFF88 gives
// -120, one notch towards the user.
int WheelDelta(WPARAM wParam) { return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(wParam))); }

double RangeFactor(double value, double lo, double hi) {
  // The negated test also catches NaN bounds. Value 25 in 0..100 gives 0.25, and values outside
  // the range give 0 or 1.
  if (!(hi > lo)) return 0;
  return std::clamp((value - lo) / (hi - lo), 0.0, 1.0);
}

int ClampToRange(int value, int lo, int hi) { return hi < lo ? lo : std::clamp(value, lo, hi); }

void TspRangeValue::SetRange(int min, int max) {
  // Narrowing the range pulls the value in: value 50 after SetRange(0, 10) becomes 10.
  FMin = min, FMax = max;
  FValue = ClampToRange(FValue, FMin, FMax);
}

bool TspRangeValue::SetValue(int value) {
  // Returns true only when the clamped value differs from the held one, so callers repaint or
  // notify only on a real change.
  value = ClampToRange(value, FMin, FMax);
  if (value == FValue) return false;
  FValue = value;
  return true;
}

TspThumbTravel PlaceThumb(int start, int end, int length, double k) {
  TspThumbTravel t;
  // The thumb's centre can travel from half its length in from start to half its length in from
  // end. Start 0, end 100, length 20 gives 10..90, and k 0.5 gives BOffset 40, counted from
  // Offset1.
  t.Offset1 = start + length / 2;
  t.Offset2 = end - length / 2;
  t.BOffset = RoundEven((t.Offset2 - t.Offset1) * k);
  return t;
}

double TravelFactor(const TspThumbTravel& t, double offset) {
  const int span = t.Offset2 - t.Offset1;
  // Divides the offset by the travel span, cut to 0..1. Offset 40 on a span of 80 gives 0.5.
  return span <= 0 ? 0 : std::clamp(offset / span, 0.0, 1.0);
}

bool ValueControlMessage(TWinControl& c, TMessage& m, bool canFocus,
                         const std::function<void(int delta)>& wheel) {
  switch (m.Msg) {
    case CM_WANTSPECIALKEY:
      // Result 1 claims the arrow key, so the dialog does not use it to move the focus.
      if (!canFocus || !IsArrowKey(m.WParam)) return false;
      m.Result = 1;
      return true;
    case WM_MOUSEWHEEL:
      if (!canFocus || !c.Focused()) return false;
      m.Result = 0;
      // The wheel is taken only while the control has the focus; otherwise the message goes on to
      // default handling.
      wheel(WheelDelta(m.WParam));
      return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Focus changes only repaint and return false, so the caller still passes them on.
      c.Invalidate();
      return false;
    default:
      return false;
  }
}

int RoundEven(double v) {
  // Clamping first keeps the conversion to int within range. nearbyint rounds by the current mode;
  // under the default round-to-nearest, 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(std::clamp(v, -2147483648.0, 2147483647.0));
  return static_cast<int>(r);
}

void DrawDefaultButtonFace(TCanvas& c, const TRect& r, TspDefaultFace face, TColor normalFrame) {
  // Hot and pressed share one frame colour and differ only in the fill; the normal face uses
  // normalFrame over clBtnFace.
  TColor frame = normalFrame, fill = clBtnFace;
  if (face == TspDefaultFace::dfPressed) {
    frame = Rgb(59, 107, 183);
    fill = Rgb(162, 188, 228);
  } else if (face == TspDefaultFace::dfHot) {
    frame = Rgb(59, 107, 183);
    fill = Rgb(193, 212, 243);
  }
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(fill);
  c.FillRect(r);
  c.Brush().SetColor(frame);
  c.FrameRect(r);
}

TColor DarkerColor(TColor c, int percent) {
  // ColorToRGB turns a system colour into the RGB it stands for. Each channel is then scaled by
  // the share kept: 20 percent on a channel of 200 gives 160.
  const TColor rgb = ColorToRGB(c);
  const int keep = 100 - std::clamp(percent, 0, 100);
  auto ch = [rgb, keep](int shift) { return TColor((rgb >> shift & 0xFF) * keep / 100) << shift; };
  return ch(0) | ch(8) | ch(16);
}

}  // namespace velvora::engine
