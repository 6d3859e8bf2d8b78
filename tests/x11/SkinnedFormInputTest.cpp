// The Ember player face under a real server, driven by XTest: hover, press and release of the
// play button (its glow included), a drag of the volume bar and a turn of the tone knob.
// VELVORA_X11_SHOTS=dir keeps a screen grab of each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/form/Velvora.h"
#include "engine/form/VelvoraLinks.h"
#include "platform/backends/x11/X11Backend.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "skins/generator/Skins.h"
#include "tests/x11/XServer.h"
// Last: Xlib's macros clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace velvora::platform::test {
namespace {

using engine::TspVelvora;

TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

class X11SkinnedFormInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer().available) GTEST_SKIP() << "no X server: " << XServer().why;
    auto backend = TX11Backend::Open(XServer().display);
    ASSERT_TRUE(backend);
    xb = backend.get();
    InstallWindowBackend(std::move(backend));
    dir = std::filesystem::temp_directory_path() / ("velvora-x11-input-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    skins::GeneratePlayerSkin(dir.string(), 0);

    form = new TForm(&Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(120, 100, 50, 50);
    v = new TspVelvora(form);
    v->SetSupportNCArea(false);
    sd = new engine::TspSkinData(form);
    sd->SetShowLayeredBorders(false);
    v->SetSkinData(sd);
    sd->LoadFromFile((dir / "TinyDeck/skins/default/skin.ini").string());
    form->Show();
    const TNativeId id = GetNativeWindow(form->WindowHandle());
    ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(id); }));
    PumpFor(100);
  }
  void TearDown() override {
    Application().DestroyForms();
    ResetWindowCore();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  TRect RectOf(const std::string& name) const { return v->Object(v->GetIndex(name))->ObjectRect(); }
  TPoint Screen(TPoint client) const { return form->ClientToScreen(client); }
  void Move(TPoint client) {
    const TPoint s = Screen(client);
    XTestFakeMotionEvent(*x, 0, s.X, s.Y, CurrentTime);
    XSync(*x, False);
  }
  void Button(bool down) {
    XTestFakeButtonEvent(*x, 1, down ? True : False, CurrentTime);
    XSync(*x, False);
  }
  // The face and a margin for the glow, as the screen shows it.
  void Shot(const std::string& name) {
    const char* shots = std::getenv("VELVORA_X11_SHOTS");
    if (!shots) return;
    PumpFor(150);
    xb->Sync();
    TRect r;
    GetWindowRect(form->WindowHandle(), r);
    r = {r.Left - 20, r.Top - 20, r.Right + 20, r.Bottom + 20};
    XImage* img = XGetImage(*x, x.Root(), r.Left, r.Top, static_cast<unsigned>(r.Width()),
                            static_cast<unsigned>(r.Height()), AllPlanes, ZPixmap);
    TBitmap out(r.Width(), r.Height(), TPixelFormat::pf32bit);
    for (int yy = 0; yy < r.Height(); ++yy)
      for (int xx = 0; xx < r.Width(); ++xx)
        out.ScanLine(yy)[xx] = img ? static_cast<uint32_t>(XGetPixel(img, xx, yy)) | 0xFF000000u : 0;
    if (img) XDestroyImage(img);
    SavePngToFile(out, std::string(shots) + "/skinned-form-" + name + ".png");
  }

  TXConnection x;
  TX11Backend* xb = nullptr;
  std::filesystem::path dir;
  TForm* form = nullptr;
  TspVelvora* v = nullptr;
  engine::TspSkinData* sd = nullptr;
};

TEST_F(X11SkinnedFormInput, HoverPressReleaseDragAndKnobTurn) {
  std::vector<std::string> log;
  std::vector<int> volumes, tones;
  v->OnMouseEnterEvent = [&](const std::string& n) { log.push_back("enter " + n); };
  v->OnMouseDownEvent = [&](const std::string& n, int, int, const TRect&, TMouseButton) {
    log.push_back("down " + n);
  };
  v->OnMouseUpEvent = [&](const std::string& n, int, int, const TRect&, TMouseButton) {
    log.push_back("up " + n);
  };
  v->OnTrackBarChangeValueEvent = [&](const std::string& n, int value) {
    if (n == "VolumeBar") volumes.push_back(value);
  };
  v->OnFrameRegulatorChangeValueEvent = [&](const std::string&, int value) { tones.push_back(value); };
  auto has = [&](const std::string& e) { return std::find(log.begin(), log.end(), e) != log.end(); };

  // Hover: the play button becomes the active object and glows (with a compositor).
  const int play = v->GetIndex("PlayButton");
  Move(Centre(RectOf("PlayButton")));
  ASSERT_TRUE(PumpUntil([&] { return v->ActiveObject() == play; }));
  EXPECT_TRUE(v->Object(play)->Active());
  EXPECT_TRUE(has("enter PlayButton"));
  auto* glow = dynamic_cast<engine::TspGlowLayerLink*>(v->GlowLayer());
  ASSERT_NE(glow, nullptr);
  if (XServer().compositor) {
    EXPECT_TRUE(glow->Manager()->IsVisible());
  }
  PumpFor(300);  // the morph and the fade run to their end
  Shot("hover");

  // Press and release over it.
  Button(true);
  ASSERT_TRUE(PumpUntil([&] { return has("down PlayButton"); }));
  Shot("pressed");
  Button(false);
  ASSERT_TRUE(PumpUntil([&] { return has("up PlayButton"); }));
  EXPECT_EQ(v->MouseCaptureObject(), -1);

  // Drag the volume bar's button from the minimum end to past the maximum.
  auto* bar = dynamic_cast<engine::TspSkinTrackBarObject*>(v->Object(v->GetIndex("VolumeBar")));
  ASSERT_NE(bar, nullptr);
  const TRect br = bar->ObjectRect();
  const TPoint grab{br.Left + bar->ButtonPos().X, br.Top + bar->ButtonPos().Y};
  // The track's ends, as the skin gives them.
  const auto* record = v->SkinData()->FindObject<engine::TspDataSkinTrackBar>("VolumeBar");
  ASSERT_NE(record, nullptr);
  const int track = record->EndPoint.X - record->BeginPoint.X;
  ASSERT_GT(track, 0);
  Move(grab);
  PumpFor(120);
  Button(true);
  ASSERT_TRUE(PumpUntil([&] { return bar->MoveActive(); }));
  for (int step = 1; step <= 4; ++step) {
    Move({grab.X + track * step / 8, grab.Y});
    PumpFor(40);
  }
  EXPECT_TRUE(PumpUntil([&] { return std::abs(v->TrackBarGetValue("VolumeBar") - 50) <= 2; }))
      << v->TrackBarGetValue("VolumeBar");
  Shot("volume-half");
  Move({grab.X + track * 3, grab.Y + 20});
  PumpFor(60);
  Button(false);
  ASSERT_TRUE(PumpUntil([&] { return !bar->MoveActive(); }));
  EXPECT_EQ(v->TrackBarGetValue("VolumeBar"), 100);
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes.back(), 100);
  Shot("volume-full");

  // Turn the knob clockwise from its left side up over the top.
  const TRect k = RectOf("frameregulator");
  const TPoint c = Centre(k);
  const int radius = k.Width() / 2 - 4;
  const int start = v->FrameRegulatorGetValue("frameregulator");
  Move({c.X - radius, c.Y});
  PumpFor(120);
  Button(true);
  ASSERT_TRUE(PumpUntil([&] { return has("down frameregulator"); }));
  for (int step = 1; step <= 8; ++step) {
    const double a = 3.14159265 * step / 16;
    Move({c.X - static_cast<int>(radius * std::cos(a)), c.Y - static_cast<int>(radius * std::sin(a))});
    PumpFor(40);
  }
  Button(false);
  ASSERT_TRUE(PumpUntil([&] { return v->MouseCaptureObject() == -1; }));
  EXPECT_GT(v->FrameRegulatorGetValue("frameregulator"), start);
  ASSERT_FALSE(tones.empty());
  for (size_t i = 1; i < tones.size(); ++i) EXPECT_GT(tones[i], tones[i - 1]);
  Shot("knob");

  // Away from every object: nothing is active and the glow is gone.
  Move({6, RectOf("PlayButton").Bottom + 2});
  EXPECT_TRUE(PumpUntil([&] { return v->ActiveObject() == -1; }));
  EXPECT_FALSE(glow->Manager()->IsVisible());
}

TEST_F(X11SkinnedFormInput, TheGlowGoesWhenThePointerLeavesTheWindow) {
  // Straight out of the window from a glowing object, whichever way: the object is no longer
  // hot and its glow goes (also where the glow reaches beyond the window).
  const TRect play = RectOf("PlayButton");
  auto* glow = dynamic_cast<engine::TspGlowLayerLink*>(v->GlowLayer());
  ASSERT_NE(glow, nullptr);
  const struct {
    const char* name;
    TPoint to;  // client coordinates, outside the form
  } cases[] = {
      {"up", {Centre(play).X, -40}},
      {"left", {-40, Centre(play).Y}},
      {"down", {Centre(play).X, form->Height() + 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Move(Centre(play));
    ASSERT_TRUE(PumpUntil([&] { return v->ActiveObject() == v->GetIndex("PlayButton"); }));
    if (XServer().compositor) {
      ASSERT_TRUE(PumpUntil([&] { return glow->Manager()->IsVisible(); }));
    }
    Move(c.to);
    EXPECT_TRUE(PumpUntil([&] { return v->ActiveObject() == -1; }));
    EXPECT_TRUE(PumpUntil([&] { return !glow->Manager()->IsVisible(); })) << "the glow stayed";
  }
}

}  // namespace
}  // namespace velvora::platform::test
