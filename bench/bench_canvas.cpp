// The canvas's stretched copy and alpha blend of a 1920x1080 picture, against pixman doing the
// same work on the same sizes: nearest-neighbour scaling (SRC), and OVER with a constant mask
// on the premultiplied form of the same source.
#include <pixman.h>

#include <vector>

#include "RatioReporter.h"
#include "platform/graphics/Canvas.h"

using namespace velvora;
using platform::TBitmap;
using platform::TCanvas;

namespace {

// Size of the shared source. The stretch benchmarks scale it to other sizes, while both blends
// work at exactly this size.
constexpr int kW = 1920, kH = 1080;
// One 8-bit constant alpha serves both sides. The canvas gets it as it is, and pixman's mask gets
// it widened to 16 bits.
constexpr uint8_t kConstantAlpha = 200;

// Built once and shared by all four benchmarks. Source holds straight-alpha pixels for the canvas,
// and Premultiplied holds the same pixels premultiplied for pixman's a8r8g8b8.
struct Fixture {
  TBitmap Source{kW, kH, platform::TPixelFormat::pf32bit};
  std::vector<uint32_t> Premultiplied;

  Fixture() {
    for (int y = 0; y < kH; ++y) {
      uint32_t* row = Source.ScanLine(y);
      for (int x = 0; x < kW; ++x) {
        // Alpha runs through every value as x and y grow, wrapping at 256: at x=10, y=2 it is
        // 70+6=76.
        const uint32_t a = uint32_t(x * 7 + y * 3) & 0xFF;
        row[x] =
            a << 24 | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
      }
    }
    Premultiplied.resize(size_t(kW) * kH);
    for (size_t i = 0; i < Premultiplied.size(); ++i) {
      // Reads Bits() as kW*kH packed words in row order, the same layout ScanLine fills above.
      const uint32_t p = reinterpret_cast<const uint32_t*>(Source.Bits())[i], a = p >> 24;
      // Each colour channel is multiplied by alpha and divided by 255, rounded to nearest: channel
      // 200 with alpha 76 gives (15200+127)/255 = 60.
      auto ch = [&](int s) { return ((p >> s & 0xFF) * a + 127) / 255 << s; };
      Premultiplied[i] = a << 24 | ch(16) | ch(8) | ch(0);
    }
  }
};

// First called in a benchmark's setup, before its timed loop, so filling and premultiplying are
// never timed.
Fixture& Shared() {
  static Fixture f;
  return f;
}

TBitmap Opaque(int w, int h) {
  TBitmap b(w, h, platform::TPixelFormat::pf24bit);
  b.Fill(0xFF336699u);
  return b;
}

// Wraps the bitmap's own pixels without copying. The image must therefore be unreffed before the
// bitmap dies, as each pixman benchmark does after its loop.
pixman_image_t* Wrap(TBitmap& b, pixman_format_code_t format = PIXMAN_x8r8g8b8) {
  return pixman_image_create_bits(format, b.Width(), b.Height(),
                                  reinterpret_cast<uint32_t*>(b.Bits()), b.Stride());
}

void BM_CanvasStretch(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  TBitmap dest = Opaque(w, h);
  TCanvas canvas(dest);
  TBitmap& src = Shared().Source;
  for (auto _ : state) {
    canvas.StretchBlt(0, 0, w, h, src, 0, 0, kW, kH);
    benchmark::DoNotOptimize(dest.Bits());
  }
}

void BM_PixmanStretch(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  TBitmap dest = Opaque(w, h);
  pixman_image_t* d = Wrap(dest);
  pixman_image_t* s = Wrap(Shared().Source, PIXMAN_a8r8g8b8);
  pixman_transform_t t;
  // Pixman's transform maps destination to source, so the scale is source over destination:
  // 1920/1280 = 1.5 shrinks, and 1920/2560 = 0.75 enlarges.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kW) / w),
                              pixman_double_to_fixed(double(kH) / h));
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
    benchmark::DoNotOptimize(dest.Bits());
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
}

void BM_CanvasAlphaBlend(benchmark::State& state) {
  TBitmap dest = Opaque(kW, kH);
  TCanvas canvas(dest);
  TBitmap& src = Shared().Source;
  for (auto _ : state) {
    canvas.AlphaBlend(0, 0, kW, kH, src, 0, 0, kW, kH, {kConstantAlpha, true});
    benchmark::DoNotOptimize(dest.Bits());
  }
}

void BM_PixmanAlphaBlend(benchmark::State& state) {
  TBitmap dest = Opaque(kW, kH);
  pixman_image_t* d = Wrap(dest);
  pixman_image_t* s =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, Shared().Premultiplied.data(), kW * 4);
  // Only alpha matters in the mask. 200 * 257 = 51400 and 255 * 257 = 65535, so the 16-bit value
  // stands for the same fraction as 200 of 255.
  const pixman_color_t maskColor{0, 0, 0, uint16_t(kConstantAlpha * 257)};
  pixman_image_t* mask = pixman_image_create_solid_fill(&maskColor);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, mask, d, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::DoNotOptimize(dest.Bits());
  }
  pixman_image_unref(mask);
  pixman_image_unref(s);
  pixman_image_unref(d);
}

}  // namespace

// Args become the name suffix, here BM_CanvasStretch/1280/720. Main's pairs must spell it exactly,
// or the ratio line is skipped.
BENCHMARK(BM_CanvasStretch)->Args({1280, 720})->Args({2560, 1440})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanStretch)->Args({1280, 720})->Args({2560, 1440})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasAlphaBlend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanAlphaBlend)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"BM_CanvasStretch/1280/720", "BM_PixmanStretch/1280/720"},
                               {"BM_CanvasStretch/2560/1440", "BM_PixmanStretch/2560/1440"},
                               {"BM_CanvasAlphaBlend", "BM_PixmanAlphaBlend"}});
}
