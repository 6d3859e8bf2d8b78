// Members of the skinned form on the headless core: the activation events and the captions'
// active state, the position on the first show, the published client size, the form's
// cursor over the frame, a smaller screen, the shortcut event and the tray icon that stays.

#include <gtest/gtest.h>

#include <string>

#include "engine/form/Velvora.h"
#include "engine/menus/spTrayIcon.h"
#include "engine/skindata/SkinControlRecords.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/PopupMenu.h"
#include "platform/vcl/Screen.h"
#include "platform/win/WinApi.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/TestOutput.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

std::string Linen() { return (velvora::test::GeneratedSkinsDir() / "linen/skin.ini").string(); }

// 1024 x 768 whose work area leaves bars on the left, at the top and at the bottom.
const TMonitorDesc kMonitor{{0, 0, 1024, 768}, {40, 20, 1024, 728}, true};

class MembersTest : public velvora::test::HeadlessWorld {
 protected:
  void SetUp() override {
    THeadlessConfig config;
    config.monitors = {kMonitor};
    config.tray = true;
    Install(std::move(config));
  }
  struct Framed {
    TForm* form;
    TspVelvora* v;
    TspSkinData* sd;
  };
  // A sizeable non-client form with the Linen skin; shown unless told otherwise.
  Framed Make(const TRect& bounds, bool show = true) {
    auto* form = new TForm(&Application());
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    auto* v = new TspVelvora(form);
    auto* sd = new TspSkinData(form);
    sd->SetShowLayeredBorders(false);
    v->SetSkinData(sd);
    sd->LoadFromFile(Linen());
    if (show) {
      form->Show();
      SetActiveWindow(form->WindowHandle());
      hb->Run();
    }
    return {form, v, sd};
  }
  static TRect Bounds(const Framed& f) {
    TRect r;
    GetWindowRect(f.form->WindowHandle(), r);
    return r;
  }
};

TEST_F(MembersTest, ActivationRaisesItsEventsOnceAndReachesTheCaption) {
  Framed f = Make({100, 100, 420, 340});
  Framed other = Make({500, 400, 700, 600}, false);
  std::vector<std::string> events;
  f.v->OnActivate = [&](TObject*) { events.push_back("activate"); };
  f.v->OnDeActivate = [&](TObject*) { events.push_back("deactivate"); };
  auto captionActive = [&] {
    for (const auto& o : f.v->ObjectList())
      if (dynamic_cast<TspSkinCaptionObject*>(o.get())) return o->Active();
    ADD_FAILURE() << "no caption object";
    return false;
  };
  other.form->Show();
  SetActiveWindow(other.form->WindowHandle());
  hb->Run();
  EXPECT_FALSE(captionActive());
  SetActiveWindow(f.form->WindowHandle());
  hb->Run();
  EXPECT_TRUE(captionActive());
  // Activating the active form again changes nothing.
  SetActiveWindow(f.form->WindowHandle());
  hb->Run();
  EXPECT_EQ(events, (std::vector<std::string>{"deactivate", "activate"}));
  // The forms go after this test: their last deactivation must not reach `events`.
  f.v->OnActivate = f.v->OnDeActivate = nullptr;
}

TEST_F(MembersTest, PositionInMonitorPlacesTheFirstShowOnly) {
  const struct {
    TspPositionInMonitor where;
    TPoint expected;
    const char* why;
  } cases[] = {
      {TspPositionInMonitor::sppDefault, {100, 100}, "where it was put"},
      // Work area 984 x 708 at (40, 20); the form is 320 x 240.
      {TspPositionInMonitor::sppDesktopCenter, {40 + 492 - 160, 20 + 354 - 120}, "work area"},
      {TspPositionInMonitor::sppScreenCenter, {512 - 160, 384 - 120}, "whole monitor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    SetUp();
    Framed f = Make({100, 100, 420, 340}, false);
    f.v->SetPositionInMonitor(c.where);
    f.form->Show();
    hb->Run();
    EXPECT_EQ((TPoint{Bounds(f).Left, Bounds(f).Top}), c.expected);
    EXPECT_EQ(Bounds(f).Width(), 320);
    // Moved by the user, hidden and shown again: it stays where it was moved.
    SetWindowPos(f.form->WindowHandle(), nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    f.form->Hide();
    f.form->Show();
    hb->Run();
    EXPECT_EQ((TPoint{Bounds(f).Left, Bounds(f).Top}), (TPoint{60, 70}));
  }
}

TEST_F(MembersTest, PublishedClientSizeAppliesAtSkinChangeAndUnroll) {
  Framed f = Make({100, 100, 420, 340});
  f.v->SetClientWidth(300);
  f.v->SetClientHeight(150);
  f.sd->LoadFromFile(Linen());
  hb->Run();
  EXPECT_EQ(f.form->ClientWidth(), 300);
  EXPECT_EQ(f.form->ClientHeight(), 150);
  // The user makes it taller; rolled up and down it comes back to the published height.
  SetWindowPos(f.form->WindowHandle(), nullptr, 0, 0, Bounds(f).Width(), Bounds(f).Height() + 80,
               SWP_NOMOVE | SWP_NOZORDER);
  hb->Run();
  f.v->SetRollUpState(true);
  hb->Run();
  f.v->SetRollUpState(false);
  hb->Run();
  EXPECT_EQ(f.form->ClientHeight(), 150);
  // Unset (0): the form keeps its size at a skin change.
  f.v->SetClientWidth(0);
  f.v->SetClientHeight(0);
  SetWindowPos(f.form->WindowHandle(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  hb->Run();
  f.sd->LoadFromFile(Linen());
  hb->Run();
  EXPECT_EQ(Bounds(f).Width(), 400);
  EXPECT_EQ(Bounds(f).Height(), 300);
}

TEST_F(MembersTest, FormCursorOverTheFrameExceptWhereItSizes) {
  Framed f = Make({100, 100, 420, 340});
  f.form->SetCursor(crHandPoint);
  const HCURSOR hand = Screen().Cursors(crHandPoint);
  const HCURSOR arrow = LoadCursor(IDC_ARROW);
  auto cursorAt = [&](int hit) {
    SetCursor(arrow);
    SendMessage(f.form->WindowHandle(), WM_SETCURSOR, HandleToWParam(f.form->WindowHandle()),
                MAKELPARAM(hit, WM_MOUSEMOVE));
    return GetCursor();
  };
  EXPECT_NE(cursorAt(HTCAPTION), hand);  // off by default
  f.v->SetUseFormCursorInNCArea(true);
  EXPECT_EQ(cursorAt(HTCAPTION), hand);
  EXPECT_EQ(cursorAt(HTOBJECT), hand);
  EXPECT_NE(cursorAt(HTLEFT), hand);
  EXPECT_NE(cursorAt(HTBOTTOMRIGHT), hand);
}

TEST_F(MembersTest, SmallerScreenBringsTheFormWithinItsLimits) {
  Framed f = Make({50, 40, 950, 700});
  hb->SetMonitors({{{0, 0, 800, 600}, {0, 0, 800, 560}, true}});
  SendMessage(f.form->WindowHandle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
  hb->Run();
  EXPECT_EQ(Bounds(f).Width(), 800);
  EXPECT_EQ(Bounds(f).Height(), 560);
}

TEST_F(MembersTest, ShortCutEventComesFirstAndCanKeepTheKey) {
  Framed f = Make({100, 100, 420, 340});
  std::vector<WPARAM> seen;
  f.v->OnShortCut = [&](TMessage& m, bool& handled) {
    seen.push_back(m.WParam);
    handled = m.WParam == 'K';
  };
  EXPECT_TRUE(f.form->IsShortCut('K', ssCtrl));
  EXPECT_FALSE(f.form->IsShortCut('J', ssCtrl));
  EXPECT_EQ(seen, (std::vector<WPARAM>{'K', 'J'}));
}

TEST_F(MembersTest, AlwaysShowInTrayKeepsTheIconWhileOnScreen) {
  for (const bool always : {false, true}) {
    SCOPED_TRACE(always);
    SetUp();
    Framed f = Make({100, 100, 420, 340}, false);
    Application().SetMainForm(f.form);
    auto* tray = new TspTrayIcon(f.form);
    tray->SetIconVisible(false);
    f.form->Show();
    hb->Run();
    f.v->SetAlwaysShowInTray(always);
    hb->Run();
    EXPECT_EQ(hb->TrayIcons().size(), always ? 1u : 0u);
    f.v->MinimizeToTray();
    hb->Run();
    ASSERT_TRUE(f.v->InTray());
    EXPECT_EQ(hb->TrayIcons().size(), 1u);
    f.v->RestoreFromTray();
    hb->Run();
    EXPECT_FALSE(f.v->InTray());
    EXPECT_TRUE(IsWindowVisible(f.form->WindowHandle()));
    EXPECT_EQ(hb->TrayIcons().size(), always ? 1u : 0u);
  }
}

// Client mode: the size grip is the gripper piece of the skin's status-bar record, drawn at
// the skin's size-grip place; without a usable record nothing is drawn there.
TEST_F(MembersTest, ClientModeSizeGripComesFromTheStatusBarRecord) {
  struct Case {
    const char* name;
    const char* statusBarName;
    TRect gripper;
    int picture;
    bool transparent;
    bool drawn;
  } cases[] = {
      {"record found", "statusbar", {0, 0, 12, 12}, 0, false, true},
      {"transparent colour", "statusbar", {0, 0, 12, 12}, 0, true, true},
      {"no name", "", {0, 0, 12, 12}, 0, false, false},
      {"name of no record", "nosuchbar", {0, 0, 12, 12}, 0, false, false},
      {"no gripper rectangle", "statusbar", {}, 0, false, false},
      {"no such picture", "statusbar", {0, 0, 12, 12}, 99, false, false},
      {"rectangle outside its picture", "statusbar", {-4, 0, 8, 12}, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    auto* form = new TForm(&Application());
    form->SetBorderStyle(bsNone);
    auto* v = new TspVelvora(form);
    v->SetSupportNCArea(false);
    auto* sd = new TspSkinData(form);
    v->SetSkinData(sd);
    sd->LoadFromFile((velvora::test::GeneratedSkinsDir() / "TinyDeck/skins/default/skin.ini").string());
    const TBitmap* piece = sd->ActivePicture(0);
    ASSERT_NE(piece, nullptr);
    auto record = std::make_unique<TspDataSkinPanelControl>("statusbar");
    record->PictureIndex = c.picture;
    record->GripperRect = c.gripper;
    record->GripperTransparent = c.transparent;
    record->GripperTransparentColor = PixelToColor(piece->Pixel(0, 0));
    const int w = sd->Content().Picture.Width(), h = sd->Content().Picture.Height();
    sd->ChangeContent([&](TspSkinContent& s) {
      s.CtrlList.push_back(std::move(record));
      s.StatusBarName = c.statusBarName;
      s.SizeGripArea = {w - 30, h - 30, w - 18, h - 18};
    });
    v->ChangeSkinData();
    form->Show();
    hb->Run();
    const TBitmap shot = hb->SnapshotWindow(GetNativeWindow(form->WindowHandle()));
    const TPoint at{w - 30, h - 30};
    // A pixel of the piece that is not the transparent colour, and the see-through corner.
    TPoint solid{-1, -1};
    for (int y = 0; y < 12 && solid.X < 0; ++y)
      for (int x = 0; x < 12 && solid.X < 0; ++x)
        if ((piece->Pixel(x, y) & 0xFFFFFFu) != (piece->Pixel(0, 0) & 0xFFFFFFu)) solid = {x, y};
    ASSERT_GE(solid.X, 0);
    const uint32_t shown = shot.Pixel(at.X + solid.X, at.Y + solid.Y) & 0xFFFFFFu;
    const uint32_t face = sd->Content().Picture.Pixel(at.X + solid.X, at.Y + solid.Y) & 0xFFFFFFu;
    ASSERT_NE(face, piece->Pixel(solid.X, solid.Y) & 0xFFFFFFu);
    EXPECT_EQ(shown, c.drawn ? piece->Pixel(solid.X, solid.Y) & 0xFFFFFFu : face);
    if (c.transparent) {  // the key colour lets the face through
      EXPECT_EQ(shot.Pixel(at.X, at.Y) & 0xFFFFFFu, sd->Content().Picture.Pixel(at.X, at.Y) & 0xFFFFFFu);
    }
    if (c.drawn && !c.transparent) {
      SavePngToFile(shot, velvora::test::SnapshotPath("velvora-client-size-grip.png"));
    }
  }
}

// The program's system menu gets the window commands for the state (at the top, Close at the
// end) each time, never twice; without UseDefaultSysMenu it shows as the program made it.
TEST_F(MembersTest, ProgramSystemMenuGetsTheWindowCommandsOnce) {
  Framed f = Make({100, 100, 420, 340});
  auto* menu = new TPopupMenu(f.form);
  for (const char* name : {"Load", "About"}) {
    auto* item = new TMenuItem(menu);
    item->SetName(name);
    item->SetCaption(name);
    menu->Items().Add(item);
  }
  f.v->SetSystemMenu(menu);
  auto names = [&] {
    std::vector<std::string> n;
    TMenuItem& root = f.v->GetSystemMenuItems()->Items();
    for (int i = 0; i < root.Count(); ++i) n.push_back(root.Items(i)->Name());
    return n;
  };
  const std::vector<std::string> normal{"VEL_MINITEM", "VEL_MAXITEM", "VEL_ROLLUP", "Load",
                                        "About",       "VEL_CLOSE"};
  EXPECT_EQ(names(), normal);
  EXPECT_EQ(names(), normal);  // opened again: nothing doubled
  f.v->SetWindowState(wsMaximized);
  hb->Run();
  EXPECT_EQ(names(), (std::vector<std::string>{"VEL_MINITEM", "VEL_RESTORE", "VEL_ROLLUP", "Load",
                                               "About", "VEL_CLOSE"}));
  // Its commands work: Restore.
  f.v->GetSystemMenuItems()->Items().Items(1)->Click();
  hb->Run();
  EXPECT_EQ(f.v->WindowState(), wsNormal);
  f.v->SetUseDefaultSysMenu(false);
  menu->Items().Clear();
  auto* only = new TMenuItem(menu);
  only->SetName("Only");
  menu->Items().Add(only);
  EXPECT_EQ(names(), (std::vector<std::string>{"Only"}));
}

}  // namespace
