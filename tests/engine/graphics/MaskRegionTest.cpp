// Regions from mask pictures, compared rectangle by rectangle.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/graphics/SPUtils.h"

namespace velvora::engine {
namespace {

using platform::TPixelFormat;

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

TEST(CreateRgnFromMask, PureBlackRunsBecomeOneRowRectanglesInScanOrder) {
  TBitmap mask(6, 3, TPixelFormat::pf24bit);
  mask.Fill(kWhite);
  for (int x = 0; x < 6; ++x) mask.SetPixel(x, 0, kBlack);
  mask.SetPixel(3, 0, 0xFF000001u);  // blue 1: not black
  mask.SetPixel(2, 1, kBlack);
  mask.SetPixel(3, 1, kBlack);
  std::vector<TRect> rects;
  EXPECT_EQ(CreateRgnFromMask(mask, 10, 20, rects), 32 + 3 * 16);
  const std::vector<TRect> want{{10, 20, 13, 21}, {14, 20, 16, 21}, {12, 21, 14, 22}};
  EXPECT_EQ(rects, want);
  EXPECT_EQ(CreateRgnFromMask(TBitmap(), 0, 0, rects), 0);
  EXPECT_TRUE(rects.empty());
  EXPECT_TRUE(CreateRegionFromBitmap(TBitmap()).IsEmpty());
}

TEST(CreateRegionFromBitmap, EqualsTheRegionOfTheRowRuns) {
  // Masks with runs of repeated rows, rows that differ only in alpha, and near-black colours.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (int trial = 0; trial < 40; ++trial) {
    const int w = 1 + int(next() % 37), h = 1 + int(next() % 29);
    TBitmap mask(w, h, TPixelFormat::pf32bit);
    for (int y = 0; y < h; ++y) {
      if (y > 0 && next() % 3 == 0) {
        for (int x = 0; x < w; ++x) mask.SetPixel(x, y, mask.Pixel(x, y - 1) ^ (next() % 2) << 24);
        continue;
      }
      for (int x = 0; x < w; ++x) {
        const uint32_t pick = next() % 4;
        mask.SetPixel(x, y, pick < 2 ? kBlack : pick == 2 ? kWhite : 0x80000100u);
      }
    }
    const int dx = int(next() % 11) - 5, dy = int(next() % 11) - 5;
    std::vector<TRect> rects;
    CreateRgnFromMask(mask, dx, dy, rects);
    EXPECT_EQ(CreateRegionFromBitmap(mask, dx, dy).Rects(), platform::ExtCreateRegion(rects).Rects())
        << "trial " << trial;
  }
}

// A 24 x 16 mask: black, with three white pixels cut from each corner, one white pixel in the
// repeatable span of the top border (x = 10) and one in that of the left border (y = 7).
TBitmap FrameMask() {
  TBitmap m(24, 16, TPixelFormat::pf24bit);
  m.Fill(kBlack);
  const TPoint cuts[] = {{0, 0}, {1, 0}, {0, 1}};
  for (TPoint c : cuts) {
    m.SetPixel(c.X, c.Y, kWhite);
    m.SetPixel(23 - c.X, c.Y, kWhite);
    m.SetPixel(c.X, 15 - c.Y, kWhite);
    m.SetPixel(23 - c.X, 15 - c.Y, kWhite);
  }
  m.SetPixel(10, 0, kWhite);
  m.SetPixel(0, 7, kWhite);
  return m;
}

const TspSkinGeometry kFrame{{8, 6}, {16, 6}, {8, 10}, {16, 10}, {4, 3, 20, 13}};

TEST(CreateSkinRegion, TilesTheMaskBordersAroundTheClientRectangle) {
  const TBitmap m = FrameMask();
  for (auto [w, h] : {std::pair{24, 16}, std::pair{41, 29}, std::pair{64, 17}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const TspSkinGeometry ng = MoveSkinGeometry(kFrame, {0, 0, 24, 16}, w, h);
    const auto region = CreateSkinRegion(kFrame, ng, w, h, m);
    ASSERT_TRUE(region.has_value());
    // Expected: the whole window less the corner cuts, the top span's white pixel every 8
    // columns from x = 8 + 2, and the left span's every 4 rows of the left strip (which starts
    // at y = 3 with 3 fixed rows, tiled from its own row 0 with rows 6 .. 10 of the mask).
    std::vector<TRect> holes;
    auto hole = [&](int x, int y) { holes.push_back({x, y, x + 1, y + 1}); };
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}}) {
      hole(x, y);
      hole(w - 1 - x, y);
      hole(x, h - 1 - y);
      hole(w - 1 - x, h - 1 - y);
    }
    for (int x = 8; x < 16 + (w - 24); ++x)
      if ((x - 8) % 8 == 2) hole(x, 0);
    const int sideH = h - 6;
    for (int y = 3; y < sideH - 3; ++y)
      if (y % 4 == 1) hole(0, 3 + y);
    const TRegion want = TRegion(TRect{0, 0, w, h}).Subtract(TRegion(holes));
    EXPECT_EQ(region->Rects(), want.Rects());
  }
}

TEST(CreateSkinRegion, NoRegionWhenTheTargetCornersCross) {
  const TBitmap m = FrameMask();
  EXPECT_FALSE(CreateSkinRegion(kFrame, MoveSkinGeometry(kFrame, {0, 0, 24, 16}, 10, 40), 10, 40, m));
  EXPECT_FALSE(CreateSkinRegion(kFrame, MoveSkinGeometry(kFrame, {0, 0, 24, 16}, 40, 10), 40, 10, m));
}

TEST(CreateSkinMask, StripsAreMadeOnlyWithArea) {
  const TBitmap m = FrameMask();
  TBitmap left, top, right, bottom;
  const TspSkinGeometry ng = MoveSkinGeometry(kFrame, {0, 0, 24, 16}, 30, 20);
  CreateSkinMask(kFrame, ng, 30, 20, left, top, right, bottom, m);
  EXPECT_EQ(top.Width(), 30);
  EXPECT_EQ(top.Height(), 3);
  EXPECT_EQ(bottom.Height(), 3);
  EXPECT_EQ(left.Width(), 4);
  EXPECT_EQ(left.Height(), 14);
  EXPECT_EQ(right.Width(), 4);
  // A mask smaller than its client rectangle says: no right or bottom border.
  TBitmap small(18, 11, TPixelFormat::pf24bit);
  small.Fill(kBlack);
  CreateSkinMask(kFrame, ng, 30, 20, left, top, right, bottom, small);
  EXPECT_TRUE(right.Empty());
  EXPECT_TRUE(bottom.Empty());
  EXPECT_FALSE(top.Empty());
}

TEST(CreateSkinRegion, HostileGeometryStaysInsideTheMask) {
  const TBitmap m = FrameMask();
  const TspSkinGeometry cases[] = {
      {{8, 6}, {8, 6}, {8, 10}, {16, 10}, {4, 3, 20, 13}},      // empty top span
      {{8, 6}, {16, 6}, {8, 6}, {16, 6}, {4, 3, 20, 13}},       // empty side spans
      {{8, 60}, {16, -60}, {-8, 10}, {160, 10}, {-4, -3, 200, 130}},  // beyond the mask
      {{8, 6}, {16, 6}, {8, 10}, {16, 10}, {30, 20, 2, 1}},     // client turned inside out
  };
  for (const auto& g : cases) {
    const auto region = CreateSkinRegion(g, MoveSkinGeometry(g, {0, 0, 24, 16}, 50, 40), 50, 40, m);
    if (region) {
      EXPECT_TRUE(TRegion(TRect{-1000, -1000, 1000, 1000}).Intersect(*region) == *region);
    }
  }
}

}  // namespace
}  // namespace velvora::engine
