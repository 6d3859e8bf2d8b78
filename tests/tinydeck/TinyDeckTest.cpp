// TinyDeck's handlers driven through its form on the headless core with our player skins:
// buttons, timer, switches, bars, knob, menu, skin changes and the tray icon.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/form/Velvora.h"
#include "engine/form/objects/SkinObjects.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "programs/tinydeck/AboutUnit.h"
#include "programs/tinydeck/DeckInstance.h"
#include "programs/tinydeck/player.h"
#include "skins/generator/Skins.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/TestOutput.h"
#include "tests/platform/audio/AudioTestSupport.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;
using namespace velvora::tinydeck;
namespace fs = std::filesystem;

namespace {

// The program folder: skins/default and skins/tidepool as the build installs them.
const fs::path& ProgramDir() {
  static const fs::path dir = velvora::test::GeneratedSkinsDir() / "TinyDeck";
  return dir;
}
std::string Ember() { return (ProgramDir() / "skins/default/skin.ini").string(); }
std::string Tidepool() { return (ProgramDir() / "skins/tidepool/skin.ini").string(); }

TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

class DeckTest : public velvora::test::HeadlessWorld {
 protected:
  void SetUp() override {
    THeadlessConfig config;
    config.tray = true;
    Install(std::move(config));
    Application().CreateForm(form, ProgramDir().string());
    Application().CreateForm(about, form);
    form->SetAboutForm(about);
    v = form->VEL();
    form->Show();
    hb->Run();
  }
  TRect RectOf(const std::string& name) const { return v->Object(v->GetIndex(name))->ObjectRect(); }
  TPoint Screen(TPoint p) const { return form->ClientToScreen(p); }
  void MoveTo(TPoint client) {
    const TPoint s = Screen(client);
    hb->MouseMove(s.X, s.Y);
    hb->Advance(60);  // one tick of the mouse timer
  }
  void Press(const std::string& name, TMouseButton button = TMouseButton::Left) {
    MoveTo(Centre(RectOf(name)));
    hb->MouseDown(button);
    hb->Run();
    hb->MouseUp(button);
    hb->Run();
  }
  // Opens the program menu on the menu button and chooses item `index`; `then` scripts what
  // follows the click (it runs inside a modal window the item opens).
  void ChooseMenuItem(int index, const std::function<void()>& then = {}) {
    Press("MenuButton");
    TspSkinMenu* menu = v->HostSkinMenu();
    ASSERT_TRUE(menu && menu->Visible());
    TspSkinPopupWindow* w = menu->PopupWindow(0);
    const TPoint item = Centre(w->ScreenRectOf(w->Item(index)));
    hb->MouseMove(item.X, item.Y);
    hb->Advance(60);
    hb->MouseDown();
    hb->Run();
    hb->MouseUp();
    if (then) then();
    hb->Run();
  }
  void Keys(std::initializer_list<unsigned> keys) {
    for (unsigned k : keys) {
      hb->KeyDown(k);
      hb->KeyUp(k);
    }
  }
  // In the open dialog, which starts in the skins folder (.., default, tidepool) or in the
  // last skin's folder (.., skin.ini): into the chosen skin's folder and take the file.
  void PickSkin(bool tidepool) {
    if (form->OD()->InitialDir != (ProgramDir() / "skins").string()) Keys({VK_HOME, VK_RETURN});
    Keys({tidepool ? VK_END : VK_DOWN, VK_RETURN, VK_END, VK_RETURN});
  }
  std::string Text(const std::string& name) const {
    return dynamic_cast<TspSkinBitLabelObject*>(v->Object(v->GetIndex(name)))->TextValue();
  }
  int Gauge(int n) const {
    return dynamic_cast<TspSkinGaugeObject*>(v->Object(v->GetIndex("Chanel" + std::to_string(n))))->Value();
  }
  int FrameGauge() const {
    return dynamic_cast<TspSkinFrameGaugeObject*>(v->Object(v->GetIndex("framegauge")))->Value();
  }
  int AnimationFrame() const {
    return dynamic_cast<TspSkinAnimateObject*>(v->Object(v->GetIndex("PlayAnimate")))->Frame();
  }
  void Shot(const std::string& name) {
    SavePngToFile(hb->SnapshotScreen(), velvora::test::SnapshotPath("tinydeck-" + name + ".png"));
  }
  // The open tray menu's window (null when it is shut) and its captions in order.
  TspSkinPopupWindow* TrayMenuWindow() const {
    TspSkinMenu* menu = v->SysTrayMenu()->ActiveSkinMenu();
    return menu && menu->Visible() ? menu->PopupWindow(0) : nullptr;
  }
  std::vector<std::string> TrayMenuCaptions() const {
    std::vector<std::string> out;
    if (TspSkinPopupWindow* w = TrayMenuWindow())
      for (int i = 0; i < w->ItemCount(); ++i) out.push_back(w->Item(i)->MenuItem()->Caption());
    return out;
  }

  TForm1* form = nullptr;
  TAboutForm* about = nullptr;
  TspVelvora* v = nullptr;
};

TEST(TinyDeckSeconds, BarValueShowsRoundedSecondsWithTwoDigits) {
  const struct { int value; const char* text; } cases[] = {
      {0, "00"}, {1, "00"}, {2, "01"}, {10, "04"}, {30, "10"}, {50, "18"}, {70, "24"}, {100, "35"}};
  for (const auto& c : cases) EXPECT_EQ(TForm1::SecondsText(c.value), c.text) << c.value;
}

TEST_F(DeckTest, StartsWithTheDefaultSkinAndItsValues) {
  EXPECT_EQ(form->CurrentSkin(), Ember());
  EXPECT_FALSE(form->spSkinData1()->Empty());
  EXPECT_FALSE(form->spSkinData2()->Empty());
  EXPECT_EQ(form->ClientWidth() > 0, true);
  EXPECT_EQ(v->TrackBarGetValue("VolumeBar"), 50);
  EXPECT_EQ(v->TrackBarGetValue("BalanceBar"), 50);
  EXPECT_EQ(v->FrameRegulatorGetValue("frameregulator"), 10);
  EXPECT_EQ(FrameGauge(), 10);
  EXPECT_EQ(Text("MonoStereoLabel"), "mono");
  EXPECT_EQ(Text("Secs"), "00");
  EXPECT_FALSE(form->Timer1()->Enabled());
  Shot("start");
}

TEST_F(DeckTest, PlayWithEitherButtonRunsTimerAndAnimationAndStopResetsMeters) {
  for (TMouseButton button : {TMouseButton::Left, TMouseButton::Right}) {
    SCOPED_TRACE(static_cast<int>(button));
    const int bar = v->TrackBarGetValue("PlayBar");
    Press("PlayButton", button);
    EXPECT_TRUE(form->Timer1()->Enabled());
    const int frame = AnimationFrame();
    hb->Advance(1000);  // five ticks
    EXPECT_NE(AnimationFrame(), frame);
    EXPECT_EQ(v->TrackBarGetValue("PlayBar"), bar + 5);
    EXPECT_EQ(Text("Secs"), TForm1::SecondsText(bar + 5));
    int lit = 0;
    for (int n = 1; n <= 11; ++n) lit += Gauge(n) > 0;
    EXPECT_GT(lit, 0);
    if (button == TMouseButton::Left) Shot("playing");

    Press("StopButton");
    EXPECT_FALSE(form->Timer1()->Enabled());
    for (int n = 1; n <= 11; ++n) EXPECT_EQ(Gauge(n), 0) << n;
    const int stopped = AnimationFrame();
    hb->Advance(1000);
    EXPECT_EQ(AnimationFrame(), stopped);
    EXPECT_EQ(v->TrackBarGetValue("PlayBar"), bar + 5);
  }
}

TEST_F(DeckTest, PauseAndMenuItemsStartAndStop) {
  ChooseMenuItem(4);  // Play
  EXPECT_TRUE(form->Timer1()->Enabled());
  Press("PauseButton");
  EXPECT_FALSE(form->Timer1()->Enabled());
  ChooseMenuItem(4);
  EXPECT_TRUE(form->Timer1()->Enabled());
  ChooseMenuItem(5);  // Stop
  EXPECT_FALSE(form->Timer1()->Enabled());
}

TEST_F(DeckTest, MonoStereoSwitchFlipsItsLabelAndTheMode) {
  Press("MonoStereoSwitch");
  EXPECT_EQ(v->SwitchGetState("MonoStereoSwitch"), TSwitchState::swsOn);
  EXPECT_EQ(Text("MonoStereoLabel"), "stereo");
  EXPECT_TRUE(form->StereoMode());
  Shot("stereo");
  Press("MonoStereoSwitch");
  EXPECT_EQ(Text("MonoStereoLabel"), "mono");
  EXPECT_FALSE(form->StereoMode());
}

TEST_F(DeckTest, StepButtonsMoveThePlayBarAndTheEndStops) {
  v->TrackBarSetValue("PlayBar", 5);
  Press("LeftButton");
  EXPECT_EQ(v->TrackBarGetValue("PlayBar"), 0);
  Press("RightButton");
  EXPECT_EQ(v->TrackBarGetValue("PlayBar"), 10);
  EXPECT_EQ(Text("Secs"), "04");

  Press("PlayButton");
  v->TrackBarSetValue("PlayBar", 95);
  Press("RightButton");
  EXPECT_EQ(v->TrackBarGetValue("PlayBar"), 100);
  EXPECT_FALSE(form->Timer1()->Enabled());
  EXPECT_TRUE(v->ButtonGetDown("StopButton"));
  EXPECT_EQ(Text("Secs"), "35");
  for (int n = 1; n <= 11; ++n) EXPECT_EQ(Gauge(n), 0) << n;

  Press("LoadButton");
  EXPECT_EQ(Text("FileName"), "techno-music.mp3");
}

TEST_F(DeckTest, RepeatSwitchStartsOverAtTheEnd) {
  Press("RepeatSwitch");
  ASSERT_EQ(v->SwitchGetState("RepeatSwitch"), TSwitchState::swsOn);
  Press("PlayButton");
  v->TrackBarSetValue("PlayBar", 99);
  hb->Advance(200);
  EXPECT_EQ(v->TrackBarGetValue("PlayBar"), 0);
  EXPECT_TRUE(form->Timer1()->Enabled());
  EXPECT_EQ(Text("Secs"), "35");  // the outer event for 100 writes last
  hb->Advance(200);
  EXPECT_EQ(v->TrackBarGetValue("PlayBar"), 1);
  EXPECT_EQ(Text("Secs"), "00");
}

TEST_F(DeckTest, KnobTurnedByTheMouseDrivesTheFrameGauge) {
  const TRect k = RectOf("frameregulator");
  const TPoint c = Centre(k);
  const int radius = k.Width() / 2 - 4;
  MoveTo({c.X - radius, c.Y});
  hb->MouseDown();
  hb->Run();
  for (int step = 1; step <= 12; ++step) {
    const double a = 3.14159265 * step / 16;
    const TPoint p = Screen({c.X - static_cast<int>(radius * std::cos(a)), c.Y - static_cast<int>(radius * std::sin(a))});
    hb->MouseMove(p.X, p.Y);
    hb->Run();
    EXPECT_EQ(FrameGauge(), v->FrameRegulatorGetValue("frameregulator")) << step;
  }
  hb->MouseUp();
  hb->Run();
  EXPECT_GT(v->FrameRegulatorGetValue("frameregulator"), 10);
  EXPECT_EQ(FrameGauge(), v->FrameRegulatorGetValue("frameregulator"));
  Shot("knob");
}

// A slider's hint goes with the press that starts a drag and does not come back when the drag
// ends away from the slider.
TEST_F(DeckTest, NoHintLingersAfterASliderDrag) {
  const TPoint at = Centre(RectOf("VolumeBar"));
  MoveTo(at);
  hb->Advance(1500);
  ASSERT_TRUE(form->spSkinHint1()->IsVisible());
  hb->MouseDown();
  hb->Run();
  EXPECT_FALSE(form->spSkinHint1()->IsVisible());
  for (int dy = 6; dy <= 36; dy += 6) MoveTo({at.X - 20, at.Y + dy});
  hb->MouseUp();
  hb->Advance(100);
  EXPECT_FALSE(form->spSkinHint1()->IsVisible());
  EXPECT_EQ(v->ActiveObject(), -1);
  hb->Advance(2500);
  EXPECT_FALSE(form->spSkinHint1()->IsVisible());
}

// The wheel moves the slider or the knob under the pointer by a step a notch, and the volume
// anywhere else on the face.
TEST_F(DeckTest, TheWheelMovesSlidersAndTheKnobAndElsewhereTheVolume) {
  const struct {
    const char* what;
    TPoint at;
    int delta;
    std::function<int()> value;
    int expected;
  } cases[] = {
      {"balance up", Centre(RectOf("BalanceBar")), 120, [&] { return v->TrackBarGetValue("BalanceBar"); }, 55},
      {"balance down two", Centre(RectOf("BalanceBar")), -240, [&] { return v->TrackBarGetValue("BalanceBar"); }, 45},
      {"knob", Centre(RectOf("frameregulator")), 120, [&] { return v->FrameRegulatorGetValue("frameregulator"); }, 15},
      {"knob's gauge follows", Centre(RectOf("frameregulator")), 120, [&] { return FrameGauge(); }, 20},
      {"volume on the display", {90, 85}, 240, [&] { return v->TrackBarGetValue("VolumeBar"); }, 60},
      {"volume at the bottom", {90, 85}, -120 * 30, [&] { return v->TrackBarGetValue("VolumeBar"); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MoveTo(c.at);
    hb->Wheel(c.delta);
    hb->Run();
    EXPECT_EQ(c.value(), c.expected);
  }
}

// A press on the knob's ring of ticks sets it there (the arc runs 270 degrees from the lower
// left to the lower right); a press in the gap or on the knob itself leaves it for a drag.
TEST_F(DeckTest, APressOnTheKnobsRingSetsIt) {
  const TRect r = RectOf("frameregulator");
  const TPoint c = Centre(r);
  const struct {
    TPoint at;
    int expected;
  } cases[] = {
      {{c.X, r.Top + 3}, 50}, {{r.Right - 3, c.Y}, 83},
      {{c.X, r.Bottom - 2}, 83},  // the gap below: nothing
      {{c.X - 18, c.Y + 18}, 0},
      {{c.X + 2, c.Y - 2}, 0},  // on the knob: stays
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.at.X << "," << k.at.Y);
    MoveTo(k.at);
    hb->MouseDown();
    hb->Run();
    hb->MouseUp();
    hb->Run();
    EXPECT_EQ(v->FrameRegulatorGetValue("frameregulator"), k.expected);
    EXPECT_EQ(FrameGauge(), k.expected);
  }
}

TEST_F(DeckTest, VolumeBarFollowsADrag) {
  auto* bar = dynamic_cast<TspSkinTrackBarObject*>(v->Object(v->GetIndex("VolumeBar")));
  const TRect r = bar->ObjectRect();
  const TPoint grab{r.Left + bar->ButtonPos().X, r.Top + bar->ButtonPos().Y};
  MoveTo(grab);
  hb->MouseDown();
  hb->Run();
  const TPoint right = Screen({grab.X + 200, grab.Y});
  hb->MouseMove(right.X, right.Y);
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(v->TrackBarGetValue("VolumeBar"), 100);
}

// Loading a skin keeps playing (or stopped) from the same position; volume and balance go to
// 50, the knob to 10, stereo stays stereo.
TEST_F(DeckTest, SkinChangeKeepsStateAndResetsVolumeAndBalance) {
  for (bool playing : {true, false}) {
    SCOPED_TRACE(playing);
    Press(playing ? "PlayButton" : "StopButton");
    v->TrackBarSetValue("PlayBar", 40);
    v->TrackBarSetValue("VolumeBar", 80);
    v->TrackBarSetValue("BalanceBar", 20);
    v->FrameRegulatorSetValue("frameregulator", 70);
    if (!form->StereoMode()) Press("MonoStereoSwitch");
    ASSERT_TRUE(form->StereoMode());

    ChooseMenuItem(1, [&] { PickSkin(playing); });  // Load skin...
    EXPECT_EQ(form->CurrentSkin(), playing ? Tidepool() : Ember());
    EXPECT_EQ(form->OD()->InitialDir, fs::path(form->CurrentSkin()).parent_path().string());
    EXPECT_EQ(v->TrackBarGetValue("PlayBar"), 40);
    EXPECT_EQ(Text("Secs"), "14");
    EXPECT_EQ(v->TrackBarGetValue("VolumeBar"), 50);
    EXPECT_EQ(v->TrackBarGetValue("BalanceBar"), 50);
    EXPECT_EQ(v->FrameRegulatorGetValue("frameregulator"), 10);
    EXPECT_EQ(FrameGauge(), 10);
    EXPECT_EQ(v->SwitchGetState("MonoStereoSwitch"), TSwitchState::swsOn);
    EXPECT_EQ(Text("MonoStereoLabel"), "stereo");
    EXPECT_EQ(form->Timer1()->Enabled(), playing);
    if (playing) {
      EXPECT_TRUE(v->ButtonGetDown("PlayButton"));
      hb->Advance(200);
      EXPECT_EQ(v->TrackBarGetValue("PlayBar"), 41);
      Shot("tidepool");
    }
  }
}

// Each player skin brings its own menu and hint: the program menu and the object hints look
// like the face (Ember dark, Tidepool blue), not like the plain default.
TEST_F(DeckTest, MenusAndHintsComeFromThePlayerSkin) {
  for (const std::string& skin : {Ember(), Tidepool()}) {
    const std::string name = fs::path(skin).parent_path().filename().string();
    SCOPED_TRACE(name);
    form->LoadSkins(skin);
    hb->Run();
    const TspSkinContent& c = form->spSkinData1()->Content();
    EXPECT_GE(c.PopupWindow.WindowPictureIndex, 0);
    EXPECT_GE(c.HintWindow.WindowPictureIndex, 0);
    EXPECT_NE(form->spSkinData1()->FindObject<TspDataSkinMenuItem>("menuitem"), nullptr);
    MoveTo(Centre(RectOf("VolumeBar")));
    hb->Advance(1500);
    EXPECT_TRUE(form->spSkinHint1()->IsVisible());
    Shot("hint-" + name);
    Press("MenuButton");
    ASSERT_TRUE(v->HostSkinMenu() && v->HostSkinMenu()->Visible());
    TspSkinPopupWindow* w = v->HostSkinMenu()->PopupWindow(0);
    const TPoint item = Centre(w->ScreenRectOf(w->Item(1)));
    hb->MouseMove(item.X, item.Y);
    hb->Advance(60);
    Shot("menu-" + name);
    Keys({VK_ESCAPE});
    hb->Run();
  }
}

TEST_F(DeckTest, CancelledSkinChoiceChangesNothing) {
  v->TrackBarSetValue("VolumeBar", 80);
  ChooseMenuItem(1, [&] { Keys({VK_END, VK_ESCAPE}); });
  EXPECT_EQ(form->CurrentSkin(), Ember());
  EXPECT_EQ(form->OD()->Folder(), (ProgramDir() / "skins").string());
  EXPECT_EQ(form->OD()->InitialDir, (ProgramDir() / "skins").string());
  EXPECT_EQ(v->TrackBarGetValue("VolumeBar"), 80);
}

// The fake tray's window for the tray icon component, and what it shows.
TNativeId TrayIconWindow(TForm1* form) {
  return GetNativeWindow(GetTrayIconWindow(form->spTrayIcon1()->GetHandle(), 1));
}

// The hint of the object under the pointer and the object's lit look go at once when the
// form goes away from under the pointer: minimized, given another skin, or left.
TEST_F(DeckTest, HintAndHotObjectGoWhenTheFormHidesChangesSkinOrThePointerLeaves) {
  const struct {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"minimized", [&] { v->SetWindowState(wsMinimized); }},
      {"skin change", [&] { form->LoadSkins(Tidepool()); }},
      {"pointer left", [&] { hb->PointerLeave(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MoveTo({2, 2});
    hb->Advance(100);
    MoveTo(Centre(RectOf("PlayButton")));
    hb->Advance(1500);  // past the hint pause
    ASSERT_TRUE(form->spSkinHint1()->IsVisible());
    ASSERT_EQ(v->ActiveObject(), v->GetIndex("PlayButton"));
    c.act();
    hb->Run();
    EXPECT_FALSE(form->spSkinHint1()->IsVisible());
    EXPECT_EQ(v->ActiveObject(), -1);
    for (const auto& o : v->ObjectList()) EXPECT_FALSE(o->Active()) << o->IDName();
    if (v->WindowState() == wsMinimized) {
      MoveTo({-50, -50});
      v->SetWindowState(wsNormal);
      hb->Advance(200);
      EXPECT_FALSE(v->Object(v->GetIndex("PlayButton"))->Active()) << "lit after the restore";
      Shot("hot-after-restore");
    }
    form->LoadSkins(Ember());
    hb->Run();
  }
}

TEST_F(DeckTest, TrayIconCyclesWhilePlayingInTheTrayAndADoubleClickRestores) {
  TspTrayIcon* tray = form->spTrayIcon1();
  EXPECT_TRUE(hb->TrayIcons().empty());  // no icon while the form is on screen
  Press("PlayButton");
  ChooseMenuItem(7);  // Minimize To Tray
  ASSERT_TRUE(v->InTray());
  EXPECT_FALSE(IsWindowVisible(form->WindowHandle()));
  ASSERT_EQ(hb->TrayIcons().size(), 1u);
  EXPECT_EQ(hb->TrayIcons()[0], TrayIconWindow(form));
  EXPECT_TRUE(tray->CycleIcons());

  // Each step shows the picture at the index it stood on, then moves on.
  std::vector<int> indices{tray->IconIndex()};
  std::vector<TBitmap> shown;
  for (int i = 0; i < 5; ++i) {
    hb->Advance(200);
    indices.push_back(tray->IconIndex());
    shown.push_back(hb->SnapshotWindow(TrayIconWindow(form)));
  }
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 0, 1}));
  auto same = [](const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  };
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = i + 1; j < 4; ++j) EXPECT_FALSE(same(shown[i], shown[j])) << i << " " << j;
  EXPECT_TRUE(same(shown[4], shown[0]));

  // A right click opens the form's tray menu (the program menu stays shut); a press beside
  // it closes it again.
  int opened = 0;
  form->PopupMenu1()->OnPopup = [&](TObject*) { ++opened; };
  hb->ClickTrayIcon(TrayIconWindow(form), TMouseButton::Right);
  hb->Run();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(TrayMenuCaptions(), (std::vector<std::string>{"&Restore", "-", "&Close"}));
  hb->MouseMove(10, 10);
  hb->MouseDown();
  hb->Run();
  hb->MouseUp();
  hb->Run();
  EXPECT_FALSE(v->HostSkinMenu()->Visible());
  EXPECT_FALSE(v->InMenu());
  EXPECT_TRUE(v->InTray());

  hb->DoubleClickTrayIcon(TrayIconWindow(form));
  hb->Run();
  EXPECT_FALSE(v->InTray());
  EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
  EXPECT_FALSE(IsIconic(form->WindowHandle()));
  EXPECT_TRUE(hb->TrayIcons().empty());
  EXPECT_FALSE(tray->CycleIcons());
  EXPECT_TRUE(form->Timer1()->Enabled());  // still playing
  const int last = tray->IconIndex();
  hb->Advance(600);
  EXPECT_EQ(tray->IconIndex(), last);  // stays where it was

  // The end of the piece while cycling in the tray stops the cycle back at the first icon.
  v->MinimizeToTray();
  hb->Run();
  ASSERT_TRUE(tray->CycleIcons());
  hb->Advance(400);
  ASSERT_NE(tray->IconIndex(), 0);
  v->TrackBarSetValue("PlayBar", 100);
  EXPECT_FALSE(form->Timer1()->Enabled());
  EXPECT_FALSE(tray->CycleIcons());
  EXPECT_EQ(tray->IconIndex(), 0);
  v->RestoreFromTray();
  hb->Run();

  // Stopped: minimizing to the tray does not cycle.
  Press("StopButton");
  v->MinimizeToTray();
  hb->Run();
  EXPECT_TRUE(v->InTray());
  EXPECT_FALSE(tray->CycleIcons());
}

// In the tray the icon's menu is the form's skinned tray menu: Restore, a line, Close; what
// only makes sense on screen ("Minimize To Tray") is not offered there.
TEST_F(DeckTest, TrayMenuRestoresOrClosesAndOffersNoMinimizeToTray) {
  EXPECT_EQ(form->spTrayIcon1()->PopupMenu(), v->SysTrayMenu());
  auto choose = [&](int index) {
    TspSkinPopupWindow* w = TrayMenuWindow();
    ASSERT_NE(w, nullptr);
    const TPoint item = Centre(w->ScreenRectOf(w->Item(index)));
    hb->MouseMove(item.X, item.Y);
    hb->Advance(60);
    hb->MouseDown();
    hb->Run();
    hb->MouseUp();
    hb->Run();
  };
  int restored = 0;
  v->OnRestoreFromTray = [&](TObject*) { ++restored; };
  ChooseMenuItem(7);  // Minimize To Tray
  ASSERT_TRUE(v->InTray());
  hb->ClickTrayIcon(TrayIconWindow(form), TMouseButton::Right);
  hb->Run();
  const std::vector<std::string> captions = TrayMenuCaptions();
  EXPECT_EQ(captions, (std::vector<std::string>{"&Restore", "-", "&Close"}));
  EXPECT_TRUE(v->InMenu());
  // The menu opens from the pointer on the icon and stays inside the work area above it.
  TRect wr;
  ASSERT_TRUE(GetWindowRect(TrayMenuWindow()->WindowHandle(), wr));
  TPoint pointer;
  GetCursorPos(pointer);
  EXPECT_EQ(wr.Bottom, pointer.Y);
  Shot("tray-menu");

  choose(0);  // Restore
  EXPECT_FALSE(v->InTray());
  EXPECT_FALSE(v->InMenu());
  EXPECT_EQ(restored, 1);
  EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
  EXPECT_TRUE(hb->TrayIcons().empty());

  // The program menu on screen still offers the tray; from the tray, Close ends the program.
  ChooseMenuItem(7);
  ASSERT_TRUE(v->InTray());
  hb->ClickTrayIcon(TrayIconWindow(form), TMouseButton::Right);
  hb->Run();
  ASSERT_EQ(TrayMenuCaptions().size(), 3u);
  choose(2);
  EXPECT_TRUE(Application().Terminated());
}

TEST_F(DeckTest, WithoutATrayMinimizeToTrayMinimizesTheWindow) {
  hb->SetTrayPresent(false);
  hb->Run();
  v->MinimizeToTray();
  hb->Run();
  EXPECT_FALSE(v->InTray());
  EXPECT_TRUE(IsIconic(form->WindowHandle()));
  EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
  EXPECT_TRUE(hb->TrayIcons().empty());
}

TEST_F(DeckTest, AboutOpensItsOwnSkinnedFormWithTheMemo) {
  EXPECT_FALSE(about->Visible());
  ChooseMenuItem(2);
  hb->Run();
  EXPECT_TRUE(about->Visible());
  EXPECT_EQ(about->spVelvora1->SkinData(), form->spSkinData2());
  ASSERT_GT(about->Memo1->Lines().Count(), 0);
  EXPECT_EQ(about->Memo1->Lines()[0], "TinyDeck Demo");
  EXPECT_TRUE(about->Memo1->ReadOnly());
  EXPECT_EQ(about->Memo1->Alignment(), TAlignment::taCenter);
  // No border icons, no roll-up, no tray: of the caption buttons only Close shows.
  std::vector<std::string> shown;
  for (const auto& o : about->spVelvora1->ObjectList())
    if (auto* b = dynamic_cast<TspSkinStdButtonObject*>(o.get()); b && b->Visible())
      shown.push_back(b->IDName());
  EXPECT_EQ(shown, (std::vector<std::string>{"closebutton"}));
  SavePngToFile(hb->SnapshotWindow(GetNativeWindow(about->WindowHandle())),
                (velvora::test::TestOutputDir() / "tinydeck-about.png").string());
  // The player's keys are listed; Escape closes the box.
  const std::string keys = about->KeysMemo()->Lines().Text();
  for (const char* key : {"Space", "Left / Right", "Up / Down", "Ctrl+O", "Shift+F10"})
    EXPECT_NE(keys.find(key), std::string::npos) << key;
  hb->KeyDown(VK_ESCAPE);
  hb->KeyUp(VK_ESCAPE);
  Application().ProcessMessages();
  EXPECT_FALSE(about->Visible());
  // The memos take the skin's window colours; OK in the corner closes the box.
  EXPECT_EQ(about->Memo1->Color(), form->spSkinData2()->Content().SkinColors.cWindow);
  EXPECT_EQ(about->KeysMemo()->Font().Color(), form->spSkinData2()->Content().SkinColors.cWindowText);
  ChooseMenuItem(2);
  hb->Run();
  ASSERT_TRUE(about->Visible());
  TspSkinButton* ok = about->OkButton();
  EXPECT_TRUE(ok->Visible());
  const TPoint okAt = ok->ClientToScreen({ok->Width() / 2, ok->Height() / 2});
  hb->Click(okAt.X, okAt.Y);
  hb->Run();
  EXPECT_FALSE(about->Visible());
}

// The program makes no About form at start-up: the first "About" makes it, later ones show
// the same form again.
TEST_F(DeckTest, AboutIsMadeWhenFirstAskedFor) {
  form->SetAboutForm(nullptr);  // as the program starts
  ChooseMenuItem(2);
  hb->Run();
  TAboutForm* made = form->AboutForm();
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, about);
  EXPECT_TRUE(made->Visible());
  EXPECT_EQ(made->spVelvora1->SkinData(), form->spSkinData2());
  hb->KeyDown(VK_ESCAPE);
  hb->KeyUp(VK_ESCAPE);
  Application().ProcessMessages();
  ASSERT_FALSE(made->Visible());
  ChooseMenuItem(2);
  hb->Run();
  EXPECT_EQ(form->AboutForm(), made);
  EXPECT_TRUE(made->Visible());
}

// Rolled up, the face is the roll-up strip: its own buttons light up under the pointer and
// work (Play, unroll, Close); unrolling gives the whole face back with its values.
TEST_F(DeckTest, RolledUpFaceButtonsWorkAndShowTheirHotState) {
  const TRect full = form->BoundsRect();
  Press("rollupbutton");
  ASSERT_TRUE(v->RollUpState());
  const TBitmap& roll = form->spSkinData1()->Content().RollUpPicture;
  EXPECT_EQ(form->ClientWidth(), roll.Width());
  EXPECT_EQ(form->ClientHeight(), roll.Height());
  ASSERT_NE(v->WindowRegion(), nullptr);
  EXPECT_FALSE(v->WindowRegion()->Contains(0, 0));  // the strip's rounded corner
  EXPECT_TRUE(v->WindowRegion()->Contains(roll.Width() / 2, roll.Height() / 2));

  // Hover: the unroll button under the pointer is hot, and shows it.
  MoveTo(Centre(RectOf("ru_rollupbutton")));
  hb->Advance(200);  // the morph to the hot picture
  auto* unroll = v->Object(v->GetIndex("ru_rollupbutton"));
  EXPECT_TRUE(unroll->Active());
  EXPECT_EQ(v->ActiveObject(), v->GetIndex("ru_rollupbutton"));
  const TBitmap shot = hb->SnapshotWindow(GetNativeWindow(form->WindowHandle()));
  const TPoint c = Centre(RectOf("ru_rollupbutton"));
  // The strip three times as large, to look at the hot button.
  TBitmap big(shot.Width() * 3, shot.Height() * 3, TPixelFormat::pf32bit);
  for (int y = 0; y < big.Height(); ++y)
    for (int x = 0; x < big.Width(); ++x) big.SetPixel(x, y, shot.Pixel(x / 3, y / 3) | 0xFF000000u);
  SavePngToFile(big, velvora::test::SnapshotPath("tinydeck-rolled-up-hot.png"));
  // The hot picture differs from the strip's own drawing of the button.
  EXPECT_NE(shot.Pixel(c.X - 6, c.Y) & 0xFFFFFFu, roll.Pixel(c.X - 6, c.Y) & 0xFFFFFFu);

  Press("ru_PlayButton");
  EXPECT_TRUE(form->Timer1()->Enabled());
  Press("ru_rollupbutton");
  EXPECT_FALSE(v->RollUpState());
  EXPECT_EQ(form->BoundsRect(), full);
  EXPECT_TRUE(form->Timer1()->Enabled());
  Press("rollupbutton");
  ASSERT_TRUE(v->RollUpState());
  Press("ru_closebutton");
  EXPECT_TRUE(Application().Terminated());
}

// Dragged by its body the face snaps to the work area's edges within MagneticSize (10) and
// comes loose when the pointer goes on further than that.
TEST_F(DeckTest, DraggingTheBodySnapsToTheWorkAreaEdges) {
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromWindow(form->WindowHandle(), MONITOR_DEFAULTTONEAREST), mi);
  const TRect work = mi.rcWork;
  // A point of the body that no object covers.
  TPoint body{-1, -1};
  for (int y = 40; y < form->ClientHeight() && body.X < 0; y += 3)
    for (int x = 20; x < form->ClientWidth() - 20 && body.X < 0; x += 3) {
      bool free = v->WindowRegion() == nullptr || v->WindowRegion()->Contains(x, y);
      for (const auto& o : v->ObjectList())
        if (!o->RollUp() && o->Visible() && o->ObjectRect().Contains({x, y})) free = false;
      if (free) body = {x, y};
    }
  ASSERT_GE(body.X, 0);
  MoveTo(body);
  const TPoint start = Screen(body);
  hb->MouseDown();
  hb->Run();
  ASSERT_TRUE(v->ClientDragging());
  const TRect before = form->BoundsRect();
  struct Step {
    int dx;  // pointer movement to the left from the press
    int expectedLeft;
    const char* why;
  };
  const int gap = before.Left - work.Left;
  const Step steps[] = {
      {gap - 20, work.Left + 20, "20 px away: follows the pointer"},
      {gap - 6, work.Left, "6 px away: snaps to the edge"},
      {gap + 4, work.Left, "4 px past the edge: held at the edge"},
      {gap + 5, work.Left - 11, "11 px on from where it snapped: loose, following the pointer"},
  };
  for (const Step& st : steps) {
    hb->MouseMove(start.X - st.dx, start.Y);
    hb->Run();
    EXPECT_EQ(form->BoundsRect().Left, st.expectedLeft) << st.why;
    EXPECT_EQ(form->BoundsRect().Top, before.Top) << st.why;
  }
  hb->MouseUp();
  hb->Run();
  EXPECT_FALSE(v->ClientDragging());
}

TEST_F(DeckTest, CloseEndsTheProgram) {
  EXPECT_FALSE(Application().Terminated());
  ChooseMenuItem(8);
  hb->Run();
  EXPECT_TRUE(Application().Terminated());
}

}  // namespace

namespace {

// A copy of a generated skin with one picture missing (the folder is made once per run).
fs::path BrokenSkinCopy(const std::string& name) {
  const fs::path to = velvora::test::TestOutputDir("tinydeck") / ("broken-" + name);
  fs::remove_all(to);
  fs::create_directories(to);
  fs::copy(ProgramDir(), to / "TinyDeck", fs::copy_options::recursive);
  fs::remove(to / "TinyDeck/skins/default/about_glow.bmp");
  for (const auto& e : fs::directory_iterator(to / "TinyDeck/skins/default"))
    if (e.path().extension() == ".bmp" && e.path().filename().string().rfind("about_", 0) != 0) {
      fs::remove(e.path());  // the player's first own picture
      return e.path();
    }
  return {};
}

// "Load skin..." with a definition whose picture is missing: the loop shows the error naming
// the picture, the old skin stays loaded and in use, and the music plays on.
TEST_F(DeckTest, ABrokenSkinKeepsTheOldOneAndPlayingGoesOn) {
  const fs::path missing = BrokenSkinCopy("load");
  ASSERT_FALSE(missing.empty());
  std::vector<std::string> errors;
  Application().OnException = [&](TObject*, const std::exception& e) { errors.push_back(e.what()); };
  Press("PlayButton");
  ASSERT_TRUE(form->Timer1()->Enabled());
  const int objects = static_cast<int>(v->ObjectList().size());
  form->ChooseSkinFile = [&](std::string& f) {
    f = (missing.parent_path() / "skin.ini").string();
    return true;
  };
  // Through the application's loop, as the menu's command arrives in the program.
  PostCall([this] { form->Loadskin1()->Click(); });
  Application().ProcessMessages();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(missing.string()), std::string::npos) << errors[0];
  EXPECT_EQ(form->CurrentSkin(), Ember());
  EXPECT_FALSE(form->spSkinData1()->Empty());
  EXPECT_TRUE(v->Skinned());
  EXPECT_EQ(static_cast<int>(v->ObjectList().size()), objects);
  EXPECT_TRUE(form->Timer1()->Enabled());
  const int bar = v->TrackBarGetValue("PlayBar");
  hb->Advance(200);
  EXPECT_EQ(v->TrackBarGetValue("PlayBar"), bar + 1);
  Shot("broken-skin-kept");
  Application().OnException = nullptr;
}

// At start-up there is no previous skin: the program starts with its plain frame and says
// why, instead of ending.
using TinyDeckStart = velvora::test::HeadlessWorld;
TEST_F(TinyDeckStart, WithABrokenDefaultSkinStartsPlainAndSaysWhy) {
  const fs::path missing = BrokenSkinCopy("start");
  std::vector<std::string> errors;
  Application().OnException = [&](TObject*, const std::exception& e) { errors.push_back(e.what()); };
  TForm1* form = nullptr;
  Application().CreateForm(form, (missing.parent_path().parent_path().parent_path()).string());
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(missing.string()), std::string::npos) << errors[0];
  EXPECT_FALSE(form->VEL()->Skinned());
  form->Show();
  hb->Run();
  EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
  SavePngToFile(hb->SnapshotScreen(), velvora::test::SnapshotPath("tinydeck-plain-start.png"));
}

}  // namespace

namespace {

// Sound files for the player, made once per build: "one.wav" 25 s stereo (left 16000, right
// 8000), "two.wav" 2 s mono, "broken.wav" not a sound file.
const fs::path& SoundDir() {
  static const fs::path dir = velvora::test::SharedGenerated("tinydeck-sounds", [](const fs::path& d) {
    velvora::testing::WriteWave(d / "one.wav", 8000, 2, 8000 * 25,
                                [](int64_t f, int c) { return (f % 2 ? 1 : -1) * (c == 0 ? 16000 : 8000); });
    velvora::testing::WriteWave(d / "two.wav", 8000, 1, 8000 * 2, [](int64_t f, int) { return f % 2 ? 4000 : -4000; });
    velvora::testing::PutBytes(d / "broken.wav", std::vector<uint8_t>(3000, 7));
  });
  return dir;
}
std::string Sound(const char* name) { return (SoundDir() / name).string(); }

// The player on a silent output that keeps time by a clock the test moves with the core's.
class PlayingDeckTest : public DeckTest {
 protected:
  void SetUp() override {
    DeckTest::SetUp();
    media::TAudioEngineSetup setup;
    setup.MakeOutput = [this] { return std::make_unique<TNullAudioOutput>(clock); };
    setup.Poster = &poster;
    setup.Threaded = false;
    form->UseAudioEngine(std::move(setup));
  }
  void Play(int ms) {
    for (int i = 0; i < ms; i += 10) {
      clock.AdvanceMs(10);
      if (TPlaybackChannel* c = form->Player().OutputChannel()) c->Pump();
      hb->Advance(10);
    }
  }
  int PositionMs() { return form->Player().GetPositionMs(); }
  // Keys through the application's loop, where an open menu's key filter sees them.
  void Type(std::initializer_list<unsigned> keys) {
    for (unsigned k : keys) {
      hb->KeyDown(k);
      hb->KeyUp(k);
      Application().ProcessMessages();
    }
  }
  void KeyWith(unsigned modifier, unsigned key) {
    hb->KeyDown(modifier);
    hb->KeyDown(key);
    hb->KeyUp(key);
    hb->KeyUp(modifier);
    Application().ProcessMessages();
  }
  TFakeAudioClock clock;
  TWindowPoster poster;
};

TEST(TinyDeckNames, ArtistAndTitleElseTitleElseFileName) {
  const struct { const char *artist, *title, *file, *text; } cases[] = {
      {"Low Tide", "Harbour", "/m/a.mp3", "Low Tide - Harbour"},
      {"", "Harbour", "/m/a.mp3", "Harbour"},
      {"", "", "/m/untagged.ogg", "untagged.ogg"},
      {"Low Tide", "", "/m/b.ogg", "Low Tide - b.ogg"},
  };
  for (const auto& c : cases) {
    media::TStreamInfo info;
    info.Artist = c.artist;
    info.Title = c.title;
    info.FileName = c.file;
    EXPECT_EQ(DisplayName(info), c.text);
  }
}

TEST(TinyDeckNames, MusicFolderFromTheEnvironmentThenUserDirsThenHome) {
  const fs::path root = velvora::test::TestOutputDir("tinydeck-music") ;
  fs::create_directories(root / "home/Tunes");
  fs::create_directories(root / "config");
  fs::create_directories(root / "elsewhere");
  const std::string home = (root / "home").string();
  struct TCase {
    std::string env;       // XDG_MUSIC_DIR, empty: unset
    const char* userDirs;  // the line in user-dirs.dirs, null: no file
    std::string expected;
  };
  const std::string elsewhere = (root / "elsewhere").string();
  const TCase cases[] = {
      {"", nullptr, home},
      {elsewhere, "XDG_MUSIC_DIR=\"$HOME/Tunes\"", elsewhere},
      {(root / "missing").string(), "XDG_MUSIC_DIR=\"$HOME/Tunes\"", home + "/Tunes"},
      {"", "XDG_MUSIC_DIR=\"$HOME/Gone\"", home},
      {"", "XDG_MUSIC_DIR=relative", home},
  };
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string config = savedConfig ? savedConfig : "";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.userDirs ? c.userDirs : "no user dirs");
    if (!c.env.empty()) setenv("XDG_MUSIC_DIR", c.env.c_str(), 1); else unsetenv("XDG_MUSIC_DIR");
    fs::remove(root / "config/user-dirs.dirs");
    if (c.userDirs) std::ofstream(root / "config/user-dirs.dirs") << "# made by the test\n" << c.userDirs << "\n";
    EXPECT_EQ(MusicFolder(), c.expected);
  }
  unsetenv("XDG_MUSIC_DIR");
  setenv("HOME", savedHome.c_str(), 1);
  if (savedConfig) setenv("XDG_CONFIG_HOME", config.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

// A play list as the command line gives it: what fails to open is named and skipped, the
// face follows the real position, the end of a file goes to the next, the end of the list stops.
TEST_F(PlayingDeckTest, PlayListSkipsFailuresFollowsTheClockAndGoesOnToTheNext) {
  ASSERT_TRUE(form->OpenFiles({Sound("missing.wav"), Sound("broken.wav"), Sound("one.wav"), Sound("two.wav")}));
  EXPECT_NE(form->LastProblem().find("broken.wav"), std::string::npos) << form->LastProblem();
  EXPECT_EQ(form->Track(), 2);
  EXPECT_EQ(Text("FileName"), "one.wav");
  EXPECT_TRUE(form->Timer1()->Enabled());
  EXPECT_EQ(form->SoundFolder(), SoundDir().string());

  Play(5000);
  EXPECT_EQ(PositionMs(), 5000);
  EXPECT_EQ(Text("Secs"), "05");
  EXPECT_EQ(v->TrackBarGetValue("PlayBar"), 20);
  // Mono mix at half volume: every meter at (16000 + 8000) / 2 * 127 / 255 of full scale.
  for (int n = 1; n <= 11; ++n) EXPECT_EQ(Gauge(n), 18) << n;
  Press("MonoStereoSwitch");
  Play(200);
  EXPECT_EQ(Gauge(1), 24);   // the left side alone
  EXPECT_EQ(Gauge(11), 12);  // the right side alone
  v->TrackBarSetValue("BalanceBar", 100);  // all to the right
  Play(200);
  EXPECT_EQ(Gauge(1), 0);
  v->TrackBarSetValue("VolumeBar", 100);
  Play(200);
  EXPECT_EQ(Gauge(11), 24);

  Press("RightButton");
  EXPECT_EQ(Text("Secs"), "15");
  Press("LeftButton");
  Press("LeftButton");
  EXPECT_EQ(PositionMs(), 0);
  v->TrackBarSetValue("PlayBar", 80);  // as a drag or click on the bar sets it
  EXPECT_EQ(PositionMs(), 20000);
  EXPECT_EQ(Text("Secs"), "20");
  Play(5100);
  EXPECT_EQ(form->Track(), 3);
  EXPECT_EQ(Text("FileName"), "two.wav");
  EXPECT_LT(PositionMs(), 200);
  Play(2100);
  EXPECT_EQ(form->Track(), 3);
  EXPECT_FALSE(form->Timer1()->Enabled());
  EXPECT_TRUE(v->ButtonGetDown("StopButton"));
}

TEST_F(PlayingDeckTest, EndOfTheListStartsAgainWhenRepeating) {
  ASSERT_TRUE(form->OpenFiles({Sound("two.wav"), Sound("broken.wav")}));
  Press("RepeatSwitch");
  ASSERT_NE(v->SwitchGetState("RepeatSwitch"), TSwitchState::swsOff);
  Play(2300);
  EXPECT_EQ(form->Track(), 0);
  EXPECT_TRUE(form->Timer1()->Enabled());
  EXPECT_GT(PositionMs(), 0);
  EXPECT_LT(PositionMs(), 500);
}

TEST_F(PlayingDeckTest, NothingThatOpensLeavesTheDemo) {
  EXPECT_FALSE(form->OpenFiles({Sound("broken.wav")}));
  EXPECT_FALSE(form->HasFile());
  EXPECT_NE(form->LastProblem().find("broken.wav"), std::string::npos);
  form->ChooseSoundFiles = [](std::vector<std::string>&) { return false; };
  Press("LoadButton");
  EXPECT_EQ(Text("FileName"), "techno-music.mp3");
}

// Eject and "Open..." ask the open dialog, which starts in the folder of the last file opened.
TEST_F(PlayingDeckTest, EjectAndOpenChooseAFileInTheLastFolder) {
  ASSERT_TRUE(form->OpenFiles({Sound("two.wav")}));
  // The dialog lists .., broken.wav, one.wav, two.wav: take one.wav.
  MoveTo(Centre(RectOf("LoadButton")));
  hb->MouseDown();
  hb->Run();
  hb->MouseUp();
  Keys({VK_END, VK_UP, VK_RETURN});
  hb->Run();
  EXPECT_EQ(form->PlayList(), std::vector<std::string>{Sound("one.wav")});
  EXPECT_EQ(Text("FileName"), "one.wav");
  ChooseMenuItem(0, [&] { Keys({VK_END, VK_RETURN}); });  // Open...
  EXPECT_EQ(form->PlayList(), std::vector<std::string>{Sound("two.wav")});
  EXPECT_TRUE(form->Timer1()->Enabled());
}

TEST_F(PlayingDeckTest, KeysPlaySeekStopAndChangeTheVolume) {
  ASSERT_TRUE(form->OpenFiles({Sound("one.wav")}));
  Type({VK_SPACE});
  EXPECT_EQ(form->Player().Mode(), media::plmPaused);
  Type({VK_SPACE});
  EXPECT_EQ(form->Player().Mode(), media::plmPlaying);
  Play(1000);
  Type({VK_RIGHT});
  EXPECT_EQ(PositionMs(), 11000);
  Type({VK_LEFT, VK_LEFT});
  EXPECT_EQ(PositionMs(), 0);
  Type({VK_UP});
  EXPECT_EQ(v->TrackBarGetValue("VolumeBar"), 55);
  Type({VK_DOWN, VK_DOWN});
  EXPECT_EQ(v->TrackBarGetValue("VolumeBar"), 45);
  EXPECT_EQ(form->Player().Volume(), 45 * 255 / 100);
  Play(2000);
  Type({'S'});
  EXPECT_EQ(PositionMs(), 0);
  EXPECT_EQ(Text("Secs"), "00");
  EXPECT_FALSE(form->Timer1()->Enabled());

  int asked = 0;
  form->ChooseSoundFiles = [&](std::vector<std::string>&) { return ++asked, false; };
  KeyWith(VK_CONTROL, 'O');
  EXPECT_EQ(asked, 1);
  for (unsigned key : {static_cast<unsigned>(VK_APPS), static_cast<unsigned>(VK_F10)}) {
    SCOPED_TRACE(key);
    if (key == VK_F10) KeyWith(VK_SHIFT, key); else Type({key});
    EXPECT_TRUE(v->InMenu());
    Type({VK_ESCAPE});
    hb->Advance(500);
    EXPECT_FALSE(v->InMenu());
    EXPECT_FALSE(v->HostSkinMenu() && v->HostSkinMenu()->Visible());
  }
}

// While a file plays a skin change keeps what the user set; the demo's reset stays otherwise.
TEST_F(PlayingDeckTest, SkinChangeKeepsVolumeBalanceToneAndRepeatOfAFileInPlay) {
  ASSERT_TRUE(form->OpenFiles({Sound("one.wav")}));
  Play(3000);
  v->TrackBarSetValue("VolumeBar", 80);
  v->TrackBarSetValue("BalanceBar", 20);
  v->FrameRegulatorSetValue("frameregulator", 70);
  Press("RepeatSwitch");
  ChooseMenuItem(1, [&] { PickSkin(true); });  // Load skin...
  EXPECT_EQ(form->CurrentSkin(), Tidepool());
  EXPECT_EQ(v->TrackBarGetValue("VolumeBar"), 80);
  EXPECT_EQ(v->TrackBarGetValue("BalanceBar"), 20);
  EXPECT_EQ(v->FrameRegulatorGetValue("frameregulator"), 70);
  EXPECT_NE(v->SwitchGetState("RepeatSwitch"), TSwitchState::swsOff);
  EXPECT_EQ(form->Player().Volume(), 80 * 255 / 100);
  EXPECT_TRUE(form->Timer1()->Enabled());
  Play(1000);
  EXPECT_EQ(Text("Secs"), "04");
  EXPECT_EQ(Text("FileName"), "one.wav");
  Shot("tidepool-file");
}

TEST(TinyDeckSettings, OutsideTextIsHeldToRangesAndThePlayList) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> list;
    int track, position, volume;
    std::string skin;
  } cases[] = {
      {"plain", "file=/m/a b.ogg\nfile=/m/c.wav\ntrack=1\nposition=61000\nvolume=70\nskin=/s/skin.ini\n",
       {"/m/a b.ogg", "/m/c.wav"}, 1, 61000, 70, "/s/skin.ini"},
      {"crlf and unknown keys", "file=/m/a.wav\r\nsomething=1\r\ntrack=0\r\n", {"/m/a.wav"}, 0, 0, 50, ""},
      {"track beyond the list", "file=/m/a.wav\ntrack=3\nposition=5000\n", {"/m/a.wav"}, -1, 0, 50, ""},
      {"numbers out of range or bad", "volume=400\nposition=12x\ntrack=-7\n", {}, -1, 0, 100, ""},
      {"control characters and empty names", std::string("file=/m/\x01x\nfile=\nskin=\x7f\nfile=/m/ok\n"),
       {"/m/ok"}, -1, 0, 50, ""},
      {"no equals sign, empty", "garbage\n\n=\n", {}, -1, 0, 50, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TDeckSettings s = ParseDeckSettings(c.text);
    EXPECT_EQ(s.PlayList, c.list);
    EXPECT_EQ(s.Track, c.track);
    EXPECT_EQ(s.PositionMs, c.position);
    EXPECT_EQ(s.Volume, c.volume);
    EXPECT_EQ(s.Skin, c.skin);
  }
}

TEST(TinyDeckSettings, WrittenWholeIntoPlaceAndReadBack) {
  const fs::path dir = velvora::test::TestOutputDir("tinydeck-settings") / "config" / "tinydeck";
  fs::remove_all(dir);
  const std::string file = (dir / "settings").string();
  EXPECT_EQ(LoadDeckSettings(file).Track, -1);  // none yet: the defaults
  TDeckSettings s;
  s.PlayList = {"/m/one.wav", "/m/two.wav"};
  s.Track = 1;
  s.PositionMs = 4200;
  s.Volume = 65;
  s.Skin = "/s/tidepool/skin.ini";
  ASSERT_TRUE(SaveDeckSettings(file, s));
  const TDeckSettings back = LoadDeckSettings(file);
  EXPECT_EQ(back.PlayList, s.PlayList);
  EXPECT_EQ(back.Track, 1);
  EXPECT_EQ(back.PositionMs, 4200);
  EXPECT_EQ(back.Volume, 65);
  EXPECT_EQ(back.Skin, s.Skin);
  // Only the file itself is left; a folder in its way makes the write fail, not half-succeed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove(file);
  fs::create_directories(dir / "settings" / "inside");
  EXPECT_FALSE(SaveDeckSettings(file, s));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(PlayingDeckTest, ARestartTakesUpThePlayListPositionVolumeAndSkin) {
  ASSERT_TRUE(form->OpenFiles({Sound("two.wav"), Sound("one.wav")}));
  ChooseMenuItem(1, [&] { PickSkin(true); });  // Load skin...
  Play(2500);  // into one.wav
  ASSERT_EQ(form->Track(), 1);
  v->TrackBarSetValue("VolumeBar", 70);
  const fs::path file = velvora::test::TestOutputDir("tinydeck-restart") / "settings";
  ASSERT_TRUE(SaveDeckSettings(file.string(), form->CurrentSettings()));

  TForm1* next = nullptr;
  Application().CreateForm(next, ProgramDir().string());
  media::TAudioEngineSetup setup;
  setup.MakeOutput = [this] { return std::make_unique<TNullAudioOutput>(clock); };
  setup.Threaded = false;
  next->UseAudioEngine(std::move(setup));
  next->Show();
  hb->Run();
  next->RestoreSettings(LoadDeckSettings(file.string()));
  EXPECT_EQ(next->CurrentSkin(), Tidepool());
  EXPECT_EQ(next->PlayList(), (std::vector<std::string>{Sound("two.wav"), Sound("one.wav")}));
  EXPECT_EQ(next->Track(), 1);
  EXPECT_NEAR(next->Player().GetPositionMs(), 500, 20);
  EXPECT_EQ(next->VEL()->TrackBarGetValue("VolumeBar"), 70);
  EXPECT_EQ(next->Player().Volume(), 70 * 255 / 100);
  EXPECT_EQ(next->VEL()->TrackBarGetValue("PlayBar"), 2);  // 0.5 s of 25 s
  EXPECT_FALSE(next->Timer1()->Enabled());  // taken up paused
}

// A second start while the first sits in the tray, minimized or on screen: its files become
// the play list and the window comes back to the front; a start with no files only raises it.
TEST_F(PlayingDeckTest, ASecondStartHandsItsFilesToThisOneWhichComesBack) {
  const fs::path folder = velvora::test::TestOutputDir("tinydeck-second-start");
  fs::remove_all(folder);
  fs::create_directories(folder);
  TDeckInstance running(folder.string());
  ASSERT_EQ(running.Claim({}), TDeckInstance::TRole::Running);
  running.Listen(poster, [this](std::vector<std::string> files) { form->TakeHandedOverFiles(files); });
  const struct {
    const char* how;
    std::function<void()> away;
    std::vector<std::string> files, expected;
  } cases[] = {
      {"in the tray", [&] { v->MinimizeToTray(); }, {Sound("two.wav")}, {Sound("two.wav")}},
      {"minimized", [&] { v->SetWindowState(wsMinimized); }, {Sound("one.wav"), Sound("two.wav")},
       {Sound("one.wav"), Sound("two.wav")}},
      {"on screen, no files", [] {}, {}, {Sound("one.wav"), Sound("two.wav")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    c.away();
    hb->Run();
    TDeckInstance second(folder.string());
    ASSERT_EQ(second.Claim(c.files), TDeckInstance::TRole::HandedOver);
    Application().ProcessMessages();
    hb->Run();
    EXPECT_EQ(form->PlayList(), c.expected);
    EXPECT_TRUE(form->Timer1()->Enabled());
    EXPECT_FALSE(v->InTray());
    EXPECT_NE(v->WindowState(), wsMinimized);
    EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
    EXPECT_EQ(GetActiveWindow(), form->WindowHandle());
  }
}

// Files dragged from another program onto the face load a play list, wherever they land on
// it; a drop beside the window reaches nothing of ours.
TEST_F(PlayingDeckTest, FilesDroppedOnTheWindowLoadAPlayList) {
  EXPECT_TRUE(hb->AcceptsFiles(GetNativeWindow(form->WindowHandle())));
  MoveTo(Centre(RectOf("PlayBar")));
  ASSERT_TRUE(hb->DropFiles({Sound("broken.wav"), Sound("two.wav"), Sound("one.wav")}));
  hb->Run();
  EXPECT_EQ(form->PlayList(), (std::vector<std::string>{Sound("broken.wav"), Sound("two.wav"), Sound("one.wav")}));
  EXPECT_EQ(form->Track(), 1);
  EXPECT_EQ(Text("FileName"), "two.wav");
  EXPECT_TRUE(form->Timer1()->Enabled());

  MoveTo({-20, -20});
  EXPECT_FALSE(hb->DropFiles({Sound("one.wav")}));
  hb->Run();
  EXPECT_EQ(form->Track(), 1);
}

}  // namespace
