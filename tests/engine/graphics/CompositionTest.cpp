// Nine-part composition, strips, backgrounds and borders, checked pixel by pixel on pictures
// whose every pixel has its own colour, so that a wrong offset shows as the wrong colour.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>

#include "engine/graphics/SPUtils.h"

namespace velvora::engine {
namespace {

using platform::TPixelFormat;

constexpr uint32_t kUntouched = 0xFF123456u;

// Pixel (x, y) has colour x << 12 | y: distinct for every pixel.
uint32_t Id(int x, int y) { return 0xFF000000u | uint32_t(x) << 12 | uint32_t(y); }
TBitmap IdPicture(int w, int h) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Id(x, y));
  return b;
}
TBitmap Prefilled(int w, int h) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  b.Fill(kUntouched);
  return b;
}

// Nearest-neighbour sample of the canvas: destination i of n takes source (2i + 1) * m / (2n).
int S(int i, int n, int m) { return int((2 * int64_t(i) + 1) * m / (2 * int64_t(n))); }

// Where output pixel (x, y) comes from, relative to the skin rectangle; nullopt: untouched.
using SourceMap = std::function<std::optional<TPoint>(int x, int y)>;

// First pixel of out that differs from the source pixel the map names, or "" when all agree.
std::string Mismatch(const TBitmap& out, const TBitmap& sb, TPoint origin, const SourceMap& map) {
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) {
      const auto s = map(x, y);
      const uint32_t want = s ? sb.Pixel(origin.X + s->X, origin.Y + s->Y) : kUntouched;
      if (out.Pixel(x, y) != want) {
        const uint32_t got = out.Pixel(x, y);
        return "at (" + std::to_string(x) + "," + std::to_string(y) + ") got source (" +
               std::to_string((got >> 12 & 0xFFF) - origin.X) + "," +
               std::to_string((got & 0xFFF) - origin.Y) + ")" +
               (s ? " want (" + std::to_string(s->X) + "," + std::to_string(s->Y) + ")"
                  : " want untouched");
      }
    }
  return "";
}

// A symmetric skin rectangle rw x rh: corner points a in from the sides and b from the top and
// bottom, borders c thick.
struct TCase {
  const char* name;
  int rw, rh, a, b, c;
  int w, h;
  bool top = false, bottom = false, left = false, right = false, effect = false;
  TspStretchType type = TspStretchType::spstFull;
  bool client = true;
};

TspSkinGeometry Geometry(const TCase& k) {
  return {{k.a, k.b}, {k.rw - k.a, k.b}, {k.a, k.rh - k.b}, {k.rw - k.a, k.rh - k.b},
          {k.c, k.c, k.rw - k.c, k.rh - k.c}};
}

// The expected composition in closed form (modulo for tiles, the sampling rule for stretches),
// for targets at least as large as the skin rectangle.
std::optional<TPoint> Expected(const TCase& k, int x, int y) {
  const int dW = k.w - k.rw, dH = k.h - k.rh;
  auto along = [](int v, int fixedEnd, int spanEnd, int len, int delta, bool stretch) {
    if (v < fixedEnd) return v;
    if (v < spanEnd + delta)
      return stretch ? fixedEnd + S(v - fixedEnd, spanEnd + delta - fixedEnd, len)
                     : fixedEnd + (v - fixedEnd) % len;
    return v - delta;
  };
  const int lx = k.rw - 2 * k.a, ly = k.rh - 2 * k.b;
  const int cw = k.rw - 2 * k.c, ch = k.rh - 2 * k.c;
  const int clRight = k.rw - k.c + dW, clBottom = k.rh - k.c + dH;
  if (y < k.c) return TPoint{along(x, k.a, k.rw - k.a, lx, dW, k.top), y};
  if (y >= clBottom) return TPoint{along(x, k.a, k.rw - k.a, lx, dW, k.bottom), y - dH};
  if (x < k.c) return TPoint{x, along(y, k.b, k.rh - k.b, ly, dH, k.left)};
  if (x >= clRight) return TPoint{x - dW, along(y, k.b, k.rh - k.b, ly, dH, k.right)};
  if (!k.client) return std::nullopt;
  const int ncw = clRight - k.c, nch = clBottom - k.c;
  const int tx = k.c + (x - k.c) % cw, ty = k.c + (y - k.c) % ch;
  const int sx = k.c + S(x - k.c, ncw, cw), sy = k.c + S(y - k.c, nch, ch);
  if (!k.effect) return TPoint{tx, ty};
  switch (k.type) {
    case TspStretchType::spstFull:
      return TPoint{sx, sy};
    case TspStretchType::spstHorz:
      return TPoint{tx, sy};
    case TspStretchType::spstVert:
      return TPoint{sx, ty};
  }
  return std::nullopt;
}

TEST(CreateSkinImage, ComposesNinePartsPixelExactly) {
  const TCase cases[] = {
      {"same size reproduces the source", 100, 50, 10, 20, 5, 100, 50},
      {"tiled edges with a remainder", 100, 50, 10, 20, 5, 175, 50},
      {"tiled spans an exact multiple", 100, 50, 10, 20, 5, 180, 60},
      {"tiled in both directions", 100, 50, 10, 20, 5, 263, 137},
      {"top edge stretched", 100, 50, 10, 20, 5, 175, 50, true},
      {"all edges stretched", 100, 50, 10, 20, 5, 240, 95, true, true, true, true},
      {"client stretched full", 100, 50, 10, 20, 5, 175, 90, false, false, false, false, true},
      {"client stretched horizontally", 100, 50, 10, 20, 5, 175, 90, false, false, false, false,
       true, TspStretchType::spstHorz},
      {"client stretched vertically", 100, 50, 10, 20, 5, 175, 90, false, false, false, false,
       true, TspStretchType::spstVert},
      // A 20 x 10 client piece in a 65 x 30 client area: four copies, the last cut.
      {"horizontal stretch of a small piece", 30, 20, 8, 7, 5, 75, 40, false, false, false,
       false, true, TspStretchType::spstHorz},
      {"client not drawn", 100, 50, 10, 20, 5, 150, 80, false, false, false, false, false,
       TspStretchType::spstFull, false},
  };
  const TRect r{3, 2, 0, 0};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    const TBitmap sb = IdPicture(k.rw + 7, k.rh + 5);
    const TRect rect{r.Left, r.Top, r.Left + k.rw, r.Top + k.rh};
    const TspSkinGeometry g = Geometry(k);
    TBitmap out = Prefilled(k.w, k.h);
    CreateSkinImage(g, MoveSkinGeometry(g, rect, k.w, k.h), out, sb, rect, k.w, k.h, k.client,
                    k.left, k.top, k.right, k.bottom, k.effect, k.type);
    ASSERT_EQ(out.Width(), k.w);
    ASSERT_EQ(out.Height(), k.h);
    EXPECT_EQ(Mismatch(out, sb, {r.Left, r.Top}, [&](int x, int y) { return Expected(k, x, y); }),
              "");
  }
}

TEST(CreateSkinImage, TopSpanOfTheWiderPictureHoldsOneFullTileAndAPartialOne) {
  // 175 wide: the span 10 .. 165 is the 80-column piece once and then its first 75 columns.
  const TBitmap sb = IdPicture(100, 50);
  const TspSkinGeometry g{{10, 20}, {90, 20}, {10, 30}, {90, 30}, {5, 5, 95, 45}};
  TBitmap out;
  CreateSkinImage(g, MoveSkinGeometry(g, {0, 0, 100, 50}, 175, 50), out, sb, {0, 0, 100, 50},
                  175, 50, true, false, false, false, false, false, TspStretchType::spstFull);
  for (int x = 10; x < 90; ++x) EXPECT_EQ(out.Pixel(x, 0), Id(x, 0)) << x;
  for (int x = 90; x < 165; ++x) EXPECT_EQ(out.Pixel(x, 0), Id(x - 80, 0)) << x;
  EXPECT_EQ(out.Pixel(165, 0), Id(90, 0));  // the right corner
}

TEST(CreateSkinImage, SmallerTargetKeepsCornersInTheirPlaces) {
  const TBitmap sb = IdPicture(100, 50);
  const TspSkinGeometry g{{10, 20}, {90, 20}, {10, 30}, {90, 30}, {5, 5, 95, 45}};
  TBitmap out = Prefilled(60, 40);
  CreateSkinImage(g, MoveSkinGeometry(g, {0, 0, 100, 50}, 60, 40), out, sb, {0, 0, 100, 50}, 60,
                  40, true, false, false, false, false, false, TspStretchType::spstFull);
  // Corners are copied in order, later ones over earlier ones: the right ones win the overlap.
  EXPECT_EQ(out.Pixel(0, 0), Id(0, 0));
  EXPECT_EQ(out.Pixel(9, 4), Id(9, 4));
  EXPECT_EQ(out.Pixel(59, 0), Id(99, 0));
  EXPECT_EQ(out.Pixel(50, 4), Id(90, 4));
  EXPECT_EQ(out.Pixel(0, 39), Id(0, 49));
  EXPECT_EQ(out.Pixel(59, 39), Id(99, 49));
  EXPECT_EQ(out.Pixel(59, 20), Id(99, 30));  // right border bottom part (from y 20 = 30 - 10)
}

TEST(CreateSkinImage, EmptyAndDegenerateInputsLeaveTheTargetUndrawn) {
  const TBitmap sb = IdPicture(100, 50);
  const TspSkinGeometry g{{10, 20}, {90, 20}, {10, 30}, {90, 30}, {5, 5, 95, 45}};
  const TRect r{0, 0, 100, 50};
  auto compose = [&](const TspSkinGeometry& geo, const TBitmap& source, const TRect& rect, int w,
                     int h) {
    TBitmap out = Prefilled(w > 0 ? w : 1, h > 0 ? h : 1);
    CreateSkinImage(geo, MoveSkinGeometry(geo, rect, w, h), out, source, rect, w, h, true, false,
                    false, false, false, false, TspStretchType::spstFull);
    return out;
  };
  auto untouched = [](const TBitmap& b) {
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (b.Pixel(x, y) != kUntouched) return false;
    return true;
  };
  EXPECT_TRUE(compose(g, sb, r, 0, 50).Empty());
  EXPECT_TRUE(compose(g, sb, r, -5, 50).Empty());
  const TBitmap fromEmpty = compose(g, TBitmap(), r, 120, 60);
  EXPECT_EQ(fromEmpty.Width(), 120);
  EXPECT_TRUE(untouched(fromEmpty));
  EXPECT_TRUE(untouched(compose(g, sb, {0, 0, 0, 0}, 120, 60)));
  TspSkinGeometry flat = g;
  flat.RBPoint.X = flat.LTPoint.X;
  EXPECT_TRUE(untouched(compose(flat, sb, r, 120, 60)));
}

TEST(CreateSkinImage, HostileGeometryNeitherHangsNorReadsOutside) {
  const TBitmap sb = IdPicture(40, 30);
  const TRect r{0, 0, 40, 30};
  const TspSkinGeometry cases[] = {
      // A tiled top edge of length 0 while the composition goes on.
      {{10, 10}, {10, 10}, {10, 20}, {30, 20}, {5, 5, 35, 25}},
      // A tiled client piece of width 0.
      {{10, 10}, {30, 10}, {10, 20}, {30, 20}, {5, 5, 5, 25}},
      // Points and client far outside the rectangle and the 32-bit range's ends.
      {{INT_MIN, 10}, {INT_MAX, 10}, {10, INT_MAX}, {INT_MAX, INT_MIN}, {-7, INT_MIN, INT_MAX, 99}},
      {{-50, -50}, {500, -50}, {-50, 500}, {500, 500}, {-20, -20, 400, 400}},
  };
  for (const auto& g : cases) {
    for (bool effect : {false, true})
      for (auto type : {TspStretchType::spstFull, TspStretchType::spstHorz, TspStretchType::spstVert}) {
        TBitmap out;
        CreateSkinImage(g, MoveSkinGeometry(g, r, 300, 200), out, sb, r, 300, 200, true, false,
                        false, false, false, effect, type);
        EXPECT_EQ(out.Width(), 300);
        CreateSkinImage(g, g, out, sb, r, 300, 200, true, true, true, true, true, effect, type);
      }
  }
}

TEST(CreateStretchImage, StretchesEverythingAroundTheClientRectangle) {
  const TBitmap sb = IdPicture(40, 30);
  TBitmap out = Prefilled(70, 45);
  CreateStretchImage(out, sb, {0, 0, 40, 30}, {6, 5, 34, 25}, true);
  // Rows of the top and bottom borders are c = 5 high here, columns of the sides 6 wide.
  for (int y = 0; y < 45; ++y)
    for (int x = 0; x < 70; ++x) {
      const int dW = 30, dH = 15;
      int sx = x < 6 ? x : x >= 34 + dW ? x - dW : 6 + S(x - 6, 28 + dW, 28);
      int sy = y < 5 ? y : y >= 25 + dH ? y - dH : 5 + S(y - 5, 20 + dH, 20);
      ASSERT_EQ(out.Pixel(x, y), Id(sx, sy)) << x << "," << y;
    }
}

TEST(CreateHSkinImage, KeepsEndsAndTilesOrStretchesTheMiddle) {
  const TBitmap sb = IdPicture(26, 6);
  const TRect r{2, 1, 22, 5};  // 20 x 4
  struct {
    const char* name;
    int lo, ro, w;
    bool stretch;
    std::function<int(int)> col;  // source column for output column, relative to r
  } cases[] = {
      {"tiled", 3, 4, 35, false, [](int x) { return x < 3 ? x : x < 31 ? 3 + (x - 3) % 13 : x - 15; }},
      {"stretched", 3, 4, 35, true, [](int x) { return x < 3 ? x : x < 31 ? 3 + S(x - 3, 28, 13) : x - 15; }},
      {"narrower than the source", 3, 4, 12, false, [](int x) { return x < 3 ? x : x < 8 ? 3 + (x - 3) : x + 8; }},
      // No middle: the first column after the left end stands in for it.
      {"empty middle", 10, 10, 25, false, [](int x) { return x < 10 ? x : x < 15 ? 10 : x - 5; }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TBitmap out;
    CreateHSkinImage(k.lo, k.ro, out, sb, r, k.w, 999, k.stretch);
    ASSERT_EQ(out.Width(), k.w);
    ASSERT_EQ(out.Height(), 4);
    EXPECT_EQ(Mismatch(out, sb, {2, 1}, [&](int x, int y) { return TPoint{k.col(x), y}; }), "");
  }
}

TEST(CreateVSkinImage, KeepsEndsAndTilesOrStretchesTheMiddle) {
  const TBitmap sb = IdPicture(6, 26);
  const TRect r{1, 2, 5, 22};  // 4 x 20
  TBitmap out;
  CreateVSkinImage(3, 4, out, sb, r, 999, 35, false);
  ASSERT_EQ(out.Width(), 4);
  ASSERT_EQ(out.Height(), 35);
  EXPECT_EQ(Mismatch(out, sb, {1, 2}, [](int x, int y) {
              return TPoint{x, y < 3 ? y : y < 31 ? 3 + (y - 3) % 13 : y - 15};
            }),
            "");
  CreateVSkinImage(3, 4, out, sb, r, 999, 35, true);
  EXPECT_EQ(Mismatch(out, sb, {1, 2}, [](int x, int y) {
              return TPoint{x, y < 3 ? y : y < 31 ? 3 + S(y - 3, 28, 13) : y - 15};
            }),
            "");
  // An empty middle draws nothing between the ends.
  out = Prefilled(4, 25);
  CreateVSkinImage(10, 10, out, sb, r, 999, 25, false);
  EXPECT_EQ(Mismatch(out, sb, {1, 2}, [](int x, int y) -> std::optional<TPoint> {
              if (y < 10) return TPoint{x, y};
              if (y >= 15) return TPoint{x, y - 5};
              return std::nullopt;
            }),
            "");
}

TEST(CreateSkinBackground, TilesFromTheOriginOrStretchesOntoTheTarget) {
  const TBitmap sb = IdPicture(20, 12);
  const TRect r{4, 3, 16, 11}, piece{2, 1, 7, 4};  // a 5 x 3 piece at (6, 4) of the picture
  TBitmap out = Prefilled(22, 12);
  CreateSkinBackground(piece, {3, 2, 15, 9}, out, sb, r, 22, 12, false, TspStretchType::spstFull);
  // Tiled from (0, 0) over the target's size, not its position.
  EXPECT_EQ(Mismatch(out, sb, {6, 4}, [](int x, int y) -> std::optional<TPoint> {
              if (x >= 12 || y >= 7) return std::nullopt;
              return TPoint{x % 5, y % 3};
            }),
            "");
  out = Prefilled(22, 12);
  CreateSkinBackground(piece, {3, 2, 20, 10}, out, sb, r, 22, 12, true, TspStretchType::spstHorz);
  // Copies every 5 columns from x = 3, the last one running past the target (not clipped).
  EXPECT_EQ(Mismatch(out, sb, {6, 4}, [](int x, int y) -> std::optional<TPoint> {
              if (x < 3 || y < 2 || y >= 10) return std::nullopt;
              return TPoint{(x - 3) % 5, S(y - 2, 8, 3)};
            }),
            "");
  out = Prefilled(22, 12);
  CreateSkinBackground(piece, {3, 2, 20, 10}, out, sb, r, 22, 12, true, TspStretchType::spstFull);
  EXPECT_EQ(Mismatch(out, sb, {6, 4}, [](int x, int y) -> std::optional<TPoint> {
              if (x < 3 || x >= 20 || y < 2 || y >= 10) return std::nullopt;
              return TPoint{S(x - 3, 17, 5), S(y - 2, 8, 3)};
            }),
            "");
  // A target without area leaves the picture sized and undrawn; a piece without area too.
  out = Prefilled(22, 12);
  CreateSkinBackground(piece, {3, 2, 3, 10}, out, sb, r, 22, 12, false, TspStretchType::spstFull);
  EXPECT_EQ(Mismatch(out, sb, {0, 0}, [](int, int) { return std::nullopt; }), "");
  CreateSkinBackground({2, 1, 2, 4}, {0, 0, 22, 12}, out, sb, r, 22, 12, false,
                       TspStretchType::spstFull);
  EXPECT_EQ(Mismatch(out, sb, {0, 0}, [](int, int) { return std::nullopt; }), "");
}

TEST(CreateSkinBorderImages, CutsFourStripsTiledFromTheirOrigin) {
  const TBitmap sb = IdPicture(100, 50);
  const TspSkinGeometry g{{10, 20}, {90, 20}, {10, 30}, {90, 30}, {5, 5, 95, 45}};
  const TRect r{0, 0, 100, 50};
  const int w = 175, h = 73, dW = 75;
  TBitmap left, top, right, bottom;
  CreateSkinBorderImages(g, MoveSkinGeometry(g, r, w, h), left, top, right, bottom, sb, r, w, h,
                         false, false, false, false);
  ASSERT_EQ(top.Width(), w);
  ASSERT_EQ(top.Height(), 5);
  ASSERT_EQ(bottom.Height(), 5);
  ASSERT_EQ(left.Width(), 5);
  ASSERT_EQ(left.Height(), h - 10);
  ASSERT_EQ(right.Width(), 5);
  auto horizontal = [&](int x) { return x < 10 ? x : x >= 90 + dW ? x - dW : 10 + x % 80; };
  EXPECT_EQ(Mismatch(top, sb, {0, 0}, [&](int x, int y) { return TPoint{horizontal(x), y}; }), "");
  EXPECT_EQ(Mismatch(bottom, sb, {0, 45}, [&](int x, int y) { return TPoint{horizontal(x), y}; }), "");
  // Side strips: the fixed parts (15 rows above the span, 15 below) over a tiling from row 0.
  const int sideH = h - 10;
  auto vertical = [&](int y) { return y < 15 ? 5 + y : y >= sideH - 15 ? 30 + y - (sideH - 15) : 20 + y % 10; };
  EXPECT_EQ(Mismatch(left, sb, {0, 0}, [&](int x, int y) { return TPoint{x, vertical(y)}; }), "");
  EXPECT_EQ(Mismatch(right, sb, {95, 0}, [&](int x, int y) { return TPoint{x, vertical(y)}; }), "");

  // Stretched top: the middle span scaled onto its new place, the ends 1:1.
  CreateSkinBorderImages(g, MoveSkinGeometry(g, r, w, h), left, top, right, bottom, sb, r, w, h,
                         false, true, false, false);
  EXPECT_EQ(Mismatch(top, sb, {0, 0}, [&](int x, int y) {
              return TPoint{x < 10 ? x : x >= 90 + dW ? x - dW : 10 + S(x - 10, 80 + dW, 80), y};
            }),
            "");
  // Too small for side strips: they come back empty.
  CreateSkinBorderImages(g, MoveSkinGeometry(g, r, w, 10), left, top, right, bottom, sb, r, w, 10,
                         false, false, false, false);
  EXPECT_TRUE(left.Empty());
  EXPECT_TRUE(right.Empty());
}

TEST(DrawGlyph, DrawsOneFrameWithItsBottomLeftColourTransparent) {
  const TBitmap strip = IdPicture(64, 4);
  TBitmap target(40, 10, TPixelFormat::pf24bit);
  target.Fill(kUntouched);
  TCanvas c(target);
  DrawGlyph(c, 5, 3, strip, 4, 2);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 5 && x < 21 && y >= 3 && y < 7;
      const bool key = x == 5 && y == 6;  // frame pixel (16, 3), the key colour
      const uint32_t want = inside && !key ? Id(16 + x - 5, y - 3) : kUntouched;
      ASSERT_EQ(target.Pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
    }
  // Frames that are not in the strip draw nothing.
  const std::pair<int, int> outside[] = {{4, 0}, {4, 5}, {0, 1}, {-2, 1}, {100, 1}};
  for (auto [n, f] : outside) {
    target.Fill(kUntouched);
    DrawGlyph(c, 0, 0, strip, n, f);
    EXPECT_EQ(target.Pixel(0, 0), kUntouched) << n << " " << f;
  }
}

}  // namespace
}  // namespace velvora::engine
