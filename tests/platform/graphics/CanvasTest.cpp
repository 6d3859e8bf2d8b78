/*
 * Tests for TCanvas drawing onto small TBitmaps. Most tests fill a bitmap with white, wrap it in a
 * canvas, set pen, brush, origin or clip, draw, and compare every row as text through Rows, or the
 * drawn area through InkBox. Some compare one drawing with another, as in clipped against
 * unclipped lines, or call the pixelops blend functions directly. A canvas keeps its pen, brush,
 * window origin and clip between calls, so the order of calls within a test decides what each draw
 * sees.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/SysColors.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/PixelOps.h"
#include "tests/platform/graphics/CanvasTestUtil.h"

namespace velvora::platform {
namespace {

using namespace testutil;
using Rows_ = std::vector<std::string>;

// The expected pictures show each line covering its start but not its end: (0,1) to (4,1) fills
// columns 0 to 3, and a zero-length line draws nothing.
TEST(Canvas, LinesLeaveOutTheirEndPixel) {
  struct Case {
    const char* name;
    TPoint from, to;
    Rows_ expected;
  };
  const Case cases[] = {
      {"right", {0, 1}, {4, 1}, {".....", "####.", ".....", ".....", "....."}},
      {"left", {4, 1}, {0, 1}, {".....", ".####", ".....", ".....", "....."}},
      {"down", {2, 0}, {2, 3}, {"..#..", "..#..", "..#..", ".....", "....."}},
      {"diagonal", {0, 0}, {4, 4}, {"#....", ".#...", "..#..", "...#.", "....."}},
      {"anti-diagonal", {4, 0}, {0, 4}, {"....#", "...#.", "..#..", ".#...", "....."}},
      {"zero length", {2, 2}, {2, 2}, {".....", ".....", ".....", ".....", "....."}},
  };
  // Each case gets a fresh bitmap and canvas so that no pen state or pixels carry over, and
  // SCOPED_TRACE names the case that fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b = Filled(5, 5, kWhite);
    TCanvas canvas(b);
    canvas.Pen().SetColor(clBlack);
    canvas.MoveTo(c.from.X, c.from.Y);
    canvas.LineTo(c.to.X, c.to.Y);
    EXPECT_EQ(Rows(b), c.expected);
    // The pen position ends on the end point even though that pixel is left unpainted.
    EXPECT_EQ(canvas.PenPos(), c.to);
  }
}

TEST(Canvas, ClippedLinesMatchUnclippedOnes) {
  // Lines are walked only where the clip box is; the pixels must be those of the whole line,
  // for every slope and for starts far outside.
  std::vector<std::pair<TPoint, TPoint>> lines;
  // Produces 36 by 9 = 324 lines; the starts have y from -6 to -2, above the bitmap, and x = -9 +
  // (i * 3) % 57, so for i = 20 the start is -9 + 3 = -6.
  for (int i = 0; i < 36; ++i)
    for (int j = 0; j < 9; ++j)
      lines.push_back({{-9 + i * 3 % 57, -6 + (i * 7) % 5}, {45 - j * 6, 44 - (j * 5) % 13}});
  // Steep lines that start below the 40x40 bitmap and end above it, so the walk enters and leaves
  // through the top and bottom edges.
  for (int i = 0; i < 20; ++i) lines.push_back({{-5 + 2 * i, 60}, {50 - i, -30}});
  // A start about 100000 pixels away checks that the walk to the clip box keeps the same pixels as
  // the whole line.
  lines.push_back({{-100000, -99990}, {20, 30}});
  for (const auto& [from, to] : lines)
    for (TPenStyle style : {TPenStyle::psSolid, TPenStyle::psDot}) {
      TBitmap whole = Filled(40, 40, kWhite), clipped = Filled(40, 40, kWhite);
      TCanvas a(whole), b(clipped);
      // Both canvases get the same style and start, so the clip rectangle is the only difference
      // between them; psDot also checks that the dot pattern keeps its phase where the walk
      // begins.
      for (TCanvas* c : {&a, &b}) {
        c->Pen().SetStyle(style);
        c->MoveTo(from.X, from.Y);
      }
      b.IntersectClipRect(10, 8, 31, 33);
      a.LineTo(to.X, to.Y);
      b.LineTo(to.X, to.Y);
      // A third canvas on the unclipped picture whitens everything outside (10,8)-(31,33), so only
      // the part inside the box is compared.
      TCanvas mask(whole);
      mask.Brush().SetColor(clWhite);
      mask.ExcludeClipRect(10, 8, 31, 33);
      mask.FillRect(Rect(0, 0, 40, 40));
      // ASSERT stops at the first mismatch, and the message gives that line's end points.
      ASSERT_EQ(Rows(clipped), Rows(whole))
          << from.X << "," << from.Y << " to " << to.X << "," << to.Y;
    }
}

TEST(Canvas, AbsurdSizesDrawOnlyWhatIsVisible) {
  TBitmap b = Filled(4, 3, kWhite);
  TCanvas canvas(b);
  canvas.SetWindowOrg({-2000000000, 0});
  canvas.Brush().SetColor(clBlack);
  // The right edge shifted by the origin, 2147483647 + 2000000000, lies beyond the int range, yet
  // row 0 must come out fully black.
  canvas.FillRect(Rect(-2147483647, 0, 2147483647, 1));
  canvas.SetWindowOrg({0, 0});
  // Every edge of this frame lies outside the 4x3 bitmap, so it changes no pixel.
  canvas.DrawFocusRect(Rect(-2147483647, -2147483647, 2147483647, 2147483647));
  const TBitmap small = Filled(2, 2, kRed);
  // The 2x2 red source is stretched over an area so large that only row 2, all red, is visible.
  canvas.StretchBlt(0, 2, 2147483647, 2147483647, small, 0, 0, 2, 2);
  canvas.MoveTo(-2147483647, 1);
  // The end pixel left out lies far to the right, so all four pixels of row 1 turn black.
  canvas.LineTo(2147483647, 1);
  EXPECT_EQ(Rows(b), (Rows_{"####", "####", "rrrr"}));
}

TEST(Canvas, ConnectedLinesAndClearPen) {
  TBitmap b = Filled(5, 4, kWhite);
  TCanvas canvas(b);
  canvas.Pen().SetColor(clRed);
  const TPoint pts[] = {{0, 0}, {3, 0}, {3, 3}};
  // Each segment leaves out its end, but the next segment starts there, so only the last point
  // (3,3) stays white.
  canvas.Polyline(pts);
  EXPECT_EQ(Rows(b), (Rows_{"rrrr.", "...r.", "...r.", "....."}));
  canvas.Pen().SetStyle(TPenStyle::psClear);
  canvas.MoveTo(0, 3);
  // A psClear pen draws nothing, so row 3 stays white.
  canvas.LineTo(5, 3);
  EXPECT_EQ(Rows(b)[3], ".....");
}

TEST(Canvas, RectangleFrameAndFill) {
  struct Case {
    const char* name;
    TPenStyle pen;
    TBrushStyle brush;
    Rows_ expected;
  };
  const Case cases[] = {
      {"pen and brush",
       TPenStyle::psSolid,
       TBrushStyle::bsSolid,
       {"#####.", "#rrr#.", "#rrr#.", "#####.", "......"}},
      {"pen only",
       TPenStyle::psSolid,
       TBrushStyle::bsClear,
       {"#####.", "#...#.", "#...#.", "#####.", "......"}},
      // Without a pen the platform fills one pixel less to the right and bottom.
      {"brush only",
       TPenStyle::psClear,
       TBrushStyle::bsSolid,
       {"rrrr..", "rrrr..", "rrrr..", "......", "......"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b = Filled(6, 5, kWhite);
    TCanvas canvas(b);
    canvas.Pen().SetStyle(c.pen);
    canvas.Brush().SetColor(clRed);
    canvas.Brush().SetStyle(c.brush);
    // With a pen the outline covers columns 0 to 4 and rows 0 to 3: the right and bottom values
    // are exclusive.
    canvas.Rectangle(0, 0, 5, 4);
    EXPECT_EQ(Rows(b), c.expected);
  }
}

TEST(Canvas, FillAndFrameUseTheBrush) {
  TBitmap b = Filled(5, 4, kWhite);
  TCanvas canvas(b);
  canvas.Brush().SetColor(clBlue);
  canvas.FillRect(Rect(1, 1, 4, 3));
  canvas.Brush().SetColor(clBlack);
  // FrameRect paints a one-pixel frame with the brush colour, just inside the rectangle's
  // exclusive edges.
  canvas.FrameRect(Rect(0, 0, 5, 4));
  EXPECT_EQ(Rows(b), (Rows_{"#####", "#bbb#", "#bbb#", "#####"}));
  // A clear brush draws nothing.
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  canvas.FillRect(Rect(0, 0, 5, 4));
  // Setting clNone after bsClear keeps the clear style, which the next line checks, and the last
  // FillRect still draws nothing.
  canvas.Brush().SetColor(clNone);
  EXPECT_EQ(canvas.Brush().Style(), TBrushStyle::bsClear);
  canvas.FillRect(Rect(0, 0, 5, 4));
  EXPECT_EQ(Rows(b)[1], "#bbb#");
}

TEST(Canvas, PolygonOutlineIncludesEveryVertex) {
  const TPoint square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  TBitmap b = Filled(6, 6, kWhite);
  TCanvas canvas(b);
  canvas.Brush().SetColor(clLime);
  // With the default pen the outline reaches the vertices at x = 4 and y = 4, but without a pen
  // the fill stops one pixel short, as with Rectangle.
  canvas.Polygon(square);
  EXPECT_EQ(Rows(b), (Rows_{"#####.", "#ggg#.", "#ggg#.", "#ggg#.", "#####.", "......"}));

  TBitmap filled = Filled(6, 6, kWhite);
  TCanvas c2(filled);
  c2.Pen().SetStyle(TPenStyle::psClear);
  c2.Brush().SetColor(clLime);
  c2.Polygon(square);
  EXPECT_EQ(Rows(filled), (Rows_{"gggg..", "gggg..", "gggg..", "gggg..", "......", "......"}));
}

TEST(Canvas, EllipseAndRoundRectStayInsideTheirBox) {
  for (int shape = 0; shape < 2; ++shape) {
    SCOPED_TRACE(shape);
    TBitmap b = Filled(20, 16, kWhite);
    TCanvas canvas(b);
    canvas.Brush().SetColor(clRed);
    if (shape == 0)
      canvas.Ellipse(2, 3, 17, 13);
    else
      canvas.RoundRect(2, 3, 17, 13, 6, 6);
    // Both shapes must put ink on exactly the box they are given, right and bottom exclusive.
    EXPECT_EQ(InkBox(b), Rect(2, 3, 17, 13));
    EXPECT_EQ(b.Pixel(9, 8), kRed);     // inside
    EXPECT_EQ(b.Pixel(2, 3), kWhite);   // the corner is cut
    EXPECT_EQ(b.Pixel(9, 3), kBlack);   // outline on the top edge
    EXPECT_EQ(b.Pixel(9, 12), kBlack);  // and on the bottom edge, inside the box
  }
}

TEST(Canvas, SystemColoursGoThroughTheColourScheme) {
  TBitmap b = Filled(2, 1, kWhite);
  TCanvas canvas(b);
  canvas.SetPixel(0, 0, clBtnFace);
  // The canvas reads back the system colour as a colour value, while the bitmap stores
  // ColorToPixel of it.
  EXPECT_EQ(canvas.Pixel(0, 0), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(b.Pixel(0, 0), ColorToPixel(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(canvas.Pixel(5, 0), 0xFFFFFFFFu);  // outside
}

TEST(Canvas, StretchIsNearestNeighbour) {
  TBitmap src(2, 2, TPixelFormat::pf24bit);
  src.SetPixel(0, 0, kRed);
  src.SetPixel(1, 0, kGreen);
  src.SetPixel(0, 1, kBlue);
  src.SetPixel(1, 1, kBlack);
  struct Case {
    int w, h;
    Rows_ expected;
  };
  // For 5 wide, sampling at (i + 0.5) * 2 / 5 gives 0.2, 0.6, 1.0, 1.4 and 1.8, so columns map to
  // source 0, 0, 1, 1 and 1.
  const Case cases[] = {
      {4, 4, {"rrgg", "rrgg", "bb##", "bb##"}},
      {3, 3, {"rgg", "b##", "b##"}},  // centre sampling: column 1 of 3 samples x = 1
      {1, 1, {"#"}},
      {5, 2, {"rrggg", "bb###"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    TBitmap b = Filled(c.w, c.h, kWhite);
    TCanvas canvas(b);
    canvas.StretchDraw(Rect(0, 0, c.w, c.h), src);
    EXPECT_EQ(Rows(b), c.expected);
  }
  // Shrinking 4x4 to 2x2 keeps the pixels at source (1, 1), (3, 1), (1, 3), (3, 3).
  TBitmap big = Filled(4, 4, kWhite);
  big.SetPixel(1, 1, kRed);
  big.SetPixel(3, 3, kBlue);
  TBitmap small = Filled(2, 2, kBlack);
  TCanvas sc(small);
  sc.CopyRect(Rect(0, 0, 2, 2), big, Rect(0, 0, 4, 4));
  EXPECT_EQ(Rows(small), (Rows_{"r.", ".b"}));
}

TEST(Canvas, ColourKeyCopySkipsTheKey) {
  TBitmap src = Filled(3, 2, kRed);
  src.SetPixel(1, 0, 0xFFFF00FFu);  // fuchsia: the key
  src.SetPixel(2, 1, 0x00FF00FFu);  // the key with another alpha is still the key
  TBitmap b = Filled(3, 2, kWhite);
  TCanvas canvas(b);
  canvas.TransparentBlt(0, 0, 3, 2, src, 0, 0, 3, 2, clFuchsia);
  EXPECT_EQ(Rows(b), (Rows_{"r.r", "rr."}));
  // Stretched: each source pixel doubled.
  TBitmap wide = Filled(6, 2, kWhite);
  TCanvas wc(wide);
  // Doubled, row 0 "r . r" becomes "rr..rr" and row 1 "r r ." becomes "rrrr..".
  wc.TransparentBlt(0, 0, 6, 2, src, 0, 0, 3, 2, clFuchsia);
  EXPECT_EQ(Rows(wide), (Rows_{"rr..rr", "rrrr.."}));
}

TEST(Canvas, AlphaBlendRoundsToNearest) {
  // Div255(x) is x / 255 rounded to nearest for every product of two bytes.
  for (uint32_t x = 0; x <= 255 * 255; ++x)
    ASSERT_EQ(pixelops::Div255(x), (x * 2 + 255) / 510) << x;

  struct Case {
    const char* name;
    uint32_t src, dst;
    TBlendFunction blend;
    uint32_t expected;
  };
  const Case cases[] = {
      // 255*128 + 0*127 = 32640 -> 128; blue 255*127 = 32385 -> 127.
      {"half red over blue", 0x80FF0000u, kBlue, {255, true}, 0xFF80007Fu},
      {"opaque source", 0xFF123456u, kBlue, {255, true}, 0xFF123456u},
      {"invisible source", 0x00123456u, kBlue, {255, true}, kBlue},
      // Constant alpha only: the source's own alpha is ignored.
      {"constant 64", 0x00FFFFFFu, kBlack, {64, false}, 0xFF404040u},
      // Both: 200 * 128 / 255 = 100.39 -> 100; 255 * 100 / 255 = 100 = 0x64.
      {"per-pixel times constant", 0x80FFFFFFu, kBlack, {200, true}, 0xFF646464u},
      // Onto a transparent pixel the source shows with its own alpha.
      {"onto transparent", 0x80FF0000u, 0x00000000u, {255, true}, 0x80FF0000u},
      // Onto a half-transparent pixel: A = 128 + Div255(128 * 127) = 192; red = (255*128*255 +
      // 0) / (192*255) = 170; blue = (255 * 128 * 127) / (192 * 255) = 84.67 -> 85.
      {"onto half transparent", 0x80FF0000u, 0x800000FFu, {255, true}, 0xC0AA0055u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap src(1, 1, TPixelFormat::pf32bit);
    src.SetPixel(0, 0, c.src);
    TBitmap dst(1, 1, TPixelFormat::pf32bit);
    dst.SetPixel(0, 0, c.dst);
    TCanvas canvas(dst);
    canvas.AlphaBlend(0, 0, 1, 1, src, 0, 0, 1, 1, c.blend);
    // On failure the result is printed in hex so the channels can be read.
    EXPECT_EQ(dst.Pixel(0, 0), c.expected) << std::hex << dst.Pixel(0, 0);
  }
}

TEST(Canvas, WideBlendRowsMatchThePixelFormula) {
  // Rows go four pixels at a time where the destination is opaque; every alpha and a mix of
  // opaque and translucent destinations must give what BlendPixel gives.
  const uint32_t colours[] = {0x00000000u, 0x00FFFFFFu, 0x0012F0A5u, 0x00807F01u};
  const uint32_t dests[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF5AA5C3u, 0x80FF8000u, 0x00000000u};
  for (uint32_t ca : {255u, 200u, 1u})
    for (bool perPixel : {true, false}) {
      std::vector<uint32_t> src, dst, expected;
      // Runs of one destination, then the destinations interleaved.
      std::vector<std::pair<uint32_t, uint32_t>> order;  // (alpha-colour index, destination)
      for (uint32_t d : dests)
        for (uint32_t k = 0; k < 256 * 4; ++k) order.push_back({k, d});
      for (uint32_t k = 0; k < 256 * 4; ++k) order.push_back({k, dests[k % 5]});
      for (auto [k, d] : order) {
        const uint32_t s = (k / 4) << 24 | colours[k % 4];
        src.push_back(s);
        dst.push_back(d);
        expected.push_back(
            pixelops::BlendPixel(s, perPixel ? pixelops::Div255((k / 4) * ca) : ca, d));
      }
      pixelops::AlphaBlendRow(dst.data(), src.data(), int(dst.size()), ca, perPixel);
      for (size_t i = 0; i < dst.size(); ++i)
        ASSERT_EQ(dst[i], expected[i]) << "ca " << ca << " perPixel " << perPixel << " pixel " << i;
    }
}

TEST(Canvas, ClipOriginAndSaveRestore) {
  TBitmap b = Filled(6, 4, kWhite);
  TCanvas canvas(b);
  canvas.Brush().SetColor(clBlack);
  const int saved = canvas.SaveDC();
  EXPECT_EQ(saved, 1);
  canvas.SetWindowOrg({-1, -1});                                  // logical (0, 0) is device (1, 1)
  EXPECT_EQ(canvas.IntersectClipRect(0, 0, 3, 2), SIMPLEREGION);  // device (1,1)-(4,3)
  // The fill reaches only the clip, so device columns 1 to 3 of rows 1 and 2 turn black.
  canvas.FillRect(Rect(-5, -5, 50, 50));
  EXPECT_EQ(Rows(b), (Rows_{"......", ".###..", ".###..", "......"}));
  TRect box;
  // GetClipBox reports the clip in logical coordinates, so it matches the rectangle given to
  // IntersectClipRect.
  EXPECT_EQ(canvas.GetClipBox(box), SIMPLEREGION);
  EXPECT_EQ(box, Rect(0, 0, 3, 2));

  // Restoring the only save also brings back the unclipped state, since the fills below reach the
  // whole bitmap.
  EXPECT_TRUE(canvas.RestoreDC(-1));
  EXPECT_EQ(canvas.WindowOrg(), (TPoint{0, 0}));
  EXPECT_FALSE(canvas.RestoreDC(-1));  // nothing saved any more
  canvas.Brush().SetColor(clRed);
  canvas.ExcludeClipRect(1, 1, 5, 3);
  canvas.FillRect(Rect(0, 0, 6, 4));
  // Columns 1 to 4 of rows 1 and 2 are excluded, so they keep the black block and the white column
  // 4 from before.
  EXPECT_EQ(Rows(b), (Rows_{"rrrrrr", "r###.r", "r###.r", "rrrrrr"}));

  // Nested saves restore to the level asked for.
  canvas.SelectClipRgn(nullptr);
  canvas.SaveDC();
  canvas.Pen().SetColor(clBlue);
  canvas.SaveDC();
  canvas.Pen().SetColor(clGreen);
  canvas.SaveDC();
  EXPECT_TRUE(canvas.RestoreDC(1));
  // RestoreDC(1) goes back to the first nested save, taken while the pen was still black, and
  // drops the later levels, so level 2 no longer exists.
  EXPECT_EQ(canvas.Pen().Color(), clBlack);
  EXPECT_FALSE(canvas.RestoreDC(2));
}

TEST(Canvas, SelectedRegionStaysInsideTheSystemClip) {
  // A child window at (2, 1) of an 8x5 back buffer, 4x3 in size.
  TBitmap back = Filled(8, 5, kWhite);
  // The child's coordinates start at back-buffer (2,1), and its system region limits every draw to
  // 4x3 pixels.
  TCanvas child(back, {2, 1}, TRegion(Rect(0, 0, 4, 3)));
  child.Brush().SetColor(clBlack);
  child.FillRect(Rect(-10, -10, 100, 100));
  EXPECT_EQ(Rows(back), (Rows_{"........", "..####..", "..####..", "..####..", "........"}));

  const TRect parts[] = {Rect(-5, 0, 1, 1), Rect(3, 2, 9, 9)};
  const TRegion region(parts);
  // The selected rectangles are cut down to the system region: (-5,0,1,1) becomes (0,0,1,1) and
  // (3,2,9,9) becomes (3,2,4,3), which land at back-buffer (2,1) and (5,3).
  child.SelectClipRgn(&region);
  child.Brush().SetColor(clRed);
  child.FillRect(Rect(-10, -10, 100, 100));
  EXPECT_EQ(Rows(back), (Rows_{"........", "..r###..", "..####..", "..###r..", "........"}));
  EXPECT_EQ(child.ClipRegion().Rects(), (std::vector<TRect>{Rect(0, 0, 1, 1), Rect(3, 2, 4, 3)}));
  // Pixels read in the child's coordinates.
  EXPECT_EQ(child.Pixel(0, 0), clRed);
  // This point lies inside the system region but outside the selected one, and reads like a point
  // outside the bitmap.
  EXPECT_EQ(child.Pixel(1, 1), 0xFFFFFFFFu);  // outside the selected clip
}

TEST(Canvas, BufferOfAWindowCoreKeepsItsRowPadding) {
  // Three pixels a row, five words of stride: the last two words of each row are not pixels.
  std::vector<uint32_t> words(5 * 3, 0x12345678u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) words[size_t(y) * 5 + x] = kWhite;
  // A stride of 20 bytes is five 32-bit words; with origin (1,0) and a 2x3 region the canvas
  // reaches only columns 1 and 2, so column 0 and the padding words keep their values.
  TCanvas canvas(TPixelBuffer{words.data(), 3, 3, 20}, {1, 0}, TRegion(Rect(0, 0, 2, 3)));
  canvas.Brush().SetColor(clRed);
  canvas.FillRect(Rect(-5, -5, 50, 50));
  // Child point (0,2) is buffer column 1 of row 2.
  canvas.SetPixel(0, 2, clBlack);
  const std::vector<uint32_t> expected{kWhite, kRed,   kRed, 0x12345678u, 0x12345678u,
                                       kWhite, kRed,   kRed, 0x12345678u, 0x12345678u,
                                       kWhite, kBlack, kRed, 0x12345678u, 0x12345678u};
  EXPECT_EQ(words, expected);
  // A canvas over the buffer is a blit source too.
  TBitmap copy = Filled(2, 1, kWhite);
  // The copy reads child row 2, buffer columns 1 and 2: black, then red.
  TCanvas(copy).BitBlt(0, 0, 2, 1, canvas, 0, 2);
  EXPECT_EQ(Rows(copy), (Rows_{"#r"}));
}

TEST(Canvas, CopyWithinOneBufferScrolls) {
  TBitmap b = Filled(3, 4, kWhite);
  b.SetPixel(0, 0, kRed);
  b.SetPixel(0, 1, kGreen);
  b.SetPixel(0, 2, kBlue);
  TCanvas canvas(b);
  // Row 2 gets green and row 3 gets blue, the contents from before the copy, so rows already
  // overwritten are not copied again.
  canvas.BitBlt(0, 1, 3, 3, canvas, 0, 0);  // down by one row
  EXPECT_EQ(Rows(b), (Rows_{"r..", "r..", "g..", "b.."}));
  canvas.BitBlt(1, 0, 2, 4, canvas, 0, 0);  // right by one column
  // Column 2 gets the old white column 1, not the red just copied into it.
  EXPECT_EQ(Rows(b), (Rows_{"rr.", "rr.", "gg.", "bb."}));
  // Source pixels outside the source are skipped.
  TBitmap small = Filled(2, 2, kBlack);
  // Destination column 0 maps to source x = -1 and row 2 to source y = 2, both outside the 2x2
  // source, so those pixels keep their colours.
  canvas.BitBlt(0, 0, 3, 3, small, -1, 0);
  EXPECT_EQ(Rows(b), (Rows_{"r##", "r##", "gg.", "bb."}));
}

TEST(Canvas, FocusRectInvertsAndUndoes) {
  TBitmap b = Filled(5, 4, kWhite);
  TCanvas canvas(b);
  canvas.DrawFocusRect(Rect(0, 0, 5, 4));
  // Every other pixel of the frame, on the (x + y) even checkerboard.
  EXPECT_EQ(Rows(b), (Rows_{"#.#.#", ".....", "#...#", ".#.#."}));
  canvas.DrawFocusRect(Rect(0, 0, 5, 4));
  // The second draw inverts the same pixels back, so nothing differs from white and InkBox is
  // empty.
  EXPECT_EQ(InkBox(b), TRect{});
}

}  // namespace
}  // namespace velvora::platform
