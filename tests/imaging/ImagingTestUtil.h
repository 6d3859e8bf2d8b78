#pragma once
// Helpers of the imaging tests: the device check, a test picture, read-back, and a CPU model of
// the render path (bilinear sampling with a transparent border, 8-bit render targets) on which
// the reference filters are written.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "imaging/LMFilters.h"
#include "imaging/LMImage.h"
#include "imaging/LMRender.h"

namespace velvora::imaging::test {

// Skips the test when no graphics device can be had.
#define REQUIRE_GPU()                                                                    \
  do {                                                                                    \
    if (!TDXRenderContext::SharedDevice())                                                \
      GTEST_SKIP() << "EGL cannot start here: " << TDXRenderContext::DeviceFailure();    \
  } while (0)

using TVec4 = std::array<float, 4>;  // r, g, b, a in 0..1, premultiplied

// A picture of the CPU model: premultiplied RGBA floats, rows top-down.
struct TPic {
  int W = 0, H = 0;
  std::vector<TVec4> Px;
  TPic() = default;
  TPic(int w, int h) : W(w), H(h), Px(size_t(w) * h, TVec4{0, 0, 0, 0}) {}
  TVec4& At(int x, int y) { return Px[size_t(y) * W + x]; }
  TVec4 Texel(int x, int y) const {  // transparent black outside
    if (x < 0 || y < 0 || x >= W || y >= H) return {0, 0, 0, 0};
    return Px[size_t(y) * W + x];
  }
  // Linear filtering at texture coordinate (u, v), as the device samples.
  TVec4 Sample(float u, float v) const {
    // Coordinates within 1/4096 of a texel centre count as the centre (the device's sub-texel
    // precision is far coarser; the float uv of a centre is rarely exact).
    auto snap = [](double t) {
      const double r = std::nearbyint(t);
      return std::fabs(t - r) < 1.0 / 4096 ? r : t;
    };
    const double x = snap(double(u) * W - 0.5), y = snap(double(v) * H - 0.5);
    const double x0 = std::floor(x), y0 = std::floor(y);
    const double fx = x - x0, fy = y - y0;
    TVec4 out{};
    const TVec4 a = Texel(int(x0), int(y0)), b = Texel(int(x0) + 1, int(y0));
    const TVec4 c = Texel(int(x0), int(y0) + 1), d = Texel(int(x0) + 1, int(y0) + 1);
    for (int i = 0; i < 4; ++i)
      out[i] = float((a[i] * (1 - fx) + b[i] * fx) * (1 - fy) + (c[i] * (1 - fx) + d[i] * fx) * fy);
    return out;
  }
};

inline float Quantize(float v) { return float(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0); }

// One draw of the kit's quad with MapInput: an out W x H target whose texture space [0, 1]
// falls on inputRect; fn gives the colour at a texture coordinate. Stored as 8 bits.
inline TPic Draw(int w, int h, float irX, float irY, float irW, float irH,
                 const std::function<TVec4(float u, float v)>& fn) {
  TPic out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float u = (float(x) + 0.5f - irX) / irW, v = (float(y) + 0.5f - irY) / irH;
      TVec4 c = fn(u, v);
      for (float& ch : c) ch = Quantize(ch);
      out.At(x, y) = c;
    }
  return out;
}

// The same picture shape as the input, point-wise.
inline TPic Point(const TPic& in, const std::function<TVec4(const TPic&, float, float)>& fn) {
  return Draw(in.W, in.H, 0, 0, float(in.W), float(in.H),
              [&](float u, float v) { return fn(in, u, v); });
}

// A deterministic test picture: colour ramps, a disc of partial alpha and a transparent corner,
// premultiplied.
inline TPic MakeTestPicture(int w, int h) {
  TPic p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float r = float(x) / float(w - 1), g = float(y) / float(h - 1);
      const float b = float((x * 7 + y * 13) % 17) / 16.0f;
      const float dx = float(x) - w * 0.6f, dy = float(y) - h * 0.4f;
      float a = (dx * dx + dy * dy < float(w * h) / 10.0f) ? 0.6f : 1.0f;
      if (x + y < 4) a = 0;
      TVec4 c{r * a, g * a, b * a, a};
      for (float& ch : c) ch = Quantize(ch);
      p.At(x, y) = c;
    }
  return p;
}

// Premultiplied B, G, R, A bytes of a model picture, and back.
inline std::vector<uint8_t> ToBgra(const TPic& p) {
  std::vector<uint8_t> out(size_t(p.W) * p.H * 4);
  for (size_t i = 0; i < p.Px.size(); ++i) {
    const TVec4& c = p.Px[i];
    out[i * 4 + 0] = uint8_t(std::nearbyint(c[2] * 255));
    out[i * 4 + 1] = uint8_t(std::nearbyint(c[1] * 255));
    out[i * 4 + 2] = uint8_t(std::nearbyint(c[0] * 255));
    out[i * 4 + 3] = uint8_t(std::nearbyint(c[3] * 255));
  }
  return out;
}

inline std::unique_ptr<TLMImage> ImageOf(const TPic& p) {
  const std::vector<uint8_t> bgra = ToBgra(p);
  return TLMImage::CreateWithBits(bgra.data(), TLMPixelFormat::pfBGRA, p.W, p.H);
}

// Renders the image (in a context of its own) and reads it back into the model.
inline TPic ReadImage(TLMImage& image) {
  TLMNullContext context;
  context.BeginDraw();
  TLMImage* out = image.Filter() ? image.Filter()->OutputImage() : &image;
  context.EndDraw();
  TPic p;
  if (!out->Texture()) return p;
  p = TPic(out->Texture()->Width(), out->Texture()->Height());
  std::vector<uint8_t> bgra(size_t(p.W) * p.H * 4);
  out->ReadBits(bgra.data(), TLMPixelFormat::pfBGRA);
  for (size_t i = 0; i < p.Px.size(); ++i)
    p.Px[i] = {bgra[i * 4 + 2] / 255.0f, bgra[i * 4 + 1] / 255.0f, bgra[i * 4] / 255.0f, bgra[i * 4 + 3] / 255.0f};
  return p;
}

// Largest difference of any channel, in 8-bit steps (a size mismatch counts as 999).
inline int MaxDiff(const TPic& a, const TPic& b, std::string* where = nullptr) {
  if (a.W != b.W || a.H != b.H) return 999;
  int worst = 0;
  for (int y = 0; y < a.H; ++y)
    for (int x = 0; x < a.W; ++x)
      for (int i = 0; i < 4; ++i) {
        const int d = int(std::lround(std::fabs(a.Texel(x, y)[i] - b.Texel(x, y)[i]) * 255));
        if (d > worst) {
          worst = d;
          if (where)
            *where = "(" + std::to_string(x) + ", " + std::to_string(y) + ") channel " +
                     std::to_string(i) + ": " + std::to_string(a.Texel(x, y)[i] * 255) + " vs " +
                     std::to_string(b.Texel(x, y)[i] * 255);
        }
      }
  return worst;
}

}  // namespace velvora::imaging::test
