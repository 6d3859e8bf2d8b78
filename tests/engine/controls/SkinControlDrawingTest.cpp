// The drawing every skinned control shares: the dotted focus frame, the glyph-and-caption
// layout, the client area filled from a tile, and the resize modes and sizes of records.

#include <gtest/gtest.h>

#include <vector>

#include "engine/controls/SkinControl.h"
#include "engine/controls/SkinCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

constexpr TColor kInk = 0x0000FF;  // red

// The frame's pixels clockwise from the top-left corner, 1 where drawn.
std::vector<int> Walk(const TBitmap& b, const TRect& r) {
  // rr and bb are the last column and row inside the rectangle. Each side stops one short of the
  // next corner, so every corner is read once. A 5 x 5 rectangle gives 16 values.
  const int l = r.Left, t = r.Top, rr = r.Right - 1, bb = r.Bottom - 1;
  std::vector<int> v;
  auto at = [&](int x, int y) { v.push_back(PixelToColor(b.Pixel(x, y)) == kInk ? 1 : 0); };
  for (int x = l; x < rr; ++x) at(x, t);
  for (int y = t; y < bb; ++y) at(rr, y);
  for (int x = rr; x > l; --x) at(x, bb);
  for (int y = bb; y > t; --y) at(l, y);
  return v;
}

TEST(SkinFocusRect, AlternatesRoundTheCornersAndSkipsTheFirstPixelOnOddSides) {
  const struct {
    TRect r;
    bool firstDrawn;
  } cases[] = {
      {{0, 0, 5, 5}, true},     // 4 x 4 inside: even sides
      {{1, 1, 7, 6}, false},    // 5 x 4: odd width
      {{0, 0, 9, 4}, false},    // 8 x 3: odd height
      {{2, 3, 13, 12}, true},   // 10 x 8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r.Right);
    TBitmap b(20, 20);
    b.Fill(0xFFFFFFFF);
    TCanvas cv(b);
    // The focus frame is drawn in the font colour, which is why Walk looks for kInk.
    cv.Font().SetColor(kInk);
    DrawSkinFocusRect(cv, c.r);
    const std::vector<int> v = Walk(b, c.r);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0] == 1, c.firstDrawn);
    // The phase carries on over every corner: strictly alternating all the way round.
    for (size_t i = 1; i < v.size(); ++i) EXPECT_NE(v[i], v[i - 1]) << "pixel " << i;
    // Nothing outside the frame.
    EXPECT_EQ(PixelToColor(b.Pixel(c.r.Right - 1, c.r.Bottom)), 0xFFFFFFu & 0xFFFFFF);
  }
}

// Worked examples for the 100 x 30 rectangle with a 16 x 16 glyph and 40 x 14 text. Glyph left
// with margin 4: the glyph sits at (4, (30-16)/2 = 7) and the text at 4+16+1 = 21. Glyph right:
// the glyph is at 100-4-16 = 80 and the text at 80-1-40 = 39. Glyph bottom with margin 3: the
// glyph's top is 30-3-10 = 17 and the text's top is 17-2-14 = 1.
TEST(ButtonLayout, PlacesGlyphAndTextForEveryLayoutAndMargin) {
  const TRect r{0, 0, 100, 30};
  using L = TspButtonLayout;
  const struct {
    L layout;
    int gw, gh, tw, th, margin, spacing;
    TspButtonPlacement want;
  } cases[] = {
      {L::blGlyphRight, 16, 16, 40, 14, 4, 1, {{80, 7}, {39, 8}}},
      {L::blGlyphLeft, 16, 16, 40, 14, 4, 1, {{4, 7}, {21, 8}}},
      {L::blGlyphLeft, 16, 16, 40, 14, -1, 1, {{22, 7}, {38, 8}}},   // m = 57 div 2 = 28
      {L::blGlyphRight, 16, 16, 40, 14, -1, 1, {{62, 7}, {22, 8}}},
      {L::blGlyphTop, 16, 10, 40, 14, -1, 2, {{42, 2}, {30, 14}}},   // v = 26 div 2 = 13
      {L::blGlyphBottom, 16, 10, 40, 14, 3, 2, {{42, 17}, {30, 1}}},
      {L::blGlyphLeft, 0, 0, 40, 14, -1, 5, {{30, 15}, {30, 8}}},    // no glyph: no spacing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.layout) * 100 + c.margin);
    EXPECT_EQ(CalcButtonLayout(c.layout, r, c.gw, c.gh, c.tw, c.th, c.margin, c.spacing), c.want);
  }
}

TEST(TileClientArea, EmptyAreasAndTilesDrawNothingAndTilesCoverTheArea) {
  TBitmap tile(3, 2);
  // The whole tile is ink, so full coverage means every pixel of the area turns red.
  tile.Fill(ColorToPixel(kInk));
  const struct {
    TRect area;
    int tileW, tileH;
    bool stretch;
    TspStretchType type;
    bool drawn;
  } cases[] = {
      {{5, 5, 5, 20}, 3, 2, false, TspStretchType::spstFull, false},   // empty: no division
      {{5, 5, 20, 4}, 3, 2, true, TspStretchType::spstHorz, false},    // upside down
      {{5, 5, 20, 20}, 0, 2, false, TspStretchType::spstFull, false},  // no tile
      {{5, 5, 20, 20}, 3, 2, false, TspStretchType::spstFull, true},
      {{5, 5, 20, 20}, 3, 2, true, TspStretchType::spstHorz, true},
      {{5, 5, 20, 20}, 3, 2, true, TspStretchType::spstVert, true},
      {{5, 5, 20, 20}, 3, 2, true, TspStretchType::spstFull, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type) * 10 + c.tileW);
    TBitmap b(30, 30);
    b.Fill(0xFFFFFFFF);
    TCanvas cv(b);
    TBitmap t = tile;
    // The zero-width case shrinks the copy to 0 x 2, leaving the shared tile untouched.
    if (c.tileW == 0) t.SetSize(0, 2);
    TileClientArea(cv, c.area, t, c.stretch, c.type);
    int inside = 0, outside = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        const bool ink = PixelToColor(b.Pixel(x, y)) == kInk;
        (c.area.Contains({x, y}) ? inside : outside) += ink;
      }
    EXPECT_EQ(outside, 0);
    // A drawn case must ink exactly Width x Height pixels inside the area and none outside.
    EXPECT_EQ(inside, c.drawn ? c.area.Width() * c.area.Height() : 0);
  }
}

TEST(ControlGeometry, ResizeModeNeedsBothCoordinatesOfTheBottomRightPoint) {
  const struct {
    TRect skin;
    TPoint rt, lb, rb;
    int mode;
  } cases[] = {
      {{0, 0, 0, 10}, {1, 1}, {1, 1}, {1, 1}, -1},
      {{0, 0, 10, 10}, {8, 0}, {0, 8}, {8, 8}, 1},
      {{0, 0, 10, 10}, {0, 0}, {3, 0}, {0, 5}, 3},
      {{0, 0, 10, 10}, {7, 0}, {0, 0}, {7, 0}, 2},
      {{0, 0, 10, 10}, {0, 0}, {0, 0}, {0, 0}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GetResizeMode(c.skin, c.rt, c.lb, c.rb), c.mode);
}

TEST(ControlGeometry, SizesFollowTheRecordsMode) {
  const TBitmap picture(80, 40);
  TspDataSkinCustomControl r("button");
  // The client rectangle is inset by 4 on every side. Fitting to 100 x 50 in mode 1 therefore
  // gives ClRect {4, 4, 100-4 = 96, 50-4 = 46}.
  r.SkinRect = {10, 10, 70, 34};  // 60 x 24
  r.ClRect = {4, 4, 56, 20};
  r.LTPoint = {4, 4};
  const TPoint rt{56, 4}, lb{4, 20}, rb{56, 20}, none{0, 0};
  const struct {
    int mode;
    TPoint rt, lb, rb;
    bool picture;
    int w, h, wantW, wantH;
    TRect cl;
  } cases[] = {
      {0, none, none, none, true, 100, 50, 60, 24, {4, 4, 56, 20}},  // fixed: the picture's size
      {1, rt, lb, rb, true, 100, 50, 100, 50, {4, 4, 96, 46}},       // nine parts: as asked
      {2, rt, lb, none, true, 100, 50, 100, 24, {4, 4, 96, 20}},     // across: the picture's height
      {3, none, lb, none, true, 100, 50, 60, 50, {4, 4, 56, 46}},    // down: the picture's width
      {-1, rt, lb, rb, false, 100, 50, 100, 50, {4, 4, 56, 20}},     // no picture: nothing changes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    r.RTPoint = c.rt, r.LBPoint = c.lb, r.RBPoint = c.rb;
    // Without a picture the mode is -1 even with all three points set, and FitTo keeps the asked
    // size and the record's ClRect.
    const TspControlSkinGeometry g(r, c.picture ? &picture : nullptr, nullptr);
    ASSERT_EQ(g.ResizeMode(), c.mode);
    const TspSkinFit f = g.FitTo(c.w, c.h);
    EXPECT_EQ(f.Width, c.wantW);
    EXPECT_EQ(f.Height, c.wantH);
    EXPECT_EQ(f.Layout.ClRect, c.cl);
  }
  // Without a record nothing is sized.
  const TspSkinFit none0 = TspControlSkinGeometry().FitTo(30, 20);
  EXPECT_EQ(none0.Width, 30);
  EXPECT_EQ(none0.Height, 20);
}

}  // namespace
