// The imaging kit on the EGL device: a chain GaussianBlur(20) -> HueAdjust ->
// SourceOverCompositing on a 1024 x 768 picture, against the same programs drawn as bare
// full-screen quads on the device (the kit's cost over the raw draws), and the blur against a
// CPU box blur of the same radius (for scale). Every iteration waits for the device to finish.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "RatioReporter.h"
#include "imaging/LMFilters.h"
#include "imaging/LMImage.h"
#include "platform/gpu/GpuDevice.h"

using namespace velvora;
using namespace velvora::imaging;
namespace gpu = velvora::platform::gpu;

namespace {

constexpr int kW = 1024, kH = 768;
constexpr float kRadius = 20;

std::vector<uint8_t> Picture() {
  std::vector<uint8_t> bgra(size_t(kW) * kH * 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &bgra[(size_t(y) * kW + x) * 4];
      const uint8_t a = uint8_t(((x / 64 + y / 64) % 2) ? 255 : 160);
      p[0] = uint8_t((x * 255 / kW) * a / 255);
      p[1] = uint8_t((y * 255 / kH) * a / 255);
      p[2] = uint8_t(((x ^ y) & 0xFF) * a / 255);
      p[3] = a;
    }
  return bgra;
}

struct TChain {
  std::unique_ptr<TLMImage> Input, Background;
  TLMGaussianBlurFilter Blur;
  TLMHueAdjustFilter Hue;
  TLMSourceOverCompositingFilter Over;
  TChain() {
    const std::vector<uint8_t> bits = Picture();
    Input = TLMImage::CreateWithBits(bits.data(), TLMPixelFormat::pfBGRA, kW, kH);
    Background = TLMImage::CreateWithBits(bits.data(), TLMPixelFormat::pfBGRA, kW, kH);
    Blur.SetInputImage(Input.get());
    Blur.SetInputRadius(kRadius);
    Hue.SetInputImage(Blur.OutputImage());
    Hue.SetValue("InputAngle", 60.0f);
    Over.SetInputImage(Hue.OutputImage());
    Over.SetInputBackgroundImage(Background.get());
  }
};

TChain& Chain() {
  static TChain chain;
  return chain;
}

void Finish() { gpu::Finish(); }

bool Ready(benchmark::State& state) {
  if (TDXRenderContext::SharedDevice()) return true;
  state.SkipWithError("no EGL device");
  return false;
}

void BM_ChainKit(benchmark::State& state) {
  if (!Ready(state)) return;
  TChain& c = Chain();
  TLMNullContext context;
  context.BeginDraw();
  for (auto _ : state) {
    c.Blur.ValueChanged();  // the whole chain is redone: the blur's new pixels reach the rest
    benchmark::DoNotOptimize(c.Over.OutputImage());
    Finish();
  }
  context.EndDraw();
}
BENCHMARK(BM_ChainKit)->Unit(benchmark::kMillisecond);

// The same four draws with the kit's programs, straight on the device.
void BM_ChainBareQuads(benchmark::State& state) {
  if (!Ready(state)) return;
  TChain& c = Chain();
  {  // the kit makes its programs on first use
    TLMNullContext context;
    context.BeginDraw();
    c.Over.OutputImage();
    context.EndDraw();
  }
  TDXShader* horz = TLMFilter::FindKernel("TLMGaussianHorzPassFilter");
  TDXShader* vert = TLMFilter::FindKernel("TLMGaussianVertPassFilter");
  TDXShader* hue = TLMFilter::FindKernel("TLMHueAdjustFilter");
  TDXShader* over = TLMFilter::FindKernel("TLMSourceOverCompositingFilter");
  const int g = GaussianGrowth(kRadius);
  const gpu::TGpuSampler sampler{true, gpu::TGpuAddress::Border};
  gpu::TGpuTexture pass1(kW + 2 * g, kH, gpu::TGpuFormat::BGRA8, sampler, true, false);
  gpu::TGpuTexture pass2(kW + 2 * g, kH + 2 * g, gpu::TGpuFormat::BGRA8, sampler, true, false);
  gpu::TGpuTexture hued(kW + 2 * g, kH + 2 * g, gpu::TGpuFormat::BGRA8, sampler, true, false);
  gpu::TGpuTexture out(kW + 2 * g, kH + 2 * g, gpu::TGpuFormat::BGRA8, sampler, true, false);
  auto* input = static_cast<TDXMapTexture*>(c.Input->Texture());
  auto* background = static_cast<TDXMapTexture*>(c.Background->Texture());
  const TLMGaussianKernel k = GaussianKernel(kRadius);
  // A full-target quad whose texture space [0, 1] lies on (x, y, w, h) of a W x H target.
  auto quad = [](float x, float y, float w, float h, float W, float H) {
    const float u0 = -x / w, v0 = -y / h, u1 = (W - x) / w, v1 = (H - y) / h;
    const TLMVertex v[4] = {{{-1, -1}, {u0, v0}}, {{1, -1}, {u1, v0}}, {{1, 1}, {u1, v1}}, {{-1, 1}, {u0, v1}}};
    static const uint16_t indices[6] = {0, 2, 3, 0, 1, 2};
    gpu::DrawIndexed(v, sizeof v, sizeof(TLMVertex), indices, 6);
  };
  auto target = [](gpu::TGpuTexture& t) {
    gpu::SetTarget(&t);
    gpu::SetViewport({0, 0, t.Width(), t.Height()});
    gpu::Clear(0, 0, 0, 0, 1, 0);
  };
  auto gauss = [&](TDXShader* s) {
    s->Activate();
    s->SetInt("KernelSize", k.KernelSize);
    s->SetValue("Quality", k.Quality);
    for (size_t i = 0; i < k.Weights.size(); ++i) s->SetValue("Weights", k.Weights[i], int(i));
  };
  gpu::SetBlend(true);
  for (auto _ : state) {
    target(pass1);
    gauss(horz);
    input->Activate(0);
    quad(float(g), 0, kW, kH, float(pass1.Width()), float(pass1.Height()));
    target(pass2);
    gauss(vert);
    pass1.Bind(0);
    quad(0, float(g), float(pass1.Width()), kH, float(pass2.Width()), float(pass2.Height()));
    target(hued);
    hue->Activate();
    hue->SetValue("InputAngle", 60.0f);
    pass2.Bind(0);
    quad(0, 0, float(hued.Width()), float(hued.Height()), float(hued.Width()), float(hued.Height()));
    target(out);
    over->Activate();
    hued.Bind(0);
    background->Activate(1);
    quad(0, 0, float(out.Width()), float(out.Height()), float(out.Width()), float(out.Height()));
    gpu::TGpuTexture::Unbind(1);
    gpu::TGpuTexture::Unbind(0);
    gpu::SetTarget(nullptr);
    Finish();
  }
}
BENCHMARK(BM_ChainBareQuads)->Unit(benchmark::kMillisecond);

void BM_GaussianBlur20(benchmark::State& state) {
  if (!Ready(state)) return;
  TChain& c = Chain();
  TLMNullContext context;
  context.BeginDraw();
  for (auto _ : state) {
    c.Blur.ValueChanged();
    benchmark::DoNotOptimize(c.Blur.OutputImage());
    Finish();
  }
  context.EndDraw();
}
BENCHMARK(BM_GaussianBlur20)->Unit(benchmark::kMillisecond);

// A separable box blur of radius 20 on the processor, running sums per row and column (the
// usual fast CPU blur), on the same picture and with the same growth of the picture.
void BM_CpuBoxBlur20(benchmark::State& state) {
  const std::vector<uint8_t> input = Picture();
  const int r = int(kRadius), g = GaussianGrowth(kRadius), W = kW + 2 * g, H = kH + 2 * g;
  std::vector<uint8_t> wide(size_t(W) * kH * 4), out(size_t(W) * H * 4);
  for (auto _ : state) {
    const int n = 2 * r + 1;
    for (int y = 0; y < kH; ++y) {
      const uint8_t* src = &input[size_t(y) * kW * 4];
      uint8_t* dst = &wide[size_t(y) * W * 4];
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        auto at = [&](int x) { x -= g; return (x < 0 || x >= kW) ? 0 : src[x * 4 + c]; };
        for (int x = -r; x <= r; ++x) sum += at(x);
        for (int x = 0; x < W; ++x) {
          dst[x * 4 + c] = uint8_t(sum / n);
          sum += at(x + r + 1) - at(x - r);
        }
      }
    }
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        auto at = [&](int y) { y -= g; return (y < 0 || y >= kH) ? 0 : wide[(size_t(y) * W + x) * 4 + c]; };
        for (int y = -r; y <= r; ++y) sum += at(y);
        for (int y = 0; y < H; ++y) {
          out[(size_t(y) * W + x) * 4 + c] = uint8_t(sum / n);
          sum += at(y + r + 1) - at(y - r);
        }
      }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_CpuBoxBlur20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return velvora::bench::RunWithRatios(argc, argv, {{"BM_ChainKit", "BM_ChainBareQuads"},
                                                   {"BM_GaussianBlur20", "BM_CpuBoxBlur20"}});
}
