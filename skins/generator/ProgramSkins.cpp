// Window skins laid out for one program: the whole window is the face picture (the form runs in
// client mode), with the named areas the program links its controls to, the caption buttons in
// the face, and for the converter the displays it drives by name. Every control record and the
// menus, hint and shadow come from the window skin of the same palette.

#include <algorithm>
#include <filesystem>

#include "skins/generator/Skins.h"
#include "skins/generator/WindowSkin.h"

namespace velvora::skins {

using namespace velvora::engine;
namespace fs = std::filesystem;

namespace {

// The same caption height and border width as the window skin's frame; Generate puts that skin's
// caption record in rows 1 to kCap of this face and its caption buttons at row 5.
constexpr int kCap = 30, kB = 5;

// One named area of the face: its rectangle in face pixels and the edges it is anchored to.
// Generate passes each one to SkinWriter::Area with anchoring switched on.
struct AreaDef {
  const char* name;
  TRect r;
  bool left, top, right, bottom;  // anchors
};

struct Band {  // a horizontal band of the face below the caption
  // Rows of the face, bottom exclusive; DrawFace draws the separator line on row bottom-1.
  int top, bottom;
  bool raised;  // toolbar-like (lighter) or sunken (client)
};

// Everything Generate needs for one program: the folder and definition file name it writes, the
// picture-name prefix, the face size (also used as the form's minimum size), the four corner
// points that split the face for stretching, and the bands, wells and areas drawn and named on it.
struct Layout {
  std::string Folder, Definition, Prefix;
  int W, H;
  TPoint LT, RT, LB, RB;
  std::vector<Band> Bands;
  std::vector<TRect> Wells;  // darker display wells drawn in the face (fixed corners only)
  std::vector<AreaDef> Areas;
};

// Media program face, 700 x 420, with bands for the menu bar (rows 31 to 54), the toolbar (54 to
// 124) and the status bar (394 to 415). The corner points leave columns 250 to 450 and rows 128 to
// 380 as the stretched middle, and the topclient and positionbar areas span exactly those columns.
Layout Mediashelf() {
  Layout l;
  l.Folder = "mediashelf";
  l.Definition = "skin.ini";
  l.W = 700;
  l.H = 420;
  l.LT = {250, 128};
  l.RT = {450, 128};
  l.LB = {250, 380};
  l.RB = {450, 380};
  l.Bands = {{kCap + 1, 54, true}, {54, 124, true}, {394, l.H - kB, true}};
  // Anchors follow the layout: every area right of column 450 is anchored right and not left, the
  // menu bar and middle pieces on both sides, the status bar to the bottom and not the top, and
  // mainclient on all four sides.
  l.Areas = {
      {"mainmenubararea", {kB + 2, kCap + 1, 700 - kB - 2, 53}, true, true, true, false},
      {"priorbuttonarea", {14, 64, 46, 90}, true, true, false, false},
      {"playbuttonarea", {50, 62, 86, 92}, true, true, false, false},
      {"nextbuttonarea", {90, 64, 122, 90}, true, true, false, false},
      {"volumebararea", {132, 66, 236, 88}, true, true, false, false},
      {"topclient", {250, 60, 450, 100}, true, true, true, false},
      {"positionbararea", {250, 100, 450, 122}, true, true, true, false},
      {"searcheditarea", {470, 64, 686, 86}, false, true, true, false},
      {"topbuttonarea1", {550, 94, 582, 120}, false, true, true, false},
      {"topbuttonarea2", {584, 94, 616, 120}, false, true, true, false},
      {"topbuttonarea3", {618, 94, 650, 120}, false, true, true, false},
      {"topbuttonarea4", {652, 94, 684, 120}, false, true, true, false},
      {"mainclient", {kB + 2, 126, 700 - kB - 2, 392}, true, true, true, true},
      {"statusbararea", {kB + 1, 394, 700 - kB - 1, l.H - kB}, true, false, true, true},
  };
  return l;
}

// Converter face, 620 x 440, with the main_ picture prefix and mainwindow.ini as its definition: a
// control band at rows 31 to 74, a bottom band from row 362, and one well for the display. The
// stretched middle is columns 130 to 440, rows 200 to 340.
Layout Wavemill() {
  Layout l;
  l.Folder = "wavemill";
  l.Definition = "mainwindow.ini";
  l.Prefix = "main_";
  l.W = 620;
  l.H = 440;
  l.LT = {130, 200};
  l.RT = {440, 200};
  l.LB = {130, 340};
  l.RB = {440, 340};
  l.Bands = {{kCap + 1, 74, true}, {362, l.H - kB, true}};
  l.Wells = {{476, 36, 612, 70}};  // time and status display
  // The bottom rows are anchored to the bottom edge and not the top; the volume bar and the
  // options button follow the right edge only.
  l.Areas = {
      {"playbuttonarea", {12, 40, 44, 66}, true, true, false, false},
      {"pausebuttonarea", {48, 40, 80, 66}, true, true, false, false},
      {"stopbuttonarea", {84, 40, 116, 66}, true, true, false, false},
      {"positionbararea", {130, 42, 466, 64}, true, true, true, false},
      {"clientarea", {kB + 3, 80, 546, 356}, true, true, true, true},
      {"volumebararea", {590, 84, 612, 184}, false, true, true, false},
      {"formatboxarea", {12, 370, 112, 392}, true, false, false, true},
      {"outputdireditarea", {200, 370, 470, 392}, true, false, true, true},
      {"optionsbuttonarea", {540, 370, 608, 394}, false, false, true, true},
      {"refreshbuttonarea", {12, 404, 92, 428}, true, false, false, true},
      {"freedbquerybuttonarea", {96, 404, 176, 428}, true, false, false, true},
      {"selectallbuttonarea", {180, 404, 260, 428}, true, false, false, true},
      {"clearbuttonarea", {264, 404, 344, 428}, true, false, false, true},
      {"gradgaugearea", {356, 408, 608, 424}, true, false, true, true},
  };
  return l;
}

// Draws the active or inactive face. Order matters, since each fill paints over the one before:
// border colour everywhere, the caption shade inside the rounded outline, the plain client, the
// frame line, the bands with their bottom separator, the wells, and last the one-pixel highlight
// along the outline.
void DrawFace(TBitmap& b, const Layout& l, const WindowPalette& p, bool active) {
  b.Fill(p.Border);
  const TRect all{0, 0, l.W, l.H};
  const Shape outer = RoundRect(0, 0, l.W, l.H, 8);
  const Argb cap = active ? p.Caption : p.CaptionInactive;
  Fill(b, all, Inset(outer, 1), VGradient(0, kCap, p.Dark ? Lighter(cap, 0.04) : Lighter(cap, 0.35), cap));
  // Client from row 31 to H-5 and from column 5 to W-5, e.g. {5, 31, 695, 415} on the 700 x 420
  // face.
  const TRect client{kB, kCap + 1, l.W - kB, l.H - kB};
  FillRect(b, client, p.Face);
  FrameRect(b, TRect{kB - 1, kCap, l.W - kB + 1, l.H - kB + 1}, Mix(cap, p.Border, 0.45));
  const Argb line = Mix(p.Border, p.Face, p.Dark ? 0.2 : 0.45);
  for (const Band& band : l.Bands) {
    const TRect r{kB, band.top, l.W - kB, band.bottom};
    FillRect(b, r, band.raised ? (p.Dark ? Lighter(p.Face, 0.05) : Lighter(p.Face, 0.45)) : Darker(p.Face, 0.04));
    HLine(b, r.Left, r.Right, r.Bottom - 1, line);
  }
  // The same well colour as DisplayFont computes, so the font cells pasted on a well blend into
  // it; change both together.
  const Argb well = p.Dark ? Darker(p.Window, 0.25) : Mix(p.Window, p.Accent, 0.08);
  for (const TRect& r : l.Wells) {
    // Two fills: the line colour in the full rounded rect, then the well colour inset one pixel,
    // leaving a one-pixel rim.
    Fill(b, r, RoundRect(r, 5), line);
    Fill(b, r, RoundRect(r, 4, 1), well);
  }
  Fill(b, all, Outline(Inset(outer, 1), 1.0), p.Dark ? Lighter(cap, 0.12) : Rgb(255, 255, 255), p.Dark ? 0.6 : 0.8);
}

// Letters and digits for the converter's displays, one row each, on the well's colour.
constexpr int kCellW = 8, kCellH = 13;
// Row 1 puts ':' at column 10, which ConverterDisplays copies into the face between the minutes
// and the seconds.
const std::vector<std::string> kSymbols = {"abcdefghijklmnopqrstuvwxyz", "0123456789:%.- "};

// The glyph picture for the bit labels: 26 cells of 8 x 13 per row and two rows, so 208 x 26
// pixels. The second row is shorter, and its unused cells keep the well colour.
TBitmap DisplayFont(const WindowPalette& p) {
  const Argb well = p.Dark ? Darker(p.Window, 0.25) : Mix(p.Window, p.Accent, 0.08);
  TBitmap b(kCellW * 26, kCellH * int(kSymbols.size()), platform::TPixelFormat::pf32bit);
  b.Fill(well);
  for (size_t row = 0; row < kSymbols.size(); ++row)
    for (size_t col = 0; col < kSymbols[row].size(); ++col) {
      const TRect cell{int(col) * kCellW, int(row) * kCellH, int(col + 1) * kCellW, int(row + 1) * kCellH};
      Text(b, cell, std::string(1, kSymbols[row][col]), p.Dark ? Lighter(p.Accent, 0.3) : Darker(p.Accent, 0.25), 11,
           false, 1, "Courier New");
    }
  b.SetPixelFormat(platform::TPixelFormat::pf24bit);
  return b;
}

// Adds the converter's bit labels and level gauges and draws their fixed parts into the active
// face, so it must run before the face is converted and moved into the skin. All four labels share
// the one font picture and read it through Symbols, SymbolWidth and SymbolHeight.
void ConverterDisplays(SkinWriter& w, TBitmap& face, const WindowPalette& p) {
  TspSkinContent& d = w.Content();
  // The font picture is added first so that its index and its pixels are ready for the labels and
  // for the colon copy below.
  const int fontPic = w.AddPicture("main_displayfont.bmp", DisplayFont(p));
  auto label = [&](const char* name, const TRect& r, const std::string& text) {
    auto& o = w.Object<TspDataSkinBitLabel>(name);
    o.ActivePictureIndex = fontPic;
    o.SkinRect = r;
    o.ActiveSkinRect = TRect{0, 0, kCellW * 26, kCellH * int(kSymbols.size())};
    o.SymbolWidth = kCellW;
    o.SymbolHeight = kCellH;
    for (const auto& s : kSymbols) o.Symbols.Add(s);
    o.TextValue = text;
  };
  // The display well sits in the top-right corner zone: it moves with the right edge.
  label("min", TRect{484, 40, 484 + 2 * kCellW, 40 + kCellH}, "--");
  // The colon is the cell at column 10, row 1 of the font, {80, 13, 88, 26}. It is pasted at x
  // 500, in the gap between min (484 to 500) and sec (508 to 524).
  Copy(face, 500, 40, *d.ActivePictures[size_t(fontPic)], TRect{10 * kCellW, kCellH, 11 * kCellW, 2 * kCellH});  // ':'
  label("sec", TRect{508, 40, 508 + 2 * kCellW, 40 + kCellH}, "--");
  // statuslabel holds 8 cells (540 to 604) and vollabel 16 (476 to 604, rows 54 to 67); both stay
  // inside the well at 476..612 x 36..70.
  label("statuslabel", TRect{540, 40, 540 + 8 * kCellW, 40 + kCellH}, "stop");
  label("vollabel", TRect{476, 54, 476 + 16 * kCellW, 54 + kCellH}, "volume:100%");
  // Level meters left of the volume bar: empty in the face, lit in the state picture.
  const int statesPic = w.AddPicture("main_meters.bmp", TBitmap());
  // 24 x 100: meter i uses columns i*12 to i*12+10, e.g. 12 to 22 for the second, which matches
  // the 10-pixel-wide face meters at x 560 and 574.
  TBitmap lit(2 * 12, 100, platform::TPixelFormat::pf32bit);
  lit.Fill(p.Face);
  const char* names[] = {"gauge1", "gauge2"};
  for (int i = 0; i < 2; ++i) {
    const TRect r{560 + i * 14, 84, 560 + i * 14 + 10, 184};
    Fill(face, r, RoundRect(r, 2), Mix(p.Border, p.Face, 0.4));
    Fill(face, r, RoundRect(r, 1.5, 1), p.Dark ? Darker(p.Window, 0.25) : p.Window);
    const TRect cell{i * 12, 0, i * 12 + 10, 100};
    Fill(lit, cell, RoundRect(cell, 2), Mix(p.Border, p.Face, 0.4));
    Fill(lit, cell, RoundRect(cell, 1.5, 1), VGradient(0, 100, p.Close, p.Accent));
    auto& g = w.Object<TspDataSkinGauge>(names[i]);
    g.ActivePictureIndex = statesPic;
    g.SkinRect = r;
    g.ActiveSkinRect = cell;
    g.MinValue = 0;
    g.MaxValue = 32768;
    g.Kind = TGaugeKind::gkVertical;
  }
  lit.SetPixelFormat(platform::TPixelFormat::pf24bit);
  *d.ActivePictures[size_t(statesPic)] = std::move(lit);
}

// Builds one program skin: the full window skin of the palette, then the face and its records on
// top. It writes the result to out/linen-FOLDER or out/graphite-FOLDER, with a packed .skn beside
// them. Any palette other than 0 gives Graphite.
GeneratedSkin Generate(const std::string& out, int palette, const Layout& l) {
  WindowPalette p = palette == 0 ? LinenPalette() : GraphitePalette();
  // The prefix is set before BuildWindowSkin so that every picture that skin adds gets it too,
  // e.g. main_controls.bmp for the converter; the media program's prefix is empty.
  p.Prefix = l.Prefix;
  SkinWriter w;
  BuildWindowSkin(w, p);
  TspSkinContent& d = w.Content();
  // e.g. "Linen for mediashelf".
  d.SkinName = p.SkinName + " for " + l.Folder;
  const std::string& x = l.Prefix;

  TBitmap face(l.W, l.H, platform::TPixelFormat::pf32bit), inactive(l.W, l.H, platform::TPixelFormat::pf32bit);
  DrawFace(face, l, p, true);
  DrawFace(inactive, l, p, false);
  d.LTPoint = l.LT;
  d.RTPoint = l.RT;
  d.LBPoint = l.LB;
  d.RBPoint = l.RB;
  // The face is stretched between its corner parts; the client piece is that plain middle, so
  // nothing drawn in the corners is stretched with it.
  d.ClRect = TRect{l.LT.X, l.LT.Y, l.RB.X, l.RB.Y};
  d.MaskRectArea = TRect{10, 10, l.W - 10, l.H - 10};
  d.CaptionRect = TRect{6, 2, l.W - 6, kCap - 1};
  d.ButtonsRect = TRect{};  // client mode: the buttons are objects of the face
  d.FormMinWidth = l.W;
  d.FormMinHeight = l.H;
  // A 14 x 14 grip two pixels in from the bottom-right corner, e.g. {684, 404, 698, 418} on the
  // 700 x 420 face.
  d.SizeGripArea = TRect{l.W - 16, l.H - 16, l.W - 2, l.H - 2};

  // Caption text across the caption; buttons in the top-right corner, normal look in the face.
  const TBitmap& sheet = *d.ActivePictures[0];
  int bx = l.W - 8;
  // Widens the caption record to the face. The text runs from 34, right of the system-menu button
  // at 8 to 30, and stops at W-200, left of the five right-hand buttons, which start at W-156 when
  // all of them are present.
  for (const auto& o : d.ObjectList) {
    if (auto* cap = dynamic_cast<TspDataSkinCaption*>(o.get())) {
      cap->SkinRect = TRect{6, 1, l.W - 6, kCap};
      cap->TextRct = TRect{34, 0, l.W - 200, kCap - 1};
    }
  }
  // Moves each caption button out of the sheet and into the face: its normal and inactive pictures
  // are pasted into the active and inactive faces at the new place, and SkinRect becomes that
  // place. Right-hand buttons are laid from W-8 leftwards with 2-pixel gaps, e.g. on the 700-wide
  // face close lands at 664..692 and max at 634..662. The system-menu button goes to x 8 and does
  // not move bx. A name that has no record is skipped.
  for (const char* name : {"closebutton", "maxbutton", "minbutton", "rollupbutton", "traybutton", "sysmenubutton"}) {
    const auto found = std::find_if(d.ObjectList.begin(), d.ObjectList.end(),
                                    [&](const auto& o) { return o->IDName == name; });
    if (found == d.ObjectList.end()) continue;
    auto& b = **found;
    const bool sys = std::string(name) == "sysmenubutton";
    const int bw = b.SkinRect.Width(), bh = b.SkinRect.Height();
    const TRect at = sys ? TRect{8, 5, 8 + bw, 5 + bh} : TRect{bx - bw, 5, bx, 5 + bh};
    Copy(face, at.Left, at.Top, sheet, b.SkinRect);
    // A button without an inactive picture uses its normal one.
    Copy(inactive, at.Left, at.Top, sheet, b.InActiveSkinRect.IsEmpty() ? b.SkinRect : b.InActiveSkinRect);
    b.SkinRect = at;
    // SkinRect now names a place in the face rather than on the sheet, so the flag set by the
    // window skin is cleared.
    b.SkinRectInAPicture = false;
    if (!sys) bx -= bw + 2;
  }
  for (const AreaDef& a : l.Areas) w.Area(a.name, a.r, true, a.left, a.top, a.right, a.bottom);
  // Only the converter gets the displays. They draw into face, so this must run before the face is
  // moved into the skin.
  if (l.Folder == "wavemill") ConverterDisplays(w, face, p);

  // All drawing is done; both faces are stored as 24-bit pictures.
  face.SetPixelFormat(platform::TPixelFormat::pf24bit);
  inactive.SetPixelFormat(platform::TPixelFormat::pf24bit);
  d.Picture = std::move(face);
  d.InActivePicture = std::move(inactive);
  d.Mask = MaskFrom(l.W, l.H, RoundRect(0, 0, l.W, l.H, 8));
  d.PictureName = x + "face.bmp";
  d.InActivePictureName = x + "faceinactive.bmp";
  d.MaskName = x + "facemask.bmp";

  // The folder is linen- or graphite- plus the program, e.g. linen-wavemill, and the packed file
  // takes the same name with .skn.
  const std::string folder = (palette == 0 ? "linen-" : "graphite-") + l.Folder;
  const fs::path dir = fs::path(out) / folder;
  w.Write(dir.string(), l.Definition);
  GeneratedSkin g{d.SkinName, (dir / l.Definition).string(), (fs::path(out) / (folder + ".skn")).string()};
  w.WritePacked(g.Packed);
  return g;
}

}  // namespace

// Writes both program skins of one palette and returns their two entries. The converter's extra
// window.ini is written but not returned.
std::vector<GeneratedSkin> GenerateProgramSkins(const std::string& out, int palette) {
  std::vector<GeneratedSkin> all{Generate(out, palette, Mediashelf()), Generate(out, palette, Wavemill())};
  // The converter's dialogs use the plain window skin, next to its main skin.
  WindowPalette p = palette == 0 ? LinenPalette() : GraphitePalette();
  // The window_ prefix keeps this skin's picture files apart from the main_ pictures of
  // mainwindow.ini in the same folder.
  p.Prefix = "window_";
  SkinWriter w;
  BuildWindowSkin(w, p);
  const fs::path dir = fs::path(out) / ((palette == 0 ? "linen-" : "graphite-") + std::string("wavemill"));
  w.Write(dir.string(), "window.ini");
  return all;
}

}  // namespace velvora::skins
