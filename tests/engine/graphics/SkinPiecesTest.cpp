// Pieces of skin pictures: hostile rectangles are refused or cut to the picture, and drawing a
// piece never reads outside it.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "engine/graphics/PieceCopy.h"
#include "engine/graphics/SkinPieces.h"

namespace velvora::engine {
namespace {

using platform::TBitmap;
using platform::TCanvas;
using platform::TPixelFormat;
using platform::TRect;

// 8 x 6, every pixel its own colour.
TBitmap Picture() {
  TBitmap b(8, 6, TPixelFormat::pf32bit);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) b.SetPixel(x, y, 0xFF000000u | uint32_t(y << 8 | x));
  return b;
}

TEST(SkinPieces, HostileRectanglesAreRefusedOrClipped) {
  const TBitmap picture = Picture();
  struct {
    const char* what;
    TRect r;
    bool inside;
    TRect clipped;
  } cases[] = {
      {"whole picture", {0, 0, 8, 6}, true, {0, 0, 8, 6}},
      {"inner piece", {2, 1, 5, 4}, true, {2, 1, 5, 4}},
      {"one past the right", {4, 0, 9, 6}, false, {4, 0, 8, 6}},
      {"one past the bottom", {0, 3, 8, 7}, false, {0, 3, 8, 6}},
      {"negative left and top", {-3, -2, 4, 4}, false, {0, 0, 4, 4}},
      {"wholly right of it", {8, 0, 12, 6}, false, {}},
      {"wholly above it", {0, -10, 8, 0}, false, {}},
      {"reversed", {5, 4, 2, 1}, false, {}},
      {"empty", {3, 3, 3, 5}, false, {}},
      {"huge", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, false, {0, 0, 8, 6}},
      {"far away", {INT_MAX - 4, INT_MAX - 4, INT_MAX, INT_MAX}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PieceInPicture(&picture, c.r), c.inside);
    EXPECT_EQ(PieceInPicture(nullptr, c.r), false);
    EXPECT_EQ(ClipPiece(c.r, &picture), c.clipped);
    EXPECT_EQ(ClipPiece(c.r, nullptr), TRect{});
    // An empty rectangle stays as it is (no look); a bad one becomes empty.
    const TRect kept = PieceOrEmpty(c.r, &picture);
    if (c.inside || c.r.IsEmpty())
      EXPECT_EQ(kept, c.r);
    else
      EXPECT_EQ(kept, TRect{});
  }
}

TEST(SkinPieces, CopyAndSizedPieceTakeTheNamedPixels) {
  const TBitmap picture = Picture();
  // 1:1 copy of an inner piece.
  TBitmap out(3, 2, TPixelFormat::pf32bit);
  out.Fill(0xFF00FF00u);
  TCanvas c(out);
  CopyPiece(c, {0, 0, 3, 2}, &picture, {2, 1, 5, 3});
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(out.Pixel(x, y), picture.Pixel(x + 2, y + 1)) << x << "," << y;
  // Nothing to copy leaves the destination alone.
  const struct {
    const TBitmap* picture;
    TRect dest, src;
  } nothing[] = {{nullptr, {0, 0, 3, 2}, {0, 0, 3, 2}},
                 {&picture, {0, 0, 3, 2}, {4, 4, 4, 4}},
                 {&picture, {2, 2, 0, 0}, {0, 0, 3, 2}}};
  out.Fill(0xFF00FF00u);
  for (const auto& n : nothing) CopyPiece(c, n.dest, n.picture, n.src);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(out.Pixel(x, y), 0xFF00FF00u);

  // Doubled in both directions: each source pixel becomes a 2 x 2 block.
  const TBitmap sized = SizedPiece(&picture, {1, 1, 3, 2}, 4, 2);
  ASSERT_EQ(sized.Width(), 4);
  ASSERT_EQ(sized.Height(), 2);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(sized.Pixel(x, 1) & 0xFFFFFFu, picture.Pixel(1 + x / 2, 1) & 0xFFFFFFu);
  EXPECT_TRUE(SizedPiece(&picture, {0, 0, 2, 2}, -5, 3).Empty());
}

// A stretched copy takes, for destination pixel i of n, source pixel (2i + 1) * m / (2n), on
// both axes, also where the destination starts outside the picture or is cut by its edge, and
// when it shrinks by a factor that is no whole number.
TEST(SkinPieces, StretchedCopiesSampleByTheRule) {
  TBitmap source(64, 6, TPixelFormat::pf32bit);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 64; ++x) source.SetPixel(x, y, 0xFF000000u | uint32_t(y << 8 | x));
  const struct {
    const char* what;
    piece::Box d, s;
  } cases[] = {
      {"one column widened", {0, 0, 37, 3}, {5, 1, 6, 4}},
      {"three columns to seven", {2, 0, 9, 6}, {10, 0, 13, 6}},
      {"two columns to three, a sample on a pixel's edge", {4, 0, 7, 6}, {20, 0, 22, 6}},
      {"four columns to six", {4, 0, 10, 6}, {20, 0, 24, 6}},
      {"grown by an odd factor", {0, 1, 100, 5}, {3, 2, 26, 4}},
      {"shrunk by an odd factor", {1, 0, 23, 2}, {0, 0, 61, 6}},
      {"starting left of the picture", {-17, 0, 40, 4}, {7, 0, 18, 3}},
      {"cut by the right edge", {30, 0, 130, 6}, {2, 1, 31, 5}},
  };
  constexpr int kW = 90, kH = 6;
  constexpr uint32_t kBack = 0xFF00FF00u;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap out(kW, kH, TPixelFormat::pf32bit);
    out.Fill(kBack);
    piece::Copy(out, c.d, source, c.s);
    auto sample = [](int64_t i, int64_t n, int64_t m) { return (2 * i + 1) * m / (2 * n); };
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint32_t want = kBack;
        if (x >= c.d.l && x < c.d.r && y >= c.d.t && y < c.d.b) {
          const int64_t sx = c.s.l + sample(x - c.d.l, c.d.w(), c.s.w());
          const int64_t sy = c.s.t + sample(y - c.d.t, c.d.h(), c.s.h());
          want = source.Pixel(int(sx), int(sy));
        }
        ASSERT_EQ(out.Pixel(x, y), want) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace velvora::engine
