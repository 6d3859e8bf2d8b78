// TinyDeck under a real server: the program's form with the default player skin, its shaped
// window, a click on the play button, and a trip into a stand-in tray and back.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/form/objects/SkinObjects.h"
#include "platform/backends/x11/X11Backend.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "programs/tinydeck/player.h"
#include "skins/generator/Skins.h"
#include "tests/platform/audio/AudioTestSupport.h"
#include "tests/support/TestOutput.h"
#include "tests/x11/XServer.h"
// Last: Xlib's macros clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

namespace velvora::platform::test {
namespace {

namespace fs = std::filesystem;


std::vector<unsigned long> Grab(Display* d, Window root, const TRect& r) {
  std::vector<unsigned long> px;
  XImage* img = XGetImage(d, root, r.Left, r.Top, static_cast<unsigned>(r.Width()),
                          static_cast<unsigned>(r.Height()), AllPlanes, ZPixmap);
  if (!img) return px;
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) px.push_back(XGetPixel(img, x, y));
  XDestroyImage(img);
  return px;
}

void Click(Display* d, int x, int y) {
  XTestFakeMotionEvent(d, 0, x, y, CurrentTime);
  XSync(d, False);
  PumpFor(80);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XSync(d, False);
}

TEST(X11TinyDeck, StartsShapedPlaysOnAClickAndComesBackFromTheTray) {
  VELVORA_REQUIRE_X();
  const fs::path dir = fs::temp_directory_path() / ("velvora-x11-tinydeck-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  skins::GeneratePlayerSkin(dir.string(), 0);
  const fs::path programDir = dir / "TinyDeck";

  auto backend = TX11Backend::Open(XServer().display);
  ASSERT_TRUE(backend);
  TX11Backend* xb = backend.get();
  InstallWindowBackend(std::move(backend));
  TXConnection x;
  // The player hides into the tray only once the tray shows its icon: the stand-in docks on a
  // thread of its own while the program waits for it.
  std::optional<TBackgroundTray> tray(std::in_place, 0);
  ASSERT_TRUE(PumpUntil([] { return TrayAvailable(); }));

  tinydeck::TForm1* form = nullptr;
  Application().CreateForm(form, programDir.string());
  engine::TspVelvora* v = form->VEL();
  EXPECT_EQ(form->CurrentSkin(), (programDir / "skins/default/skin.ini").string());
  form->Show();
  const TNativeId id = GetNativeWindow(form->WindowHandle());
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(id); }));
  PumpFor(150);
  xb->Sync();

  // Shaped to the skin's mask: the rounded face needs more than one rectangle.
  int count = 0, ordering = 0;
  XRectangle* rects =
      XShapeGetRectangles(*x, static_cast<Window>(xb->XWindowOf(id)), ShapeBounding, &count, &ordering);
  if (rects) XFree(rects);
  EXPECT_GT(count, 1);

  // A click on the play button starts playing and changes what the screen shows there.
  const TRect pr = v->Object(v->GetIndex("PlayButton"))->ObjectRect();
  const TPoint tl = form->ClientToScreen({pr.Left, pr.Top});
  const TRect onScreen{tl.X, tl.Y, tl.X + pr.Width(), tl.Y + pr.Height()};
  const auto before = Grab(*x, x.Root(), onScreen);
  ASSERT_FALSE(before.empty());
  const TPoint c = form->ClientToScreen({(pr.Left + pr.Right) / 2, (pr.Top + pr.Bottom) / 2});
  Click(*x, c.X, c.Y);
  ASSERT_TRUE(PumpUntil([&] { return form->Timer1()->Enabled(); })) << "the click did not start playing";
  EXPECT_TRUE(PumpUntil([&] {
    xb->Sync();
    return Grab(*x, x.Root(), onScreen) != before;
  })) << "the play button looks the same";

  // Rolled up by its button, the strip's own buttons light up and work: back down.
  auto clickObject = [&](const char* name) {
    const TRect r = v->Object(v->GetIndex(name))->ObjectRect();
    const TPoint p = form->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    Click(*x, p.X, p.Y);
  };
  const int fullHeight = form->Height();
  clickObject("rollupbutton");
  ASSERT_TRUE(PumpUntil([&] { return v->RollUpState(); })) << "the roll-up button did nothing";
  EXPECT_TRUE(PumpUntil([&] { return form->Height() == form->spSkinData1()->Content().RollUpPicture.Height(); }));
  {
    const TRect r = v->Object(v->GetIndex("ru_rollupbutton"))->ObjectRect();
    const TPoint p = form->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    XTestFakeMotionEvent(*x, 0, p.X, p.Y, CurrentTime);
    XSync(*x, False);
    EXPECT_TRUE(PumpUntil([&] { return v->Object(v->GetIndex("ru_rollupbutton"))->Active(); }))
        << "the unroll button shows no hot state";
  }
  clickObject("ru_rollupbutton");
  ASSERT_TRUE(PumpUntil([&] { return !v->RollUpState(); })) << "the unroll button did nothing";
  EXPECT_TRUE(PumpUntil([&] { return form->Height() == fullHeight; }));
  EXPECT_TRUE(form->Timer1()->Enabled());

  // Into the stand-in tray: it docks the icon window that asks for it.
  form->MinimizeToTrauy1Click(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return v->InTray() && !IsWindowVisible(form->WindowHandle()); }));
  EXPECT_TRUE(form->spTrayIcon1()->CycleIcons());
  const HWND iconWindow = GetTrayIconWindow(form->spTrayIcon1()->GetHandle(), 1);
  ASSERT_NE(iconWindow, nullptr);
  const TNativeId native = GetNativeWindow(iconWindow);
  EXPECT_GE(tray->Docked(), 1);
  ASSERT_TRUE(PumpUntil([&] { return xb->TrayIconDocked(native); }));
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(native); }));
  PumpFor(30);

  // A double click on the docked icon brings the player back, still playing.
  XTestFakeMotionEvent(*x, 0, 915, 8, CurrentTime);
  for (int i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(*x, 1, True, CurrentTime);
    XTestFakeButtonEvent(*x, 1, False, CurrentTime);
  }
  XSync(*x, False);
  ASSERT_TRUE(PumpUntil([&] {
    return !v->InTray() && IsWindowVisible(form->WindowHandle()) && !IsIconic(form->WindowHandle());
  })) << "the click on the icon did not bring the player back";
  EXPECT_FALSE(form->spTrayIcon1()->CycleIcons());
  EXPECT_TRUE(form->Timer1()->Enabled());

  Application().DestroyForms();
  ResetWindowCore();
  tray.reset();
  fs::remove_all(dir);
}

// What a new user does first: under openbox, the player opens the file given on its command
// line (as the program's entry hands it over) and plays; a click on the play bar seeks there,
// and "Secs" shows the new place and goes on counting from it.
TEST(X11TinyDeck, UnderOpenboxPlaysAFileSeeksByAClickOnThePlayBarAndSecsFollows) {
  VELVORA_REQUIRE_X();
  TWindowManager wm("openbox");
  VELVORA_REQUIRE_WM(wm);
  const fs::path dir = velvora::test::TestOutputDir("x11-tinydeck-plays");
  fs::remove_all(dir);
  fs::create_directories(dir);
  skins::GeneratePlayerSkin(dir.string(), 0);
  const fs::path file = dir / "forty seconds.wav";
  velvora::testing::WriteWave(file, 8000, 2, 8000 * 40,
                              [](int64_t i, int c) { return velvora::testing::Sine(i, 8000, c ? 440 : 330, 12000); });

  auto backend = TX11Backend::Open(XServer().display);
  ASSERT_TRUE(backend);
  TX11Backend* xb = backend.get();
  InstallWindowBackend(std::move(backend));
  TXConnection x;
  tinydeck::TForm1* form = nullptr;
  Application().CreateForm(form, (dir / "TinyDeck").string());
  engine::TspVelvora* v = form->VEL();
  form->Show();
  ASSERT_TRUE(form->OpenFiles({file.string()}));
  const TNativeId id = GetNativeWindow(form->WindowHandle());
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(id); }));
  auto secs = [&] {
    return dynamic_cast<engine::TspSkinBitLabelObject*>(v->Object(v->GetIndex("Secs")))->TextValue();
  };
  EXPECT_EQ(form->PlayList(), std::vector<std::string>{file.string()});
  EXPECT_TRUE(form->Timer1()->Enabled());
  ASSERT_TRUE(PumpUntil([&] { return secs() == "01"; }, 4000)) << "Secs shows " << secs();

  // Three quarters along the bar: 30 s of the 40.
  const TRect bar = v->Object(v->GetIndex("PlayBar"))->ObjectRect();
  const TPoint p = form->ClientToScreen({bar.Left + bar.Width() * 3 / 4, (bar.Top + bar.Bottom) / 2});
  Click(*x, p.X, p.Y);
  ASSERT_TRUE(PumpUntil([&] { return form->Player().GetPositionMs() >= 25000; }))
      << "the click did not seek: " << form->Player().GetPositionMs() << " ms";
  const int value = v->TrackBarGetValue("PlayBar");
  EXPECT_GE(value, 60);
  EXPECT_LE(value, 90);
  const int seconds = form->Player().GetPositionMs() / 1000;
  EXPECT_GE(std::stoi(secs()), seconds - 1);
  ASSERT_TRUE(PumpUntil([&] { return std::stoi(secs()) >= seconds + 1; }, 4000))
      << "Secs stays at " << secs() << " after the seek to " << seconds << " s";
  EXPECT_TRUE(form->Timer1()->Enabled());
  xb->Sync();
  // The player as the screen shows it after the seek, for a look.
  const TRect around{form->Left() - 20, form->Top() - 40, form->Left() + form->Width() + 20, form->Top() + form->Height() + 20};
  const auto pixels = Grab(*x, x.Root(), around);
  if (!pixels.empty()) {
    TBitmap shot(around.Width(), around.Height(), TPixelFormat::pf32bit);
    for (int y = 0; y < around.Height(); ++y)
      for (int x0 = 0; x0 < around.Width(); ++x0)
        shot.SetPixel(x0, y, 0xFF000000u | static_cast<uint32_t>(pixels[static_cast<size_t>(y * around.Width() + x0)]));
    SavePngToFile(shot, velvora::test::SnapshotPath("x11-tinydeck-seek.png"));
  }

  Application().DestroyForms();
  ResetWindowCore();
}

}  // namespace
}  // namespace velvora::platform::test
