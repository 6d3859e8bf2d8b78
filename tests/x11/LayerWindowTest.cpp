// The glow window under Xvfb with picom: the compositor blends it over what is below, and its
// opacity grows while it fades in on the core's timer.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/graphics/LayerManager.h"
#include "platform/backends/x11/X11Backend.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "tests/x11/XServer.h"

// Last: Xlib's macros clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velvora::platform::test {
namespace {

// Red of the root at (x, y) as it shows after compositing.
int RedAt(Display* d, int x, int y) {
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return -1;
  const int red = static_cast<int>((XGetPixel(img, 0, 0) >> 16) & 0xFF);
  XDestroyImage(img);
  return red;
}

// A blue window of the test's own at (300, 200), 200 x 150, so that a blend over it has
// something to show through.
Window BlueWindowBelow(Display* d) {
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = 0x0000FF;
  const Window below = XCreateWindow(d, DefaultRootWindow(d), 300, 200, 200, 150, 0, CopyFromParent,
                                     InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapWindow(d, below);
  XSync(d, False);
  return below;
}

TEST(X11LayerWindow, GlowFadesInOverTheWindowBelow) {
  VELVORA_REQUIRE_X();
  if (!XServer().compositor) GTEST_SKIP() << "picom could not run here: no compositor to blend";
  TX11Backend* xb = InstallX11Backend();
  ASSERT_TRUE(xb);
  ASSERT_TRUE(engine::IsLayeredWindowsAvailable());

  TXConnection x;
  const Window below = BlueWindowBelow(*x);

  TBitmap image(120, 80, TPixelFormat::pf24bit), mask(120, 80, TPixelFormat::pf24bit);
  image.Fill(0xFFFF0000u);
  mask.Fill(0xFFFFFFFFu);
  {
    engine::TspLayerManager manager(nullptr);
    manager.Show(340, 230, image, mask, 255);
    ASSERT_TRUE(manager.IsVisible());
    const TNativeId id = GetNativeWindow(manager.LayerWindow()->WindowHandle());
    ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(id); })) << "never mapped";

    // First moment: the fade held part-way (so a slow machine cannot miss it), blue still
    // showing through the half-transparent glow.
    ASSERT_TRUE(PumpUntil([&] {
      const int a = manager.BeginAlphaBlendValue();
      return a >= 60 && a <= 200;
    }, 3000)) << "the fade never passed the middle";
    manager.StopTimer();
    const int earlyOpacity = manager.BeginAlphaBlendValue();
    int early = -1;
    PumpUntil([&] {
      early = RedAt(*x, 400, 270);
      return early > 10 && early < 245;
    }, 3000);
    manager.StartTimer();
    // Second moment: the fade done and on the screen.
    int late = -1;
    PumpUntil([&] {
      late = RedAt(*x, 400, 270);
      return !manager.Fading() && late > 245;
    }, 5000);
    if (const char* dir = std::getenv("VELVORA_X11_SHOTS")) {
      XImage* img = XGetImage(*x, x.Root(), 280, 180, 240, 190, AllPlanes, ZPixmap);
      if (img) {
        TBitmap shot(240, 190, TPixelFormat::pf32bit);
        for (int yy = 0; yy < 190; ++yy)
          for (int xx = 0; xx < 240; ++xx)
            shot.ScanLine(yy)[xx] = static_cast<uint32_t>(XGetPixel(img, xx, yy)) | 0xFF000000u;
        XDestroyImage(img);
        SavePngToFile(shot, std::string(dir) + "/glow-faded-in.png");
      }
    }
    std::printf("red over blue: %d at opacity %d while fading, %d when done\n", early,
                earlyOpacity, late);
    EXPECT_GT(early, 10) << "no partly faded frame was seen (opacity " << earlyOpacity << ")";
    EXPECT_LT(early, 245);
    EXPECT_GT(late, early);
    EXPECT_GT(late, 245);
    EXPECT_EQ(RedAt(*x, 320, 210), 0);  // the blue window outside the glow untouched
    manager.Hide();
  }
  XDestroyWindow(*x, below);
  XSync(*x, False);
  ResetWindowCore();
}

TEST(X11LayerWindow, GlowGoesWhileNoCompositorRunsAndComesBackWithOne) {
  // Unblended, a glow's transparent pixels would show black and its opaque ones would stay
  // on the screen: while the compositor is gone, what is below shows instead.
  VELVORA_REQUIRE_X();
  if (!XServer().compositor) GTEST_SKIP() << "picom could not run here: no compositor to blend";
  TX11Backend* xb = InstallX11Backend();
  ASSERT_TRUE(xb);
  TXConnection x;
  const Window below = BlueWindowBelow(*x);
  auto blueAt = [&](int px, int py) {
    XImage* img = XGetImage(*x, x.Root(), px, py, 1, 1, AllPlanes, ZPixmap);
    if (!img) return -1;
    const int blue = static_cast<int>(XGetPixel(img, 0, 0) & 0xFF);
    XDestroyImage(img);
    return blue;
  };

  // Red, opaque on its left half and transparent on its right.
  TBitmap image(120, 80, TPixelFormat::pf24bit), mask(120, 80, TPixelFormat::pf24bit);
  image.Fill(0xFFFF0000u);
  mask.Fill(0xFF000000u);
  for (int yy = 0; yy < 80; ++yy)
    for (int xx = 0; xx < 60; ++xx) mask.SetPixel(xx, yy, 0xFFFFFFFFu);
  engine::TspLayerManager manager(nullptr);
  manager.Show(340, 230, image, mask, 255);
  const TNativeId id = GetNativeWindow(manager.LayerWindow()->WindowHandle());
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(id); }));
  ASSERT_TRUE(PumpUntil([&] { return !manager.Fading() && RedAt(*x, 370, 270) > 245; }, 5000));
  const TPoint opaque{370, 270}, transparent{440, 270};

  {
    TCompositorOutage outage;
    ASSERT_TRUE(outage.Stopped());
    EXPECT_TRUE(PumpUntil([&] { return !xb->IsMapped(id); })) << "the glow stayed mapped";
    EXPECT_FALSE(xb->LayeredWindowsAvailable());
    PumpFor(100);
    xb->Sync();
    EXPECT_EQ(blueAt(opaque.X, opaque.Y), 255) << "the glow's opaque part still shows";
    EXPECT_EQ(blueAt(transparent.X, transparent.Y), 255) << "the glow's transparent part shows black";
    EXPECT_EQ(RedAt(*x, opaque.X, opaque.Y), 0);

    // A compositor again: the glow shows, blended.
    ASSERT_TRUE(outage.Restart());
    EXPECT_TRUE(PumpUntil([&] { return xb->IsMapped(id); })) << "the glow never came back";
    EXPECT_TRUE(PumpUntil([&] { return RedAt(*x, opaque.X, opaque.Y) > 245; }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return blueAt(transparent.X, transparent.Y) == 255; }, 5000));
  }
  manager.Hide();
  XDestroyWindow(*x, below);
  XSync(*x, False);
  ResetWindowCore();
}

}  // namespace
}  // namespace velvora::platform::test
