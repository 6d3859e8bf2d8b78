// The glow window: its picture from an image and a mask, the fade on the 25 ms timer under the
// virtual clock, replacing and hiding, placement over its owner, and a snapshot to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/graphics/LayerManager.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"
#include "tests/support/TestOutput.h"

namespace velvora::engine {
namespace {

using namespace platform;

class LayerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { Install({}); }
  void TearDown() override {
    manager.reset();
    Application().DestroyForms();
    ResetWindowCore();
  }
  void Install(THeadlessConfig config) {
    auto backend = std::make_unique<THeadlessBackend>(config);
    hb = backend.get();
    InstallWindowBackend(std::move(backend));
    manager = std::make_unique<TspLayerManager>(nullptr);
  }
  TNativeId Native() const {
    return manager->LayerWindow() ? GetNativeWindow(manager->LayerWindow()->WindowHandle()) : 0;
  }
  int LayerWindows() const {
    int n = 0;
    for (HWND h : GetTopLevelWindows()) n += GetClassName(h) == "TspLayerWindow";
    return n;
  }
  // A ring of colour around a w x h hole, the mask white on the ring and fading outwards.
  static void Glow(int w, int h, int border, uint32_t colour, TBitmap& image, TBitmap& mask) {
    const int W = w + 2 * border, H = h + 2 * border;
    image = TBitmap(W, H, TPixelFormat::pf24bit);
    mask = TBitmap(W, H, TPixelFormat::pf24bit);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int dx = x < border ? border - x : x >= border + w ? x - (border + w - 1) : 0;
        const int dy = y < border ? border - y : y >= border + h ? y - (border + h - 1) : 0;
        const int d = std::max(dx, dy);
        const int level = d == 0 ? 0 : 255 - (d - 1) * 255 / border;
        mask.SetPixel(x, y, 0xFF000000u | level * 0x010101u);
        // Premultiplied like a glow drawn on black: the colour fades with the mask.
        auto ch = [&](int s) { return (((colour >> s) & 0xFF) * level / 255) << s; };
        image.SetPixel(x, y, 0xFF000000u | ch(16) | ch(8) | ch(0));
      }
  }

  THeadlessBackend* hb = nullptr;
  std::unique_ptr<TspLayerManager> manager;
};

TEST_F(LayerManagerTest, OpacityStepsOnTheTimerUntilItsEnd) {
  struct Case {
    int value;
    std::vector<int> ticks;  // opacity after each 25 ms
    bool fadingAfter;
  };
  const Case cases[] = {
      {200, {20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 200}, false},
      {255, {25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 255, 255}, false},
      {0, {0, 0}, false},     // ends at the first tick
      {7, {0, 0, 0, 0}, true},  // a step of 0: stays clear, keeps ticking until Hide
  };
  TBitmap image(8, 6, TPixelFormat::pf24bit), mask(8, 6, TPixelFormat::pf24bit);
  image.Fill(0xFFFF0000u);
  mask.Fill(0xFFFFFFFFu);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    manager->Show(10, 10, image, mask, c.value);
    ASSERT_TRUE(manager->IsVisible());
    ASSERT_NE(Native(), 0u);
    EXPECT_TRUE(hb->IsVisible(Native()));
    EXPECT_EQ(hb->Opacity(Native()), 0);
    EXPECT_EQ(manager->StepAlphaBlendValue(), c.value / 10);
    std::vector<int> seen;
    for (size_t i = 0; i < c.ticks.size(); ++i) {
      hb->Advance(TspLayerManager::kFadeInterval);
      seen.push_back(hb->Opacity(Native()));
    }
    EXPECT_EQ(seen, c.ticks);
    EXPECT_EQ(manager->Fading(), c.fadingAfter);
    manager->Hide();
    EXPECT_FALSE(manager->Fading());
  }
}

TEST_F(LayerManagerTest, ShowTwiceLeavesOneWindowWithTheSecondPictureFadingFromZero) {
  TBitmap red(10, 10, TPixelFormat::pf24bit), blue(12, 8, TPixelFormat::pf24bit);
  TBitmap white(12, 10, TPixelFormat::pf24bit);
  red.Fill(0xFFFF0000u);
  blue.Fill(0xFF0000FFu);
  white.Fill(0xFFFFFFFFu);
  manager->Show(50, 60, red, white, 200);
  hb->Advance(5 * TspLayerManager::kFadeInterval);
  EXPECT_EQ(hb->Opacity(Native()), 100);
  manager->Show(70, 80, blue, white, 200);
  EXPECT_EQ(LayerWindows(), 1);
  EXPECT_EQ(hb->Opacity(Native()), 0);
  EXPECT_EQ(manager->BeginAlphaBlendValue(), 0);
  EXPECT_EQ(hb->Bounds(Native()), (TRect{70, 80, 82, 88}));
  hb->Advance(TspLayerManager::kFadeInterval);
  EXPECT_EQ(hb->Opacity(Native()), 20);
  const TBitmap shot = hb->SnapshotWindow(Native());
  EXPECT_EQ(shot.Pixel(3, 3) & 0xFFFFFFu, 0x0000FFu);  // the second picture
}

TEST_F(LayerManagerTest, HideRemovesTheWindowAndHideAloneOnlyClearsState) {
  manager->Hide();  // nothing shown: no harm
  EXPECT_FALSE(manager->IsVisible());
  EXPECT_FALSE(manager->Fading());
  TBitmap image(4, 4, TPixelFormat::pf24bit), mask(4, 4, TPixelFormat::pf24bit);
  image.Fill(0xFF00FF00u);
  mask.Fill(0xFFFFFFFFu);
  manager->Show(0, 0, image, mask, 100);
  const TNativeId id = Native();
  ASSERT_TRUE(hb->HasWindow(id));
  manager->Hide();
  EXPECT_FALSE(manager->IsVisible());
  EXPECT_EQ(manager->LayerWindow(), nullptr);
  EXPECT_EQ(manager->Bmp(), nullptr);
  EXPECT_FALSE(hb->HasWindow(id));
  EXPECT_EQ(LayerWindows(), 0);
  hb->Advance(100);  // no tick reaches a window that is gone
}

TEST_F(LayerManagerTest, WithoutLayeredWindowsNothingShows) {
  manager.reset();
  ResetWindowCore();
  THeadlessConfig config;
  config.layeredWindows = false;
  Install(config);
  EXPECT_FALSE(IsLayeredWindowsAvailable());
  TBitmap image(4, 4, TPixelFormat::pf24bit);
  manager->Show(0, 0, image, image, 200);
  EXPECT_FALSE(manager->IsVisible());
  EXPECT_EQ(LayerWindows(), 0);
}

TEST_F(LayerManagerTest, PictureTakesTheMaskAsAlphaAndShowsLikeTheLoweredColour) {
  // Mask grey 128: alpha 128. Colours above it are lowered to 128, and a straight picture
  // that shows the same is colour * 255 / 128.
  TBitmap image(2, 1, TPixelFormat::pf24bit), mask(2, 1, TPixelFormat::pf24bit);
  image.SetPixel(0, 0, 0xFFC86432u);  // (200, 100, 50)
  image.SetPixel(1, 0, 0xFF102030u);
  mask.SetPixel(0, 0, 0xFF808080u);
  mask.SetPixel(1, 0, 0xFF000000u);  // fully transparent
  manager->Show(0, 0, image, mask, 255);
  ASSERT_NE(manager->Bmp(), nullptr);
  EXPECT_EQ(manager->Bmp()->Pixel(0, 0), 0x80FFC764u);  // (255, 199, 100), alpha 128
  EXPECT_EQ(manager->Bmp()->Pixel(1, 0) >> 24, 0u);
}

TEST_F(LayerManagerTest, SitsOverItsOwnerLetsTheMouseThroughAndFollowsItsZOrder) {
  hb->SetMonitors({{{0, 0, 400, 300}, {0, 0, 400, 300}, true}});
  auto* form = new TForm(&Application());
  form->SetBorderStyle(bsNone);
  form->SetBounds(100, 80, 160, 100);
  form->SetColor(0xC0C0C0);
  form->Show();
  hb->Run();
  constexpr int kBorder = 12;
  TBitmap image, mask;
  Glow(160, 100, kBorder, 0xFF30A0FFu, image, mask);
  manager->SetTopMostMode(false);
  manager->Show(form->Left() - kBorder, form->Top() - kBorder, image, mask, 255);
  hb->Advance(11 * TspLayerManager::kFadeInterval);
  EXPECT_EQ(hb->Bounds(Native()), (TRect{88, 68, 88 + 184, 68 + 124}));
  EXPECT_EQ(hb->Opacity(Native()), 255);
  // Click-through: the form gets the point even where the glow lies over it.
  EXPECT_EQ(WindowFromPoint({120, 100}), form->WindowHandle());
  EXPECT_EQ(GetActiveWindow() == manager->LayerWindow()->WindowHandle(), false);

  auto* other = new TForm(&Application());
  other->SetBorderStyle(bsNone);
  other->SetBounds(20, 20, 60, 60);
  other->Show();
  hb->Run();
  BringWindowToTop(form->WindowHandle());
  hb->Run();
  const auto& stack = hb->Stacking();
  const TNativeId formId = GetNativeWindow(form->WindowHandle());
  const auto pos = [&](TNativeId id) { return std::find(stack.begin(), stack.end(), id) - stack.begin(); };
  EXPECT_GT(pos(Native()), pos(formId));  // the owner came in front
  manager->Update();
  hb->Run();
  EXPECT_LT(pos(Native()), pos(formId));  // the glow in front of its owner again

  const TBitmap shot = hb->SnapshotScreen();
  const std::string file = (velvora::test::TestOutputDir() / "velvora-glow.png").string();
  SavePngToFile(shot, file);
  std::printf("snapshot: %s\n", file.c_str());
  // Next to the form: the glow's colour over the desktop; the form itself untouched.
  const uint32_t near = shot.Pixel(99, 130), far = shot.Pixel(60, 130);
  EXPECT_GT(near & 0xFF, far & 0xFF);
  EXPECT_EQ(shot.Pixel(180, 130) & 0xFFFFFFu, 0xC0C0C0u);
}

}  // namespace
}  // namespace velvora::engine
