// Where the kit's pictures go: the layers' compose filter, a window's render target, a canvas,
// and nowhere (no device).

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "tests/imaging/ImagingTestUtil.h"

namespace velvora::imaging::test {
namespace {

// Fills every pixel with c, taken as already premultiplied.
TPic Solid(int w, int h, TVec4 c) {
  TPic p(w, h);
  for (auto& px : p.Px) px = c;
  return p;
}

TEST(LayerCompose, ImageOnItsDestinationOverTheBackgroundColour) {
  REQUIRE_GPU();
  auto red = ImageOf(Solid(4, 3, {1, 0, 0, 1}));
  TLMLayerComposeFilter compose;
  compose.SetInputImage(red.get());
  compose.SetInputRect(TLMRect(10, 20, 8, 6));
  // The destination lies inside the 8 x 6 output, so the image covers x 2..5 and y 1..3 of the
  // output.
  compose.SetInputImageDest(TLMRect(12, 21, 4, 3));  // 2 right, 1 down within the output
  // Half-alpha blue, premultiplied: blue 0.5 at alpha 0.5.
  compose.SetInputBackgroundColor(TLMColorF{0, 0, 0.5f, 0.5f});
  // The flag is set by name; 1 means an image is present.
  compose.SetValue("InputImageExists", 1.0f);
  TPic expected = Solid(8, 6, {0, 0, 0.5f, 0.5f});
  for (int y = 1; y < 4; ++y)
    for (int x = 2; x < 6; ++x) expected.At(x, y) = {1, 0, 0, 1};
  // Point and Sample model the device's bilinear sampling and 8-bit storage; at texel centres this
  // only quantises, so 0.5 becomes 128 / 255, and MaxDiff allows one step.
  expected = Point(expected, [](const TPic& p, float u, float v) { return p.Sample(u, v); });
  EXPECT_LE(MaxDiff(ReadImage(*compose.OutputImage()), expected), 1);
  // The extent comes from InputRect, not from the image destination.
  EXPECT_EQ(compose.OutputImage()->Extent(), TLMRect(10, 20, 8, 6));

  compose.SetValue("InputImageExists", 0.0f);  // no image: the background alone
  EXPECT_LE(MaxDiff(ReadImage(*compose.OutputImage()), Point(Solid(8, 6, {0, 0, 0.5f, 0.5f}),
                                                              [](const TPic& p, float u, float v) { return p.Sample(u, v); })),
            1);
}

TEST(RenderWindow, DrawsIntoItsBackBufferAndPresentsTheRows) {
  REQUIRE_GPU();
  try {
    TDXRenderWindow none(0, 10);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Can't create render window");
  }
  TDXRenderWindow window(6, 4, waDepthStencil);
  // A negative size is ignored, so the width stays 6; the later Resize does apply, to the back
  // buffer as well.
  window.Resize(-1, 5);  // ignored
  EXPECT_EQ(window.Width(), 6);
  window.Resize(5, 3);
  EXPECT_EQ(window.BackBuffer().Width(), 5);

  auto green = ImageOf(Solid(2, 1, {0, 1, 0, 1}));
  TLMRenderContext context(window.Render());
  context.BeginDraw();
  // Opaque black, so every pixel outside the draw reads 0, 0, 0, 255.
  window.Render().Clear(TLMColorF{0, 0, 0, 1});
  context.DrawImage(*green, TLMRect(3, 2, 2, 1));
  context.EndDraw();
  std::vector<uint8_t> presented;
  // The callback must be set before Present; it receives BGRA rows, w * h * 4 bytes.
  window.OnPresent = [&](const uint8_t* bgra, int w, int h) { presented.assign(bgra, bgra + size_t(w) * h * 4); };
  window.Present();
  ASSERT_EQ(presented.size(), 5u * 3 * 4);
  // Returns the four BGRA bytes of pixel (x, y) in the 5-pixel-wide buffer.
  auto px = [&](int x, int y) { return std::vector<uint8_t>(&presented[size_t(y * 5 + x) * 4], &presented[size_t(y * 5 + x) * 4 + 4]); };
  EXPECT_EQ(px(3, 2), (std::vector<uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(px(4, 2), (std::vector<uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(px(2, 2), (std::vector<uint8_t>{0, 0, 0, 255}));
  EXPECT_EQ(px(3, 0), (std::vector<uint8_t>{0, 0, 0, 255}));
}

TEST(CanvasContext, BlendsTheImageOntoTheCanvas) {
  REQUIRE_GPU();
  platform::TBitmap target(6, 4, platform::TPixelFormat::pf24bit);
  target.Fill(0xFFFFFFFFu);
  platform::TCanvas canvas(target);
  auto half = ImageOf(Solid(2, 2, {0.5f, 0, 0, 0.5f}));  // red at half alpha, premultiplied
  auto context = TLMContext::CreateWithCanvas(canvas);
  context->BeginDraw();
  // Over white, red = 0.5 + 1 * (1 - 0.5) = 1, so 255, and green = 0 + 1 * 0.5, so about 127.
  context->DrawImage(*half, TLMRect(1, 1, 2, 2));
  context->EndDraw();
  const uint32_t blended = target.Pixel(1, 1);
  EXPECT_EQ(blended >> 16 & 0xFF, 255u);
  EXPECT_NEAR(int(blended >> 8 & 0xFF), 127, 1);
  // Pixels outside the 2 x 2 destination at (1, 1) stay white.
  EXPECT_EQ(target.Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(target.Pixel(3, 1), 0xFFFFFFFFu);
}

// In a process whose EGL cannot start, the kit says so once and draws nowhere: images and
// filters work, extents follow, pixels read as transparent black.
TEST(NoDevice, TheKitDrawsNowhere) {
  // The threadsafe style re-runs the test binary for the child, so the child starts with no device
  // yet made.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The variable is set before the first device use so that EGL cannot start. Exit codes 3 to 5
  // tell which check failed. The stderr pattern admits exactly one line, so a second SharedDevice
  // call must print nothing. The blur grows 8 x 6 by 15 on each side, giving 38 x 36, and every
  // byte, prefilled with 7, must read back as 0.
  EXPECT_EXIT(
      {
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
        if (TDXRenderContext::SharedDevice()) std::exit(3);
        TDXRenderContext::SharedDevice();  // said only once
        auto picture = ImageOf(MakeTestPicture(8, 6));
        TLMGaussianBlurFilter blur;
        blur.SetInputImage(picture.get());
        TLMNullContext context;
        context.BeginDraw();
        TLMImage* out = blur.OutputImage();
        context.EndDraw();
        if (!(out->Extent() == TLMRect(-15, -15, 38, 36))) std::exit(4);
        std::vector<uint8_t> bits(size_t(38) * 36 * 4, 7);
        out->ReadBits(bits.data(), TLMPixelFormat::pfBGRA);
        for (uint8_t b : bits)
          if (b != 0) std::exit(5);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^imaging: no graphics device \\([^\n]*\\); images are drawn nowhere\n$");
}

}  // namespace
}  // namespace velvora::imaging::test
