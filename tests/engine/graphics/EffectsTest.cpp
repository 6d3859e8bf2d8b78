// Morphs, colour effects and the 32-bit alpha bitmap on a few pixels with known results.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/graphics/speffbmp.h"
#include "platform/base/Exception.h"

namespace velvora::engine {
namespace {

using platform::TPixelFormat;

// Copies v into the blue, green and red bytes and leaves the alpha byte zero, so Grey(154) is
// 0x009A9A9A. Only v up to 255 stays inside its own byte.
uint32_t Grey(uint32_t v) { return v << 16 | v << 8 | v; }

// A one-row picture of grey levels.
TspEffectBmp Row(std::vector<uint32_t> greys) {
  // Builds a picture one row high with one pixel per list entry. Pixel x gets Grey(greys[x]).
  TspEffectBmp b(int(greys.size()), 1);
  for (size_t x = 0; x < greys.size(); ++x) b.SetPixel(int(x), 0, Grey(greys[x]));
  return b;
}
std::vector<uint32_t> Greys(const TspEffectBmp& b, int y = 0) {
  std::vector<uint32_t> out;
  // Keeps only the low byte of each pixel. For grey pixels that byte is the whole level, so
  // coloured results must be checked through GetPixel directly.
  for (int x = 0; x < b.Width(); ++x) out.push_back(b.GetPixel(x, y) & 0xFF);
  return out;
}

// The cases show each channel becomes a*(1-k) + b*k with ties rounded to even, and a k above 1
// acts as 1. For k = 0.5 and the first column, (0 + 255) / 2 = 127.5 becomes 128, the even
// neighbour.
TEST(TspEffectBmp, MorphBlendsWithRoundingHalfToEven) {
  const TspEffectBmp b = Row({255, 2, 3, 9});
  struct {
    double k;
    std::vector<uint32_t> want;
  } cases[] = {
      {0.0, {0, 1, 2, 9}},
      {1.0, {255, 2, 3, 9}},
      {0.5, {128, 2, 2, 9}},  // 127.5 -> 128, 1.5 -> 2, 2.5 -> 2
      {7.0, {255, 2, 3, 9}},  // clamped to 1
  };
  for (const auto& c : cases) {
    // A fresh A is built for each case because Morph writes into its own pixels.
    TspEffectBmp a = Row({0, 1, 2, 9});
    a.Morph(b, c.k);
    EXPECT_EQ(Greys(a), c.want) << c.k;
  }
  // A three-pixel picture against the four-pixel b: the sizes differ, so the pixels must stay as
  // they were.
  TspEffectBmp a = Row({0, 1, 2});
  a.Morph(b, 1.0);  // other size: nothing
  EXPECT_EQ(Greys(a), (std::vector<uint32_t>{0, 1, 2}));
}

// A holds 10..80 and B holds 110..180 across eight columns. Each kind decides which columns of B
// replace, push or blend into A for a given k.
TEST(TspEffectBmp, ColumnMorphsMoveTheRightColumns) {
  const std::vector<uint32_t> av{10, 20, 30, 40, 50, 60, 70, 80}, bv{110, 120, 130, 140, 150, 160, 170, 180};
  struct {
    const char* name;
    TMorphKind kind;
    double k;
    std::vector<uint32_t> want;
  } cases[] = {
      // One column of B comes in even at k = 0.
      {"left slide 0", TMorphKind::mkLeftSlide, 0.0, {180, 20, 30, 40, 50, 60, 70, 80}},
      {"left slide 1", TMorphKind::mkLeftSlide, 1.0, {120, 130, 140, 150, 160, 170, 180, 80}},
      {"right slide 0.5", TMorphKind::mkRightSlide, 0.5, {10, 20, 30, 40, 110, 120, 130, 140}},
      // m = 4: columns 5..7 are old 0..2, columns 0..4 are B's 3..7.
      {"push 0.5", TMorphKind::mkPush, 0.5, {140, 150, 160, 170, 180, 10, 20, 30}},
      {"push 0", TMorphKind::mkPush, 0.0, {180, 10, 20, 30, 40, 50, 60, 70}},
      // m = 4: weights x / 4 of A from B at column 0 to A at column 4.
      {"left gradient 0.5", TMorphKind::mkLeftGradient, 0.5, {110, 95, 80, 65, 50, 60, 70, 80}},
      // c = 4, step 1/4 from column 7 (all B) down to column 4.
      {"right gradient 0.5", TMorphKind::mkRightGradient, 0.5, {10, 20, 30, 40, 75, 110, 145, 180}},
      // m = 4: B on columns 2..6, fading out over two columns each side (step 1/2).
      {"gradient 0.5", TMorphKind::mkGradient, 0.5, {10, 70, 130, 140, 150, 160, 170, 130}},
      {"default 0.25", TMorphKind::mkDefault, 0.25, {35, 45, 55, 65, 75, 85, 95, 105}},
  };
  for (const auto& c : cases) {
    TspEffectBmp a = Row(av);
    // Row(bv) gives each case an unchanged B. MorphByKind picks the column morph from kind.
    a.MorphByKind(Row(bv), c.k, c.kind);
    EXPECT_EQ(Greys(a), c.want) << c.name;
  }
  // A single column has no room for a sweep: it blends plainly instead of dividing by zero.
  TspEffectBmp one = Row({0});
  // With a single column the sweep width is zero. The expected 50 is the plain half-way blend of 0
  // and 100.
  one.MorphLeftGrad(Row({100}), 0.5);
  EXPECT_EQ(Greys(one), std::vector<uint32_t>{50});
}

TEST(TspEffectBmp, VerticalGradientWorksOnRows) {
  // The picture is one column wide and four rows high, so only the vertical gradient has room to
  // act.
  TspEffectBmp a(1, 4), b(1, 4);
  for (int y = 0; y < 4; ++y) {
    a.SetPixel(0, y, Grey(0));
    b.SetPixel(0, y, Grey(200));
  }
  // Row 0 keeps A's level 0, and the rows below all take B's 200.
  a.MorphVGrad(b, 0.5);  // m = 2: rows 1..3 B, row 0 weight 1 of A after a step of 1
  std::vector<uint32_t> got;
  for (int y = 0; y < 4; ++y) got.push_back(a.GetPixel(0, y) & 0xFF);
  EXPECT_EQ(got, (std::vector<uint32_t>{0, 200, 200, 200}));
}

// Both directions share one gradient: when the middle leaves no room on a side (div 0) the
// cell beyond it takes the new picture in both (the horizontal one used to keep a one-pixel
// stripe of the old picture there).
TEST(TspEffectBmp, GradientsAgreeWhenTheMiddleLeavesNoRoom) {
  TspEffectBmp h = Row({0, 0, 0, 0});
  // A k of 0.75 across four cells puts three of them in the middle.
  h.MorphHGrad(Row({200, 200, 200, 200}), 0.75);  // m = 3: cells 1..3 the middle, div 0
  EXPECT_EQ(Greys(h), (std::vector<uint32_t>{200, 200, 200, 200}));
  TspEffectBmp v(1, 4), b(1, 4);
  for (int y = 0; y < 4; ++y) {
    v.SetPixel(0, y, Grey(0));
    b.SetPixel(0, y, Grey(200));
  }
  // The vertical result is read row by row and must equal the horizontal one, level for level.
  v.MorphVGrad(b, 0.75);
  std::vector<uint32_t> got;
  for (int y = 0; y < 4; ++y) got.push_back(v.GetPixel(0, y) & 0xFF);
  EXPECT_EQ(got, Greys(h));
}

// Each case runs a function on a fresh row of greys. Brightness 0.5 lifts 100 by half the distance
// to 255: 100 + 77.5 = 177.5, which becomes 178. Darkness 0.5 halves each level, and ties round to
// even: 5 gives 2.5 and then 2, 7 gives 3.5 and then 4, 255 gives 127.5 and then 128.
TEST(TspEffectBmp, ColourEffects) {
  struct {
    const char* name;
    // A plain function pointer, so the table's lambdas must capture nothing.
    void (*apply)(TspEffectBmp&);
    std::vector<uint32_t> in, want;
  } cases[] = {
      {"brightness 2 acts as 1", [](TspEffectBmp& b) { b.ChangeBrightness(2); }, {0, 77, 255}, {255, 255, 255}},
      {"brightness 0.5", [](TspEffectBmp& b) { b.ChangeBrightness(0.5); }, {0, 100, 255}, {128, 178, 255}},
      {"darkness 0.5", [](TspEffectBmp& b) { b.ChangeDarkness(0.5); }, {5, 7, 255}, {2, 4, 128}},
      {"invert", [](TspEffectBmp& b) { b.Invert(); }, {0, 100, 255}, {255, 155, 0}},
      // One row: both sample rows are the row itself, points left of 0 use the column itself
      // and points right of the last repeat it.
      {"split blur 1", [](TspEffectBmp& b) { b.SplitBlur(1); }, {0, 40, 80, 120}, {20, 40, 80, 100}},
      {"split blur 0", [](TspEffectBmp& b) { b.SplitBlur(0); }, {0, 40, 80, 120}, {0, 40, 80, 120}},
      {"mosaic 2", [](TspEffectBmp& b) { b.Mosaic(2); }, {1, 2, 3, 4, 5}, {1, 1, 3, 3, 5}},
      {"inactive darkness", [](TspEffectBmp& b) { b.ApplyInActiveEffect(TspInActiveEffect::ieInvert); }, {1}, {254}},
  };
  for (const auto& c : cases) {
    // The split blur case averages the points one column to each side. Column 0 gives (0 + 40) / 2
    // = 20, and column 3 gives (80 + 120) / 2 = 100. Mosaic 2 gives every block of two columns its
    // first pixel.
    TspEffectBmp b = Row(c.in);
    c.apply(b);
    EXPECT_EQ(Greys(b), c.want) << c.name;
  }
  TspEffectBmp colour(1, 1);
  colour.SetPixel(0, 0, 100u << 16 | 200u << 8 | 50u);
  // The weights 0.30, 0.59 and 0.11 sum to 153.5 here, which rounds to 154. The same level is
  // written into all three channels.
  colour.GrayScale();  // 30 + 118 + 5.5
  // The whole pixel is compared, so the alpha byte must come out zero as well.
  EXPECT_EQ(colour.GetPixel(0, 0), Grey(154));
}

// The base levels 100, 128 and 150 are far enough from 0 and 255 that a shift of -25 to 24 never
// clips. That lets the test require the same shift in every channel.
TEST(TspEffectBmp, NoiseMovesEveryChannelOfAPixelTogether) {
  TspEffectBmp b(50, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 50; ++x) b.SetPixel(x, y, 100u << 16 | 128u << 8 | 150u);
  b.AddMonoNoise(50);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 50; ++x) {
      const uint32_t p = b.GetPixel(x, y);
      const int d = int(p & 0xFF) - 150;
      EXPECT_GE(d, -25);
      EXPECT_LE(d, 24);
      EXPECT_EQ(int(p >> 8 & 0xFF) - 128, d);
      EXPECT_EQ(int(p >> 16 & 0xFF) - 100, d);
    }
  // Noise of amount 0, and of a negative amount, must leave the picture exactly as this copy holds
  // it.
  const TspEffectBmp before = b;
  b.AddMonoNoise(0);
  b.AddColorNoise(-3);
  EXPECT_EQ(Greys(b), Greys(before));
}

TEST(TspEffectBmp, GeometryMovesPixelsWhereTheyBelong) {
  TspEffectBmp a(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) a.SetPixel(x, y, uint32_t(x * 16 + y));
  TspEffectBmp r1(2, 3), r2(2, 3), flip(3, 2), wrong(3, 3);
  a.Rotate90_1(r1);
  a.Rotate90_2(r2);
  a.FlipVert(flip);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // In a 3 x 2 picture, Rotate90_1 sends (x, y) to (y, 2 - x), Rotate90_2 sends it to (1 - y,
      // x), and FlipVert sends it to (x, 1 - y).
      EXPECT_EQ(r1.GetPixel(y, 3 - x - 1), a.GetPixel(x, y));
      EXPECT_EQ(r2.GetPixel(2 - y - 1, x), a.GetPixel(x, y));
      EXPECT_EQ(flip.GetPixel(x, 2 - y - 1), a.GetPixel(x, y));
    }
  // wrong is 3 x 3 rather than 2 x 3. It was freshly made, so its pixel reads 0, and it must still
  // read 0 afterwards.
  a.Rotate90_1(wrong);  // wrong size: untouched
  EXPECT_EQ(wrong.GetPixel(1, 1), 0u);

  // Resize 2 -> 4 columns: blocks of 3 at Round(1.5 * x), later ones over earlier ones.
  TspEffectBmp small = Row({10, 20}), big(4, 1);
  // Round(1.5 * x) places source 0 at column 0 and source 1 at column 2. Source 1's block covers
  // columns 2 to 4, clipped to 3, and overwrites column 2 with 20.
  small.Resize(big);
  EXPECT_EQ(Greys(big), (std::vector<uint32_t>{10, 10, 20, 20}));

  TspEffectBmp w = Row({1, 2, 3});
  // With a first argument of 0 the row must come back unchanged.
  w.Wave(0, 5, 3);
  EXPECT_EQ(Greys(w), (std::vector<uint32_t>{1, 2, 3}));

  // CopyRect clips to both pictures.
  TspEffectBmp dst = Row({0, 0, 0});
  // Source columns 1 and 2 (8 and 9) would land on columns 2 and 3. Column 3 does not exist, so
  // only the 8 arrives.
  dst.CopyRect(Row({7, 8, 9}), {1, 0, 3, 1}, 2, 0);
  EXPECT_EQ(Greys(dst), (std::vector<uint32_t>{0, 0, 8}));
  // A rectangle far larger than the source, with a negative destination x, must leave dst as it
  // was.
  dst.CopyRect(Row({7, 8, 9}), {-5, -5, 50, 50}, -1, 0);
  EXPECT_EQ(Greys(dst), (std::vector<uint32_t>{0, 0, 8}));
}

TEST(TspEffectBmp, MaskEffectsLeaveWhiteMaskedPixelsAlone) {
  // Mask pixels of 255 protect the pixel under them, and mask pixels of 0 let the effect act.
  const TspEffectBmp mask = Row({255, 0, 0, 255});
  TspEffectBmp b = Row({0, 40, 80, 120});
  // The colour is given with red in the low byte, and the result carries it in bits 16 to 23. The
  // other channels halve 40 to 20.
  b.MaskFillColor(mask, 0x000000FF /* red */, 0.5);
  EXPECT_EQ(b.GetPixel(0, 0), Grey(0));
  EXPECT_EQ(b.GetPixel(1, 0), (148u << 16) | (20u << 8) | 20u);  // 0.5 * 40 + 0.5 * 255 = 147.5
  EXPECT_EQ(b.GetPixel(3, 0), Grey(120));

  TspEffectBmp blur = Row({0, 40, 80, 120});
  blur.MaskBlur(mask, 1);
  // Column 2 likewise averages its neighbours, (40 + 120) / 2 = 80, so the row looks untouched.
  EXPECT_EQ(Greys(blur), (std::vector<uint32_t>{0, 40, 80, 120}));  // 40 -> (0 + 80) / 2 = 40
  TspEffectBmp edge = Row({0, 44, 80, 120, 200});
  // Column 1 takes the mean of its neighbours, (0 + 80) / 2 = 40. The other masked columns touch
  // no white and keep their values.
  edge.MaskAntialiasing(Row({255, 0, 0, 0, 0}), 1);  // only column 1 touches white
  EXPECT_EQ(Greys(edge), (std::vector<uint32_t>{0, 40, 80, 120, 200}));

  TspEffectBmp other = Row({0, 40});
  // The mask is four pixels wide and the picture only two.
  other.MaskFillColor(mask, 0, 1.0);  // mask of another width: nothing
  EXPECT_EQ(Greys(other), (std::vector<uint32_t>{0, 40}));
}

// --- TspBitmap

TspBitmap Pixels(std::vector<uint32_t> argb) {
  TspBitmap b;
  // SetSize comes first, because a default TspBitmap is empty.
  b.SetSize(int(argb.size()), 1);
  for (size_t x = 0; x < argb.size(); ++x) b.SetPixel(int(x), 0, argb[x]);
  return b;
}

// Negative sizes are taken as positive, and a zero size leaves the bitmap as it was. An allocation
// too large throws EOutOfResources and leaves the bitmap empty.
TEST(TspBitmap, SetSizeTakesAbsoluteValuesAndIgnoresZero) {
  TspBitmap b;
  EXPECT_TRUE(b.Empty());
  b.SetSize(-3, 4);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 4);
  b.SetSize(0, 9);
  EXPECT_EQ(b.Height(), 4);
  EXPECT_THROW(b.SetSize(100000, 100000), platform::EOutOfResources);
  EXPECT_TRUE(b.Empty());
}

TEST(TspBitmap, AlphaPreparation) {
  TspBitmap b = Pixels({0x80FF0103u, 0x00FFFFFFu, 0xFF102030u});
  // At alpha 0x80, 0xFF becomes 0x80, 1 becomes 0.502 and then 1, and 3 becomes 1.506 and then 2.
  // Alpha 0 clears the whole pixel, and alpha 0xFF keeps it.
  b.CheckRGBA2();  // round(128 * c / 255)
  EXPECT_EQ(b.GetPixel(0, 0), 0x80800102u);
  EXPECT_EQ(b.GetPixel(1, 0), 0x00000000u);
  EXPECT_EQ(b.GetPixel(2, 0), 0xFF102030u);

  TspBitmap c = Pixels({0x40FF2010u, 0xFFFFFFFFu});
  // Only channels above the alpha are lowered to it: red 0xFF drops to 0x40, while 0x20 and 0x10
  // stay.
  c.CheckRGBA();
  EXPECT_EQ(c.GetPixel(0, 0), 0x40402010u);
  EXPECT_EQ(c.GetPixel(1, 0), 0xFFFFFFFFu);

  TspBitmap d = Pixels({0x00000000u, 0xFF000000u, 0x12345678u});
  // The rectangle is clipped to the picture, so pixel 0 keeps its alpha. Pixel 2 gets alpha 0x80
  // with its colour unchanged.
  d.SetAlpha(0x80, {1, -5, 99, 99});
  EXPECT_EQ(d.GetPixel(0, 0), 0x00000000u);
  EXPECT_EQ(d.GetPixel(2, 0), 0x80345678u);

  TspBitmap e = Pixels({0x00000000u, 0xFF000000u});
  // Alphas of only 0x00 and 0xFF leave alpha blending off. The pixel set to 0x80 below turns it
  // on.
  e.CheckingAlphaBlend();
  EXPECT_FALSE(e.AlphaBlend());
  e.SetPixel(1, 0, 0x80000000u);
  e.CheckingAlphaBlend();
  EXPECT_TRUE(e.AlphaBlend());

  TspBitmap t = Pixels({0xFFFA05FAu, 0xFFF900FFu});
  // Red 250, green 5 and blue 250 count as the key and become kTransparentKey. Red 249 does not,
  // and that pixel stays.
  t.CheckingTransparent(0xFF00FF);  // red 255, blue 255
  EXPECT_EQ(t.GetPixel(0, 0), TspBitmap::kTransparentKey);
  EXPECT_EQ(t.GetPixel(1, 0), 0xFFF900FFu);
  EXPECT_TRUE(t.Transparent());

  TspBitmap pic = Pixels({0xFF112233u, 0xFF445566u});
  TspBitmap mask = Pixels({0xFF1E3C5Bu});  // (30 + 60 + 91) / 3 = 60.33
  // The mean grey of the mask, 60, becomes the alpha 0x3C. A picture pixel with no mask pixel
  // under it gets alpha 0.
  SetAlphaFromMask(pic, mask);
  EXPECT_EQ(pic.GetPixel(0, 0), 0x3C112233u);
  EXPECT_EQ(pic.GetPixel(1, 0), 0x00445566u);  // the mask does not reach it
}

// Alpha 128 of 200 over 100 gives 200 * 128 / 255 + 100 * 127 / 255, about 150.2, which is 0x96,
// and the destination stays opaque. Blending 0x4D at alpha 0x64 over 0x4D must not drift by
// rounding.
TEST(TspBitmap, DrawingModes) {
  struct {
    const char* name;
    bool alpha, transparent;
    uint32_t source, under, want;
  } cases[] = {
      {"alpha 0 leaves the destination", true, false, 0x00FFFFFFu, 0xFF102030u, 0xFF102030u},
      {"alpha 255 copies", true, false, 0xFFABCDEFu, 0xFF102030u, 0xFFABCDEFu},
      {"alpha 128", true, false, 0x80C8C8C8u, 0xFF646464u, 0xFF969696u},
      {"blending a colour onto itself keeps it", true, false, 0x644D4D4Du, 0xFF4D4D4Du, 0xFF4D4D4Du},
      {"key pixels leave the destination", false, true, TspBitmap::kTransparentKey, 0xFF102030u, 0xFF102030u},
      {"other pixels are copied opaque", false, true, 0x00123456u, 0xFF102030u, 0xFF123456u},
      {"plain copy", false, false, 0xFF123456u, 0xFF102030u, 0xFF123456u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TspBitmap src = Pixels({c.source});
    // Both flags are set explicitly in each case, so one case's mode never carries into the next.
    src.SetAlphaBlend(c.alpha);
    src.SetTransparent(c.transparent);
    // Onto another TspBitmap, onto its canvas (with a window origin), and onto a foreign canvas.
    TspBitmap dst = Pixels({0xFF000000u, c.under});
    src.Draw(dst, 1, 0);
    EXPECT_EQ(dst.GetPixel(1, 0), c.want);
    TspBitmap viaCanvas = Pixels({0xFF000000u, c.under});
    TCanvas& canvas = viaCanvas.GetCanvas();
    // A window origin of -1 shifts the drawing, so (0, 0) lands on pixel 1, just as the direct
    // draw does.
    canvas.SetWindowOrg({-1, 0});
    src.Draw(canvas, 0, 0);
    EXPECT_EQ(viaCanvas.GetPixel(1, 0), c.want);
    // A 24-bit bitmap keeps no alpha, so only the low 24 bits are compared.
    TBitmap plain(2, 1, TPixelFormat::pf24bit);
    plain.SetPixel(1, 0, c.under);
    TCanvas foreign(plain);
    src.Draw(foreign, 1, 0);
    EXPECT_EQ(plain.Pixel(1, 0) & 0xFFFFFF, c.want & 0xFFFFFF);
  }
}

// The stack blur's definition, evaluated directly.
std::vector<uint32_t> NaiveBlur(const std::vector<uint32_t>& p, int w, int h, int r) {
  // Each pass weights the neighbour i steps away by r + 1 - |i| and clamps positions at the edges.
  // The weights sum to (r + 1)², so r = 1 gives 1, 2, 1 over 4.
  auto pass = [&](const std::vector<uint32_t>& in, bool horizontal) {
    std::vector<uint32_t> out(in.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t v = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
          int64_t sum = 0;
          for (int i = -r; i <= r; ++i) {
            const int xx = horizontal ? std::clamp(x + i, 0, w - 1) : x;
            const int yy = horizontal ? y : std::clamp(y + i, 0, h - 1);
            sum += (r + 1 - std::abs(i)) * int64_t(in[size_t(yy * w + xx)] >> (8 * c) & 0xFF);
          }
          // Integer division truncates in each pass, so BlurBitmap must truncate in the same
          // places to match. Alpha is always forced to 0xFF.
          v |= uint32_t(sum / ((r + 1) * (r + 1))) << (8 * c);
        }
        out[size_t(y * w + x)] = v;
      }
    return out;
  };
  return pass(pass(p, true), false);
}

TEST(BlurBitmap, MatchesTheWeightedSumOfItsDefinition) {
  uint32_t seed = 7;
  // The sizes include radii larger than the picture (6 over 11 rows, 40 over 16 columns) and a
  // single pixel.
  for (auto [w, h, r] : {std::tuple{5, 4, 1}, {9, 7, 2}, {3, 11, 6}, {1, 1, 3}, {16, 2, 40}}) {
    std::vector<uint32_t> p(size_t(w * h));
    // A linear congruential sequence fills whole ARGB values, alpha included.
    for (auto& v : p) v = seed = seed * 1664525u + 1013904223u;
    TspBitmap b;
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.SetPixel(x, y, p[size_t(y * w + x)]);
    BlurBitmap(b, r);
    const auto want = NaiveBlur(p, w, h, r);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(b.GetPixel(x, y), want[size_t(y * w + x)]) << w << "x" << h << " r" << r << " at " << x << "," << y;
  }
  TspBitmap same = Pixels({0x12345678u});
  // Radius 0 must leave the pixel as it was, its 0x12 alpha included.
  BlurBitmap(same, 0);
  EXPECT_EQ(same.GetPixel(0, 0), 0x12345678u);
}

}  // namespace
}  // namespace velvora::engine
