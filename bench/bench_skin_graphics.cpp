// Skin picture composition and regions from masks at 1920x1080, against references doing the
// same work in the same run:
// - CreateSkinImage (tiled edges, stretched client) against pixman making the same copies
//   (SRC composites, nearest-neighbour scale for the client), and against a plain memcpy of the
//   output's size (the floor);
// - CreateRegionFromBitmap against one scan of the mask collecting row spans into a pixman
//   region, for a rounded window mask and for a mask whose rows all differ.
// Blur and one morph step are timed per megapixel.
#include <pixman.h>

#include <cstring>
#include <vector>

#include "RatioReporter.h"
#include "engine/graphics/SPUtils.h"
#include "engine/graphics/speffbmp.h"

using namespace velvora;
using engine::TspSkinGeometry;
using platform::TBitmap;
using platform::TRect;

namespace {

// The output size used by every benchmark in this file, matched by the size of the masks below.
constexpr int kW = 1920, kH = 1080;

// A 200 x 150 frame picture: 25-pixel top and bottom borders, 10-pixel sides, repeatable spans
// of 140 columns and 100 rows, a 180 x 100 client piece.
const TspSkinGeometry kGeometry{{30, 25}, {170, 25}, {30, 125}, {170, 125}, {10, 25, 190, 125}};
// The whole 200 x 150 source picture, passed as the source rectangle.
const TRect kRect{0, 0, 200, 150};

TBitmap& Source() {
  static TBitmap b = [] {
    TBitmap s(200, 150, platform::TPixelFormat::pf24bit);
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) s.SetPixel(x, y, 0xFF000000u | uint32_t(x) << 8 | uint32_t(y));
    return s;
  }();
  return b;
}

void BM_CreateSkinImage(benchmark::State& state) {
  // The geometry placed on the full output size is computed once, outside the timed loop, so only
  // the composition is timed.
  const TspSkinGeometry ng = engine::MoveSkinGeometry(kGeometry, kRect, kW, kH);
  TBitmap out(kW, kH, platform::TPixelFormat::pf24bit);
  for (auto _ : state) {
    engine::CreateSkinImage(kGeometry, ng, out, Source(), kRect, kW, kH, true, false, false, false,
                            false, true, engine::TspStretchType::spstFull);
    benchmark::DoNotOptimize(out.Bits());
  }
}

// The same copies through pixman.
struct TCopy {
  // One copy: a destination rectangle (dx, dy, dw, dh) filled from a source rectangle (sx, sy, sw,
  // sh).
  int dx, dy, dw, dh, sx, sy, sw, sh;
};

std::vector<TCopy> Copies() {
  std::vector<TCopy> c;
  // How much larger the output is than the source picture: 1720 columns and 930 rows.
  const int dW = kW - 200, dH = kH - 150;
  auto tile = [&](bool horizontal, int start, int end, int d0, int d1, int from, int len, int s0,
                  int s1) {
    // Tiles the span [start, end) with pieces of len; along the other axis each piece covers
    // d0..d1 in the output and s0..s1 in the source.
    for (int k = 0; k <= (end - start) / len; ++k) {
      // The last tile is cut at end: for the top edge, start 30 and end 1890 give 14 tiles, the
      // last at 1850 with 40 columns.
      const int at = start + k * len, n = len - std::max(0, at + len - end);
      // When the span is an exact multiple of len, the final k lands on end with n = 0 and is
      // skipped.
      if (n <= 0) continue;
      if (horizontal)
        c.push_back({at, d0, n, d1 - d0, from, s0, n, s1 - s0});
      else
        c.push_back({d0, at, d1 - d0, n, s0, from, s1 - s0, n});
    }
  };
  tile(true, 30, 170 + dW, 0, 25, 30, 140, 0, 25);
  tile(true, 30, 170 + dW, 125 + dH, kH, 30, 140, 125, 150);
  // The side edges repeat 100 rows: 1030 rows give ten full tiles and one of 30.
  tile(false, 25, 125 + dH, 0, 10, 25, 100, 0, 10);
  tile(false, 25, 125 + dH, 190 + dW, kW, 25, 100, 190, 200);
  c.push_back({0, 0, 30, 25, 0, 0, 30, 25});
  c.push_back({170 + dW, 0, 30, 25, 170, 0, 30, 25});
  c.push_back({0, 125 + dH, 30, 25, 0, 125, 30, 25});
  c.push_back({170 + dW, 125 + dH, 30, 25, 170, 125, 30, 25});
  c.push_back({10, 25, 180 + dW, 100 + dH, 10, 25, 180, 100});  // the stretched client
  return c;
}

void BM_PixmanSkinImage(benchmark::State& state) {
  TBitmap& s = Source();
  TBitmap out(kW, kH, platform::TPixelFormat::pf24bit);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH,
                                                 reinterpret_cast<uint32_t*>(out.Bits()), out.Stride());
  const std::vector<TCopy> copies = Copies();
  std::vector<pixman_image_t*> pieces;
  for (const TCopy& c : copies) {
    // The piece borrows the source's pixels from (sx, sy) with the source's row stride, so nothing
    // is copied when it is made.
    uint32_t* at = reinterpret_cast<uint32_t*>(s.Bits()) + c.sy * s.Width() + c.sx;
    pixman_image_t* p = pixman_image_create_bits(PIXMAN_x8r8g8b8, c.sw, c.sh, at, s.Stride());
    // Edge and corner pieces keep their size, so only the stretched client gets a transform.
    if (c.sw != c.dw || c.sh != c.dh) {
      pixman_transform_t t;
      // Pixman maps output to source coordinates, so the factor is source over output: 180 / 1900
      // horizontally for the client, which enlarges it.
      pixman_transform_init_scale(&t, pixman_int_to_fixed(c.sw) / c.dw, pixman_int_to_fixed(c.sh) / c.dh);
      pixman_image_set_transform(p, &t);
      pixman_image_set_filter(p, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    pieces.push_back(p);
  }
  for (auto _ : state) {
    for (size_t i = 0; i < copies.size(); ++i) {
      const TCopy& c = copies[i];
      pixman_image_composite32(PIXMAN_OP_SRC, pieces[i], nullptr, dst, 0, 0, 0, 0, c.dx, c.dy, c.dw, c.dh);
    }
    benchmark::DoNotOptimize(out.Bits());
  }
  // The pieces only borrow the static source's pixels and out's, which outlive them.
  for (auto* p : pieces) pixman_image_unref(p);
  pixman_image_unref(dst);
}

void BM_MemcpyFloor(benchmark::State& state) {
  std::vector<uint32_t> a(size_t(kW) * kH, 0x12345678u), b(size_t(kW) * kH);
  for (auto _ : state) {
    // The floor: one copy of 1920 x 1080 four-byte pixels, the output's size.
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
  }
}

// --- Regions

TBitmap Mask(bool noisy) {
  TBitmap m(kW, kH, platform::TPixelFormat::pf24bit);
  const int r = 40;
  uint32_t seed = 99;
  for (int y = 0; y < kH; ++y) {
    uint32_t* row = m.ScanLine(y);
    for (int x = 0; x < kW; ++x) {
      // dx and dy are how far the pixel lies beyond the inner square of each corner; at (0, 0)
      // both are 40, 3200 > 1600, so it is white.
      const int dx = std::max({r - x, x - (kW - 1 - r), 0}), dy = std::max({r - y, y - (kH - 1 - r), 0});
      // Black is the window; white lies outside the rounded corners. Row 0 is black only from 40
      // to 1879.
      row[x] = dx * dx + dy * dy > r * r ? 0xFFFFFFFFu : 0xFF000000u;
    }
    // Eight white pixels per row at pseudo-random columns split the black spans, so rows differ.
    if (noisy)  // a few holes at different places on every row
      for (int i = 0; i < 8; ++i) {
        seed = seed * 1103515245u + 12345u;
        row[(seed >> 8) % kW] = 0xFFFFFFFFu;
      }
  }
  return m;
}

const TBitmap& SharedMask(bool noisy) {
  // Built on first use and shared, so neither region benchmark pays for making its mask.
  static TBitmap rounded = Mask(false), rough = Mask(true);
  return noisy ? rough : rounded;
}

void BM_RegionFromMask(benchmark::State& state) {
  const TBitmap& m = SharedMask(state.range(0) != 0);
  for (auto _ : state) {
    platform::TRegion region = engine::CreateRegionFromBitmap(m);
    benchmark::DoNotOptimize(&region);
  }
}

void BM_PixmanRegionFromMask(benchmark::State& state) {
  const TBitmap& m = SharedMask(state.range(0) != 0);
  std::vector<pixman_box32_t> boxes;
  for (auto _ : state) {
    boxes.clear();
    for (int y = 0; y < m.Height(); ++y) {
      const uint32_t* row = m.ScanLine(y);
      int x = 0;
      // Each pass skips non-black pixels and records one black run as a one-row box; row 0 of the
      // rounded mask yields {40, 0, 1880, 1}.
      while (x < kW) {
        while (x < kW && (row[x] & 0xFFFFFF) != 0) ++x;
        if (x == kW) break;
        const int x0 = x;
        while (x < kW && (row[x] & 0xFFFFFF) == 0) ++x;
        boxes.push_back({x0, y, x, y + 1});
      }
    }
    pixman_region32_t region;
    // The boxes arrive row by row and left to right within a row.
    pixman_region32_init_rects(&region, boxes.data(), int(boxes.size()));
    benchmark::DoNotOptimize(&region);
    pixman_region32_fini(&region);
  }
}

// --- Effects, per megapixel

void BM_BlurPerMegapixel(benchmark::State& state) {
  engine::TspBitmap b;
  b.SetSize(1000, 1000);
  b.Clear(0xFF406080u);
  // The bitmap is one megapixel; the argument, 3 or 10, is passed to the blur.
  for (auto _ : state) engine::BlurBitmap(b, int(state.range(0)));
}

void BM_MorphStepPerMegapixel(benchmark::State& state) {
  engine::TspEffectBmp a(1000, 1000), b(1000, 1000);
  // The argument picks the morph kind by its number; each step moves a half of the way toward b.
  for (auto _ : state) a.MorphByKind(b, 0.5, engine::TMorphKind(state.range(0)));
}

}  // namespace

BENCHMARK(BM_CreateSkinImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanSkinImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFloor)->Unit(benchmark::kMillisecond);
// Argument 0 is the rounded mask and 1 the noisy one, giving the /0 and /1 names paired in main.
BENCHMARK(BM_RegionFromMask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanRegionFromMask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurPerMegapixel)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MorphStepPerMegapixel)->Arg(0)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The skin image is paired with both references, pixman and the memcpy floor.
  return bench::RunWithRatios(argc, argv,
                              {{"BM_CreateSkinImage", "BM_PixmanSkinImage"},
                               {"BM_CreateSkinImage", "BM_MemcpyFloor"},
                               {"BM_RegionFromMask/0", "BM_PixmanRegionFromMask/0"},
                               {"BM_RegionFromMask/1", "BM_PixmanRegionFromMask/1"}});
}
