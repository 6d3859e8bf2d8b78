#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/graphics/Canvas.h"
#include "tests/platform/graphics/CanvasTestUtil.h"

namespace velvora::platform {
namespace {

using namespace testutil;

class CanvasText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(InitFonts()); }

  // A white picture with a canvas in Tahoma -13, black, transparent background.
  struct Surface {
    TBitmap Bitmap;
    TCanvas Canvas;
    Surface(int w, int h, const char* face = "Tahoma", int height = -13)
        : Bitmap(Filled(w, h, kWhite)), Canvas(Bitmap) {
      Canvas.Font().SetName(face);
      Canvas.Font().SetHeight(height);
      Canvas.Brush().SetStyle(TBrushStyle::bsClear);
    }
  };

  static TBitmap Drawn(std::string_view text, TRect rect, unsigned flags, int w = 200, int h = 40) {
    Surface s(w, h);
    s.Canvas.DrawText(text, rect, flags);
    return s.Bitmap;
  }
};

TEST_F(CanvasText, PinnedFacesGiveStableMetrics) {
  Surface s(10, 10);
  // The sans faces of forms all map to one metric-compatible face.
  const int tahoma = s.Canvas.TextWidth("Velvora skins");
  for (const char* face : {"Arial", "MS Sans Serif", "Verdana"}) {
    s.Canvas.Font().SetName(face);
    EXPECT_EQ(s.Canvas.TextWidth("Velvora skins"), tahoma) << face;
  }
  s.Canvas.Font().SetName("Courier New");
  EXPECT_EQ(s.Canvas.TextWidth("iiii"), s.Canvas.TextWidth("WWWW"));  // monospaced
  EXPECT_GT(tahoma, 50);
  EXPECT_LT(tahoma, 110);
  EXPECT_EQ(s.Canvas.TextWidth(""), 0);

  // The mapped faces are Liberation's, not DejaVu's (which is wider); unknown names fall back
  // to Liberation Sans.
  s.Canvas.Font().SetName("Liberation Sans");
  EXPECT_EQ(s.Canvas.TextWidth("Velvora skins"), tahoma);
  s.Canvas.Font().SetName("No Such Face 123");
  EXPECT_EQ(s.Canvas.TextWidth("Velvora skins"), tahoma);
  s.Canvas.Font().SetName("DejaVu Sans");
  EXPECT_NE(s.Canvas.TextWidth("Velvora skins"), tahoma);
  s.Canvas.Font().SetName("Courier New");
  const int courier = s.Canvas.TextWidth("Velvora");
  s.Canvas.Font().SetName("Liberation Mono");
  EXPECT_EQ(s.Canvas.TextWidth("Velvora"), courier);
}

// Widths of short runs are remembered: what one font measured never answers for another. Each
// case measures the same text in a font and in one that differs in a single respect, back and
// forth; the second is wider, whichever was measured first.
TEST_F(CanvasText, RememberedWidthsBelongToTheirFont) {
  struct Case {
    const char* what;
    const char* face;
    int height;
    TFontStyles style;
    const char* widerFace;
    int widerHeight;
    TFontStyles widerStyle;
  };
  const Case cases[] = {
      {"bold", "Tahoma", -13, 0, "Tahoma", -13, fsBold},
      {"taller", "Tahoma", -13, 0, "Tahoma", -20, 0},
      {"cell height", "Tahoma", 13, 0, "Tahoma", 20, 0},
      {"wider face", "Tahoma", -13, 0, "DejaVu Sans", -13, 0},
      {"bold italic", "Tahoma", -13, fsItalic, "Tahoma", -13, fsBold | fsItalic},
  };
  for (const Case& c : cases) {
    for (bool widerFirst : {false, true}) {
      Surface s(10, 10);
      auto measure = [&](bool wider) {
        s.Canvas.Font().SetName(wider ? c.widerFace : c.face);
        s.Canvas.Font().SetHeight(wider ? c.widerHeight : c.height);
        s.Canvas.Font().SetStyle(wider ? c.widerStyle : c.style);
        return s.Canvas.TextWidth(std::string("Remembered ") + c.what);
      };
      const int first = measure(widerFirst), second = measure(!widerFirst);
      const int narrow = widerFirst ? second : first, wide = widerFirst ? first : second;
      EXPECT_LT(narrow, wide) << c.what << (widerFirst ? " (wider first)" : "");
      EXPECT_EQ(measure(false), narrow) << c.what;
      EXPECT_EQ(measure(true), wide) << c.what;
    }
  }
  // Tab stops are part of what is measured.
  Surface s(10, 10);
  const int stops[] = {40}, farStops[] = {120};
  const int near = s.Canvas.GetTabbedTextExtent("a\tb", stops).cx;
  EXPECT_LT(near, s.Canvas.GetTabbedTextExtent("a\tb", farStops).cx);
  EXPECT_EQ(s.Canvas.GetTabbedTextExtent("a\tb", stops).cx, near);
}

TEST_F(CanvasText, HeightsFollowTheClassLibrary) {
  Surface s(10, 10);
  // Negative: the character height; the cell adds the internal leading.
  s.Canvas.Font().SetHeight(-13);
  TTextMetric m = s.Canvas.GetTextMetrics();
  EXPECT_EQ(m.Height - m.InternalLeading, 13);
  EXPECT_EQ(m.Height, m.Ascent + m.Descent);
  EXPECT_GT(m.InternalLeading, 0);
  EXPECT_EQ(s.Canvas.TextHeight("Xg"), m.Height);
  // Positive: the cell height itself.
  for (int h : {12, 16, 23}) {
    s.Canvas.Font().SetHeight(h);
    m = s.Canvas.GetTextMetrics();
    EXPECT_EQ(m.Height, h);
    EXPECT_EQ(m.Ascent + m.Descent, h);
  }
  // Size in points at 96 pixels per inch.
  s.Canvas.Font().SetSize(8);
  EXPECT_EQ(s.Canvas.Font().Height(), -11);
}

TEST_F(CanvasText, DrawTextPlacesSingleLines) {
  const std::string text = "Placement";
  Surface probe(10, 10);
  const int w = probe.Canvas.TextWidth(text);
  const int lh = probe.Canvas.GetTextMetrics().Height;
  const TRect area = Rect(10, 5, 190, 35);
  const TRect left = InkBox(Drawn(text, area, DT_SINGLELINE));
  ASSERT_FALSE(left.IsEmpty());
  EXPECT_GE(left.Left, area.Left);
  EXPECT_GE(left.Top, area.Top);
  EXPECT_LE(left.Bottom, area.Top + lh);
  struct Case {
    const char* name;
    unsigned flags;
    int dx, dy;
  };
  const int room = area.Width() - w;
  const Case cases[] = {
      {"centre", DT_SINGLELINE | DT_CENTER, room / 2, 0},
      {"right", DT_SINGLELINE | DT_RIGHT, room, 0},
      {"vcenter", DT_SINGLELINE | DT_VCENTER, 0, (area.Height() - lh) / 2},
      {"bottom right", DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, room, area.Height() - lh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole-pixel moves leave the glyphs' pixels as they were.
    EXPECT_EQ(InkBox(Drawn(text, area, c.flags)),
              Rect(left.Left + c.dx, left.Top + c.dy, left.Right + c.dx, left.Bottom + c.dy));
  }
}

TEST_F(CanvasText, WordBreakAndCalcRectAgree) {
  Surface s(200, 80);
  const int wide = std::max(s.Canvas.TextWidth("one two"), s.Canvas.TextWidth("three four"));
  ASSERT_GT(s.Canvas.TextWidth("one two three"), wide);
  const int lh = s.Canvas.GetTextMetrics().Height;

  TRect calc = Rect(5, 5, 5 + wide, 6);
  EXPECT_EQ(s.Canvas.DrawText("one two three four", calc, DT_WORDBREAK | DT_CALCRECT), 2 * lh);
  EXPECT_EQ(calc, Rect(5, 5, 5 + wide, 5 + 2 * lh));

  TRect r = Rect(5, 5, 5 + wide, 75);
  EXPECT_EQ(s.Canvas.DrawText("one two three four", r, DT_WORDBREAK), 2 * lh);
  const TRect ink = InkBox(s.Bitmap);
  EXPECT_GE(ink.Left, calc.Left);
  EXPECT_LE(ink.Right, calc.Right);
  EXPECT_GT(ink.Bottom, 5 + lh);  // a second line
  EXPECT_LE(ink.Bottom, calc.Bottom);

  // Line breaks in the text start new lines; a word longer than the width widens the rect.
  TRect lines = Rect(0, 0, 1000, 0);
  s.Canvas.DrawText("a\nb\r\nc", lines, DT_CALCRECT);
  EXPECT_EQ(lines.Height(), 3 * lh);
  TRect narrow = Rect(0, 0, 10, 0);
  s.Canvas.DrawText("Incomprehensibilities", narrow, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(narrow.Width(), s.Canvas.TextWidth("Incomprehensibilities"));
  EXPECT_EQ(narrow.Height(), lh);
  // One line only: line breaks show as spaces.
  TRect single = Rect(0, 0, 1000, 0);
  s.Canvas.DrawText("a\nb", single, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(single.Height(), lh);
  EXPECT_EQ(single.Width(), s.Canvas.TextWidth("a b"));
}

TEST_F(CanvasText, EllipsesFitTheWidth) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;  // what the shortened text reads
    unsigned flag;
  };
  const Case cases[] = {
      {"end", "The quick brown fox jumps", "The quick...", DT_END_ELLIPSIS},
      {"path", "C:\\Program Files\\Velvora\\skins\\default.skn", "C:\\Prog...\\default.skn",
       DT_PATH_ELLIPSIS},
      {"path with slashes", "/usr/share/velvora/skins/default.skn", "/usr/sha.../default.skn",
       DT_PATH_ELLIPSIS},
      {"path without separator", "defaultskinfilename.skn", "defaultskin...", DT_PATH_ELLIPSIS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface probe(10, 10);
    const int width = probe.Canvas.TextWidth(c.shown);
    ASSERT_GT(probe.Canvas.TextWidth(c.text), width);
    const TRect area = Rect(0, 0, width, 20);
    // Drawn shortened, the text looks exactly like the shortened string drawn as it is.
    EXPECT_EQ(Rows(Drawn(c.text, area, DT_SINGLELINE | c.flag)),
              Rows(Drawn(c.shown, area, DT_SINGLELINE)));
    TRect calc = area;
    probe.Canvas.DrawText(c.text, calc, DT_SINGLELINE | DT_CALCRECT | c.flag);
    EXPECT_EQ(calc.Width(), width);
    // Text that fits is left alone.
    EXPECT_EQ(Rows(Drawn(c.shown, Rect(0, 0, 200, 20), DT_SINGLELINE | c.flag)),
              Rows(Drawn(c.shown, Rect(0, 0, 200, 20), DT_SINGLELINE)));
  }
}

TEST_F(CanvasText, PrefixUnderlinesTheAccelerator) {
  const TRect area = Rect(2, 2, 100, 20);
  const TBitmap plain = Drawn("File", area, DT_SINGLELINE);
  const TBitmap prefixed = Drawn("&File", area, DT_SINGLELINE);
  Surface probe(10, 10);
  const TTextMetric m = probe.Canvas.GetTextMetrics();
  const int fWidth = probe.Canvas.TextWidth("F");
  // The only new pixels are the underline: below the baseline, under the F.
  TRect diff{1000, 1000, 0, 0};
  for (int y = 0; y < plain.Height(); ++y)
    for (int x = 0; x < plain.Width(); ++x)
      if (plain.Pixel(x, y) != prefixed.Pixel(x, y)) {
        diff = {std::min(diff.Left, x), std::min(diff.Top, y), std::max(diff.Right, x + 1),
                std::max(diff.Bottom, y + 1)};
      }
  ASSERT_FALSE(diff.IsEmpty());
  EXPECT_GE(diff.Top, area.Top + m.Ascent);
  EXPECT_LE(diff.Bottom, area.Top + m.Height);
  EXPECT_GE(diff.Left, area.Left);
  EXPECT_LE(diff.Right, area.Left + fWidth + 1);
  EXPECT_GE(diff.Width(), fWidth - 2);

  // "&&" is one literal ampersand; DT_NOPREFIX shows ampersands as they are.
  EXPECT_EQ(Rows(Drawn("R&&B", area, DT_SINGLELINE)),
            Rows(Drawn("R&B", area, DT_SINGLELINE | DT_NOPREFIX)));
  EXPECT_EQ(Rows(Drawn("File&", area, DT_SINGLELINE)), Rows(plain));
  TRect calc = area;
  probe.Canvas.DrawText("&File", calc, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(calc.Width(), probe.Canvas.TextWidth("File"));
}

TEST_F(CanvasText, BrokenUtf8AndNulCharactersAreReplaced) {
  Surface s(100, 20);
  EXPECT_EQ(s.Canvas.TextWidth("a\xff\xfe"
                               "b"),
            s.Canvas.TextWidth("a\xEF\xBF\xBD\xEF\xBF\xBD"
                               "b"));
  EXPECT_EQ(s.Canvas.TextWidth(std::string_view("a\0b", 3)), s.Canvas.TextWidth("a b"));
  // A prefix before a broken sequence and an ellipsis cutting near it stay well formed.
  TRect r = Rect(0, 0, 30, 20);
  s.Canvas.DrawText("&\xC3 broken \xE2\x82 text that is long", r, DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_FALSE(InkBox(s.Bitmap).IsEmpty());
}

TEST_F(CanvasText, ClippingToTheRectUnlessNoClip) {
  const TRect area = Rect(10, 10, 30, 30);
  EXPECT_LE(InkBox(Drawn("Clipped text", area, DT_SINGLELINE)).Right, 30);
  EXPECT_GT(InkBox(Drawn("Clipped text", area, DT_SINGLELINE | DT_NOCLIP)).Right, 30);
}

TEST_F(CanvasText, TabsStopWhereAsked) {
  Surface s(300, 30);
  const int a = s.Canvas.TextWidth("a");
  const int b = s.Canvas.TextWidth("b");
  const int stops[] = {50};
  // One stop repeats: "a\tb\tc" puts b at 50 and c at 100.
  EXPECT_EQ(s.Canvas.GetTabbedTextExtent("a\tb", stops).cx, 50 + b);
  EXPECT_EQ(s.Canvas.GetTabbedTextExtent("a\tb\tc", stops).cx, 100 + s.Canvas.TextWidth("c"));
  const int two[] = {30, 45};
  EXPECT_EQ(s.Canvas.GetTabbedTextExtent("a\tb\tb\tb", two).cx, 60 + b);  // 30, 45, then every 15
  // Drawn at x = 20 with the stops measured from x = 0: b lands at 50.
  s.Canvas.TabbedTextOut(20, 5, "a\tb", stops, 0);
  const TRect ink = InkBox(s.Bitmap);
  EXPECT_LT(ink.Left, 20 + a);
  EXPECT_GE(ink.Right, 50 + b - 2);
  EXPECT_LE(ink.Right, 50 + b + 1);
  // DT_EXPANDTABS: every eight average character widths.
  const int interval = 8 * s.Canvas.GetTextMetrics().AveCharWidth;
  TRect calc = Rect(0, 0, 1000, 0);
  s.Canvas.DrawText("a\tb", calc, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
  EXPECT_EQ(calc.Width(), interval + b);
}

TEST_F(CanvasText, OpaqueBackgroundAndRotation) {
  Surface s(60, 30);
  s.Canvas.Brush().SetColor(clBlue);
  s.Canvas.TextOut(3, 4, "Hi");
  const int w = s.Canvas.TextWidth("Hi"), h = s.Canvas.GetTextMetrics().Height;
  EXPECT_EQ(InkBox(s.Bitmap), Rect(3, 4, 3 + w, 4 + h));
  EXPECT_EQ(s.Bitmap.Pixel(3, 4), kBlue);
  EXPECT_EQ(s.Canvas.PenPos(), (TPoint{3 + w, 4}));

  // Escapement 900: the text runs upwards from its reference point.
  Surface r(40, 120);
  r.Canvas.Font().SetOrientation(900);
  r.Canvas.TextOut(5, 100, "Vertical");
  const int width = r.Canvas.TextWidth("Vertical");
  const TRect ink = InkBox(r.Bitmap);
  EXPECT_GE(ink.Left, 5);
  EXPECT_LE(ink.Right, 5 + h);
  EXPECT_LE(ink.Bottom, 101);
  EXPECT_GE(ink.Top, 100 - width - 1);
  EXPECT_GT(ink.Height(), width - 4);
}

// A run looks the same wherever it is drawn, however much of it a clip cuts away, and after
// turned text: laid-out runs are kept between draws, so each case draws "Kept" once as the
// reference and then again under its condition, and the pixels of the run's place agree.
TEST_F(CanvasText, KeptRunsDrawTheSame) {
  constexpr int kW = 120, kH = 40;
  const TRect place = Rect(10, 10, 70, 30);
  auto pixels = [&](const TBitmap& b, TPoint at, TRect part) {
    std::vector<uint32_t> out;
    for (int y = part.Top; y < part.Bottom; ++y)
      for (int x = part.Left; x < part.Right; ++x) out.push_back(b.Pixel(at.X + x, at.Y + y));
    return out;
  };
  struct Case {
    const char* what;
    TPoint at;        // where the run is drawn the second time
    TRect clip;       // relative to the run's place; the whole place when empty
    bool turnedFirst; // turned text is drawn in between
  };
  const Case cases[] = {
      {"moved", {37, 3}, {}, false},
      {"clipped at the start", {0, 0}, Rect(7, 0, 60, 20), false},
      {"clipped at the top and moved", {21, 5}, Rect(0, 6, 60, 20), false},
      {"after turned text", {0, 0}, {}, true},
      {"after turned text, moved and clipped", {13, 2}, Rect(3, 2, 50, 18), true},
  };
  Surface reference(kW, kH);
  reference.Canvas.TextOut(place.Left, place.Top, "Kept");
  ASSERT_FALSE(InkBox(reference.Bitmap).IsEmpty());
  for (const Case& c : cases) {
    if (c.turnedFirst) {
      Surface turned(40, 120);
      turned.Canvas.Font().SetOrientation(900);
      turned.Canvas.TextOut(5, 100, "Kept");
    }
    Surface s(kW, kH);
    const TRect part = c.clip.IsEmpty() ? Rect(0, 0, place.Width(), place.Height()) : c.clip;
    const TPoint origin{place.Left + c.at.X, place.Top + c.at.Y};
    s.Canvas.IntersectClipRect(origin.X + part.Left, origin.Y + part.Top, origin.X + part.Right,
                               origin.Y + part.Bottom);
    s.Canvas.TextOut(origin.X, origin.Y, "Kept");
    EXPECT_EQ(pixels(s.Bitmap, origin, part), pixels(reference.Bitmap, TPoint{place.Left, place.Top}, part)) << c.what;
  }
}

TEST_F(CanvasText, Snapshots) {
  // Pictures to look at: text in every placement, and the primitives.
  TBitmap text = Filled(320, 200, kWhite);
  TCanvas c(text);
  c.Font().SetName("Tahoma");
  c.Font().SetHeight(-13);
  c.Brush().SetStyle(TBrushStyle::bsClear);
  const TRect boxes[] = {Rect(10, 10, 150, 40),  Rect(170, 10, 310, 40), Rect(10, 50, 150, 80),
                         Rect(170, 50, 310, 80), Rect(10, 90, 150, 150), Rect(170, 90, 310, 150)};
  const unsigned flags[] = {DT_SINGLELINE | DT_VCENTER,
                            DT_SINGLELINE | DT_CENTER | DT_VCENTER,
                            DT_SINGLELINE | DT_RIGHT | DT_BOTTOM,
                            DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_VCENTER,
                            DT_WORDBREAK | DT_CENTER,
                            DT_SINGLELINE | DT_END_ELLIPSIS};
  const char* texts[] = {"&File left",
                         "Centred &Options",
                         "Right bottom",
                         "C:\\Program Files\\Velvora\\skins\\default.skn",
                         "Word break wraps this sentence over lines",
                         "An end ellipsis cuts this text"};
  for (int i = 0; i < 6; ++i) {
    c.Brush().SetColor(0xE0E0E0);
    c.FrameRect(boxes[i]);
    c.Brush().SetStyle(TBrushStyle::bsClear);
    TRect r = boxes[i];
    c.DrawText(texts[i], r, flags[i]);
  }
  c.Font().SetName("Courier New");
  c.Font().SetStyle(fsBold);
  c.Font().SetColor(clRed);
  c.TextOut(10, 160, "Courier bold");
  c.Font().SetName("Arial");
  c.Font().SetStyle(fsItalic | fsUnderline);
  c.Font().SetColor(clNavy);
  c.Font().SetHeight(20);
  c.TextOut(140, 160, "Arial italic 20");
  c.Font().SetStyle(0);
  c.Font().SetHeight(-11);
  c.Font().SetOrientation(900);
  c.Font().SetColor(clGreen);
  c.TextOut(300, 195, "Up");

  TBitmap shapes = Filled(160, 100, kWhite);
  TCanvas p(shapes);
  p.Brush().SetColor(clYellow);
  p.Rectangle(5, 5, 45, 35);
  p.Ellipse(55, 5, 105, 35);
  p.RoundRect(115, 5, 155, 35, 12, 12);
  const TPoint star[] = {{25, 40}, {35, 90}, {5, 58}, {45, 58}, {15, 90}};
  p.Brush().SetColor(clAqua);
  p.Polygon(star);
  p.Pen().SetWidth(3);
  p.Pen().SetColor(clMaroon);
  p.MoveTo(55, 45);
  p.LineTo(105, 90);
  p.Pen().SetWidth(1);
  p.Pen().SetStyle(TPenStyle::psDot);
  p.MoveTo(55, 95);
  p.LineTo(155, 45);
  TBitmap overlay(40, 40, TPixelFormat::pf32bit);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) overlay.SetPixel(x, y, uint32_t(x * 6) << 24 | 0x0000C0u);
  p.Draw(115, 50, overlay);

  const std::string dir = ::testing::TempDir();
  SavePngToFile(text, dir + "canvas_text.png");
  // Enlarged four times (nearest-neighbour) to see single pixels.
  TBitmap big = Filled(shapes.Width() * 4, shapes.Height() * 4, kWhite);
  TCanvas(big).StretchDraw(Rect(0, 0, big.Width(), big.Height()), shapes);
  SavePngToFile(big, dir + "canvas_shapes_x4.png");
  std::printf("snapshots: %scanvas_text.png %scanvas_shapes_x4.png\n", dir.c_str(), dir.c_str());
  EXPECT_FALSE(InkBox(text).IsEmpty());
}

}  // namespace
}  // namespace velvora::platform
