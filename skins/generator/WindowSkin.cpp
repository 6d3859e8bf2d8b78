// The window skin: a frame with caption and caption buttons, the popup menu, hint and shadow
// pictures, and one control skin record for every name the programs' controls ask for. All
// parts but the frame are packed into one sheet of control pictures.

#include "skins/generator/WindowSkin.h"

#include <array>
#include <filesystem>
#include <map>

#include "skins/generator/Skins.h"

namespace velvora::skins {

using namespace velvora::engine;
namespace fs = std::filesystem;

// Light palette: Dark false picks the light branch of every p.Dark choice in the drawing code.
WindowPalette LinenPalette() {
  WindowPalette p;
  p.SkinName = "Linen";
  p.Dark = false;
  p.Face = Rgb(0xF1, 0xEF, 0xEA);
  p.Window = Rgb(0xFF, 0xFF, 0xFE);
  p.Text = Rgb(0x26, 0x2A, 0x30);
  p.WindowText = Rgb(0x1E, 0x22, 0x28);
  p.Accent = Rgb(0x2F, 0x6F, 0xD6);
  p.AccentText = Rgb(0xFF, 0xFF, 0xFF);
  p.Caption = Rgb(0xE2, 0xDE, 0xD6);
  p.CaptionInactive = Rgb(0xEE, 0xEC, 0xE8);
  p.CaptionText = Rgb(0x22, 0x26, 0x2C);
  p.CaptionTextInactive = Rgb(0x8E, 0x90, 0x94);
  p.Border = Rgb(0xA8, 0xA3, 0x9A);
  p.Close = Rgb(0xD9, 0x3F, 0x32);
  return p;
}

// Dark palette, the same fields with Dark true.
WindowPalette GraphitePalette() {
  WindowPalette p;
  p.SkinName = "Graphite";
  p.Dark = true;
  p.Face = Rgb(0x2B, 0x2E, 0x33);
  p.Window = Rgb(0x1F, 0x22, 0x26);
  p.Text = Rgb(0xE4, 0xE6, 0xEA);
  p.WindowText = Rgb(0xDC, 0xDF, 0xE4);
  p.Accent = Rgb(0x3C, 0x9A, 0xF0);
  p.AccentText = Rgb(0xFF, 0xFF, 0xFF);
  p.Caption = Rgb(0x1B, 0x1D, 0x21);
  p.CaptionInactive = Rgb(0x26, 0x28, 0x2C);
  p.CaptionText = Rgb(0xF0, 0xF2, 0xF5);
  p.CaptionTextInactive = Rgb(0x80, 0x84, 0x8A);
  p.Border = Rgb(0x0C, 0x0D, 0x0F);
  p.Close = Rgb(0xE0, 0x4A, 0x3C);
  return p;
}

namespace {

// The frame picture is kW x kH; kCap is the caption height and kB the border width, so the client
// starts at row kCap+1 and column kB.
constexpr int kW = 320, kH = 240, kCap = 30, kB = 5;
// Size of every caption button cell except the system-menu one, which is 22 wide; the glow picture
// is this size plus 8 on each side.
constexpr int kCapBtnW = 28, kCapBtnH = 20;

// Drawing states. The painters tint by these, and PushButton draws them in this order into its
// five rects.
enum class St { Normal, Hot, Down, Focused, Disabled };

// Drawing state passed to every painter: the writer the records go to, the palette, the one sheet
// all control pictures are packed into, that sheet's picture index written into each record, and
// PushButton's cache of five state rects per button look.
struct Ctx {
  SkinWriter& w;
  const WindowPalette& p;
  Sheet sheet;
  int pic;  // index of the sheet picture
  std::map<std::string, std::array<TRect, 5>> buttons;
  TBitmap& B() { return sheet.Bitmap(); }
};

Argb Soft(const WindowPalette& p) { return Mix(p.Text, p.Face, 0.55); }   // disabled text
Argb Line(const WindowPalette& p) { return Mix(p.Border, p.Face, p.Dark ? 0.0 : 0.25); }

// The face of a push button in a state, filling r.
void ButtonFace(Ctx& c, const TRect& r, St st, double radius = 4) {
  // Fills r with the face first so the rounded corners show the face colour, then draws the edge
  // shape and over it the gradient, inset one pixel with one less radius, which leaves a one-pixel
  // edge. Hot tints all three toward the accent, Down replaces the gradient with accent mixes,
  // Focused recolours only the edge and adds a faint accent ring, and Disabled flattens the
  // gradient to the face.
  const WindowPalette& p = c.p;
  FillRect(c.B(), r, p.Face);
  Argb top = p.Dark ? Lighter(p.Face, 0.10) : Lighter(p.Face, 0.7), bottom = p.Dark ? p.Face : Darker(p.Face, 0.04);
  Argb edge = Line(p);
  if (st == St::Hot) {
    top = Mix(top, p.Accent, 0.16);
    bottom = Mix(bottom, p.Accent, 0.22);
    edge = Mix(edge, p.Accent, 0.6);
  } else if (st == St::Down) {
    top = Mix(p.Face, p.Accent, p.Dark ? 0.35 : 0.3);
    bottom = Mix(p.Face, p.Accent, p.Dark ? 0.45 : 0.22);
    edge = Darker(p.Accent, 0.15);
  } else if (st == St::Focused) {
    edge = p.Accent;
  } else if (st == St::Disabled) {
    top = bottom = p.Face;
    edge = Mix(edge, p.Face, 0.5);
  }
  Fill(c.B(), r, RoundRect(r, radius), edge);
  Fill(c.B(), r, RoundRect(r, radius - 1, 1), VGradient(r.Top, r.Bottom, top, bottom));
  if (st == St::Focused) Fill(c.B(), r, Outline(RoundRect(r, radius - 1, 1), 1.0), p.Accent, 0.45);
}

// Sets a nine-part split with margin m on every side and all edges stretching. With w 60, h 24 and
// m 6, the corner points are (6,6), (54,6), (6,18) and (54,18), and ClRect is {6, 6, 54, 18}.
// StretchEffect takes the caller's stretchClient.
void Nine(TspDataSkinCustomControl& r, int w, int h, int m, bool stretchClient = true) {
  r.LTPoint = TPoint{m, m};
  r.RTPoint = TPoint{w - m, m};
  r.LBPoint = TPoint{m, h - m};
  r.RBPoint = TPoint{w - m, h - m};
  r.ClRect = TRect{m, m, w - m, h - m};
  r.LeftStretch = r.TopStretch = r.RightStretch = r.BottomStretch = true;
  r.StretchEffect = stretchClient;
  r.StretchType = TspStretchType::spstFull;
}

// A push-button record with all five states; `glyph` draws a picture on each.
TspDataSkinButtonControl& PushButton(Ctx& c, const std::string& name, int w, int h, const Glyph* glyph = nullptr,
                                     double radius = 4) {
  auto& b = c.w.Control<TspDataSkinButtonControl>(name);
  b.PictureIndex = c.pic;
  const St states[] = {St::Normal, St::Hot, St::Down, St::Focused, St::Disabled};
  TRect* rects[] = {&b.SkinRect, &b.ActiveSkinRect, &b.DownSkinRect, &b.FocusedSkinRect, &b.DisabledSkinRect};
  // Buttons that look alike share their pictures.
  const std::string key = std::to_string(w) + "x" + std::to_string(h) + "/" + std::to_string(radius) + "/" +
                          (glyph ? std::to_string(int(*glyph)) : "-");
  auto seen = c.buttons.find(key);
  // rects and states are in the same order, so cache entry i matches the record field it came
  // from.
  for (int i = 0; i < 5; ++i) {
    if (seen != c.buttons.end()) {
      *rects[i] = seen->second[size_t(i)];
      continue;
    }
    *rects[i] = c.sheet.Alloc(w, h);
    ButtonFace(c, *rects[i], states[i], radius);
    if (glyph) {
      // Glyph colour: soft when disabled, a darker accent when pressed on the light palette, and
      // the text colour otherwise.
      const Argb gc = states[i] == St::Disabled ? Soft(c.p) : states[i] == St::Down && !c.p.Dark ? Darker(c.p.Accent, 0.3) : c.p.Text;
      DrawGlyph(c.B(), *rects[i], *glyph, gc, 1.0);
    }
  }
  // Only the first button of a look stores its rects in the cache.
  if (seen == c.buttons.end()) c.buttons[key] = {b.SkinRect, b.ActiveSkinRect, b.DownSkinRect, b.FocusedSkinRect, b.DisabledSkinRect};
  // The margin is a third of the height capped at 6, e.g. 26/3 = 8, capped to 6.
  Nine(b, w, h, std::min(6, h / 3), glyph == nullptr);
  if (glyph) {  // keep the glyph whole: only the edges stretch
    b.StretchEffect = true;
  }
  b.FontName = "Tahoma";
  b.FontHeight = 13;
  b.FontColor = ToColor(c.p.Text);
  b.ActiveFontColor = ToColor(c.p.Text);
  // Pressed text: accent text on dark, a darker accent on light, to go with ButtonFace's pressed
  // fill.
  b.DownFontColor = ToColor(c.p.Dark ? c.p.AccentText : Darker(c.p.Accent, 0.35));
  b.DisabledFontColor = ToColor(Soft(c.p));
  b.Morphing = true;
  b.MorphKind = TMorphKind::mkDefault;
  b.ShowFocus = true;
  return b;
}

// A sunken box (edit, list, memo) in a state.
void BoxFace(Ctx& c, const TRect& r, bool active, Argb fill) {
  FillRect(c.B(), r, c.p.Face);
  Fill(c.B(), r, RoundRect(r, 3), active ? c.p.Accent : Line(c.p));
  Fill(c.B(), r, RoundRect(r, 2, 1), fill);
  if (active) Fill(c.B(), r, Outline(RoundRect(r, 2, 1), 1.0), c.p.Accent, 0.35);
}

// Takes the next free w x h cell of the sheet and fills it with bg, so every cell has its
// background even where nothing more is drawn.
TRect Cell(Ctx& c, int w, int h, Argb bg) {
  const TRect r = c.sheet.Alloc(w, h);
  FillRect(c.B(), r, bg);
  return r;
}

// Sets the three font fields most records use: Tahoma, the given height (13 unless another is
// passed) and the text colour.
void Fonts(std::string& name, int32_t& height, TColor& colour, Argb text, int h = 13) {
  name = "Tahoma";
  height = h;
  colour = ToColor(text);
}

// Draws one 13-pixel check or radio box centred in r: a circle of radius 6.5 or a rounded square.
// The box is filled with the accent only when it is checked or grayed and also enabled. A disabled
// checked box keeps the face fill and draws its check in the soft colour. Grayed shows a 7 x 2 bar
// instead of a check.
void CheckBoxImage(Ctx& c, const TRect& r, bool radio, bool checked, bool active, bool enabled, bool grayed, Argb bg) {
  const WindowPalette& p = c.p;
  FillRect(c.B(), r, bg);
  const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
  const Shape box = radio ? Circle(cx, cy, 6.5) : RoundRect(cx - 6.5, cy - 6.5, cx + 6.5, cy + 6.5, 2.5);
  const bool filled = (checked || grayed) && enabled;
  // The edge is chosen in this order: disabled first, then filled, then hot, and otherwise the
  // plain line colour.
  Argb edge = !enabled ? Mix(Line(p), p.Face, 0.5) : filled ? Darker(p.Accent, 0.1) : active ? p.Accent : Line(p);
  Fill(c.B(), r, box, edge);
  Argb inner = filled ? (active ? Lighter(p.Accent, 0.15) : p.Accent) : !enabled ? p.Face : active ? Mix(p.Window, p.Accent, 0.1) : p.Window;
  Fill(c.B(), r, Inset(box, 1), inner);
  const Argb mark = filled ? p.AccentText : Soft(p);
  if (grayed) Fill(c.B(), r, RoundRect(cx - 3.5, cy - 1, cx + 3.5, cy + 1, 1), mark);
  else if (checked) DrawGlyph(c.B(), r, radio ? Glyph::Dot : Glyph::Check, mark, radio ? 1.0 : 0.95);
}

// A check or radio record in an 80 x 20 cell. The normal and hot cells hold only the background;
// the box comes from eight 16 x 16 images, one for each checked, hot, disabled and grayed case.
// CheckImageArea {1, 2, 17, 18} has the size of those images, and the text starts at 20, just past
// them.
void CheckRadio(Ctx& c, const std::string& name, bool radio, Argb bg, Argb text) {
  auto& r = c.w.Control<TspDataSkinCheckRadioControl>(name);
  r.PictureIndex = c.pic;
  const int w = 80, h = 20;
  r.SkinRect = Cell(c, w, h, bg);
  r.ActiveSkinRect = Cell(c, w, h, bg);
  Nine(r, w, h, 2);
  r.CheckImageArea = TRect{1, 2, 17, 18};
  r.TextArea = TRect{20, 0, w, h};
  // Grayed entries pass checked false; CheckBoxImage draws the bar for grayed whatever checked is.
  struct { TRect* rc; bool checked, active, enabled, grayed; } imgs[] = {
      {&r.CheckImageRect, true, false, true, false},       {&r.UnCheckImageRect, false, false, true, false},
      {&r.ActiveCheckImageRect, true, true, true, false},  {&r.ActiveUnCheckImageRect, false, true, true, false},
      {&r.UnEnabledCheckImageRect, true, false, false, false}, {&r.UnEnabledUnCheckImageRect, false, false, false, false},
      {&r.GrayedCheckImageRect, false, false, true, true}, {&r.ActiveGrayedCheckImageRect, false, true, true, true}};
  for (auto& i : imgs) {
    *i.rc = c.sheet.Alloc(16, 16);
    CheckBoxImage(c, *i.rc, radio, i.checked, i.active, i.enabled, i.grayed, bg);
  }
  Fonts(r.FontName, r.FontHeight, r.FontColor, text);
  r.ActiveFontColor = ToColor(text);
  // Disabled text is the text mixed toward the background, so it works on the listcheckbox's
  // window colours as well as on the face.
  r.UnEnabledFontColor = ToColor(Mix(text, bg, 0.55));
  r.FrameFontColor = ToColor(text);
}

// A 24 x 24 panel. With a border, it is a line-coloured rounded rect with the fill inset one
// pixel; without one, a plain fill. The nine-part margin follows the radius but is never below 2,
// e.g. 6 for displaypanel and 2 for statusbar.
void Panel(Ctx& c, const std::string& name, Argb fill, bool border, int radius) {
  auto& r = c.w.Control<TspDataSkinPanelControl>(name);
  r.PictureIndex = c.pic;
  const int s = 24;
  r.SkinRect = Cell(c, s, s, c.p.Face);
  if (border) {
    Fill(c.B(), r.SkinRect, RoundRect(r.SkinRect, radius), Line(c.p));
    Fill(c.B(), r.SkinRect, RoundRect(r.SkinRect, radius - 1, 1), fill);
  } else {
    FillRect(c.B(), r.SkinRect, fill);
  }
  Nine(r, s, s, border ? std::max(2, radius) : 2);
  Fonts(r.FontName, r.FontHeight, r.FontColor, c.p.Text);
  r.Alignment = platform::TAlignment::taCenter;
}

// A 100 x 22 (or 22 x 100) bar with a 4-pixel groove that stops 4 pixels short of each end. The
// groove's edge is drawn first by growing the groove one pixel, and the hot picture tints the
// groove. The thumb is a 16 x 16 circle cell in two states.
TspDataSkinTrackBarControl& Track(Ctx& c, const std::string& name, bool vertical) {
  auto& r = c.w.Control<TspDataSkinTrackBarControl>(name);
  r.PictureIndex = c.pic;
  const int len = 100, th = 22;
  const int w = vertical ? th : len, h = vertical ? len : th;
  for (TRect* rc : {&r.SkinRect, &r.ActiveSkinRect}) {
    *rc = Cell(c, w, h, c.p.Face);
    const double cx = rc->Left + w / 2.0, cy = rc->Top + h / 2.0;
    const Shape groove = vertical ? RoundRect(cx - 2, rc->Top + 4, cx + 2, rc->Bottom - 4, 2)
                                  : RoundRect(rc->Left + 4, cy - 2, rc->Right - 4, cy + 2, 2);
    Fill(c.B(), *rc, Inset(groove, -1), Line(c.p));
    Fill(c.B(), *rc, groove, rc == &r.ActiveSkinRect ? Mix(c.p.Window, c.p.Accent, 0.35) : c.p.Window);
  }
  Nine(r, w, h, 6);
  // The thumb travels up to 8 pixels from each end, half its 16-pixel width.
  r.TrackArea = vertical ? TRect{0, 8, w, h - 8} : TRect{8, 0, w - 8, h};
  // The key colour painted into the thumb cells is the one given as ButtonTransparentColor below;
  // both must stay the same value.
  constexpr Argb key = 0xFFFF00FF;
  for (TRect* rc : {&r.ButtonRect, &r.ActiveButtonRect}) {
    *rc = Cell(c, 16, 16, c.p.Face);
    const bool hot = rc == &r.ActiveButtonRect;
    const Shape thumb = Circle(rc->Left + 8, rc->Top + 8, 7.2);
    Fill(c.B(), *rc, thumb, hot ? c.p.Accent : Line(c.p));
    Fill(c.B(), *rc, Inset(thumb, 1), VGradient(rc->Top, rc->Bottom, c.p.Dark ? Lighter(c.p.Face, 0.25) : c.p.Window,
                                                 hot ? Mix(c.p.Face, c.p.Accent, 0.3) : c.p.Face));
    for (int y = rc->Top; y < rc->Bottom; ++y)
      for (int x = rc->Left; x < rc->Right; ++x)
        if (thumb(x + 0.5, y + 0.5) >= 0.5) c.B().ScanLine(y)[x] = key;
  }
  r.ButtonTransparent = true;
  r.ButtonTransparentColor = ToColor(key);
  r.Vertical = vertical;
  return r;
}

// A 16 x 80 (or 80 x 16) bar in three parts: the 16-pixel arrow ends stay fixed and the 48-pixel
// middle stretches. Vertical sets LTPoint (0, 16) and LBPoint (0, 64) with ClRect {0, 16, 16, 64};
// horizontal sets LTPoint (16, 0) and RTPoint (64, 0) with ClRect {16, 0, 64, 16}. The track is
// that middle.
void ScrollBar(Ctx& c, const std::string& name, bool vertical) {
  auto& r = c.w.Control<TspDataSkinScrollBarControl>(name);
  r.PictureIndex = c.pic;
  const int t = 16, len = 80;
  const int w = vertical ? t : len, h = vertical ? len : t;
  const Argb trough = c.p.Dark ? Darker(c.p.Face, 0.15) : Darker(c.p.Face, 0.03);
  r.SkinRect = Cell(c, w, h, trough);
  // Three parts along the bar: the arrow ends stay, the track between them stretches.
  r.LTPoint = vertical ? TPoint{0, t} : TPoint{t, 0};
  if (vertical)
    r.LBPoint = TPoint{0, len - t};
  else
    r.RTPoint = TPoint{len - t, 0};
  r.ClRect = vertical ? TRect{0, t, w, h - t} : TRect{t, 0, w - t, h};
  r.StretchEffect = true;
  r.TrackArea = r.ClRect;
  const Glyph dec = vertical ? Glyph::ArrowUp : Glyph::ArrowLeft, inc = vertical ? Glyph::ArrowDown : Glyph::ArrowRight;
  // Arrow buttons: flat on the trough, tinted when hot or pressed. The normal ones are part of
  // the bar's picture; the "up" button increases the position (right or bottom), the "down"
  // one decreases it; their places are in the bar's own coordinates.
  auto face = [&](const TRect& rc, Glyph g, St st) {
    if (st != St::Normal) Fill(c.B(), rc, RoundRect(rc, 3, 1), st == St::Hot ? Mix(trough, c.p.Accent, 0.25) : Mix(trough, c.p.Accent, 0.5));
    DrawGlyph(c.B(), rc, g, st == St::Down ? c.p.AccentText : Mix(c.p.Text, trough, 0.25), 0.8);
  };
  auto arrow = [&](TRect& rc, Glyph g, St st) {
    rc = Cell(c, t, t, trough);
    face(rc, g, st);
  };
  const TRect decAt = TRect{0, 0, t, t};
  const TRect incAt = vertical ? TRect{0, h - t, t, h} : TRect{w - t, 0, w, t};
  // The normal arrows are drawn straight into the bar's own picture, with decAt and incAt offset
  // by SkinRect's place on the sheet.
  face(TRect{r.SkinRect.Left + decAt.Left, r.SkinRect.Top + decAt.Top, r.SkinRect.Left + decAt.Right,
             r.SkinRect.Top + decAt.Bottom}, dec, St::Normal);
  face(TRect{r.SkinRect.Left + incAt.Left, r.SkinRect.Top + incAt.Top, r.SkinRect.Left + incAt.Right,
             r.SkinRect.Top + incAt.Bottom}, inc, St::Normal);
  // UpButtonRect and DownButtonRect are offsets inside the bar; only the hot and pressed arrows
  // get cells of their own.
  r.UpButtonRect = incAt;
  arrow(r.ActiveUpButtonRect, inc, St::Hot);
  arrow(r.DownUpButtonRect, inc, St::Down);
  r.DownButtonRect = decAt;
  arrow(r.ActiveDownButtonRect, dec, St::Hot);
  arrow(r.DownDownButtonRect, dec, St::Down);
  const int tl = 30;
  // A thumb 30 pixels long on the trough, inset 4 across and 1 along. Normal and hot mix the
  // trough toward the text; pressed uses the accent.
  auto thumb = [&](TRect& rc, St st) {
    rc = vertical ? Cell(c, t, tl, trough) : Cell(c, tl, t, trough);
    const Argb col = st == St::Normal ? Mix(trough, c.p.Text, 0.28) : st == St::Hot ? Mix(trough, c.p.Text, 0.42) : c.p.Accent;
    const Shape s = vertical ? RoundRect(rc.Left + 4, rc.Top + 1, rc.Right - 4, rc.Bottom - 1, 4)
                             : RoundRect(rc.Left + 1, rc.Top + 4, rc.Right - 1, rc.Bottom - 4, 4);
    Fill(c.B(), rc, s, col);
  };
  thumb(r.ThumbRect, St::Normal);
  thumb(r.ActiveThumbRect, St::Hot);
  thumb(r.DownThumbRect, St::Down);
  r.ThumbOffset1 = 8;
  r.ThumbOffset2 = 8;
  r.ThumbStretchEffect = true;
  r.ThumbMinSize = 20;
  r.ThumbMinPageSize = 20;
}

// A sunken 100 x 20 (or 20 x 100) box with a 30 x 14 (or 14 x 30) progress piece whose gradient
// runs across its thickness. ProgressArea is inset 3 on every side, matching the 3-pixel begin and
// end offsets.
void Gauge(Ctx& c, const std::string& name, bool vertical) {
  auto& r = c.w.Control<TspDataSkinGaugeControl>(name);
  r.PictureIndex = c.pic;
  const int w = vertical ? 20 : 100, h = vertical ? 100 : 20;
  r.SkinRect = Cell(c, w, h, c.p.Face);
  BoxFace(c, r.SkinRect, false, c.p.Window);
  Nine(r, w, h, 4);
  r.ProgressArea = TRect{3, 3, w - 3, h - 3};
  r.ProgressRect = vertical ? Cell(c, 14, 30, c.p.Window) : Cell(c, 30, 14, c.p.Window);
  Fill(c.B(), r.ProgressRect, RoundRect(r.ProgressRect, 2),
       vertical ? HGradient(r.ProgressRect.Left, r.ProgressRect.Right, Lighter(c.p.Accent, 0.2), c.p.Accent)
                : VGradient(r.ProgressRect.Top, r.ProgressRect.Bottom, Lighter(c.p.Accent, 0.2), c.p.Accent));
  r.BeginOffset = 3;
  r.EndOffset = 3;
  r.ProgressStretch = true;
  r.Vertical = vertical;
  Fonts(r.FontName, r.FontHeight, r.FontColor, c.p.Text, 11);
}

// Normal and active 80 x 22 boxes with the text rect {4, 3, 76, 19}. With a button, four 18 x 18
// cells are added: hot and pressed get a rounded fill, and the glyph is coloured for each state.
// When withButton is false, g is not used.
TspDataSkinEditControl& Edit(Ctx& c, const std::string& name, bool withButton, Glyph g) {
  auto& r = c.w.Control<TspDataSkinEditControl>(name);
  r.PictureIndex = c.pic;
  const int w = 80, h = 22;
  r.SkinRect = Cell(c, w, h, c.p.Face);
  BoxFace(c, r.SkinRect, false, c.p.Window);
  r.ActiveSkinRect = Cell(c, w, h, c.p.Face);
  BoxFace(c, r.ActiveSkinRect, true, c.p.Window);
  Nine(r, w, h, 4);
  r.ClRect = TRect{4, 3, w - 4, h - 3};
  Fonts(r.FontName, r.FontHeight, r.FontColor, c.p.WindowText);
  r.ActiveFontColor = r.FontColor;
  r.DisabledFontColor = ToColor(Mix(c.p.WindowText, c.p.Window, 0.5));
  if (withButton) {
    const St st[] = {St::Normal, St::Hot, St::Down, St::Disabled};
    TRect* rc[] = {&r.ButtonRect, &r.ActiveButtonRect, &r.DownButtonRect, &r.UnEnabledButtonRect};
    for (int i = 0; i < 4; ++i) {
      *rc[i] = Cell(c, 18, 18, c.p.Window);
      if (st[i] == St::Hot || st[i] == St::Down)
        Fill(c.B(), *rc[i], RoundRect(*rc[i], 3), st[i] == St::Hot ? Mix(c.p.Window, c.p.Accent, 0.2) : c.p.Accent);
      DrawGlyph(c.B(), *rc[i], g, st[i] == St::Down ? c.p.AccentText : st[i] == St::Disabled ? Soft(c.p) : c.p.WindowText, 0.85);
    }
  }
  return r;
}

// Six 12 x 16 (horizontal) or 16 x 10 (vertical) arrow buttons, in the order of the pointers: up
// normal, hot and pressed, then down normal, hot and pressed. Horizontal maps up to a right arrow
// and down to a left arrow.
void UpDownButtons(Ctx& c, TRect* up, TRect* aUp, TRect* dUp, TRect* dn, TRect* aDn, TRect* dDn, bool horizontal) {
  const Glyph gu = horizontal ? Glyph::ArrowRight : Glyph::ArrowUp, gd = horizontal ? Glyph::ArrowLeft : Glyph::ArrowDown;
  const int w = horizontal ? 12 : 16, h = horizontal ? 16 : 10;
  auto one = [&](TRect* rc, Glyph g, St st) {
    *rc = Cell(c, w, h, c.p.Face);
    ButtonFace(c, *rc, st, 2.5);
    DrawGlyph(c.B(), *rc, g, st == St::Down && c.p.Dark ? c.p.AccentText : c.p.Text, 0.65);
  };
  one(up, gu, St::Normal);
  one(aUp, gu, St::Hot);
  one(dUp, gu, St::Down);
  one(dn, gd, St::Normal);
  one(aDn, gd, St::Hot);
  one(dDn, gd, St::Down);
}

// Item pictures shared by list and combo records: three 60 x 20 cells, a plain window one, a
// tinted hot item and an accent focus item, with text from column 6 to 54.
template <class R>
void ListItems(Ctx& c, R& r) {
  r.SItemRect = Cell(c, 60, 20, c.p.Window);
  r.ActiveItemRect = Cell(c, 60, 20, c.p.Window);
  Fill(c.B(), r.ActiveItemRect, RoundRect(r.ActiveItemRect, 3), Mix(c.p.Window, c.p.Accent, c.p.Dark ? 0.45 : 0.22));
  r.FocusItemRect = Cell(c, 60, 20, c.p.Window);
  Fill(c.B(), r.FocusItemRect, RoundRect(r.FocusItemRect, 3), c.p.Accent);
  r.ItemLeftOffset = 4;
  r.ItemRightOffset = 4;
  r.ItemTextRect = TRect{6, 0, 54, 20};
  Fonts(r.FontName, r.FontHeight, r.FontColor, c.p.WindowText);
  r.ActiveFontColor = ToColor(c.p.Dark ? c.p.AccentText : c.p.WindowText);
  r.FocusFontColor = ToColor(c.p.AccentText);
}

// A sunken list box, 80 x 60, or 80 x 80 with a 20-pixel caption band. For the caption version
// Nine sets margin 24, then the top corner points and ClRect are moved up to row 22 under the
// band, while the bottom points stay at row 56.
TspDataSkinListBox& ListBox(Ctx& c, TspDataSkinListBox& r, bool caption) {
  r.PictureIndex = c.pic;
  const int w = 80, h = caption ? 80 : 60;
  r.SkinRect = Cell(c, w, h, c.p.Face);
  BoxFace(c, r.SkinRect, false, c.p.Window);
  Nine(r, w, h, caption ? 24 : 4);
  if (caption) {
    const TRect band{r.SkinRect.Left + 1, r.SkinRect.Top + 1, r.SkinRect.Right - 1, r.SkinRect.Top + 20};
    FillRect(c.B(), band, c.p.Dark ? Lighter(c.p.Face, 0.06) : Darker(c.p.Face, 0.03));
    HLine(c.B(), band.Left, band.Right, band.Bottom, Line(c.p));
    r.ClRect = TRect{2, 22, w - 2, h - 2};
    r.LTPoint = TPoint{4, 22};
    r.RTPoint = TPoint{w - 4, 22};
    r.CaptionRect = TRect{6, 1, w - 6, 20};
    r.CaptionFontName = "Tahoma";
    r.CaptionFontHeight = 13;
    r.CaptionFontStyle = platform::fsBold;
    r.CaptionFontColor = ToColor(c.p.Text);
  } else {
    r.ClRect = TRect{2, 2, w - 2, h - 2};
  }
  ListItems(c, r);
  r.ShowFocus = true;
  return r;
}

// The tab sheet is a 40 x 40 rounded frame with 4-pixel margins, and the tabs are four 60 x 24
// cells. Each tab shape runs 5 pixels below its cell, so its lower corners fall outside the cell
// and the tab's bottom stays square.
void TabControl(Ctx& c, const std::string& name) {
  auto& r = c.w.Control<TspDataSkinTabControl>(name);
  r.PictureIndex = c.pic;
  const int s = 40;
  r.SkinRect = Cell(c, s, s, c.p.Face);
  Fill(c.B(), r.SkinRect, RoundRect(r.SkinRect, 3), Line(c.p));
  Fill(c.B(), r.SkinRect, RoundRect(r.SkinRect, 2, 1), c.p.Face);
  r.ClRect = TRect{4, 4, s - 4, s - 4};
  r.LTPoint = TPoint{4, 4};
  r.RTPoint = TPoint{s - 4, 4};
  r.LBPoint = TPoint{4, s - 4};
  r.RBPoint = TPoint{s - 4, s - 4};
  r.LeftStretch = r.TopStretch = r.RightStretch = r.BottomStretch = r.StretchEffect = true;
  const int tw = 60, th = 24;
  // Selected and focused tabs start at the cell's top and get an accent strip in rows 1 to 3; the
  // others start 2 pixels lower, are shaded, and get a line on their bottom row.
  auto tab = [&](TRect& rc, int kind) {  // 0 normal, 1 active, 2 hot, 3 focused
    rc = Cell(c, tw, th, c.p.Face);
    const Argb fill = kind == 1 || kind == 3 ? c.p.Face : kind == 2 ? Mix(c.p.Face, c.p.Accent, 0.12)
                                                                    : (c.p.Dark ? Darker(c.p.Face, 0.18) : Darker(c.p.Face, 0.05));
    const Shape sh = RoundRect(rc.Left, rc.Top + (kind == 1 || kind == 3 ? 0 : 2), rc.Right, rc.Bottom + 5, 4);
    Fill(c.B(), rc, sh, Line(c.p));
    Fill(c.B(), rc, Inset(sh, 1), fill);
    if (kind == 1 || kind == 3) {
      FillRect(c.B(), TRect{rc.Left + 3, rc.Top + 1, rc.Right - 3, rc.Top + 3}, c.p.Accent);
    } else {
      HLine(c.B(), rc.Left, rc.Right, rc.Bottom - 1, Line(c.p));
    }
  };
  tab(r.TabRect, 0);
  tab(r.ActiveTabRect, 1);
  tab(r.MouseInTabRect, 2);
  tab(r.FocusTabRect, 3);
  r.TabLeftOffset = 6;
  r.TabRightOffset = 6;
  r.TabStretchEffect = true;
  Fonts(r.FontName, r.FontHeight, r.FontColor, Mix(c.p.Text, c.p.Face, 0.25));
  r.ActiveFontColor = ToColor(c.p.Text);
  r.FocusFontColor = ToColor(c.p.Text);
  r.MouseInFontColor = ToColor(c.p.Text);
  // Names the hupdown record that BuildWindowSkin creates later; the two names must match.
  r.UpDown = "hupdown";
}

// --- caption buttons, menus and the single records ---

// The caption's shade, for a picture whose row 0 is caption row `top`.
Paint CaptionShade(const WindowPalette& p, bool active, int top) {
  const Argb cap = active ? p.Caption : p.CaptionInactive;
  return VGradient(top, top + kCap, p.Dark ? Lighter(cap, 0.04) : Lighter(cap, 0.35), cap);
}

// One caption button: record name, hint, command, its glyph and the glyph shown when restored. The
// two glyphs differ only for max and roll-up.
struct CapButton {
  const char* name;
  const char* hint;
  TStdCommand cmd;
  Glyph glyph, restore;
};

// Draws the states of every caption button into sheet cells and creates its record, then adds the
// four menu-bar buttons of a maximized child. Restore pictures are made only when the restore
// glyph differs. Every button except the system-menu one gets the glow pictures passed in, and the
// close button gets its own glow.
void CaptionButtons(Ctx& c, int glowPic, int glowMaskPic, int closeGlowPic) {
  const CapButton buttons[] = {
      {"closebutton", "Close", TStdCommand::cmClose, Glyph::Close, Glyph::Close},
      {"maxbutton", "Maximize", TStdCommand::cmMaximize, Glyph::Maximize, Glyph::Restore},
      {"minbutton", "Minimize", TStdCommand::cmMinimize, Glyph::Minimize, Glyph::Minimize},
      {"rollupbutton", "Roll Up", TStdCommand::cmRollUp, Glyph::RollUp, Glyph::RollDown},
      {"traybutton", "Minimize to tray", TStdCommand::cmMinimizeToTray, Glyph::Tray, Glyph::Tray},
      {"sysmenubutton", "System menu", TStdCommand::cmSysMenu, Glyph::Menu, Glyph::Menu}};
  const WindowPalette& p = c.p;
  for (const CapButton& b : buttons) {
    const bool sys = b.cmd == TStdCommand::cmSysMenu;
    const int w = sys ? 22 : kCapBtnW, h = kCapBtnH;
    // Each cell first gets the caption shade as it looks at the button's place. Buttons sit at row
    // 5 of the caption, so the gradient starts 5 rows above the cell and cell row 0 matches
    // caption row 5. The oversized rect with radius 0 covers the whole cell.
    auto draw = [&](TRect& rc, St st, bool inactive, Glyph g) {
      rc = Cell(c, w, h, inactive ? p.CaptionInactive : p.Caption);
      FillRect(c.B(), rc, 0xFF000000u);
      Fill(c.B(), rc, RoundRect(rc.Left - 4, rc.Top - 4, rc.Right + 4, rc.Bottom + 4, 0), CaptionShade(p, !inactive, rc.Top - 5));
      Argb gc = inactive ? p.CaptionTextInactive : p.CaptionText;
      if (st == St::Hot || st == St::Down) {
        const bool close = b.cmd == TStdCommand::cmClose;
        // Close turns to the close colour, darker when pressed. The others mix the caption toward
        // white on dark and toward black on light, by 0.12 when hot and 0.22 when pressed.
        const Argb fill = close ? (st == St::Hot ? p.Close : Darker(p.Close, 0.2))
                                : Mix(p.Caption, p.Dark ? Rgb(0xFF, 0xFF, 0xFF) : Rgb(0, 0, 0), st == St::Hot ? 0.12 : 0.22);
        Fill(c.B(), rc, RoundRect(rc, 4), fill);
        if (close) gc = Rgb(0xFF, 0xFF, 0xFF);
      }
      DrawGlyph(c.B(), rc, g, gc, 0.9);
    };
    auto& o = c.w.Object<TspDataSkinStdButton>(b.name);
    o.Hint = b.hint;
    o.Command = b.cmd;
    o.ActivePictureIndex = c.pic;
    o.SkinRectInAPicture = true;
    draw(o.SkinRect, St::Normal, false, b.glyph);
    draw(o.ActiveSkinRect, St::Hot, false, b.glyph);
    draw(o.DownRect, St::Down, false, b.glyph);
    draw(o.InActiveSkinRect, St::Normal, true, b.glyph);
    if (b.restore != b.glyph) {
      draw(o.RestoreRect, St::Normal, false, b.restore);
      draw(o.RestoreActiveRect, St::Hot, false, b.restore);
      draw(o.RestoreDownRect, St::Down, false, b.restore);
      draw(o.RestoreInActiveRect, St::Normal, true, b.restore);
    }
    o.Morphing = true;
    o.MorphKind = TMorphKind::mkDefault;
    if (!sys) {
      o.GlowLayerPictureIndex = b.cmd == TStdCommand::cmClose ? closeGlowPic : glowPic;
      o.GlowLayerMaskPictureIndex = glowMaskPic;
      // Offsets of 8 match the glow picture, which is the button size plus 8 on each side.
      o.GlowLayerOffsetX = 8;
      o.GlowLayerOffsetY = 8;
      o.GlowLayerAlphaBlendValue = 170;
    }
  }
  // The same buttons in the menu bar of a maximized child window.
  const struct { const char* name; TStdCommand cmd; Glyph g; } bar[] = {
      {"mmbclose", TStdCommand::cmClose, Glyph::Close}, {"mmbmin", TStdCommand::cmMinimize, Glyph::Minimize},
      {"mmbmax", TStdCommand::cmMaximize, Glyph::Restore}, {"mmbsysmenu", TStdCommand::cmSysMenu, Glyph::Menu}};
  for (const auto& b : bar) {
    auto& o = c.w.Object<TspDataSkinMainMenuBarButton>(b.name);
    o.Command = b.cmd;
    o.ActivePictureIndex = c.pic;
    o.SkinRectInAPicture = true;
    const St st[] = {St::Normal, St::Hot, St::Down};
    TRect* rc[] = {&o.SkinRect, &o.ActiveSkinRect, &o.DownRect};
    for (int i = 0; i < 3; ++i) {
      *rc[i] = Cell(c, 20, 18, p.Face);
      if (st[i] != St::Normal) ButtonFace(c, *rc[i], st[i], 3);
      DrawGlyph(c.B(), *rc[i], b.g, p.Text, 0.75);
    }
  }
}

// The popup menu item, the menu bar item and the main menu bar. The bar refers to the item and the
// four mmb buttons by name, so those names must stay as they are created here and in
// CaptionButtons.
void MenuRecords(Ctx& c) {
  const WindowPalette& p = c.p;
  auto& m = c.w.Object<TspDataSkinMenuItem>("menuitem");
  m.ActivePictureIndex = c.pic;
  m.SkinRectInAPicture = true;
  const int w = 120, h = 22;
  m.SkinRect = Cell(c, w, h, p.Window);
  m.ActiveSkinRect = Cell(c, w, h, p.Window);
  Fill(c.B(), m.ActiveSkinRect, RoundRect(m.ActiveSkinRect, 4, 1), p.Accent);
  m.ItemLO = 6;
  m.ItemRO = 6;
  // Text starts at 28, past the 16 x 16 image at 5 to 21. The divider is a 7-row cell with its
  // line on row 3, starting and ending 6 pixels in from the cell's edges.
  m.TextRct = TRect{28, 0, w - 12, h};
  m.ImageRct = TRect{5, 3, 21, 19};
  m.DividerRect = Cell(c, w, 7, p.Window);
  HLine(c.B(), m.DividerRect.Left + 6, m.DividerRect.Right - 6, m.DividerRect.Top + 3, Mix(Line(p), p.Window, 0.3));
  m.DividerLO = 6;
  m.DividerRO = 6;
  m.StretchEffect = true;
  m.DividerStretchEffect = true;
  Fonts(m.FontName, m.FontHeight, m.FontColor, p.WindowText);
  m.ActiveFontColor = ToColor(p.AccentText);
  m.UnEnabledFontColor = ToColor(Mix(p.WindowText, p.Window, 0.55));
  auto img = [&](TRect& rc, Glyph g, bool active) {
    rc = Cell(c, 16, 16, active ? p.Accent : p.Window);
    // Active images sit on the accent with accent text; the submenu arrow is drawn smaller.
    DrawGlyph(c.B(), rc, g, active ? p.AccentText : p.WindowText, g == Glyph::ArrowRight ? 0.7 : 0.9);
  };
  img(m.CheckImageRect, Glyph::Check, false);
  img(m.ActiveCheckImageRect, Glyph::Check, true);
  img(m.RadioImageRect, Glyph::Dot, false);
  img(m.ActiveRadioImageRect, Glyph::Dot, true);
  img(m.ArrowImageRect, Glyph::ArrowRight, false);
  img(m.ActiveArrowImageRect, Glyph::ArrowRight, true);

  // Items of the menu bar control.
  auto& bi = c.w.Object<TspDataSkinMainMenuBarItem>("menubaritem");
  bi.ActivePictureIndex = c.pic;
  bi.SkinRectInAPicture = true;
  // Three 40 x 22 cells: plain, a hot tint, and pressed on the accent.
  bi.SkinRect = Cell(c, 40, 22, p.Face);
  bi.ActiveSkinRect = Cell(c, 40, 22, p.Face);
  Fill(c.B(), bi.ActiveSkinRect, RoundRect(bi.ActiveSkinRect, 4, 1), Mix(p.Face, p.Accent, 0.18));
  bi.DownRect = Cell(c, 40, 22, p.Face);
  Fill(c.B(), bi.DownRect, RoundRect(bi.DownRect, 4, 1), p.Accent);
  bi.ItemLO = 6;
  bi.ItemRO = 6;
  bi.TextRct = TRect{8, 0, 32, 22};
  Fonts(bi.FontName, bi.FontHeight, bi.FontColor, p.Text);
  bi.ActiveFontColor = ToColor(p.Text);
  bi.DownFontColor = ToColor(p.AccentText);
  bi.UnEnabledFontColor = ToColor(Soft(p));
  bi.StretchEffect = true;

  auto& bar = c.w.Control<TspDataSkinMainMenuBar>("mainmenubar");
  bar.PictureIndex = c.pic;
  // The bar is a 60 x 24 face cell with a line on its bottom row; items sit in {2, 1, 58, 23}.
  bar.SkinRect = Cell(c, 60, 24, p.Face);
  HLine(c.B(), bar.SkinRect.Left, bar.SkinRect.Right, bar.SkinRect.Bottom - 1, Mix(Line(p), p.Face, 0.4));
  bar.ItemsRect = TRect{2, 1, 58, 23};
  bar.MenuBarItem = "menubaritem";
  bar.CloseButton = "mmbclose";
  bar.MinButton = "mmbmin";
  bar.MaxButton = "mmbmax";
  bar.SysMenuButton = "mmbsysmenu";
  bar.TrackMarkColor = ToColor(Soft(p));
  bar.TrackMarkActiveColor = ToColor(p.Accent);
  bar.StretchEffect = true;
}

// Caption tabs and the caption menu button. Tab kind 0 is the bare caption cell, used for normal
// and inactive; 1 is the hot tab, half mixed from caption to face; 2 is the pressed tab in the
// face colour with an accent strip. The tab shape runs 5 pixels below the cell to keep the bottom
// square.
void CaptionExtras(Ctx& c) {
  const WindowPalette& p = c.p;
  auto& t = c.w.Object<TspDataSkinCaptionTab>("captiontab");
  t.ActivePictureIndex = c.pic;
  t.SkinRectInAPicture = true;
  auto tab = [&](TRect& rc, int kind) {
    rc = Cell(c, 60, 24, p.Caption);
    if (kind == 0) return;
    const Shape sh = RoundRect(rc.Left, rc.Top, rc.Right, rc.Bottom + 5, 5);
    Fill(c.B(), rc, sh, kind == 2 ? p.Face : Mix(p.Caption, p.Face, 0.5));
    if (kind == 2) FillRect(c.B(), TRect{rc.Left + 4, rc.Top, rc.Right - 4, rc.Top + 2}, p.Accent);
  };
  tab(t.SkinRect, 0);
  tab(t.ActiveSkinRect, 1);
  tab(t.DownRect, 2);
  tab(t.InActiveSkinRect, 0);
  t.LeftOffset = 8;
  t.RightOffset = 8;
  t.TopPosition = -1;
  t.ClRect = TRect{6, 2, 54, 24};
  Fonts(t.FontName, t.FontHeight, t.FontColor, p.CaptionText);
  t.ActiveFontColor = t.FontColor;
  t.DownFontColor = ToColor(p.Text);

  auto& m = c.w.Object<TspDataSkinCaptionMenuButton>("captionmenubutton");
  m.ActivePictureIndex = c.pic;
  m.SkinRectInAPicture = true;
  // Four cells: normal, hot and pressed on the caption colour, then inactive on the inactive
  // caption colour; only hot and pressed get a fill.
  const St st[] = {St::Normal, St::Hot, St::Down, St::Normal};
  TRect* rc[] = {&m.SkinRect, &m.ActiveSkinRect, &m.DownRect, &m.InActiveSkinRect};
  for (int i = 0; i < 4; ++i) {
    *rc[i] = Cell(c, 60, 22, i == 3 ? p.CaptionInactive : p.Caption);
    if (st[i] != St::Normal)
      Fill(c.B(), *rc[i], RoundRect(*rc[i], 4), Mix(p.Caption, p.Dark ? Rgb(255, 255, 255) : Rgb(0, 0, 0), st[i] == St::Hot ? 0.1 : 0.2));
  }
  m.LeftOffset = 6;
  m.RightOffset = 6;
  m.TopPosition = 4;
  m.ClRect = TRect{4, 0, 56, 22};
  Fonts(m.FontName, m.FontHeight, m.FontColor, p.CaptionText);
  m.ActiveFontColor = m.DownFontColor = m.FontColor;
  m.InActiveFontColor = ToColor(p.CaptionTextInactive);
}

// Draws the kW x kH window frame: border colour, caption shade in the rounded outline, the client
// fill from row kCap+1, the frame line, and a light line on the outline. With a menu strip the
// client fill still starts at kCap+1; only a separator at row kCap+menuStrip-1 is added, e.g. row
// 53 for a 24-row strip.
void Frame(TBitmap& b, const WindowPalette& p, bool active, int menuStrip) {
  b.Fill(p.Border);
  const TRect all{0, 0, kW, kH};
  const Shape outer = RoundRect(0, 0, kW, kH, 8);
  const Argb cap = active ? p.Caption : p.CaptionInactive;
  Fill(b, all, Inset(outer, 1), CaptionShade(p, active, 0));
  // Client area with a crisp one-pixel edge; a menu band above it when asked for.
  const int top = kCap + menuStrip;
  FillRect(b, TRect{kB, kCap + 1, kW - kB, kH - kB}, p.Face);
  if (menuStrip > 0) HLine(b, kB, kW - kB, top - 1, Mix(Line(p), p.Face, 0.4));
  FrameRect(b, TRect{kB - 1, kCap, kW - kB + 1, kH - kB + 1}, Mix(cap, p.Border, 0.45));
  // Top light line.
  Fill(b, all, Outline(Inset(outer, 1), 1.0), p.Dark ? Lighter(cap, 0.12) : Rgb(255, 255, 255), p.Dark ? 0.6 : 0.8);
}

}  // namespace

// The main menu item for forms that show their menu in the frame: the same three 40 x 22 cells and
// colours as menubaritem, under the name MAINMENUITEM. BuildWindowSkin adds it only when there is
// a menu strip.
void MainMenuItemRecord(Ctx& c) {
  const WindowPalette& p = c.p;
  auto& mi = c.w.Object<TspDataSkinMainMenuItem>("MAINMENUITEM");
  mi.ActivePictureIndex = c.pic;
  mi.SkinRectInAPicture = true;
  mi.SkinRect = Cell(c, 40, 22, p.Face);
  mi.ActiveSkinRect = Cell(c, 40, 22, p.Face);
  Fill(c.B(), mi.ActiveSkinRect, RoundRect(mi.ActiveSkinRect, 4, 1), Mix(p.Face, p.Accent, 0.18));
  mi.DownRect = Cell(c, 40, 22, p.Face);
  Fill(c.B(), mi.DownRect, RoundRect(mi.DownRect, 4, 1), p.Accent);
  mi.ItemLO = 6;
  mi.ItemRO = 6;
  mi.TextRct = TRect{8, 0, 32, 22};
  Fonts(mi.FontName, mi.FontHeight, mi.FontColor, p.Text);
  mi.ActiveFontColor = ToColor(p.Text);
  mi.DownFontColor = ToColor(p.AccentText);
  mi.UnEnabledFontColor = ToColor(Soft(p));
}

namespace {

// The popup menu frame in its picture and mask.
void PopupFrame(TspSkinContent& d, const WindowPalette& p, int popupPic, int popupMaskPic) {
  // A 40 x 40 picture: border colour outside, window colour inset one pixel in a radius-6 shape.
  // The mask comes from the same shape, so the corners are cut. Corner points are 8 in and items 4
  // in.
  const int s = 40;
  TBitmap pop(s, s, platform::TPixelFormat::pf32bit);
  pop.Fill(p.Border);
  const Shape sh = RoundRect(0, 0, s, s, 6);
  Fill(pop, TRect{0, 0, s, s}, Inset(sh, 1), p.Window);
  pop.SetPixelFormat(platform::TPixelFormat::pf24bit);
  *d.ActivePictures[size_t(popupPic)] = std::move(pop);
  *d.ActivePictures[size_t(popupMaskPic)] = MaskFrom(s, s, sh);
  auto& pw = d.PopupWindow;
  pw.WindowPictureIndex = popupPic;
  pw.MaskPictureIndex = popupMaskPic;
  pw.LTPoint = TPoint{8, 8};
  pw.RTPoint = TPoint{s - 8, 8};
  pw.LBPoint = TPoint{8, s - 8};
  pw.RBPoint = TPoint{s - 8, s - 8};
  pw.ItemsRect = TRect{4, 4, s - 4, s - 4};
  pw.ScrollMarkerColor = ToColor(Soft(p));
  pw.ScrollMarkerActiveColor = ToColor(p.Accent);
  pw.LeftStretch = pw.RightStretch = pw.TopStretch = pw.BottomStretch = pw.StretchEffect = true;
}

// The hint window in its picture and mask.
void HintFrame(TspSkinContent& d, const WindowPalette& p, int hintPic, int hintMaskPic) {
  const int hw = 40, hh = 28;
  // A zero p.Hint means no hint colour is set. The fill, the border and the text colour below then
  // come from the palette's light or dark default.
  const Argb bg = p.Hint ? p.Hint : p.Dark ? Rgb(0x38, 0x3C, 0x43) : Rgb(0xFF, 0xFD, 0xF2);
  TBitmap hint(hw, hh, platform::TPixelFormat::pf32bit);
  hint.Fill(p.Hint ? p.Border : p.Dark ? Rgb(0x10, 0x11, 0x13) : Rgb(0xB4, 0xAC, 0x90));
  const Shape sh = RoundRect(0, 0, hw, hh, 5);
  Fill(hint, TRect{0, 0, hw, hh}, Inset(sh, 1), bg);
  hint.SetPixelFormat(platform::TPixelFormat::pf24bit);
  *d.ActivePictures[size_t(hintPic)] = std::move(hint);
  *d.ActivePictures[size_t(hintMaskPic)] = MaskFrom(hw, hh, sh);
  auto& h = d.HintWindow;
  h.WindowPictureIndex = hintPic;
  h.MaskPictureIndex = hintMaskPic;
  h.LTPoint = TPoint{8, 8};
  h.RTPoint = TPoint{hw - 8, 8};
  h.LBPoint = TPoint{8, hh - 8};
  h.RBPoint = TPoint{hw - 8, hh - 8};
  h.ClRect = TRect{6, 4, hw - 6, hh - 4};
  h.FontName = "Tahoma";
  h.FontHeight = 12;
  h.FontColor = ToColor(p.Hint ? p.HintText : p.Dark ? Rgb(0xF2, 0xF3, 0xF5) : Rgb(0x30, 0x2C, 0x20));
  h.LeftStretch = h.RightStretch = h.TopStretch = h.BottomStretch = h.StretchEffect = true;
}

}  // namespace

// The plain window skin, without a menu strip.
void BuildWindowSkin(SkinWriter& w, const WindowPalette& p) { BuildWindowSkin(w, p, 0); }

// Adds only the menu records, the popup frame and the hint to a writer that may already hold
// pictures. The sheet gets its own index, the other pictures are added after it, and the sheet is
// finished only after MenuRecords has drawn every cell.
void BuildMenuAndHintSkin(SkinWriter& w, const WindowPalette& p) {
  TspSkinContent& d = w.Content();
  const std::string& x = p.Prefix;
  const int sheetPic = w.AddPicture(x + "menus.bmp", TBitmap());
  const int popupPic = w.AddPicture(x + "popup.bmp", TBitmap());
  const int popupMaskPic = w.AddPicture(x + "popupmask.bmp", TBitmap());
  const int hintPic = w.AddPicture(x + "hint.bmp", TBitmap());
  const int hintMaskPic = w.AddPicture(x + "hintmask.bmp", TBitmap());
  Ctx c{w, p, Sheet(256, p.Window), sheetPic, {}};
  MenuRecords(c);
  PopupFrame(d, p, popupPic, popupMaskPic);
  HintFrame(d, p, hintPic, hintMaskPic);
  *d.ActivePictures[size_t(sheetPic)] = c.sheet.Finish();
}

// Builds the complete window skin into the writer; menuStrip is the height of a menu band under
// the caption, 0 for none. The records, and Generate in ProgramSkins, take the control sheet as
// picture 0, so the writer must hold no pictures yet.
void BuildWindowSkin(SkinWriter& w, const WindowPalette& p, int menuStrip) {
  TspSkinContent& d = w.Content();
  d.SkinName = p.SkinName;
  d.SkinAuthor = "Velvora developers";
  d.SkinComments = "Window and control skin drawn by the Velvora skin generator";
  const std::string& x = p.Prefix;

  // Picture indices, in the order they are added.
  Ctx c{w, p, Sheet(512, p.Face), 0, {}};
  w.AddPicture(x + "controls.bmp", TBitmap());
  const int glowPic = w.AddPicture(x + "glow.bmp", TBitmap());
  const int closeGlowPic = w.AddPicture(x + "closeglow.bmp", TBitmap());
  const int glowMaskPic = w.AddPicture(x + "glowmask.bmp", TBitmap());
  const int shadowPic = w.AddPicture(x + "shadow.bmp", TBitmap());
  const int shadowMaskPic = w.AddPicture(x + "shadowmask.bmp", TBitmap());
  const int popupPic = w.AddPicture(x + "popup.bmp", TBitmap());
  const int popupMaskPic = w.AddPicture(x + "popupmask.bmp", TBitmap());
  const int hintPic = w.AddPicture(x + "hint.bmp", TBitmap());
  const int hintMaskPic = w.AddPicture(x + "hintmask.bmp", TBitmap());
  // The dark backdrop is named .jpg, so SkinWriter::Write stores it as JPEG.
  const int bgPic = w.AddPicture(x + (p.Dark ? "backdrop.jpg" : "backdrop.bmp"), TBitmap());

  // Frame.
  d.Picture = TBitmap(kW, kH, platform::TPixelFormat::pf32bit);
  Frame(d.Picture, p, true, menuStrip);
  d.InActivePicture = TBitmap(kW, kH, platform::TPixelFormat::pf32bit);
  Frame(d.InActivePicture, p, false, menuStrip);
  d.Mask = MaskFrom(kW, kH, RoundRect(0, 0, kW, kH, 8));
  d.Picture.SetPixelFormat(platform::TPixelFormat::pf24bit);
  d.InActivePicture.SetPixelFormat(platform::TPixelFormat::pf24bit);
  d.PictureName = x + "frame.bmp";
  d.InActivePictureName = x + "inactive.bmp";
  d.MaskName = x + "mask.bmp";
  // The corner pieces are 80 wide on each side; the top ones run down to row 60 and the bottom
  // ones start 40 above the bottom.
  d.LTPoint = TPoint{80, 60};
  d.RTPoint = TPoint{kW - 80, 60};
  d.LBPoint = TPoint{80, kH - 40};
  d.RBPoint = TPoint{kW - 80, kH - 40};
  // The client starts below the caption and any strip: row 31 without a strip, row 55 with 24
  // rows. The menu rect then covers rows 31 to 53, just above the separator that Frame drew on row
  // 53.
  d.ClRect = TRect{kB, kCap + menuStrip + 1, kW - kB, kH - kB};
  if (menuStrip > 0) d.MainMenuRect = TRect{kB + 1, kCap + 1, kW - kB - 1, kCap + 1 + 22};
  d.MaskRectArea = TRect{10, 10, kW - 10, kH - 10};
  d.TopStretch = d.LeftStretch = d.RightStretch = d.BottomStretch = true;
  d.StretchEffect = true;
  d.CaptionRect = TRect{6, 2, kW - 6, kCap - 1};
  // Caption buttons in the top right, {160, 5, 314, 25}: rows 5 to 25, the rows for which
  // CaptionButtons draws their shade.
  d.ButtonsRect = TRect{kW - 160, 5, kW - 6, 5 + kCapBtnH};
  d.ButtonsOffset = 2;
  d.BorderW = 4;
  d.FormMinWidth = 200;
  // At least the caption, the strip and 10 rows: 40 or 64 pixels.
  d.FormMinHeight = kCap + menuStrip + 10;
  d.BGPictureIndex = bgPic;
  d.InActiveEffect = TspInActiveEffect::ieBrightness;

  {  // caption text
    auto& cap = w.Object<TspDataSkinCaption>("caption");
    cap.SkinRect = TRect{6, 1, kW - 6, kCap};
    cap.TextRct = TRect{6, 0, kW - 18, kCap - 1};
    cap.FontName = "Tahoma";
    cap.FontHeight = 14;
    cap.FontStyle = platform::fsBold;
    cap.ActiveFontColor = ToColor(p.CaptionText);
    cap.FontColor = ToColor(p.CaptionTextInactive);
    cap.Alignment = platform::TAlignment::taLeftJustify;
    cap.DefaultCaption = true;
  }
  // Each painter below takes sheet cells in call order, so reordering moves pictures on the sheet
  // but does not change how they look.
  CaptionButtons(c, glowPic, glowMaskPic, closeGlowPic);
  MenuRecords(c);
  if (menuStrip > 0) MainMenuItemRecord(c);
  CaptionExtras(c);

  // Control skins. Push buttons first: the names of every program.
  for (const char* n : {"button", "resizebutton", "resizetoolbutton", "toolbutton", "bigtoolbutton", "mainbutton",
                        "toolmenubutton", "bottombutton1", "bottombutton2", "bottombutton3"})
    PushButton(c, n, 60, 24);
  const struct { const char* name; Glyph g; } glyphButtons[] = {
      {"playbutton", Glyph::Play},          {"pausebutton", Glyph::Pause},        {"stopbutton", Glyph::Stop},
      {"priorbutton", Glyph::Prev},         {"nextbutton", Glyph::Next},          {"rewindleftbutton", Glyph::ArrowLeft},
      {"rewindrightbutton", Glyph::ArrowRight}, {"startgrabbutton", Glyph::Play}, {"stopgrabbutton", Glyph::Stop},
      {"topbutton1", Glyph::Menu},          {"topbutton2", Glyph::Maximize},      {"topbutton3", Glyph::Dot},
      {"topbutton4", Glyph::Restore},       {"editbutton", Glyph::ArrowDown},     {"combobutton", Glyph::ArrowDown}};
  // Glyph buttons are 32 x 26 with radius 5; buttons with the same glyph share pictures through
  // PushButton's cache.
  for (const auto& g : glyphButtons) PushButton(c, g.name, 32, 26, &g.g, 5);
  for (const char* n : {"header", "lvheader"}) {
    // Headers use radius 1 and a plain font style.
    auto& h = PushButton(c, n, 60, 22, nullptr, 1);
    h.FontStyle = 0;
  }
  // Labels.
  {
    auto& l = w.Control<TspDataSkinLabelControl>("label");
    l.PictureIndex = c.pic;
    l.SkinRect = Cell(c, 20, 20, p.Face);
    Nine(l, 20, 20, 2);
    Fonts(l.FontName, l.FontHeight, l.FontColor, p.Text);
    auto& h = w.Control<TspDataSkinLabelControl>("menuheader");
    h.PictureIndex = c.pic;
    // menuheader is a tinted 40 x 20 strip with a line on its bottom row and bold text mixed
    // toward the accent; stdlabel gets fonts only and no picture.
    h.SkinRect = Cell(c, 40, 20, p.Dark ? Lighter(p.Face, 0.05) : Darker(p.Face, 0.04));
    HLine(c.B(), h.SkinRect.Left, h.SkinRect.Right, h.SkinRect.Bottom - 1, Line(p));
    Nine(h, 40, 20, 3);
    Fonts(h.FontName, h.FontHeight, h.FontColor, Mix(p.Text, p.Accent, 0.35));
    h.FontStyle = platform::fsBold;
    auto& s = w.Control<TspDataSkinStdLabelControl>("stdlabel");
    Fonts(s.FontName, s.FontHeight, s.FontColor, p.Text);
    s.ActiveFontColor = ToColor(p.Accent);
  }
  // Panels.
  Panel(c, "panel", p.Face, true, 4);
  Panel(c, "panel2", p.Window, true, 3);
  Panel(c, "displaypanel", p.Dark ? Darker(p.Window, 0.2) : Mix(p.Window, p.Accent, 0.06), true, 6);
  Panel(c, "statuspanel", p.Face, true, 3);
  Panel(c, "statusbar", p.Dark ? Darker(p.Face, 0.12) : Darker(p.Face, 0.04), false, 0);
  Panel(c, "resizetoolpanel", p.Face, true, 5);
  {
    auto& g = w.Control<TspDataSkinPanelControl>("groupbox");
    g.PictureIndex = c.pic;
    g.SkinRect = Cell(c, 40, 40, p.Face);
    // The group box outline starts 8 rows down, so the bold caption in rows 0 to 17 sits across
    // its top line; margin 12 keeps the corners and the caption whole.
    Fill(c.B(), TRect{g.SkinRect.Left, g.SkinRect.Top + 8, g.SkinRect.Right, g.SkinRect.Bottom},
         Outline(RoundRect(g.SkinRect.Left, g.SkinRect.Top + 8, g.SkinRect.Right, g.SkinRect.Bottom, 4), 1.0), Line(p));
    Nine(g, 40, 40, 12);
    g.ClRect = TRect{6, 18, 34, 34};
    g.CaptionRect = TRect{8, 0, 32, 17};
    g.Alignment = platform::TAlignment::taLeftJustify;
    Fonts(g.FontName, g.FontHeight, g.FontColor, p.Text);
    g.FontStyle = platform::fsBold;
  }
  // Check and radio boxes.
  CheckRadio(c, "checkbox", false, p.Face, p.Text);
  CheckRadio(c, "radiobox", true, p.Face, p.Text);
  CheckRadio(c, "listcheckbox", false, p.Window, p.WindowText);
  // Track bars, scroll bars, gauges, slider.
  Track(c, "trackbar", true);
  Track(c, "vtrackbar", true);
  for (const char* n : {"htrackbar", "postrackbar", "volumebar", "positionbar"}) Track(c, n, false);
  ScrollBar(c, "vscrollbar", true);
  ScrollBar(c, "hscrollbar", false);
  ScrollBar(c, "bothhscrollbar", false);
  Gauge(c, "gauge", false);
  Gauge(c, "maingauge", false);
  Gauge(c, "vgauge", true);
  {
    auto& s = w.Control<TspDataSkinSlider>("slider");
    s.PictureIndex = c.pic;
    s.HRulerRect = Cell(c, 60, 8, p.Face);
    Fill(c.B(), s.HRulerRect, RoundRect(s.HRulerRect, 3, 1), Line(p));
    // Thumbs: the normal state on the left, the active one on the right.
    s.HThumbRect = Cell(c, 24, 18, p.Face);
    ButtonFace(c, TRect{s.HThumbRect.Left, s.HThumbRect.Top, s.HThumbRect.Left + 12, s.HThumbRect.Bottom}, St::Normal, 3);
    ButtonFace(c, TRect{s.HThumbRect.Left + 12, s.HThumbRect.Top, s.HThumbRect.Right, s.HThumbRect.Bottom}, St::Hot, 3);
    s.VRulerRect = Cell(c, 8, 60, p.Face);
    Fill(c.B(), s.VRulerRect, RoundRect(s.VRulerRect, 3, 1), Line(p));
    s.VThumbRect = Cell(c, 36, 12, p.Face);
    ButtonFace(c, TRect{s.VThumbRect.Left, s.VThumbRect.Top, s.VThumbRect.Left + 18, s.VThumbRect.Bottom}, St::Normal, 3);
    ButtonFace(c, TRect{s.VThumbRect.Left + 18, s.VThumbRect.Top, s.VThumbRect.Right, s.VThumbRect.Bottom}, St::Hot, 3);
    s.EdgeSize = 3;
    s.BGColor = ToColor(p.Face);
    s.PointsColor = ToColor(Soft(p));
  }
  // Edits.
  Edit(c, "edit", false, Glyph::ArrowDown);
  Edit(c, "buttonedit", true, Glyph::Menu);
  Edit(c, "searchedit", true, Glyph::Search);
  {
    auto& m = w.Control<TspDataSkinMemoControl>("memo");
    m.PictureIndex = c.pic;
    m.SkinRect = Cell(c, 60, 60, p.Face);
    BoxFace(c, m.SkinRect, false, p.Window);
    m.ActiveSkinRect = Cell(c, 60, 60, p.Face);
    BoxFace(c, m.ActiveSkinRect, true, p.Window);
    Nine(m, 60, 60, 4);
    m.ClRect = TRect{3, 3, 57, 57};
    Fonts(m.FontName, m.FontHeight, m.FontColor, p.WindowText);
    m.ActiveFontColor = m.FontColor;
    m.DisabledFontColor = ToColor(Mix(p.WindowText, p.Window, 0.5));
    m.BGColor = ToColor(p.Window);
    m.ActiveBGColor = ToColor(p.Window);
  }
  {
    auto& s = w.Control<TspDataSkinSpinEditControl>("spinedit");
    s.PictureIndex = c.pic;
    s.SkinRect = Cell(c, 80, 22, p.Face);
    BoxFace(c, s.SkinRect, false, p.Window);
    s.ActiveSkinRect = Cell(c, 80, 22, p.Face);
    BoxFace(c, s.ActiveSkinRect, true, p.Window);
    Nine(s, 80, 22, 4);
    // Text stops at 60, which leaves the right 20 pixels of the 80-wide box for the 16-wide
    // up-down buttons.
    s.ClRect = TRect{4, 3, 60, 19};
    Fonts(s.FontName, s.FontHeight, s.FontColor, p.WindowText);
    s.ActiveFontColor = s.FontColor;
    s.DisabledFontColor = ToColor(Mix(p.WindowText, p.Window, 0.5));
    UpDownButtons(c, &s.UpButtonRect, &s.ActiveUpButtonRect, &s.DownUpButtonRect, &s.DownButtonRect, &s.ActiveDownButtonRect,
                  &s.DownDownButtonRect, false);
  }
  for (const char* n : {"hupdown", "vupdown"}) {
    // The first letter picks the direction: hupdown is 24 x 16 and holds two 12 x 16 buttons side
    // by side, while vupdown is 16 x 20 and holds two 16 x 10 buttons stacked.
    const bool h = n[0] == 'h';
    auto& u = w.Control<TspDataSkinUpDownControl>(n);
    u.PictureIndex = c.pic;
    u.SkinRect = Cell(c, h ? 24 : 16, h ? 16 : 20, p.Face);
    Nine(u, u.SkinRect.Width(), u.SkinRect.Height(), 2);
    UpDownButtons(c, &u.UpButtonRect, &u.ActiveUpButtonRect, &u.DownUpButtonRect, &u.DownButtonRect, &u.ActiveDownButtonRect,
                  &u.DownDownButtonRect, h);
  }
  // Lists.
  ListBox(c, w.Control<TspDataSkinListBox>("listbox"), false);
  ListBox(c, w.Control<TspDataSkinListBox>("listbox2"), false);
  ListBox(c, w.Control<TspDataSkinListBox>("filelistbox"), false);
  ListBox(c, w.Control<TspDataSkinListBox>("captionlistbox"), true);
  for (const char* n : {"checklistbox", "captionchecklistbox"}) {
    auto& l = w.Control<TspDataSkinCheckListBox>(n);
    // Only captionchecklistbox starts with "ca", so only it gets the caption band.
    ListBox(c, l, n[0] == 'c' && n[1] == 'a');
    // The check images are allocated and drawn directly on the window colour, like those of
    // listcheckbox.
    l.CheckImageRect = c.sheet.Alloc(16, 16);
    CheckBoxImage(c, l.CheckImageRect, false, true, false, true, false, p.Window);
    l.UnCheckImageRect = c.sheet.Alloc(16, 16);
    CheckBoxImage(c, l.UnCheckImageRect, false, false, false, true, false, p.Window);
    l.ItemCheckRect = TRect{2, 2, 18, 18};
  }
  {
    auto& cb = w.Control<TspDataSkinComboBox>("combobox");
    cb.PictureIndex = c.pic;
    cb.SkinRect = Cell(c, 80, 22, p.Face);
    // The combo box is drawn as a raised button in its normal and hot states, not as a sunken box.
    ButtonFace(c, cb.SkinRect, St::Normal);
    cb.ActiveSkinRect = Cell(c, 80, 22, p.Face);
    ButtonFace(c, cb.ActiveSkinRect, St::Hot);
    Nine(cb, 80, 22, 5);
    cb.ClRect = TRect{5, 3, 60, 19};
    ListItems(c, cb);
    // Replaces the window-text colour that ListItems set with the text colour used on the face.
    cb.FontColor = ToColor(p.Text);
    // Refers to the listbox record by name.
    cb.ListBoxName = "listbox";
    const St st[] = {St::Normal, St::Hot, St::Down, St::Disabled};
    TRect* rc[] = {&cb.ButtonRect, &cb.ActiveButtonRect, &cb.DownButtonRect, &cb.UnEnabledButtonRect};
    for (int i = 0; i < 4; ++i) {
      *rc[i] = Cell(c, 18, 18, p.Face);
      if (st[i] == St::Down) Fill(c.B(), *rc[i], RoundRect(*rc[i], 3), Mix(p.Face, p.Accent, 0.3));
      DrawGlyph(c.B(), *rc[i], Glyph::ArrowDown, st[i] == St::Disabled ? Soft(p) : st[i] == St::Hot ? p.Accent : p.Text, 0.8);
    }
    cb.ItemStretchEffect = cb.FocusItemStretchEffect = true;
  }
  TabControl(c, "tab");
  {
    auto& lv = w.Control<TspDataSkinListView>("listview");
    Fonts(lv.FontName, lv.FontHeight, lv.FontColor, p.WindowText);
    lv.BGColor = ToColor(p.Window);
  }

  PopupFrame(d, p, popupPic, popupMaskPic);
  HintFrame(d, p, hintPic, hintMaskPic);
  // Shadow around the form.
  {
    // Shadow layer: a black 100 x 100 picture with a grey mask. The form shape sits S = 14 in,
    // shifted 2 rows down (rows 12 to 88), and the mask feathers it over 14 pixels.
    const int S = 14, s = 100;
    TBitmap shadow(s, s, platform::TPixelFormat::pf32bit);
    shadow.Fill(Rgb(0, 0, 0));
    shadow.SetPixelFormat(platform::TPixelFormat::pf24bit);
    *d.ActivePictures[size_t(shadowPic)] = std::move(shadow);
    // Opaque where the form is, fading to nothing over S pixels; a little deeper below.
    const Shape form = RoundRect(S, S - 2, s - S, s - S + 2, 8);
    TBitmap mask = AlphaMaskFrom(s, s, form, S);
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x) {
        // Scales the mask so that full cover gives 120 of 255: 255 gives 120, 128 gives 60, and 0
        // stays 0.
        const int g = int(mask.Pixel(x, y) & 0xFF) * 120 / 255;
        mask.SetPixel(x, y, Rgb(g, g, g));
      }
    *d.ActivePictures[size_t(shadowMaskPic)] = std::move(mask);
    auto& l = d.LayerFrame;
    l.PictureIndex = shadowPic;
    l.MaskPictureIndex = shadowMaskPic;
    l.InActivePictureIndex = shadowPic;
    l.InActiveMaskPictureIndex = shadowMaskPic;
    l.LTPoint = TPoint{40, 40};
    l.RTPoint = TPoint{s - 40, 40};
    l.LBPoint = TPoint{40, s - 40};
    l.RBPoint = TPoint{s - 40, s - 40};
    // The form area inside the shadow is {14, 14, 86, 86}; the corner points are 40 in.
    l.ClRect = TRect{S, S, s - S, s - S};
    l.AlphaBlendValue = 255;
    l.InActiveAlphaBlendValue = 170;
  }
  // Glow behind caption buttons.
  {
    // The glow is 44 x 36, the button plus 8 on each side. Its mask is the button's rounded rect
    // at (8, 8), feathered over 8 pixels, and one bitmap is filled first for the accent glow and
    // then for the close glow.
    const int gw = kCapBtnW + 16, gh = kCapBtnH + 16;
    TBitmap glow(gw, gh, platform::TPixelFormat::pf24bit);
    glow.Fill(p.Accent);
    *d.ActivePictures[size_t(glowPic)] = glow;
    glow.Fill(p.Close);
    *d.ActivePictures[size_t(closeGlowPic)] = glow;
    *d.ActivePictures[size_t(glowMaskPic)] = AlphaMaskFrom(gw, gh, RoundRect(8, 8, 8 + kCapBtnW, 8 + kCapBtnH, 5), 8);
  }
  // Client background: a quiet vertical shade of the face colour.
  {
    TBitmap bg(64, 256, platform::TPixelFormat::pf32bit);
    // The fill shape is larger than the bitmap, so every pixel gets the gradient.
    Fill(bg, TRect{0, 0, 64, 256}, RoundRect(-10, -10, 80, 270, 0), VGradient(0, 256, p.Dark ? Lighter(p.Face, 0.04) : Lighter(p.Face, 0.5), p.Face));
    bg.SetPixelFormat(platform::TPixelFormat::pf24bit);
    *d.ActivePictures[size_t(bgPic)] = std::move(bg);
  }
  *d.ActivePictures[0] = c.sheet.Finish();

  // Palette colours handed on as the skin's system colours.
  auto& k = d.SkinColors;
  k.cBtnFace = ToColor(p.Face);
  k.cBtnText = ToColor(p.Text);
  k.cWindow = ToColor(p.Window);
  k.cWindowText = ToColor(p.WindowText);
  k.cHighLight = ToColor(p.Accent);
  k.cHighLightText = ToColor(p.AccentText);
  k.cBtnHighLight = ToColor(p.Dark ? Lighter(p.Face, 0.15) : Rgb(255, 255, 255));
  k.cBtnShadow = ToColor(Line(p));
  k.c3DLight = ToColor(p.Dark ? Lighter(p.Face, 0.08) : Lighter(p.Face, 0.5));
  k.c3DDkShadow = ToColor(p.Border);
}

// Linen with a 24-row menu band and the MAINMENUITEM record, written to out/linen-menustrip.
GeneratedSkin GenerateMenuStripSkin(const std::string& out) {
  const WindowPalette p = LinenPalette();
  SkinWriter w;
  BuildWindowSkin(w, p, 24);
  const fs::path dir = fs::path(out) / "linen-menustrip";
  w.Write(dir.string(), "skin.ini");
  GeneratedSkin g{p.SkinName, (dir / "skin.ini").string(), (fs::path(out) / "linen-menustrip.skn").string()};
  w.WritePacked(g.Packed);
  return g;
}

// Any variant other than 0 gives Graphite.
GeneratedSkin GenerateWindowSkin(const std::string& out, int variant) {
  const WindowPalette p = variant == 0 ? LinenPalette() : GraphitePalette();
  SkinWriter w;
  BuildWindowSkin(w, p);
  const std::string folder = variant == 0 ? "linen" : "graphite";
  const fs::path dir = fs::path(out) / folder;
  w.Write(dir.string(), "skin.ini");
  GeneratedSkin g{p.SkinName, (dir / "skin.ini").string(), (fs::path(out) / (folder + ".skn")).string()};
  w.WritePacked(g.Packed);
  return g;
}

// Starts from the Linen window skin, then replaces its shadow layer frame with a full layered
// border and gives the caption buttons alpha masks. Only the definition is written; there is no
// packed file, so Packed is empty.
GeneratedSkin GenerateFullBorderWindowSkin(const std::string& out) {
  const WindowPalette p = LinenPalette();
  SkinWriter w;
  BuildWindowSkin(w, p);
  TspSkinContent& d = w.Content();
  d.SkinName = "Linen Glass";
  // The frame picture: a rounded body with the caption shade on top, a 4-pixel edge round the
  // form and a soft shadow of M pixels outside it.
  constexpr int sw = 140, sh = 120, M = 8, b = 4;
  const TRect cl{M + b, M + kCap, sw - M - b, sh - M - b};
  const Shape body = RoundRect(M, M, sw - M, sh - M, 8);
  auto frame = [&](bool active) {
    TBitmap f(sw, sh, platform::TPixelFormat::pf32bit);
    f.Fill(Rgb(0, 0, 0));
    const TRect all{0, 0, sw, sh};
    const Argb cap = active ? p.Caption : p.CaptionInactive;
    // The caption shade starts at row M, the body's top.
    Fill(f, all, body, CaptionShade(p, active, M));
    FillRect(f, cl, p.Face);
    FrameRect(f, TRect{cl.Left - 1, cl.Top - 1, cl.Right + 1, cl.Bottom + 1}, Mix(cap, p.Border, 0.45));
    Fill(f, all, Outline(Inset(body, 1), 1.0), Rgb(255, 255, 255), 0.8);
    f.SetPixelFormat(platform::TPixelFormat::pf24bit);
    return f;
  };
  // Combined mask: the body's crisp cover plus a soft shadow outside it of up to 110 of 255. With
  // a = cover + (255 - cover) * soft / 255, the value inside the body is 255; where cover is 0 and
  // the shadow is 128, soft is 55 and a is 55.
  TBitmap mask = AlphaMaskFrom(sw, sh, body, 1.0);
  const TBitmap shadow = AlphaMaskFrom(sw, sh, body, M);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) {
      const int cover = int(mask.Pixel(x, y) & 0xFF), soft = int(shadow.Pixel(x, y) & 0xFF) * 110 / 255;
      const int a = cover + (255 - cover) * soft / 255;
      mask.SetPixel(x, y, Rgb(a, a, a));
    }
  // Added after the eleven window skin pictures, so these take indices 11 to 13 and the button
  // masks 14 to 16.
  const int framePic = w.AddPicture("glassframe.bmp", frame(true));
  const int inactivePic = w.AddPicture("glassinactive.bmp", frame(false));
  const int frameMaskPic = w.AddPicture("glassmask.bmp", std::move(mask));
  auto& l = d.LayerFrame;
  // Clears the shadow layer that BuildWindowSkin set, so none of its fields carry over.
  l = engine::TspDataSkinLayerFrame{};
  l.PictureIndex = framePic;
  l.MaskPictureIndex = frameMaskPic;
  l.InActivePictureIndex = inactivePic;
  l.InActiveMaskPictureIndex = frameMaskPic;
  // Corner pieces are 30 wide, split at the client's top and bottom rows, 38 and 108.
  l.LTPoint = TPoint{30, cl.Top};
  l.RTPoint = TPoint{sw - 30, cl.Top};
  l.LBPoint = TPoint{30, cl.Bottom};
  l.RBPoint = TPoint{sw - 30, cl.Bottom};
  l.ClRect = cl;
  l.BorderRect = TRect{M, M, sw - M, sh - M};
  l.HitTestRect = l.BorderRect;
  l.HitTestEnable = true;
  l.HitTestSize = 4;
  // Hit-test corners sit 10 pixels inside the border rect.
  l.HitTestLTPoint = TPoint{M + 10, M + 10};
  l.HitTestRTPoint = TPoint{sw - M - 10, M + 10};
  l.HitTestLBPoint = TPoint{M + 10, sh - M - 10};
  l.HitTestRBPoint = TPoint{sw - M - 10, sh - M - 10};
  l.FullBorder = true;
  l.FullStretch = true;
  // The caption bar below the top sizing band; buttons and the system-menu button in its
  // middle row.
  l.CaptionRect = TRect{cl.Left, M + 4, cl.Right, cl.Top};
  l.ButtonsTopOffset = M + 5;
  l.SysButtonTopOffset = M + 5;
  l.AlphaBlendValue = 255;
  l.InActiveAlphaBlendValue = 255;
  // Caption buttons with rounded alpha edges.
  const int buttonMaskPic = w.AddPicture("glassbutton.bmp", AlphaMaskFrom(kCapBtnW, kCapBtnH, RoundRect(0, 0, kCapBtnW, kCapBtnH, 4), 1.0));
  const int sysMaskPic = w.AddPicture("glasssysbutton.bmp", AlphaMaskFrom(22, kCapBtnH, RoundRect(0, 0, 22, kCapBtnH, 4), 1.0));
  const int menuMaskPic = w.AddPicture("glassmenubutton.bmp", AlphaMaskFrom(60, 22, RoundRect(0, 0, 60, 22, 4), 1.0));
  // Gives each caption button a mask by its size: 22 wide for the system-menu button, 28 wide for
  // the others, and 60 x 22 for the caption menu button. Records that also cast to the menu-bar
  // button type get none.
  for (auto& o : d.ObjectList) {
    int m = -1;
    if (auto* sb = dynamic_cast<engine::TspDataSkinStdButton*>(o.get());
        sb && !dynamic_cast<engine::TspDataSkinMainMenuBarButton*>(o.get()))
      m = sb->Command == TStdCommand::cmSysMenu ? sysMaskPic : buttonMaskPic;
    else if (dynamic_cast<engine::TspDataSkinCaptionMenuButton*>(o.get()))
      m = menuMaskPic;
    if (m == -1) continue;
    auto* button = static_cast<engine::TspDataSkinButton*>(o.get());
    button->AlphaMaskPictureIndex = button->AlphaMaskActivePictureIndex = button->AlphaMaskInActivePictureIndex = m;
  }
  const fs::path dir = fs::path(out) / "fullborder";
  w.Write(dir.string(), "skin.ini");
  return GeneratedSkin{d.SkinName, (dir / "skin.ini").string(), ""};
}

// Two player skins, two window skins, then the two program skins of each palette: eight entries in
// all. The converter's extra window.ini is written but not listed.
std::vector<GeneratedSkin> GenerateAll(const std::string& out) {
  std::vector<GeneratedSkin> all{GeneratePlayerSkin(out, 0), GeneratePlayerSkin(out, 1), GenerateWindowSkin(out, 0),
                                 GenerateWindowSkin(out, 1)};
  for (int palette : {0, 1})
    for (GeneratedSkin& g : GenerateProgramSkins(out, palette)) all.push_back(std::move(g));
  return all;
}

}  // namespace velvora::skins
