// The two player skins of TinyDeck. The whole window is the face picture; every control on it
// is a skin object whose normal look is part of the face and whose other states lie in a sheet
// of state pictures at the same size.

#include <cmath>
#include <filesystem>

#include "skins/generator/Skins.h"
#include "skins/generator/WindowSkin.h"

namespace velvora::skins {

using namespace velvora::engine;
namespace fs = std::filesystem;

namespace {

// Colours and window palettes for one player skin. Variant selects the body outline and a few
// layout choices: 0 gives the Ember layout and any other value gives the Tidepool layout.
struct PlayerStyle {
  std::string Name, Folder, Title;
  int Variant;
  Argb BodyTop, BodyBottom, BodyEdge, BodyShine;
  Argb PanelFill;  // the right-hand panel
  Argb Lcd, LcdText, LcdDim, LcdEdge;
  Argb Accent, AccentHot;
  Argb BtnTop, BtnBottom, BtnEdge, BtnGlyph;
  Argb BtnHotTop, BtnHotBottom, BtnHotGlyph;
  Argb BtnDownTop, BtnDownBottom, BtnDownGlyph;
  Argb Label;  // small printed labels on the body
  Argb Meter0, Meter1, Meter2;  // level meter colours bottom, middle, top
  WindowPalette About;
  WindowPalette Menus;  // the program menu and the hints on the face
};

PlayerStyle Ember() {
  PlayerStyle s;
  s.Name = "Ember";
  s.Folder = "default";
  s.Title = "TINYDECK";
  s.Variant = 0;
  s.BodyTop = Rgb(0x3A, 0x34, 0x30);
  s.BodyBottom = Rgb(0x1D, 0x1A, 0x18);
  s.BodyEdge = Rgb(0x0E, 0x0C, 0x0B);
  s.BodyShine = Rgb(0x6A, 0x5C, 0x50);
  s.PanelFill = Rgb(0x26, 0x22, 0x1F);
  s.Lcd = Rgb(0x17, 0x12, 0x0D);
  s.LcdText = Rgb(0xFF, 0xB8, 0x4D);
  s.LcdDim = Rgb(0x3B, 0x2C, 0x1C);
  s.LcdEdge = Rgb(0x08, 0x07, 0x06);
  s.Accent = Rgb(0xFF, 0xA8, 0x2E);
  s.AccentHot = Rgb(0xFF, 0xD0, 0x80);
  s.BtnTop = Rgb(0x4A, 0x43, 0x3E);
  s.BtnBottom = Rgb(0x32, 0x2D, 0x29);
  s.BtnEdge = Rgb(0x12, 0x10, 0x0F);
  s.BtnGlyph = Rgb(0xD8, 0xCF, 0xC6);
  s.BtnHotTop = Rgb(0x5E, 0x54, 0x4C);
  s.BtnHotBottom = Rgb(0x42, 0x3A, 0x34);
  s.BtnHotGlyph = Rgb(0xFF, 0xC2, 0x66);
  s.BtnDownTop = Rgb(0x1E, 0x1A, 0x17);
  s.BtnDownBottom = Rgb(0x2C, 0x27, 0x23);
  s.BtnDownGlyph = Rgb(0xFF, 0xA8, 0x2E);
  s.Label = Rgb(0x9C, 0x8E, 0x80);
  s.Meter0 = Rgb(0xFF, 0xB0, 0x3A);
  s.Meter1 = Rgb(0xFF, 0x8A, 0x2A);
  s.Meter2 = Rgb(0xFF, 0x4A, 0x2A);
  s.About = GraphitePalette();
  s.About.SkinName = "Ember About";
  s.About.Prefix = "about_";
  s.About.Accent = s.Accent;
  s.About.AccentText = Rgb(0x1A, 0x14, 0x0E);
  // Menus starts as a copy of the About palette. Only the prefix, face, text, border and hint
  // colours are then overridden, so the accent and its text stay the same as in About.
  s.Menus = s.About;  // dark, warm, lit in the ember accent
  s.Menus.Prefix = "menu_";
  s.Menus.Face = s.Menus.Window = s.PanelFill;
  s.Menus.Text = s.Menus.WindowText = Rgb(0xEC, 0xE2, 0xD8);
  s.Menus.Border = s.BodyEdge;
  s.Menus.Hint = Rgb(0x2E, 0x29, 0x25);
  s.Menus.HintText = s.LcdText;
  return s;
}

PlayerStyle Tidepool() {
  PlayerStyle s;
  s.Name = "Tidepool";
  s.Folder = "tidepool";
  s.Title = "TIDEPOOL";
  s.Variant = 1;
  s.BodyTop = Rgb(0xF4, 0xF7, 0xF8);
  s.BodyBottom = Rgb(0xC9, 0xD4, 0xDA);
  s.BodyEdge = Rgb(0x6D, 0x80, 0x8B);
  s.BodyShine = Rgb(0xFF, 0xFF, 0xFF);
  s.PanelFill = Rgb(0xDC, 0xE4, 0xE8);
  s.Lcd = Rgb(0x0E, 0x2A, 0x38);
  s.LcdText = Rgb(0x86, 0xF0, 0xE2);
  s.LcdDim = Rgb(0x17, 0x3D, 0x4B);
  s.LcdEdge = Rgb(0x5A, 0x6F, 0x7A);
  s.Accent = Rgb(0x12, 0x95, 0x98);
  s.AccentHot = Rgb(0x2C, 0xC2, 0xC0);
  s.BtnTop = Rgb(0xFF, 0xFF, 0xFF);
  s.BtnBottom = Rgb(0xDB, 0xE3, 0xE7);
  s.BtnEdge = Rgb(0x8A, 0x9B, 0xA4);
  s.BtnGlyph = Rgb(0x2E, 0x44, 0x4F);
  s.BtnHotTop = Rgb(0xFF, 0xFF, 0xFF);
  s.BtnHotBottom = Rgb(0xC6, 0xEC, 0xEA);
  s.BtnHotGlyph = Rgb(0x0C, 0x7C, 0x80);
  s.BtnDownTop = Rgb(0x0F, 0x7E, 0x82);
  s.BtnDownBottom = Rgb(0x16, 0x9C, 0x9E);
  s.BtnDownGlyph = Rgb(0xFF, 0xFF, 0xFF);
  s.Label = Rgb(0x5A, 0x6D, 0x78);
  s.Meter0 = Rgb(0x52, 0xE8, 0xC8);
  s.Meter1 = Rgb(0x8C, 0xF0, 0x9A);
  s.Meter2 = Rgb(0xF4, 0xE0, 0x6A);
  s.About = LinenPalette();
  s.About.SkinName = "Tidepool About";
  s.About.Prefix = "about_";
  s.About.Accent = s.Accent;
  // As in Ember, Menus takes everything else from About. The hint box reuses the display colours,
  // so hints read like the LCD.
  s.Menus = s.About;  // pale sea blue, lit in the teal accent; hints like the display
  s.Menus.Prefix = "menu_";
  s.Menus.Face = s.Menus.Window = Rgb(0xD4, 0xEA, 0xF4);
  s.Menus.Text = s.Menus.WindowText = Rgb(0x10, 0x33, 0x46);
  s.Menus.Border = Rgb(0x3E, 0x6E, 0x86);
  s.Menus.AccentText = Rgb(0xFF, 0xFF, 0xFF);
  s.Menus.Hint = s.Lcd;
  s.Menus.HintText = s.LcdText;
  return s;
}

// Face size, roll-up strip height, the cell size of the small bitmap font and of the seven-segment
// digits, the knob frame count and edge, and the LED count of the knob's column.
constexpr int kW = 380, kH = 152, kRollH = 36;
constexpr int kCellW = 7, kCellH = 11;    // small bitmap font
constexpr int kDigitW = 14, kDigitH = 24;  // seven-segment digits
constexpr int kKnobFrames = 21, kKnob = 56;
constexpr int kLeds = 10;

// Ember is a full-width body from y 12 plus a title tab (18..150, 0..34) above it. Tidepool insets
// the body and adds a circle of radius 64 at (312, 72), so its right side bulges to x 376 and up
// to y 8. Its title tab is 30..140 by 4..30.
Shape BodyShape(const PlayerStyle& s) {
  if (s.Variant == 0) return Union(RoundRect(0, 12, kW, kH, 18), RoundRect(18, 0, 150, 34, 10));
  return Union(Union(RoundRect(4, 14, kW - 4, kH - 2, 26), Circle(312, 72, 64)), RoundRect(30, 4, 140, 30, 13));
}
Shape RollShape(const PlayerStyle& s) { return RoundRect(0, 0, kW, kRollH, s.Variant == 0 ? 10 : 18); }

// Left edge of the four window buttons. Each button is 18 wide with a 2-pixel gap, so Ember's run
// from 292 to 370 and Tidepool's from 270 to 348.
int StdButtonsX(const PlayerStyle& s) { return s.Variant == 0 ? 292 : 270; }

// Body with a soft top light and a dark rim.
void DrawBody(TBitmap& b, const Shape& body, const PlayerStyle& s, int height) {
  // Pixels outside the shape keep this edge colour. MaskFrom later cuts them away, so anti-aliased
  // edge pixels blend towards the rim colour and not towards black.
  b.Fill(s.BodyEdge);
  const TRect all{0, 0, b.Width(), b.Height()};
  // The gradient spans the whole bitmap height passed in, which is 152 for the face and 36 for the
  // roll-up strip, so both get a full top-to-bottom shade.
  Fill(b, all, body, VGradient(0, height, s.BodyTop, s.BodyBottom));
  // A 1.2-pixel band centred on the outline darkens the rim. A 1-pixel band just inside it then
  // adds the shine at 35 % opacity.
  Fill(b, all, Outline(body, 1.2), s.BodyEdge);
  Fill(b, all, Outline(Inset(body, 1.2), 1.0), s.BodyShine, 0.35);
}

void DrawLcd(TBitmap& b, const TRect& r, const PlayerStyle& s) {
  // The edge band is drawn first. The fill is then inset by one pixel with the same radius, so the
  // dark edge shows as a thin frame around it.
  Fill(b, r, Outline(RoundRect(r, 5), 1.0), s.LcdEdge);
  Fill(b, r, RoundRect(r, 5, 1), s.Lcd);
  // A faint inner shade along the top edge only, so bitmap-font cells stay on the flat colour.
  Fill(b, r, RoundRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Top + 5, 4), Darker(s.Lcd, 0.35), 0.6);
}

enum class State { Normal, Hot, Down };

// Shared look of every push-like control. A rounded rectangle of the edge colour is drawn, then a
// gradient body inset by one pixel with radius − 1 so the corners stay concentric. Normal and Hot
// add a light inner rim. Down adds a dark shade over the top three pixels instead, so the button
// looks pressed in.
void DrawButtonState(TBitmap& b, const TRect& r, State st, const PlayerStyle& s, double radius) {
  const Argb top = st == State::Hot ? s.BtnHotTop : st == State::Down ? s.BtnDownTop : s.BtnTop;
  const Argb bottom = st == State::Hot ? s.BtnHotBottom : st == State::Down ? s.BtnDownBottom : s.BtnBottom;
  Fill(b, r, RoundRect(r, radius), s.BtnEdge);
  Fill(b, r, RoundRect(r, radius - 1, 1), VGradient(r.Top, r.Bottom, top, bottom));
  if (st != State::Down)
    Fill(b, r, Outline(RoundRect(r, radius - 1, 1), 1.0), Lighter(top, 0.5), 0.45);
  else
    Fill(b, r, RoundRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Top + 4, radius - 1), Darker(top, 0.4), 0.5);
}

Argb GlyphColour(State st, const PlayerStyle& s) {
  return st == State::Hot ? s.BtnHotGlyph : st == State::Down ? s.BtnDownGlyph : s.BtnGlyph;
}

// A state cell: the face under the object, then the state drawn on it.
struct StateSheet {
  Sheet sheet;
  explicit StateSheet(Argb bg) : sheet(512, bg) {}
  // Allocates a sheet cell the size of `at` and copies the face under `at` into it. A state drawn
  // there over anti-aliased corners then blends into the same background as on the face. The cell
  // rectangle is returned for the object's state fields.
  TRect Cell(const TBitmap& base, const TRect& at) {
    const TRect r = sheet.Alloc(at.Width(), at.Height());
    Copy(sheet.Bitmap(), r.Left, r.Top, base, at);
    return r;
  }
};

TRect Offset(const TRect& r, int dx, int dy) { return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

// Seven-segment digit into cell r; `dim` draws the unlit segments.
void SevenSeg(TBitmap& b, const TRect& r, char ch, Argb on, Argb off) {
  // Lit segments per digit '0'..'9', with a–g in the usual seven-segment order: a top, b/c right,
  // d bottom, e/f left, g middle.
  static const char* const kSegs[] = {"abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"};
  std::string lit;
  // Characters other than digits and '-' leave `lit` empty, so the cell shows every segment unlit.
  if (ch >= '0' && ch <= '9') lit = kSegs[ch - '0'];
  if (ch == '-') lit = "g";
  // Segments run along a frame inset 2.5 pixels, and k shortens each end by 0.6 so neighbouring
  // segments do not merge at the corners. For a 14×24 cell: l 2.5, rr 11.5, t 2.5, bt 21.5, middle
  // 12.
  const double l = r.Left + 2.5, rr = r.Right - 2.5, t = r.Top + 2.5, bt = r.Bottom - 2.5, m = (t + bt) / 2;
  const double w = 2.6, k = 0.6;
  struct Seg { char n; double x0, y0, x1, y1; };
  const Seg segs[] = {{'a', l + k, t, rr - k, t}, {'b', rr, t + k, rr, m - k}, {'c', rr, m + k, rr, bt - k},
                      {'d', l + k, bt, rr - k, bt}, {'e', l, m + k, l, bt - k}, {'f', l, t + k, l, m - k},
                      {'g', l + k, m, rr - k, m}};
  for (const Seg& sg : segs) {
    const bool isOn = lit.find(sg.n) != std::string::npos;
    Fill(b, r, Segment(sg.x0, sg.y0, sg.x1, sg.y1, w), isOn ? on : off);
  }
}

// One 14×24 cell per character, left to right. With "0123456789-" the picture is 154×24, the
// layout BitLabel describes with SymbolWidth 14 and one symbol row.
TBitmap DigitFont(const PlayerStyle& s, const std::string& chars) {
  TBitmap b(kDigitW * int(chars.size()), kDigitH, platform::TPixelFormat::pf32bit);
  b.Fill(s.Lcd);
  for (size_t i = 0; i < chars.size(); ++i)
    SevenSeg(b, TRect{int(i) * kDigitW, 0, int(i + 1) * kDigitW, kDigitH}, chars[i], s.LcdText, s.LcdDim);
  return b;
}

TBitmap SmallFont(const PlayerStyle& s, const std::vector<std::string>& lines) {
  size_t cols = 0;
  for (const auto& l : lines) cols = std::max(cols, l.size());
  // Width comes from the longest line, so shorter rows leave unused LCD-coloured cells at their
  // right end. Each line is one row of 11-pixel cells.
  TBitmap b(kCellW * int(cols), kCellH * int(lines.size()), platform::TPixelFormat::pf32bit);
  b.Fill(s.Lcd);
  for (size_t row = 0; row < lines.size(); ++row)
    for (size_t col = 0; col < lines[row].size(); ++col) {
      const TRect cell{int(col) * kCellW, int(row) * kCellH, int(col + 1) * kCellW, int(row + 1) * kCellH};
      // Each character is drawn alone, centred in its own 7×11 cell. Symbols then sit on the fixed
      // grid the bit labels index into.
      Text(b, cell, std::string(1, lines[row][col]), s.LcdText, 10, false, 1, "Courier New");
    }
  return b;
}

// Knob frame k of n: a dial with a lit arc of ticks up to its value.
void DrawKnob(TBitmap& b, const TRect& r, int k, int n, const PlayerStyle& s) {
  // Dial geometry. For the 56-pixel knob, R is 28, and the tick ring runs from radius 22 to 25.5.
  const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
  const double R = r.Width() / 2.0;
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < n; ++i) {
    // Ticks are spread evenly over a 270° sweep from −135° to +135°, measured clockwise from
    // straight up. With n 21, tick 10 is at 0°, pointing straight up since sin 0 = 0 and −cos 0 =
    // −1. Ticks i ≤ k are lit, so frame 0 already lights one tick.
    const double a = (-135.0 + 270.0 * i / (n - 1)) * pi / 180;
    const double sx = std::sin(a), cy2 = -std::cos(a);
    Fill(b, r, Segment(cx + sx * (R - 6), cy + cy2 * (R - 6), cx + sx * (R - 2.5), cy + cy2 * (R - 2.5), 1.6),
         i <= k ? s.Accent : Mix(s.PanelFill, s.BodyEdge, 0.35));
  }
  // The knob cap has radius 19, inside the tick ring. The circle one pixel larger and 1.5 pixels
  // lower, at 60 % edge colour, is its drop shadow.
  const double kr = R - 9;
  Fill(b, r, Circle(cx, cy + 1.5, kr + 1), s.BodyEdge, 0.6);
  Fill(b, r, Circle(cx, cy, kr), Radial(cx - kr * 0.35, cy - kr * 0.45, kr * 1.6, Lighter(s.BtnTop, 0.25), Darker(s.BtnBottom, 0.15)));
  Fill(b, r, Outline(Circle(cx, cy, kr), 1.0), s.BtnEdge);
  Fill(b, r, Ring(cx, cy, kr - 5, 1.0), Darker(s.BtnBottom, 0.1), 0.5);
  // The pointer uses the same angle formula as the ticks. It runs from radius 7 to radius 15 of
  // the cap at width 3, so it lines up with the last lit tick.
  const double a = (-135.0 + 270.0 * k / (n - 1)) * pi / 180;
  Fill(b, r, Segment(cx + std::sin(a) * (kr - 12), cy - std::cos(a) * (kr - 12), cx + std::sin(a) * (kr - 4),
                     cy - std::cos(a) * (kr - 4), 3.0), s.Accent);
}

// A LED column with `lit` of kLeds lit from the bottom.
void DrawLedColumn(TBitmap& b, const TRect& r, int lit, const PlayerStyle& s) {
  Fill(b, r, RoundRect(r, 3), s.LcdEdge);
  Fill(b, r, RoundRect(r, 2.5, 1), s.Lcd);
  // Two pixels are left for the frame. For the 56-pixel column the pitch is 5.4.
  const double pitch = (r.Height() - 2.0) / kLeds;
  for (int i = 0; i < kLeds; ++i) {
    // LED i is counted from the bottom. With r.Bottom 98, LED 0 spans y 92.2..96, and each step
    // moves up by the pitch with a 1.6-pixel gap between LEDs.
    const double y1 = r.Bottom - 1 - pitch * i - 1, y0 = y1 - pitch + 1.6;
    // Lit LEDs grade from Meter0 at the bottom (i 0) to Meter2 at the top (i 9). Meter1 is not
    // used here.
    const Argb c = i < lit ? Mix(s.Meter0, s.Meter2, double(i) / (kLeds - 1)) : s.LcdDim;
    Fill(b, r, RoundRect(r.Left + 2.5, y0, r.Right - 2.5, y1, 1), c);
  }
}

// Level meter: horizontal segments across the height.
void DrawMeter(TBitmap& b, const TRect& r, bool lit, const PlayerStyle& s) {
  // Two-pixel bars with one-pixel gaps, from the bottom up. For a 32-pixel meter at 60..92 this
  // draws y 90, 87, … 60, which is 11 bars.
  for (int y = r.Bottom - 2; y >= r.Top; y -= 3) {
    const double f = double(r.Bottom - y) / r.Height();
    // f is the bar's height fraction: 2/32 ≈ 0.06 for the bottom bar and 1.0 for the top one. The
    // lower 60 % grades Meter0→Meter1 and the rest Meter1→Meter2.
    const Argb c = lit ? (f < 0.6 ? Mix(s.Meter0, s.Meter1, f / 0.6) : Mix(s.Meter1, s.Meter2, (f - 0.6) / 0.4)) : s.LcdDim;
    FillRect(b, TRect{r.Left, y, r.Right, y + 2}, c);
  }
}

void DrawGroove(TBitmap& b, const TRect& r, double fill, const PlayerStyle& s) {
  const double cy = (r.Top + r.Bottom) / 2.0;
  // A 5-pixel groove centred vertically in r. Inset by −1 grows it by one pixel for the dark halo
  // drawn under it.
  const Shape g = RoundRect(r.Left + 1, cy - 2.5, r.Right - 1, cy + 2.5, 2.5);
  Fill(b, r, Inset(g, -1), s.BodyEdge, 0.8);
  Fill(b, r, g, s.LcdDim);
  // Any positive fill paints the whole groove in the accent gradient. The value only chooses
  // between the empty and the filled look.
  if (fill > 0) Fill(b, r, g, HGradient(r.Left, r.Right, Darker(s.Accent, 0.15), s.Accent));
}

// A thumb on a transparent key colour: pixels the shape does not touch become the key.
constexpr Argb kKey = 0xFFFF00FF;
void DrawThumb(TBitmap& b, const TRect& r, bool hot, const PlayerStyle& s, Argb under) {
  // The radius is half a pixel under half the width. For a 12-pixel bar the thumb has radius 5.5
  // and is centred in its square.
  const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0, rad = r.Width() / 2.0 - 0.5;
  FillRect(b, r, under);
  const Shape c = Circle(cx, cy, rad);
  Fill(b, r, c, s.BtnEdge);
  Fill(b, r, Circle(cx, cy, rad - 1), VGradient(r.Top, r.Bottom, hot ? s.BtnHotTop : s.BtnTop, hot ? s.BtnHotBottom : s.BtnBottom));
  Fill(b, r, Circle(cx, cy, 2.0), hot ? s.AccentHot : s.Accent);
  // A pixel becomes the key only when its centre lies at least half a pixel outside the circle.
  // Partly covered edge pixels keep their colour blended over `under`.
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (c(x + 0.5, y + 0.5) >= 0.5) b.ScanLine(y)[x] = kKey;
}

// Working state of one skin build: the face, the roll-up strip, and the sheet that collects every
// non-normal state picture. All controls draw into these before the pictures are stored.
struct Built {
  TBitmap Face, Roll;
  StateSheet States;
  explicit Built(Argb bg) : States(bg) {}
};

// Draws the normal look straight into the face or the roll-up strip, chosen by `rollup`, then
// registers the object. It allocates a Hot cell and then a Down cell, each on a copy of the same
// base area.
void Button(SkinWriter& w, Built& k, int statesPic, const PlayerStyle& s, const std::string& name, const std::string& hint,
            const TRect& r, Glyph g, bool rollup, double radius = 6) {
  TBitmap& base = rollup ? k.Roll : k.Face;
  DrawButtonState(base, r, State::Normal, s, radius);
  DrawGlyph(base, r, g, GlyphColour(State::Normal, s), 1.0);
  auto& o = w.Object<TspDataSkinButton>(name);
  o.Hint = hint;
  o.RollUp = rollup;
  o.ActivePictureIndex = statesPic;
  o.SkinRect = r;
  for (State st : {State::Hot, State::Down}) {
    const TRect c = k.States.Cell(base, r);
    const TRect at = c;
    DrawButtonState(k.States.sheet.Bitmap(), at, st, s, radius);
    DrawGlyph(k.States.sheet.Bitmap(), at, g, GlyphColour(st, s), 1.0);
    (st == State::Hot ? o.ActiveSkinRect : o.DownRect) = c;
  }
  o.Morphing = true;
  o.MorphKind = TMorphKind::mkDefault;
}

// Window button drawn as a pill whose radius is half its height, with its glyph at 75 % size. The
// hot and down looks get a cell each. The three restore cells are made only when the restore glyph
// differs from the normal one.
void StdButton(SkinWriter& w, Built& k, int statesPic, const PlayerStyle& s, const std::string& name, const std::string& hint,
               TStdCommand cmd, const TRect& r, Glyph g, bool rollup, Glyph restoreGlyph) {
  TBitmap& base = rollup ? k.Roll : k.Face;
  auto pill = [&](TBitmap& b, const TRect& at, State st, Glyph gl) {
    DrawButtonState(b, at, st, s, at.Height() / 2.0);
    Argb gc = GlyphColour(st, s);
    // Close replaces the hot and down body with fixed fill colours of its own and a white glyph,
    // unlike the other window buttons.
    if (cmd == TStdCommand::cmClose && st != State::Normal) {
      Fill(b, at, RoundRect(at, at.Height() / 2.0, 1), st == State::Hot ? Rgb(0xE0, 0x4A, 0x3A) : Rgb(0xB0, 0x30, 0x24));
      gc = Rgb(0xFF, 0xFF, 0xFF);
    }
    DrawGlyph(b, at, gl, gc, 0.75);
  };
  pill(base, r, State::Normal, g);
  auto& o = w.Object<TspDataSkinStdButton>(name);
  o.Hint = hint;
  o.RollUp = rollup;
  o.Command = cmd;
  o.ActivePictureIndex = statesPic;
  o.SkinRect = r;
  o.ActiveSkinRect = k.States.Cell(base, r);
  pill(k.States.sheet.Bitmap(), o.ActiveSkinRect, State::Hot, g);
  o.DownRect = k.States.Cell(base, r);
  pill(k.States.sheet.Bitmap(), o.DownRect, State::Down, g);
  // Every call in this file passes the same glyph twice, so no restore cells are allocated here.
  if (restoreGlyph != g) {
    o.RestoreRect = k.States.Cell(base, r);
    pill(k.States.sheet.Bitmap(), o.RestoreRect, State::Normal, restoreGlyph);
    o.RestoreActiveRect = k.States.Cell(base, r);
    pill(k.States.sheet.Bitmap(), o.RestoreActiveRect, State::Hot, restoreGlyph);
    o.RestoreDownRect = k.States.Cell(base, r);
    pill(k.States.sheet.Bitmap(), o.RestoreDownRect, State::Down, restoreGlyph);
  }
}

// Two-state switch. The off look goes into the face, and the on look goes into one sheet cell
// using the Down button look with a lit accent strip. When useGlyph is false the text is drawn and
// the glyph argument is not used.
void SwitchObj(SkinWriter& w, Built& k, int statesPic, const PlayerStyle& s, const std::string& name, const std::string& hint,
               const TRect& r, const std::string& text, Glyph g, bool useGlyph) {
  auto draw = [&](TBitmap& b, const TRect& at, bool on) {
    DrawButtonState(b, at, on ? State::Down : State::Normal, s, 5);
    // A 2-pixel indicator strip 4 pixels in from each side near the top. The label area starts
    // below it at top + 5.
    const TRect led{at.Left + 4, at.Top + 3, at.Right - 4, at.Top + 5};
    Fill(b, at, RoundRect(led.Left, led.Top, led.Right, led.Bottom + 0.5, 1.2), on ? s.Accent : s.LcdDim);
    const TRect body{at.Left, at.Top + 5, at.Right, at.Bottom};
    const Argb c = on ? s.BtnDownGlyph : s.BtnGlyph;
    if (useGlyph) DrawGlyph(b, body, g, c, 0.8);
    else Text(b, body, text, c, 9, true);
  };
  draw(k.Face, r, false);
  auto& o = w.Object<TspDataSkinSwitch>(name);
  o.Hint = hint;
  o.ActivePictureIndex = statesPic;
  o.SkinRect = r;
  o.ActiveSkinRect = k.States.Cell(k.Face, r);
  draw(k.States.sheet.Bitmap(), o.ActiveSkinRect, true);
  o.Morphing = true;
  o.MorphKind = TMorphKind::mkGradient;
}

// Empty groove on the face and filled groove in ActiveSkinRect. The normal and hot thumbs are
// square cells as tall as the bar, on the key colour, so only the round thumb shows.
void TrackBar(SkinWriter& w, Built& k, int statesPic, const PlayerStyle& s, const std::string& name, const std::string& hint,
              const TRect& r) {
  DrawGroove(k.Face, r, 0, s);
  auto& o = w.Object<TspDataSkinTrackBar>(name);
  o.Hint = hint;
  o.ActivePictureIndex = statesPic;
  o.SkinRect = r;
  o.ActiveSkinRect = k.States.Cell(k.Face, r);
  DrawGroove(k.States.sheet.Bitmap(), o.ActiveSkinRect, 1, s);
  const int t = r.Height();
  o.ButtonRect = k.States.sheet.Alloc(t, t);
  DrawThumb(k.States.sheet.Bitmap(), o.ButtonRect, false, s, s.BodyBottom);
  o.ActiveButtonRect = k.States.sheet.Alloc(t, t);
  DrawThumb(k.States.sheet.Bitmap(), o.ActiveButtonRect, true, s, s.BodyBottom);
  o.ButtonTransparent = true;
  o.ButtonTransparentColor = ToColor(kKey);
  // The thumb centre travels from half a thumb in from the left to half a thumb in from the right.
  // For PlayBar (242×12) that is (6, 6) to (236, 6).
  o.BeginPoint = TPoint{t / 2, t / 2};
  o.EndPoint = TPoint{r.Width() - t / 2, t / 2};
  o.MinValue = 0;
  o.MaxValue = 100;
  o.MouseDownChangeValue = true;
}

// No drawing here: the label reads its symbols from the font picture, starting at the picture's
// origin. Each row of `symbols` is one row of cw×ch cells.
void BitLabel(SkinWriter& w, int fontPic, const std::string& name, const TRect& r, int cw, int ch,
              const std::vector<std::string>& symbols, const std::string& text, bool rollup) {
  auto& o = w.Object<TspDataSkinBitLabel>(name);
  o.RollUp = rollup;
  o.ActivePictureIndex = fontPic;
  o.SkinRect = r;
  // The width is taken from the first row only. With the three letter rows this gives 7×26 = 182
  // by 11×3 = 33. An empty list gives an empty rectangle.
  o.ActiveSkinRect = TRect{0, 0, cw * int(symbols.empty() ? 0 : symbols[0].size()), ch * int(symbols.size())};
  o.SymbolWidth = cw;
  o.SymbolHeight = ch;
  for (const auto& l : symbols) o.Symbols.Add(l);
  o.TextValue = text;
}

}  // namespace

// Any variant other than 0 builds Tidepool. The skin goes to
// <out>/TinyDeck/skins/<Folder>/skin.ini, with a packed copy, and the About skin is written beside
// it as skin.in1.
GeneratedSkin GeneratePlayerSkin(const std::string& out, int variant) {
  const PlayerStyle s = variant == 0 ? Ember() : Tidepool();
  SkinWriter w;
  TspSkinContent& d = w.Content();
  d.SkinName = s.Name;
  d.SkinAuthor = "Velvora developers";
  d.SkinComments = "Player face for TinyDeck, drawn by the Velvora skin generator";

  // The state sheet's background is the body edge colour.
  Built k(s.BodyEdge);
  k.Face = TBitmap(kW, kH, platform::TPixelFormat::pf32bit);
  k.Roll = TBitmap(kW, kRollH, platform::TPixelFormat::pf32bit);
  const Shape body = BodyShape(s);
  DrawBody(k.Face, body, s, kH);
  DrawBody(k.Roll, RollShape(s), s, kRollH);

  // Pictures are numbered in the order they are added; the sheets are finished last.
  const int statesPic = 0, digitsPic = 1, fontPic = 2, knobPic = 3, glowPic = 4, glowMaskPic = 5;
  // Empty placeholders reserve indices 0–5 in this order. Each one is replaced further down once
  // its bitmap exists, and the state sheet is replaced only after every control has taken its
  // cells.
  for (const char* n : {"states.bmp", "digits.bmp", "font.bmp", "knob.bmp", "glow.bmp", "glowmask.bmp"})
    w.AddPicture(n, TBitmap());  // drawn below

  // Printed parts of the face.
  const TRect title = s.Variant == 0 ? TRect{26, 1, 142, 13} : TRect{38, 6, 132, 20};
  // Ember prints its title in the accent colour and Tidepool in the label colour. The same rule is
  // used for the roll-up title.
  Text(k.Face, title, s.Title, s.Variant == 0 ? s.Accent : s.Label, 10, true);
  const TRect lcd{14, 38, 256, 98};
  DrawLcd(k.Face, lcd, s);
  // The right-hand panel is a translucent rounded tint over the body gradient, at 55 %, so the
  // gradient still shows through.
  Fill(k.Face, TRect{262, 38, 372, 146}, RoundRect(262, 38, 372, 146, 8), s.PanelFill, 0.55);
  // The full text colour is used only when the dim colour equals the LCD background. Both styles
  // here differ, so SEC is drawn with the text colour mixed 45 % towards the LCD.
  Text(k.Face, TRect{22, 72, 50, 84}, "SEC", s.LcdDim == s.Lcd ? s.LcdText : Mix(s.LcdText, s.Lcd, 0.45), 8, true);
  Text(k.Face, TRect{266, 104, 298, 118}, "VOL", s.Label, 9, true, 0);
  Text(k.Face, TRect{266, 124, 298, 138}, "BAL", s.Label, 9, true, 0);

  // Transport buttons on the face and their roll-up twins.
  const struct { const char* name; const char* hint; Glyph g; } transport[] = {
      {"LeftButton", "Back", Glyph::Prev},   {"PlayButton", "Play", Glyph::Play},    {"PauseButton", "Pause", Glyph::Pause},
      {"StopButton", "Stop", Glyph::Stop},   {"RightButton", "Forward", Glyph::Next}, {"LoadButton", "Load", Glyph::Eject}};
  for (int i = 0; i < 6; ++i) {
    // 28×22 buttons on a 31-pixel pitch, leaving 3-pixel gaps. Button i = 5 spans x 169..197.
    const TRect r{14 + i * 31, 122, 14 + i * 31 + 28, 144};
    Button(w, k, statesPic, s, transport[i].name, transport[i].hint, r, transport[i].g, false);
  }
  // Roll-up twins of play, pause and stop, 26×22, drawn on the roll-up strip since rollup is true.
  Button(w, k, statesPic, s, "ru_PlayButton", "Play", TRect{12, 7, 38, 29}, Glyph::Play, true);
  Button(w, k, statesPic, s, "ru_PauseButton", "Pause", TRect{42, 7, 68, 29}, Glyph::Pause, true);
  Button(w, k, statesPic, s, "ru_StopButton", "Stop", TRect{72, 7, 98, 29}, Glyph::Stop, true);
  {  // the play button glows
    // Relies on the object list keeping creation order. Index 1 is then PlayButton, the second
    // transport button after LeftButton, and adding an object before the transport loop would move
    // it.
    auto& play = static_cast<TspDataSkinButton&>(*d.ObjectList[1]);
    play.GlowLayerPictureIndex = glowPic;
    play.GlowLayerMaskPictureIndex = glowMaskPic;
    // The glow picture is the button plus an 8-pixel margin on each side, so an offset of 8 places
    // the button area of the glow over the button.
    play.GlowLayerOffsetX = 8;
    play.GlowLayerOffsetY = 8;
    play.GlowLayerAlphaBlendValue = 200;
  }

  // Menu button and the window's own buttons.
  {
    // The menu button is drawn by hand because it carries a glyph and text: a 0.7-scale menu glyph
    // in the left 14 pixels and "MENU" in the rest. It has hot and down cells like Button but no
    // morphing.
    const TRect r{160, 16, 204, 32};
    DrawButtonState(k.Face, r, State::Normal, s, 8);
    auto label = [&](TBitmap& b, const TRect& at, State st) {
      DrawGlyph(b, TRect{at.Left + 2, at.Top, at.Left + 16, at.Bottom}, Glyph::Menu, GlyphColour(st, s), 0.7);
      Text(b, TRect{at.Left + 14, at.Top, at.Right - 2, at.Bottom}, "MENU", GlyphColour(st, s), 9, true);
    };
    label(k.Face, r, State::Normal);
    auto& o = w.Object<TspDataSkinButton>("MenuButton");
    o.Hint = "Menu";
    o.ActivePictureIndex = statesPic;
    o.SkinRect = r;
    o.ActiveSkinRect = k.States.Cell(k.Face, r);
    DrawButtonState(k.States.sheet.Bitmap(), o.ActiveSkinRect, State::Hot, s, 8);
    label(k.States.sheet.Bitmap(), o.ActiveSkinRect, State::Hot);
    o.DownRect = k.States.Cell(k.Face, r);
    DrawButtonState(k.States.sheet.Bitmap(), o.DownRect, State::Down, s, 8);
    label(k.States.sheet.Bitmap(), o.DownRect, State::Down);
  }
  const int bx = StdButtonsX(s);
  // These four are drawn onto the face. The two ru_ buttons below go on the roll-up strip at fixed
  // positions, and its roll-up button shows the roll-down glyph.
  StdButton(w, k, statesPic, s, "traybutton", "Minimize to tray", TStdCommand::cmMinimizeToTray, TRect{bx, 18, bx + 18, 32},
            Glyph::Tray, false, Glyph::Tray);
  StdButton(w, k, statesPic, s, "minbutton", "Minimize", TStdCommand::cmMinimize, TRect{bx + 20, 18, bx + 38, 32},
            Glyph::Minimize, false, Glyph::Minimize);
  StdButton(w, k, statesPic, s, "rollupbutton", "Roll Up", TStdCommand::cmRollUp, TRect{bx + 40, 18, bx + 58, 32},
            Glyph::RollUp, false, Glyph::RollUp);
  StdButton(w, k, statesPic, s, "closebutton", "Close", TStdCommand::cmClose, TRect{bx + 60, 18, bx + 78, 32}, Glyph::Close,
            false, Glyph::Close);
  StdButton(w, k, statesPic, s, "ru_rollupbutton", "Roll Up", TStdCommand::cmRollUp, TRect{332, 11, 350, 25}, Glyph::RollDown,
            true, Glyph::RollDown);
  StdButton(w, k, statesPic, s, "ru_closebutton", "Close", TStdCommand::cmClose, TRect{352, 11, 370, 25}, Glyph::Close,
            true, Glyph::Close);

  // Display: seconds, file name, mono/stereo, level meters, animation.
  const std::vector<std::string> digits = {"0123456789-"};
  const std::vector<std::string> letters = {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789.-_:/()!?+'&,"};
  // The face shows "00" in the digit style, matching the label's initial TextValue, so the face
  // and the label look the same before any value is set.
  for (int i = 0; i < 2; ++i) SevenSeg(k.Face, TRect{22 + i * kDigitW, 46, 22 + (i + 1) * kDigitW, 70}, '0', s.LcdText, s.LcdDim);
  BitLabel(w, digitsPic, "Secs", TRect{22, 46, 22 + 2 * kDigitW, 70}, kDigitW, kDigitH, digits, "00", false);
  // FileName is 26 cells wide, 182 pixels from x 62. MonoStereoLabel is 6 cells wide with an
  // initial text of "mono".
  BitLabel(w, fontPic, "FileName", TRect{62, 44, 62 + 26 * kCellW, 44 + kCellH}, kCellW, kCellH, letters, "", false);
  BitLabel(w, fontPic, "MonoStereoLabel", TRect{62, 60, 62 + 6 * kCellW, 60 + kCellH}, kCellW, kCellH, letters, "mono", false);
  for (int i = 1; i <= 11; ++i) {
    // Eleven 7-pixel meters on a 9-pixel pitch. Meter i = 11 spans x 202..209 and every meter
    // spans y 60..92, named with the numbers 1 to 11.
    const TRect r{112 + (i - 1) * 9, 60, 112 + (i - 1) * 9 + 7, 92};
    DrawMeter(k.Face, r, false, s);
    auto& g = w.Object<TspDataSkinGauge>("Chanel" + std::to_string(i));
    g.ActivePictureIndex = statesPic;
    g.SkinRect = r;
    g.ActiveSkinRect = k.States.Cell(k.Face, r);
    DrawMeter(k.States.sheet.Bitmap(), g.ActiveSkinRect, true, s);
    g.MinValue = 0;
    g.MaxValue = 100;
    g.Kind = TGaugeKind::gkVertical;
  }
  {
    const TRect r{222, 64, 246, 88};
    const int frames = 8;
    auto frame = [&](TBitmap& b, const TRect& at, int f) {
      // Eight dots on a circle of radius 8 around the 24×24 cell's centre. Dot i sits at i × 45°
      // clockwise from straight up.
      const double cx = at.Left + 12, cy = at.Top + 12, pi = 3.14159265358979323846;
      for (int i = 0; i < 8; ++i) {
        const double a = (i * 45.0) * pi / 180;
        // In frame f, dot f is the head. For f = 3, dot 3 has age 0 and alpha 1, dot 2 has age 1
        // and alpha 0.78, and dot 4 has age 7 and alpha 0. About four dots trail the head.
        const int age = (f - i + 8) % 8;  // 0: the head of the sweep
        // Frame −1 is the face's idle look: every dot and the centre are drawn dim.
        const double alpha = f < 0 ? 0.0 : std::max(0.0, 1.0 - age * 0.22);
        Fill(b, at, Circle(cx + std::sin(a) * 8, cy - std::cos(a) * 8, 2.1), Mix(s.LcdDim, s.LcdText, alpha));
      }
      Fill(b, at, Circle(cx, cy, 3), f < 0 ? s.LcdDim : s.Accent);
    };
    frame(k.Face, r, -1);
    auto& a = w.Object<TspDataSkinAnimate>("PlayAnimate");
    a.ActivePictureIndex = statesPic;
    a.SkinRect = r;
    // One strip of 8 frames side by side, 192×24, allocated straight from the sheet. Each frame is
    // cleared to the flat LCD colour before it is drawn, so every frame starts from the same
    // background.
    a.ActiveSkinRect = k.States.sheet.Alloc(r.Width() * frames, r.Height());
    for (int f = 0; f < frames; ++f) {
      const TRect cell = Offset(TRect{0, 0, r.Width(), r.Height()}, a.ActiveSkinRect.Left + f * r.Width(), a.ActiveSkinRect.Top);
      Copy(k.States.sheet.Bitmap(), cell.Left, cell.Top, k.Face, r);
      FillRect(k.States.sheet.Bitmap(), cell, s.Lcd);
      frame(k.States.sheet.Bitmap(), cell, f);
    }
    a.CountFrames = frames;
    a.Cycle = true;
    a.TimerInterval = 75;
  }

  // Bars.
  TrackBar(w, k, statesPic, s, "PlayBar", "Position", TRect{14, 104, 256, 116});
  // Volume and balance bars are 10 pixels tall, so their thumbs are 10×10. The thumbs run from (5,
  // 5) to (63, 5).
  TrackBar(w, k, statesPic, s, "VolumeBar", "Volume", TRect{300, 106, 368, 116});
  TrackBar(w, k, statesPic, s, "BalanceBar", "Balance", TRect{300, 126, 368, 136});

  // Switches.
  SwitchObj(w, k, statesPic, s, "RepeatSwitch", "Repeat", TRect{204, 122, 226, 144}, "", Glyph::Repeat, true);
  SwitchObj(w, k, statesPic, s, "MonoStereoSwitch", "Mono / stereo", TRect{230, 122, 252, 144}, "ST", Glyph::Dot, false);

  // Knob and its LED column.
  {
    const TRect r{282, 42, 282 + kKnob, 42 + kKnob};
    // The panel-coloured disc, centre (310, 70) and radius 29, covers the knob square's centre,
    // which is 282 + 28 and 42 + 28. Frame 0 of the dial is drawn on it.
    Fill(k.Face, r, Circle(310, 70, 29), s.PanelFill);
    DrawKnob(k.Face, r, 0, kKnobFrames, s);
    // The knob has its own picture: 21 frames of 56×56 in one row. Each frame starts from the face
    // under the knob, covered with the same panel disc, and shows the dial at value f.
    TBitmap knob(kKnob * kKnobFrames, kKnob, platform::TPixelFormat::pf32bit);
    for (int f = 0; f < kKnobFrames; ++f) {
      Copy(knob, f * kKnob, 0, k.Face, r);
      const TRect cell{f * kKnob, 0, (f + 1) * kKnob, kKnob};
      Fill(knob, cell, Circle(cell.Left + kKnob / 2.0, kKnob / 2.0, 28), s.PanelFill);
      DrawKnob(knob, cell, f, kKnobFrames, s);
    }
    auto& o = w.Object<TspDataSkinFrameRegulatorObject>("frameregulator");
    o.Hint = "Tone";
    o.ActivePictureIndex = knobPic;
    o.SkinRect = r;
    o.ActiveSkinRect = TRect{0, 0, knob.Width(), kKnob};
    o.MinValue = 0;
    o.MaxValue = 100;
    o.CountFrames = kKnobFrames;
    o.Kind = TRegulatorKind::rkRound;
    // Converted to 24 bits before it replaces placeholder 3.
    knob.SetPixelFormat(platform::TPixelFormat::pf24bit);
    *d.ActivePictures[size_t(knobPic)] = std::move(knob);

    // LED column beside the knob, 10×56. The face shows it with nothing lit.
    const TRect g{346, 42, 356, 98};
    DrawLedColumn(k.Face, g, 0, s);
    auto& fg = w.Object<TspDataSkinFrameGaugeObject>("framegauge");
    fg.ActivePictureIndex = statesPic;
    fg.SkinRect = g;
    // kLeds + 1 frames, from 0 lit to all 10 lit, so the strip is 110×56.
    fg.ActiveSkinRect = k.States.sheet.Alloc(g.Width() * (kLeds + 1), g.Height());
    for (int f = 0; f <= kLeds; ++f) {
      const TRect cell{fg.ActiveSkinRect.Left + f * g.Width(), fg.ActiveSkinRect.Top, fg.ActiveSkinRect.Left + (f + 1) * g.Width(),
                       fg.ActiveSkinRect.Bottom};
      Copy(k.States.sheet.Bitmap(), cell.Left, cell.Top, k.Face, g);
      DrawLedColumn(k.States.sheet.Bitmap(), cell, f, s);
    }
    fg.MinValue = 0;
    fg.MaxValue = 100;
    fg.CountFrames = kLeds + 1;
  }

  // Roll-up face: a small display with the seconds and a title.
  DrawLcd(k.Roll, TRect{108, 4, 168, 32}, s);
  // Two seven-segment digits inside the roll-up display, at the same size as on the face, under
  // the ru_Secs label.
  for (int i = 0; i < 2; ++i) SevenSeg(k.Roll, TRect{124 + i * kDigitW, 6, 124 + (i + 1) * kDigitW, 30}, '0', s.LcdText, s.LcdDim);
  BitLabel(w, digitsPic, "ru_Secs", TRect{124, 6, 124 + 2 * kDigitW, 30}, kDigitW, kDigitH, digits, "00", true);
  Text(k.Roll, TRect{180, 0, 320, kRollH}, s.Title, s.Variant == 0 ? s.Accent : s.Label, 11, true, 0);

  // Glow around the play button.
  {
    // The glow picture is a flat AccentHot area. The mask gives it its shape: the play button's
    // rounded rectangle with an edge that fades out over 8 pixels.
    const int gw = 28 + 16, gh = 22 + 16;
    const Shape glowShape = RoundRect(8, 8, 8 + 28, 8 + 22, 6);
    TBitmap glow(gw, gh, platform::TPixelFormat::pf32bit);
    glow.Fill(s.AccentHot);
    glow.SetPixelFormat(platform::TPixelFormat::pf24bit);
    *d.ActivePictures[size_t(glowPic)] = std::move(glow);
    *d.ActivePictures[size_t(glowMaskPic)] = AlphaMaskFrom(gw, gh, glowShape, 8);
  }

  // The program menu and the hints in the player's colours.
  BuildMenuAndHintSkin(w, s.Menus);

  // Whole-window pictures and masks.
  d.Picture = k.Face;
  // The face and roll-up pictures are stored at 24 bits. Their masks come from the same shapes
  // used to paint them, so the visible window matches the painted body.
  d.Picture.SetPixelFormat(platform::TPixelFormat::pf24bit);
  d.PictureName = "face.bmp";
  d.Mask = MaskFrom(kW, kH, body);
  d.MaskName = "mask.bmp";
  d.RollUpPicture = k.Roll;
  d.RollUpPicture.SetPixelFormat(platform::TPixelFormat::pf24bit);
  d.RollUpPictureName = "rollup.bmp";
  d.RollUpMask = MaskFrom(kW, kRollH, RollShape(s));
  d.RollUpMaskName = "rollupmask.bmp";
  *d.ActivePictures[size_t(statesPic)] = k.States.sheet.Finish();
  *d.ActivePictures[size_t(digitsPic)] = DigitFont(s, digits[0]);
  // The digit and font pictures are built only now, from the same symbol lists given to the
  // labels, and are also stored at 24 bits.
  d.ActivePictures[size_t(digitsPic)]->SetPixelFormat(platform::TPixelFormat::pf24bit);
  *d.ActivePictures[size_t(fontPic)] = SmallFont(s, letters);
  d.ActivePictures[size_t(fontPic)]->SetPixelFormat(platform::TPixelFormat::pf24bit);

  // The standard colour slots are filled from the style: button face from the body top, window
  // from the LCD, highlight from the accent with LCD-coloured text, and both shadows from the body
  // edge.
  d.SkinColors.cBtnFace = ToColor(s.BodyTop);
  d.SkinColors.cBtnText = ToColor(s.BtnGlyph);
  d.SkinColors.cWindow = ToColor(s.Lcd);
  d.SkinColors.cWindowText = ToColor(s.LcdText);
  d.SkinColors.cHighLight = ToColor(s.Accent);
  d.SkinColors.cHighLightText = ToColor(s.Lcd);
  d.SkinColors.cBtnHighLight = ToColor(s.BodyShine);
  d.SkinColors.cBtnShadow = ToColor(s.BodyEdge);
  d.SkinColors.c3DLight = ToColor(s.BtnTop);
  d.SkinColors.c3DDkShadow = ToColor(s.BodyEdge);

  const fs::path folder = fs::path(out) / "TinyDeck" / "skins" / s.Folder;
  w.Write(folder.string(), "skin.ini");
  // The result records the skin name, the skin.ini path and the packed file path. The packed name
  // is ember.skn for the default folder and <Folder>.skn for any other, here tidepool.skn.
  GeneratedSkin g{s.Name, (folder / "skin.ini").string(), (fs::path(out) / (s.Folder == "default" ? "ember.skn" : s.Folder + ".skn")).string()};
  w.WritePacked(g.Packed);

  // The About box of this skin: a small window skin in the same colours, read from skin.in1.
  SkinWriter about;
  // A separate writer builds the About box from s.About and writes it into the same folder as
  // skin.in1.
  BuildWindowSkin(about, s.About);
  about.Write(folder.string(), "skin.in1");
  return g;
}

}  // namespace velvora::skins
