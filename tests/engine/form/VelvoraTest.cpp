// The skinned form on the headless core with our own skins: the press sequence of a skin
// button, objects by name, drags, hit test and region at several sizes, the rebuild on a skin
// change, and snapshots of the player face.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "engine/form/Velvora.h"
#include "engine/graphics/SPUtils.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "tests/support/HeadlessWorld.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "skins/generator/Skins.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/TestOutput.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

const std::filesystem::path& SkinDir() { return velvora::test::GeneratedSkinsDir(); }
std::string Ember() { return (SkinDir() / "TinyDeck/skins/default/skin.ini").string(); }
std::string Tidepool() { return (SkinDir() / "TinyDeck/skins/tidepool/skin.ini").string(); }
std::string Linen() { return (SkinDir() / "linen/skin.ini").string(); }

TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

class FormTest : public velvora::test::HeadlessWorld {
 protected:
  // A client-mode form with the player skin, shown at (100, 80).
  void MakePlayer(const std::string& skin) {
    form = new TForm(&Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 80, 50, 50);
    v = new TspVelvora(form);
    v->SetSupportNCArea(false);
    sd = new TspSkinData(form);
    sd->SetShowLayeredBorders(false);
    v->SetSkinData(sd);
    sd->LoadFromFile(skin);
    form->Show();
    hb->Run();
  }
  // Screen point of a client point of the form.
  TPoint Screen(TPoint p) const { return form->ClientToScreen(p); }
  TRect RectOf(const std::string& name) const { return v->Object(v->GetIndex(name))->ObjectRect(); }
  void MoveTo(TPoint client) {
    const TPoint s = Screen(client);
    hb->MouseMove(s.X, s.Y);
    hb->Advance(60);  // one tick of the mouse timer
  }
  void Shot(const std::string& name) {
    SavePngToFile(hb->SnapshotWindow(GetNativeWindow(form->WindowHandle())),
                  (velvora::test::TestOutputDir() / ("velvora-form-" + name + ".png")).string());
  }

  TForm* form = nullptr;
  TspVelvora* v = nullptr;
  TspSkinData* sd = nullptr;
};

TEST_F(FormTest, PressOnASkinButtonRunsTheWholeSequence) {
  MakePlayer(Ember());
  std::vector<std::string> log;
  std::string downName;
  TPoint downPoint;
  TRect downRect;
  TMouseButton downButton = TMouseButton::None;
  v->OnMouseEnterEvent = [&](const std::string& n) { log.push_back("enter " + n); };
  v->OnMouseLeaveEvent = [&](const std::string& n) { log.push_back("leave " + n); };
  v->OnMouseDownEvent = [&](const std::string& n, int x, int y, const TRect& r, TMouseButton b) {
    log.push_back("down " + n);
    downName = n;
    downPoint = {x, y};
    downRect = r;
    downButton = b;
  };
  v->OnMouseUpEvent = [&](const std::string& n, int, int, const TRect&, TMouseButton) {
    log.push_back("up " + n);
  };
  const TRect play = RectOf("PlayButton");
  auto* button = dynamic_cast<TspSkinButtonObject*>(v->Object(v->GetIndex("PlayButton")));
  ASSERT_NE(button, nullptr);

  // Hover: the object becomes active, and its morph runs to the hot picture.
  MoveTo(Centre(play));
  EXPECT_EQ(v->ActiveObject(), v->GetIndex("PlayButton"));
  EXPECT_TRUE(button->Active());
  hb->Advance(200);
  EXPECT_EQ(button->MorphKf(), 1.0);
  Shot("hover");

  // Press and release over it.
  hb->MouseDown();
  hb->Run();
  EXPECT_TRUE(button->Down());
  Shot("pressed");
  EXPECT_EQ(downName, "PlayButton");
  EXPECT_EQ(downPoint, Centre(play));
  EXPECT_EQ(downRect, play);
  EXPECT_EQ(downButton, mbLeft);
  hb->MouseUp();
  hb->Run();
  EXPECT_FALSE(button->Down());
  const std::vector<std::string> first = {"enter PlayButton", "down PlayButton", "up PlayButton"};
  EXPECT_EQ(log, first);

  // Press, slide off onto the face and release at once: no mouse-up for the object.
  log.clear();
  hb->MouseDown();
  const TPoint away = Screen({play.Left - 3, play.Bottom + 6});
  hb->MouseMove(away.X, away.Y);
  hb->MouseUp();
  hb->Run();
  const std::vector<std::string> second = {"down PlayButton", "leave PlayButton"};
  EXPECT_EQ(log, second);
  EXPECT_EQ(v->MouseCaptureObject(), -1);
}

TEST_F(FormTest, ObjectsByNameAndNeutralAnswersForUnknownNames) {
  MakePlayer(Ember());
  std::vector<std::pair<std::string, int>> changes;
  v->OnTrackBarChangeValueEvent = [&](const std::string& n, int value) { changes.push_back({n, value}); };
  v->OnFrameRegulatorChangeValueEvent = v->OnTrackBarChangeValueEvent;

  v->TrackBarSetValue("VolumeBar", 40);
  EXPECT_EQ(v->TrackBarGetValue("VolumeBar"), 40);
  v->TrackBarSetValue("VolumeBar", 40);  // the same value: no event
  v->TrackBarSetValue("VolumeBar", 1000);  // clamped
  EXPECT_EQ(v->TrackBarGetValue("VolumeBar"), 100);
  v->FrameRegulatorSetValue("frameregulator", 30);
  v->FrameRegulatorSetValue("frameregulator", 101);  // outside: ignored
  EXPECT_EQ(v->FrameRegulatorGetValue("frameregulator"), 30);
  const std::vector<std::pair<std::string, int>> expected = {
      {"VolumeBar", 40}, {"VolumeBar", 100}, {"frameregulator", 30}};
  EXPECT_EQ(changes, expected);

  v->SwitchSetState("RepeatSwitch", TSwitchState::swsOn);
  EXPECT_EQ(v->SwitchGetState("RepeatSwitch"), TSwitchState::swsOn);
  v->ButtonSetDown("LoadButton", true);
  EXPECT_TRUE(v->ButtonGetDown("LoadButton"));
  v->GaugeSetValue("Chanel3", 70);
  v->BitLabelSetText("Secs", "12:05");
  v->AnimateStart("PlayAnimate");
  hb->Advance(300);
  Shot("values");

  // Names nobody has, names of another class, and a different case: nothing happens.
  changes.clear();
  for (const std::string name : {"NoSuchObject", "playbutton", "PlayButton"}) {
    v->TrackBarSetValue(name, 5);
    v->FrameRegulatorSetValue(name, 5);
    v->GaugeSetValue(name, 5);
    v->LabelSetText(name, "x");
    v->AnimateStart(name);
    EXPECT_EQ(v->TrackBarGetValue(name), 0);
    EXPECT_EQ(v->FrameRegulatorGetValue(name), 0);
    EXPECT_EQ(v->SwitchGetState(name), TSwitchState::swsOff);
  }
  EXPECT_FALSE(v->ButtonGetDown("NoSuchObject"));
  EXPECT_EQ(v->GetIndex("NoSuchObject"), -1);
  EXPECT_TRUE(changes.empty());
}

TEST_F(FormTest, TrackBarDragAndKnobTurn) {
  MakePlayer(Ember());
  std::vector<int> volumes, tones;
  v->OnTrackBarChangeValueEvent = [&](const std::string& n, int value) {
    if (n == "VolumeBar") volumes.push_back(value);
  };
  v->OnFrameRegulatorChangeValueEvent = [&](const std::string&, int value) { tones.push_back(value); };

  // Grab the button at the minimum end and drag it right by half the track.
  auto* bar = dynamic_cast<TspSkinTrackBarObject*>(v->Object(v->GetIndex("VolumeBar")));
  ASSERT_NE(bar, nullptr);
  const TRect r = bar->ObjectRect();
  const TPoint grab{r.Left + bar->ButtonPos().X, r.Top + bar->ButtonPos().Y};
  MoveTo(grab);
  hb->MouseDown();
  hb->Run();
  EXPECT_TRUE(bar->MoveActive());
  // The track's ends, as the skin gives them.
  const auto* record = v->SkinData()->FindObject<TspDataSkinTrackBar>("VolumeBar");
  ASSERT_NE(record, nullptr);
  const int track = record->EndPoint.X - record->BeginPoint.X;
  const TPoint half = Screen({grab.X + track / 2, grab.Y});
  hb->MouseMove(half.X, half.Y);
  hb->Run();
  EXPECT_NEAR(v->TrackBarGetValue("VolumeBar"), 50, 2);
  // Past the end the button stops at the end.
  const TPoint beyond = Screen({grab.X + track * 3, grab.Y + 20});
  hb->MouseMove(beyond.X, beyond.Y);
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(v->TrackBarGetValue("VolumeBar"), 100);
  EXPECT_FALSE(bar->MoveActive());
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes.back(), 100);

  // Turn the knob clockwise from the left side over the top.
  const TRect k = RectOf("frameregulator");
  const TPoint c = Centre(k);
  const int radius = k.Width() / 2 - 4;
  MoveTo({c.X - radius, c.Y});
  hb->MouseDown();
  hb->Run();
  for (int step = 1; step <= 8; ++step) {
    const double a = 3.14159265 * step / 16;  // from the left, up over the top
    const TPoint p = Screen({c.X - static_cast<int>(radius * std::cos(a)),
                             c.Y - static_cast<int>(radius * std::sin(a))});
    hb->MouseMove(p.X, p.Y);
    hb->Run();
  }
  // The knob's exact centre has no angle: the value stays.
  const int before = v->FrameRegulatorGetValue("frameregulator");
  const TPoint centre = Screen(c);
  hb->MouseMove(centre.X, centre.Y);
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(v->FrameRegulatorGetValue("frameregulator"), before);
  EXPECT_GT(before, 0);
  ASSERT_FALSE(tones.empty());
  for (size_t i = 1; i < tones.size(); ++i) EXPECT_GT(tones[i], tones[i - 1]);
  Shot("dragged");
}

TEST_F(FormTest, ClientModeRegionIsTheMaskAndSizeIsThePicture) {
  MakePlayer(Ember());
  EXPECT_EQ(form->ClientWidth(), sd->Content().Picture.Width());
  EXPECT_EQ(form->ClientHeight(), sd->Content().Picture.Height());
  EXPECT_FALSE(v->Sizeable());
  ASSERT_NE(v->WindowRegion(), nullptr);
  EXPECT_EQ(*v->WindowRegion(), CreateRegionFromBitmap(sd->Content().Mask));
  TRegion shape;
  ASSERT_NE(GetWindowRgn(form->WindowHandle(), shape), 0);
  EXPECT_EQ(shape, CreateRegionFromBitmap(sd->Content().Mask));
  // Not resizable: the body answers HTCLIENT everywhere, corners included.
  EXPECT_EQ(v->SkinClientHitTest({0, 0}), HTCLIENT);
  EXPECT_EQ(v->SkinClientHitTest({form->ClientWidth() - 1, form->ClientHeight() - 1}), HTCLIENT);
  Shot("normal");
}

TEST_F(FormTest, SkinChangeRebuildsObjectsAndRaisesTheEvent) {
  MakePlayer(Ember());
  int changes = 0;
  int valueInEvent = -1;
  v->OnChangeSkinData = [&](TObject* sender) {
    EXPECT_EQ(sender, v);
    ++changes;
    // Values restored here are stored without drawing and still reported.
    v->TrackBarSetValue("VolumeBar", 33);
    valueInEvent = v->TrackBarGetValue("VolumeBar");
  };
  v->TrackBarSetValue("VolumeBar", 80);
  const TspActiveSkinObject* old = v->Object(v->GetIndex("VolumeBar"));
  sd->LoadFromFile(Tidepool());
  hb->Run();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(valueInEvent, 33);
  EXPECT_EQ(v->TrackBarGetValue("VolumeBar"), 33);
  EXPECT_EQ(v->ObjectList().size(), [&] {
    size_t n = 0;
    // Menu item looks (the popup menu's, the main menu's) are no objects of the form.
    for (const auto& r : sd->Content().ObjectList)
      n += dynamic_cast<TspDataSkinMainMenuItem*>(r.get()) || dynamic_cast<TspDataSkinMenuItem*>(r.get()) ? 0 : 1;
    return n;
  }());
  EXPECT_NE(v->Object(v->GetIndex("VolumeBar")), nullptr);
  (void)old;
  EXPECT_EQ(v->ActiveObject(), -1);
  EXPECT_EQ(form->ClientWidth(), sd->Content().Picture.Width());
  Shot("tidepool");

  // A skin change started from inside an object's handler leaves nothing dangling.
  v->OnMouseDownEvent = [&](const std::string&, int, int, const TRect&, TMouseButton) {
    sd->LoadFromFile(Ember());
  };
  MoveTo(Centre(RectOf("PlayButton")));
  hb->MouseDown();
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(v->MouseCaptureObject(), -1);

  // A form freed while pending messages run inside a handler is not touched afterwards (the
  // handler touches nothing of its own once they ran: its closure went with the form).
  const HWND handle = form->WindowHandle();
  v->OnMouseDownEvent = [f = form](const std::string&, int, int, const TRect&, TMouseButton) {
    f->Release();
    Application().ProcessMessages();
  };
  hb->MouseDown();
  hb->MouseUp();
  hb->Run();
  EXPECT_FALSE(IsWindow(handle));
  form = nullptr;
}

// A window skin in non-client mode: hit codes and region at two sizes.
TEST_F(FormTest, NonClientHitTestAndRegionFollowTheSize) {
  form = new TForm(&Application());
  form->SetBorderStyle(bsSizeable);
  form->SetBounds(50, 40, 320, 240);
  v = new TspVelvora(form);
  sd = new TspSkinData(form);
  sd->SetShowLayeredBorders(false);
  v->SetSkinData(sd);
  sd->LoadFromFile(Linen());
  form->Show();
  SetActiveWindow(form->WindowHandle());
  hb->Run();
  ASSERT_TRUE(v->IsResizableSkin());

  for (const TPoint size : {TPoint{320, 240}, TPoint{500, 360}}) {
    SCOPED_TRACE(size.X);
    SetWindowPos(form->WindowHandle(), nullptr, 0, 0, size.X, size.Y,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    hb->Run();
    ASSERT_EQ(v->Layout().FormWidth, size.X);
    const int W = size.X, H = size.Y;
    EXPECT_EQ(v->Layout().NewClRect, (TRect{5, 31, W - 5, H - 5}));
    // The client area follows the skin's client rectangle.
    EXPECT_EQ(form->ClientWidth(), W - 10);
    EXPECT_EQ(form->ClientHeight(), H - 36);
    struct Case {
      TPoint p;
      int code;
    } cases[] = {
        {{1, 1}, HTTOPLEFT},       {{W - 2, 1}, HTTOPRIGHT},   {{1, H - 2}, HTBOTTOMLEFT},
        {{W - 2, H - 2}, HTBOTTOMRIGHT}, {{W / 2, H - 2}, HTBOTTOM}, {{1, H / 2}, HTLEFT},
        {{W - 2, H / 2}, HTRIGHT}, {{W / 2, H / 2}, HTCLIENT}, {{40, 16}, HTCAPTION},
    };
    for (const Case& c : cases) EXPECT_EQ(v->SkinNCHitTest(c.p), c.code) << c.p.X << "," << c.p.Y;
    // The close button lies on the caption and is still an object of the frame, not a place
    // to drag the window from.
    const TRect close = RectOf("closebutton");
    EXPECT_EQ(v->SkinNCHitTest(Centre(close)), HTOBJECT);
    // Region: the mask's corners cut, the middle whole, everything inside the window.
    ASSERT_NE(v->WindowRegion(), nullptr);
    const TRegion& rgn = *v->WindowRegion();
    EXPECT_TRUE(rgn.ContainsRect({10, 10, W - 10, H - 10}));
    EXPECT_FALSE(rgn.Contains(0, 0));
    EXPECT_FALSE(rgn.Contains(W - 1, H - 1));
    EXPECT_TRUE(TRect({0, 0, W, H}).Contains({rgn.BoundingBox().Right - 1, rgn.BoundingBox().Bottom - 1}));
  }
}

}  // namespace
