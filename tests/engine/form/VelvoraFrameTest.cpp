// Window frame behaviour of the skinned form on the headless core with the Linen window skin:
// maximize inside the work area, minimize (through the application or parked), roll-up,
// magnetic moves, the caption double click, the system menu, minimizing to the tray and the
// fades.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/form/Velvora.h"
#include "engine/form/VelvoraLayeredBorder.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "tests/support/HeadlessWorld.h"
#include "platform/graphics/Bitmap.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MenuItem.h"
#include "platform/win/WinApi.h"
#include "skins/generator/Skins.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/TestOutput.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

std::string Linen() { return (velvora::test::GeneratedSkinsDir() / "linen/skin.ini").string(); }

TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// Monitor 1024 x 768 whose work area leaves a bar on the left and top and at the bottom.
const TMonitorDesc kMonitor{{0, 0, 1024, 768}, {40, 20, 1024, 728}, true};

class FrameTest : public velvora::test::HeadlessWorld {
 protected:
  void SetUp() override { Install({}); }
  void Install(THeadlessConfig config) {
    if (config.monitors.size() == 1 && config.monitors[0].bounds == TRect{0, 0, 1024, 768} &&
        config.monitors[0].workArea == TRect{0, 0, 1024, 728})
      config.monitors = {kMonitor};
    HeadlessWorld::Install(std::move(config));
  }
  struct Framed {
    TForm* form;
    TspVelvora* v;
  };
  // A sizeable form with the Linen skin in non-client mode, shown and active.
  Framed Make(const TRect& bounds) {
    auto* form = new TForm(&Application());
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    auto* v = new TspVelvora(form);
    auto* sd = new TspSkinData(form);
    sd->SetShowLayeredBorders(false);
    v->SetSkinData(sd);
    sd->LoadFromFile(Linen());
    form->Show();
    SetActiveWindow(form->WindowHandle());
    hb->Run();
    return {form, v};
  }
  static TRect Bounds(const Framed& f) {
    TRect r;
    GetWindowRect(f.form->WindowHandle(), r);
    return r;
  }
  void Shot(const Framed& f, const std::string& name) {
    SavePngToFile(hb->SnapshotScreen(),
                  (velvora::test::TestOutputDir() / ("velvora-frame-" + name + ".png")).string());
    (void)f;
  }
};

// --- Maximize and restore

TEST_F(FrameTest, MaximizeFillsTheWorkAreaAndRestoreGivesTheBoundsBack) {
  struct Case {
    const char* name;
    TMonitorDesc monitor;
    bool fullScreen;
    TRect expected;
  } cases[] = {
      {"work area smaller than the monitor", kMonitor, false, {40, 20, 1024, 728}},
      {"full screen wanted", kMonitor, true, {0, 0, 1024, 768}},
      // No task bar edge left: one pixel stays free on every side to reach a hidden one.
      {"auto-hiding task bar", {{0, 0, 1024, 768}, {0, 0, 1024, 768}, true}, false, {1, 1, 1023, 767}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THeadlessConfig config;
    config.monitors = {c.monitor};
    Install(config);
    Framed f = Make({100, 120, 420, 360});
    f.v->SetMaximizeOnFullScreen(c.fullScreen);
    int maximized = 0, restored = 0;
    f.v->OnMaximize = [&](TObject*) { ++maximized; };
    f.v->OnRestore = [&](TObject*) { ++restored; };

    f.v->SetWindowState(wsMaximized);
    hb->Run();
    EXPECT_EQ(f.v->WindowState(), wsMaximized);
    EXPECT_EQ(Bounds(f), c.expected);
    // Geometry and shape follow the new size.
    EXPECT_EQ(f.v->Layout().FormWidth, c.expected.Width());
    EXPECT_EQ(f.v->Layout().NewClRect.Right, c.expected.Width() - 5);
    // The caption buttons keep to the right edge.
    EXPECT_EQ(f.v->Object(f.v->GetIndex("closebutton"))->ObjectRect().Right, c.expected.Width() - 6);
    ASSERT_NE(f.v->WindowRegion(), nullptr);
    EXPECT_TRUE(f.v->WindowRegion()->Contains(c.expected.Width() / 2, c.expected.Height() - 2));
    EXPECT_EQ(f.v->GetNormalBoundsRect(), (TRect{100, 120, 420, 360}));

    f.v->SetWindowState(wsNormal);
    hb->Run();
    EXPECT_EQ(f.v->WindowState(), wsNormal);
    EXPECT_EQ(Bounds(f), (TRect{100, 120, 420, 360}));
    EXPECT_EQ(f.v->Layout().FormWidth, 320);
    EXPECT_EQ(maximized, 1);
    EXPECT_EQ(restored, 1);
    // Restoring a normal form leaves it where it is.
    f.v->SetWindowState(wsNormal);
    EXPECT_EQ(Bounds(f), (TRect{100, 120, 420, 360}));
    EXPECT_EQ(restored, 1);
  }
}

TEST_F(FrameTest, MaximizeButtonAndCaptionDoubleClickToggle) {
  Framed f = Make({100, 120, 420, 360});
  const TRect normal = Bounds(f);
  // The maximize button.
  const TRect max = f.v->Object(f.v->GetIndex("maxbutton"))->ObjectRect();
  const TPoint bp{normal.Left + Centre(max).X, normal.Top + Centre(max).Y};
  hb->MouseMove(bp.X, bp.Y);
  hb->Advance(60);
  hb->Click(bp.X, bp.Y);
  hb->Run();
  EXPECT_EQ(f.v->WindowState(), wsMaximized);
  EXPECT_EQ(Bounds(f), kMonitor.workArea);

  // A double click on the caption restores, a second one maximizes again.
  for (const TWindowState want : {wsNormal, wsMaximized, wsNormal}) {
    const TRect now = Bounds(f);
    const TPoint cap{now.Left + 60, now.Top + 14};
    ASSERT_EQ(f.v->SkinNCHitTest({60, 14}), HTCAPTION);
    hb->MouseMove(cap.X, cap.Y);
    hb->Click(cap.X, cap.Y);
    hb->Click(cap.X, cap.Y);
    hb->Run();
    EXPECT_EQ(f.v->WindowState(), want);
  }
  EXPECT_EQ(Bounds(f), normal);

  // A fixed-size form rolls up and down instead.
  f.v->SetSizeable(false);
  for (const bool rolled : {true, false}) {
    const TPoint cap{normal.Left + 60, normal.Top + 14};
    hb->MouseMove(cap.X, cap.Y);
    hb->Click(cap.X, cap.Y);
    hb->Click(cap.X, cap.Y);
    hb->Run();
    EXPECT_EQ(f.v->RollUpState(), rolled);
    EXPECT_EQ(f.v->WindowState(), wsNormal);
  }
  EXPECT_EQ(Bounds(f), normal);
}

// --- Minimize

TEST_F(FrameTest, MainFormMinimizesThroughTheApplicationOthersPark) {
  Framed main = Make({300, 100, 700, 400});
  Application().SetMainForm(main.form);
  Framed a = Make({100, 120, 420, 360});
  Framed b = Make({150, 160, 470, 400});
  const int mw = a.v->GetMinWidth();

  a.v->SetWindowState(wsMinimized);
  hb->Run();
  EXPECT_EQ(a.v->WindowState(), wsMinimized);
  EXPECT_TRUE(a.v->Parked());
  const int mh = a.v->GetMinHeight();
  EXPECT_LT(mh, 60);
  // Bottom-left of the work area at the caption's size, still visible.
  EXPECT_EQ(Bounds(a), (TRect{40, 728 - mh, 40 + mw, 728}));
  EXPECT_TRUE(IsWindowVisible(a.form->WindowHandle()));
  EXPECT_EQ(a.v->GetNormalBoundsRect(), (TRect{100, 120, 420, 360}));
  // The second one parks beside it.
  b.v->SetWindowState(wsMinimized);
  hb->Run();
  EXPECT_EQ(Bounds(b), (TRect{40 + mw, 728 - mh, 40 + 2 * mw, 728}));

  // Restored: its bounds come back, and the freed slot is the next one used.
  a.v->SetWindowState(wsNormal);
  hb->Run();
  EXPECT_FALSE(a.v->Parked());
  EXPECT_EQ(Bounds(a), (TRect{100, 120, 420, 360}));
  EXPECT_EQ(a.v->Layout().FormWidth, 320);
  a.v->SetWindowState(wsMinimized);
  hb->Run();
  EXPECT_EQ((TPoint{Bounds(a).Left, Bounds(a).Top}), (TPoint{40, 728 - mh}));
  a.v->SetWindowState(wsNormal);
  hb->Run();

  // The main form goes down with the application.
  main.v->SetWindowState(wsMinimized);
  hb->Run();
  EXPECT_TRUE(Application().Minimized());
  EXPECT_TRUE(IsIconic(main.form->WindowHandle()));
  EXPECT_EQ(main.v->WindowState(), wsMinimized);
  main.v->SetWindowState(wsNormal);
  hb->Run();
  EXPECT_FALSE(Application().Minimized());
  EXPECT_EQ(main.v->WindowState(), wsNormal);
  EXPECT_EQ(Bounds(main), (TRect{300, 100, 700, 400}));
}

// The window manager minimizes the main form (task bar, keyboard) and brings it back: the form
// goes down with the application and comes back with it, as for its own button; its native
// window stays shown minimized (iconic) meanwhile instead of being hidden.
TEST_F(FrameTest, WindowManagerMinimizeAndRestoreTakeTheFormsOwnPath) {
  Framed main = Make({300, 100, 700, 400});
  Application().SetMainForm(main.form);
  Framed other = Make({100, 120, 420, 360});
  const TNativeId id = GetNativeWindow(main.form->WindowHandle());
  int minimized = 0, restored = 0;
  main.v->OnMinimize = [&](TObject*) { ++minimized; };
  main.v->OnRestore = [&](TObject*) { ++restored; };

  hb->WindowManagerMinimize(id);
  hb->Run();
  EXPECT_EQ(minimized, 1);
  EXPECT_EQ(main.v->WindowState(), wsMinimized);
  EXPECT_TRUE(Application().Minimized());
  EXPECT_TRUE(hb->IsMinimized(id)) << "minimized windows stay in the task bar";
  EXPECT_FALSE(hb->IsVisible(GetNativeWindow(other.form->WindowHandle())));
  // A second report of the same state changes nothing.
  hb->WindowManagerMinimize(id);
  hb->Run();
  EXPECT_EQ(minimized, 1);

  hb->WindowManagerRestore(id);
  hb->Run();
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(main.v->WindowState(), wsNormal);
  EXPECT_FALSE(Application().Minimized());
  EXPECT_TRUE(hb->IsVisible(id));
  EXPECT_TRUE(hb->IsVisible(GetNativeWindow(other.form->WindowHandle())));
  EXPECT_EQ(Bounds(main), (TRect{300, 100, 700, 400}));
  // Restoring what is not minimized is no command: a maximized form stays maximized.
  main.v->SetWindowState(wsMaximized);
  hb->WindowManagerRestore(id);
  hb->Run();
  EXPECT_EQ(main.v->WindowState(), wsMaximized);
}

// The window manager maximizes the form and takes it back: the form follows as for its own
// button (its maximize, then its normal bounds again); the backend is told the maximized state
// and the size limits (the skin's minimum while sizeable; a form without a sizing frame is held
// at its size).
TEST_F(FrameTest, WindowManagerMaximizeAndRestoreTakeTheFormsOwnPath) {
  Framed f = Make({300, 100, 700, 400});
  const TNativeId id = GetNativeWindow(f.form->WindowHandle());
  EXPECT_FALSE(hb->IsMaximized(id));
  EXPECT_EQ(hb->SizeLimits(id).first, (TPoint{f.v->GetMinWidth(), f.v->GetMinHeight()}));

  hb->WindowManagerMaximize(id);
  hb->Run();
  EXPECT_EQ(f.v->WindowState(), wsMaximized);
  EXPECT_TRUE(hb->IsMaximized(id));
  EXPECT_GT(Bounds(f).Width(), 400);  // as large as the skin lets it
  hb->WindowManagerMaximize(id);  // said twice: nothing more
  hb->Run();
  EXPECT_EQ(f.v->WindowState(), wsMaximized);

  hb->WindowManagerMaximize(id, false);
  hb->Run();
  EXPECT_EQ(f.v->WindowState(), wsNormal);
  EXPECT_FALSE(hb->IsMaximized(id));
  EXPECT_EQ(Bounds(f), (TRect{300, 100, 700, 400}));

  f.form->SetBorderStyle(bsNone);
  hb->Run();
  const TNativeId fixedId = GetNativeWindow(f.form->WindowHandle());
  const TPoint size{Bounds(f).Width(), Bounds(f).Height()};
  EXPECT_EQ(hb->SizeLimits(fixedId), (std::pair<TPoint, TPoint>{size, size}));
}

// --- Roll-up

TEST_F(FrameTest, RollUpKeepsTheCaptionAndRestoresHeightAndShape) {
  Framed f = Make({100, 120, 420, 360});
  int changes = 0;
  f.v->OnChangeRollUpState = [&](TObject*) { ++changes; };
  const TRegion before = *f.v->WindowRegion();

  f.v->SetRollUpState(true);
  hb->Run();
  const int h = f.v->GetMinHeight();
  EXPECT_TRUE(f.v->RollUpState());
  EXPECT_EQ(Bounds(f), (TRect{100, 120, 420, 120 + h}));
  EXPECT_EQ(f.v->Layout().FormHeight, h);
  ASSERT_NE(f.v->WindowRegion(), nullptr);
  const TRect box = f.v->WindowRegion()->BoundingBox();
  EXPECT_LE(box.Bottom, h);
  EXPECT_TRUE(f.v->WindowRegion()->Contains(160, 14));  // the caption stays whole
  Shot(f, "rolled-up");

  f.v->SetRollUpState(false);
  hb->Run();
  EXPECT_EQ(Bounds(f), (TRect{100, 120, 420, 360}));
  EXPECT_EQ(*f.v->WindowRegion(), before);
  EXPECT_EQ(changes, 2);

  // Rolled up before maximizing: maximized whole, rolled up again when restored.
  f.v->SetRollUpState(true);
  f.v->SetWindowState(wsMaximized);
  hb->Run();
  EXPECT_FALSE(f.v->RollUpState());
  EXPECT_EQ(Bounds(f), kMonitor.workArea);
  f.v->SetWindowState(wsNormal);
  hb->Run();
  EXPECT_TRUE(f.v->RollUpState());
  EXPECT_EQ(Bounds(f), (TRect{100, 120, 420, 120 + h}));
  f.v->SetRollUpState(false);
  hb->Run();

  // Rolled up while maximized: the restore unrolls to the normal bounds.
  f.v->SetWindowState(wsMaximized);
  f.v->SetRollUpState(true);
  hb->Run();
  EXPECT_EQ(Bounds(f), (TRect{40, 20, 1024, 20 + h}));
  f.v->SetWindowState(wsNormal);
  hb->Run();
  EXPECT_FALSE(f.v->RollUpState());
  EXPECT_EQ(Bounds(f), (TRect{100, 120, 420, 360}));

  // A parked form does not roll up; without the roll-up icon nothing rolls.
  f.v->SetWindowState(wsMinimized);
  f.v->SetRollUpState(true);
  EXPECT_FALSE(f.v->RollUpState());
  f.v->SetWindowState(wsNormal);
  f.v->SetBorderIconRollUp(false);
  f.v->SetRollUpState(true);
  EXPECT_FALSE(f.v->RollUpState());
}

// --- Moving

TEST_F(FrameTest, MagneticMoveSnapsToTheWorkAreaAndComesLoose) {
  Framed f = Make({200, 200, 520, 440});
  f.v->SetMagnetic(true);
  std::vector<TRect> seen;
  SetWindowSubclass(
      f.form->WindowHandle(),
      [&](HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
        const LRESULT r = DefSubclassProc(h, m, w, l);
        if (m == WM_MOVING) seen.push_back(*reinterpret_cast<TRect*>(l));
        return r;
      },
      0x7777);
  // Press on the caption at (260, 216); each cursor x gives a proposed left of x - 60.
  struct Step {
    int cursorX;
    int left;
  } steps[] = {
      {300, 240},  // far from every edge
      {109, 40},   // 9 px from the work area's left edge: snapped
      {104, 40},   // still held
      {98, 29},    // the cursor went 11 px on: loose, following the cursor
      {90, 30},    // out of reach: where the cursor puts it
  };
  hb->MouseMove(260, 216);
  hb->MouseDown();
  for (const Step& s : steps) hb->MouseMove(s.cursorX, 216);
  hb->MouseUp();
  hb->Run();
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].Left, steps[i].left) << i;

  // Right and bottom edges (work area right 1024, bottom 728), then another form's edge.
  seen.clear();
  SetWindowPos(f.form->WindowHandle(), nullptr, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  hb->Advance(1000);  // no double click
  hb->Run();
  hb->MouseMove(260, 216);
  hb->MouseDown();
  hb->MouseMove(260 + 1024 - 520 - 6, 216 + 728 - 440 + 7);
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(Bounds(f), (TRect{704, 488, 1024, 728}));

  Framed other = Make({600, 100, 800, 300});
  SetWindowPos(f.form->WindowHandle(), nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  hb->Advance(1000);
  hb->Run();
  const TRect start = Bounds(f);
  hb->MouseMove(start.Left + 60, start.Top + 16);
  hb->MouseDown();
  hb->MouseMove(start.Left + 60 + (600 - 320 - 200) - 4, start.Top + 16);  // 4 px short
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(Bounds(f).Right, 600);
  (void)other;
}

TEST_F(FrameTest, CaptionDraggedAboveTheWorkAreaMaximizesOnRelease) {
  Framed f = Make({200, 200, 520, 440});
  hb->MouseMove(260, 216);
  hb->MouseDown();
  hb->MouseMove(260, 5);  // the proposed top is above the work area (20)
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(f.v->WindowState(), wsMaximized);
  EXPECT_EQ(Bounds(f), kMonitor.workArea);
  Shot(f, "maximized");
  // A maximized window does not move up or sideways by its caption.
  hb->Advance(1000);  // no double click
  ASSERT_EQ(f.v->SkinNCHitTest({460, 14}), HTCAPTION);
  hb->MouseMove(500, 34);
  hb->MouseDown();
  hb->MouseMove(550, 25);
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(Bounds(f), kMonitor.workArea);
}

// Dragging the caption of a maximized window down by a pixel gives it its normal size back at
// the same top, centred under the pointer (inside the work area); the drag goes on from there.
TEST_F(FrameTest, CaptionOfAMaximizedWindowDraggedDownRestoresItUnderThePointer) {
  struct Case {
    int pressX;          // where the caption is taken
    TRect afterRestore;  // 500 x 240 at the work area's top (20)
  } cases[] = {
      {500, {250, 20, 750, 260}},   // centred on x 500
      {120, {40, 20, 540, 260}},    // would start left of the work area (40)
      {800, {524, 20, 1024, 260}},  // would pass its right edge (1024)
  };
  for (const Case& c : cases) {
    Framed f = Make({200, 200, 700, 440});
    f.v->SetWindowState(wsMaximized);
    hb->Run();
    ASSERT_EQ(Bounds(f), kMonitor.workArea);
    ASSERT_EQ(f.v->SkinNCHitTest({c.pressX - 40, 14}), HTCAPTION) << c.pressX;
    int restored = 0;
    f.v->OnRestore = [&](TObject*) { ++restored; };
    // Up and sideways it stays.
    hb->MouseMove(c.pressX, 34);
    hb->MouseDown();
    hb->MouseMove(c.pressX - 30, 30);
    hb->MouseUp();
    hb->Run();
    ASSERT_EQ(f.v->WindowState(), wsMaximized);
    ASSERT_EQ(Bounds(f), kMonitor.workArea);
    hb->Advance(1000);  // no double click
    // One pixel down restores; the window follows the pointer from there.
    std::vector<TRect> seen;
    f.v->OnRestore = [&](TObject*) {
      ++restored;
      seen.push_back(Bounds(f));
    };
    hb->MouseDown();
    hb->MouseMove(c.pressX, 35);
    hb->MouseMove(c.pressX + 20, 75);
    hb->MouseUp();
    hb->Run();
    EXPECT_EQ(restored, 1);
    ASSERT_EQ(seen.size(), 1u);
    // While restoring, before the drag places it, the normal size comes back.
    EXPECT_EQ(seen[0].Width(), 500);
    EXPECT_EQ(seen[0].Height(), 240);
    EXPECT_EQ(f.v->WindowState(), wsNormal);
    const TRect& a = c.afterRestore;
    const TRect moved{a.Left + 20, a.Top + 40, a.Right + 20, a.Bottom + 40};
    EXPECT_EQ(Bounds(f), moved) << c.pressX;
    // Restored from there, it keeps its normal bounds.
    f.v->SetWindowState(wsMaximized);
    f.v->SetWindowState(wsNormal);
    EXPECT_EQ(Bounds(f), moved) << c.pressX;
    if (c.pressX == 500) Shot(f, "drag-restored");
    delete f.form;
    hb->Advance(1000);  // no double click with the next case
  }
}

// --- System menu

TEST_F(FrameTest, SystemMenuFromItsButtonRunsTheChosenCommand) {
  Framed f = Make({100, 120, 420, 360});
  struct Seen {
    std::vector<std::string> captions;
    std::vector<bool> enabled;
    TRect rect;
  };
  std::vector<Seen> opened;
  std::string choose;
  f.v->SetMenuPopup([&](TMenuItem* items, const TRect& rect, bool) {
    Seen s;
    s.rect = rect;
    TMenuItem* chosen = nullptr;
    for (int i = 0; i < items->Count(); ++i) {
      s.captions.push_back(items->Items(i)->Caption());
      s.enabled.push_back(items->Items(i)->Enabled());
      if (items->Items(i)->Name() == choose) chosen = items->Items(i);
    }
    opened.push_back(s);
    // The menu closes, then the command runs.
    PostMessage(f.form->WindowHandle(), engine::WM_MENUCLOSED, 0, 0);
    if (chosen) chosen->Click();
  });
  const TRect button = f.v->Object(f.v->GetIndex("sysmenubutton"))->ObjectRect();
  auto clickButton = [&] {
    const TRect w = Bounds(f);
    const TPoint p{w.Left + Centre(button).X, w.Top + Centre(button).Y};
    hb->MouseMove(p.X, p.Y);
    hb->Advance(60);
    hb->Click(p.X, p.Y);
    hb->Run();
  };

  choose = "VEL_MAXITEM";
  clickButton();
  ASSERT_EQ(opened.size(), 1u);
  const std::vector<std::string> captions{"Mi&nimize", "Ma&ximize", "&Restore", "Ro&llUp", "-",
                                          "&Close"};
  EXPECT_EQ(opened[0].captions, captions);
  EXPECT_EQ(opened[0].enabled, (std::vector<bool>{true, true, false, true, true, true}));
  // Under the button, in screen coordinates.
  EXPECT_EQ(opened[0].rect, (TRect{100 + button.Left, 120 + button.Top, 100 + button.Right,
                                   120 + button.Bottom}));
  EXPECT_EQ(f.v->WindowState(), wsMaximized);

  // Opened again: the same items, once each, enabled for the maximized state.
  choose = "VEL_RESTORE";
  clickButton();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].captions, captions);
  EXPECT_EQ(opened[1].enabled, (std::vector<bool>{true, false, true, true, true, true}));
  EXPECT_EQ(f.v->WindowState(), wsNormal);
  EXPECT_EQ(Bounds(f), (TRect{100, 120, 420, 360}));

  // A right click on the caption opens it at the cursor; Roll Up rolls up.
  choose = "VEL_ROLLUP";
  hb->MouseMove(180, 134);
  hb->Click(180, 134, TMouseButton::Right);
  hb->Run();
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ((TPoint{opened[2].rect.Left, opened[2].rect.Top}), (TPoint{180, 134}));
  EXPECT_TRUE(f.v->RollUpState());
  // Close closes.
  choose = "VEL_CLOSE";
  f.v->ShowSystemMenu({150, 130});
  hb->Run();
  EXPECT_FALSE(IsWindowVisible(f.form->WindowHandle()));
}

// A program menu as the system menu, opened by Alt+Space under the system-menu button: the
// form's commands around the program's items while it is open, the program's menu its own
// again afterwards.
TEST_F(FrameTest, AltSpaceOpensTheProgramsSystemMenuWithTheFormsCommands) {
  Framed f = Make({100, 120, 420, 360});
  std::vector<std::string> log;
  auto* program = new TPopupMenu(f.form);
  for (const char* caption : {"Settings", "About"}) {
    auto* item = new TMenuItem(program);
    item->SetCaption(caption);
    const std::string name = caption;
    item->OnClick = [&log, name](TObject*) { log.push_back(name); };
    program->Items().Add(item);
  }
  f.v->SetSystemMenu(program);
  TspSkinMenu* menu = f.v->HostSkinMenu();
  auto key = [&](unsigned vk) {
    hb->KeyDown(vk);
    hb->KeyUp(vk);
    Application().ProcessMessages();
  };
  auto altSpace = [&] {
    hb->KeyDown(VK_MENU);
    hb->KeyDown(VK_SPACE, ' ');
    hb->KeyUp(VK_SPACE);
    hb->KeyUp(VK_MENU);
    Application().ProcessMessages();
  };
  auto shown = [&] {
    std::vector<std::string> out;
    if (!menu->Visible()) return out;
    TspSkinPopupWindow* w = menu->PopupWindow(0);
    for (int i = 0; i < w->ItemCount(); ++i) out.push_back(w->Item(i)->MenuItem()->Caption());
    return out;
  };
  auto programItems = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < program->Items().Count(); ++i)
      out.push_back(program->Items().Items(i)->Caption());
    return out;
  };
  const std::vector<std::string> own{"Settings", "About"};

  altSpace();
  ASSERT_TRUE(menu->Visible());
  EXPECT_EQ(shown(), (std::vector<std::string>{"Mi&nimize", "Ma&ximize", "Ro&llUp", "Settings",
                                               "About", "&Close"}));
  // Under the system-menu button.
  const TRect button = f.v->Object(f.v->GetIndex("sysmenubutton"))->ObjectRect();
  TRect wr;
  ASSERT_TRUE(GetWindowRect(menu->PopupWindow(0)->WindowHandle(), wr));
  EXPECT_EQ((TPoint{wr.Left, wr.Top}), (TPoint{100 + button.Left, 120 + button.Bottom}));
  Shot(f, "system-menu");
  key(VK_DOWN);
  key(VK_RETURN);  // Maximize
  hb->Run();
  EXPECT_EQ(f.v->WindowState(), wsMaximized);
  EXPECT_EQ(programItems(), own);

  // Maximized: Restore instead of Maximize. Escape closes, and the program's menu is its own.
  altSpace();
  EXPECT_EQ(shown(), (std::vector<std::string>{"Mi&nimize", "&Restore", "Ro&llUp", "Settings",
                                               "About", "&Close"}));
  key(VK_ESCAPE);
  hb->Run();
  EXPECT_FALSE(menu->Visible());
  EXPECT_FALSE(f.v->InMenu());
  EXPECT_EQ(programItems(), own);

  // The program's own items run as chosen.
  altSpace();
  for (int i = 0; i < 4; ++i) key(VK_DOWN);
  key(VK_RETURN);
  hb->Run();
  EXPECT_EQ(log, (std::vector<std::string>{"About"}));
  EXPECT_EQ(programItems(), own);

  // Without the form's commands the program's menu shows as it is; a disabled system menu
  // does not open.
  f.v->SetUseDefaultSysMenu(false);
  altSpace();
  EXPECT_EQ(shown(), own);
  key(VK_ESCAPE);
  f.v->SetDisableSystemMenu(true);
  altSpace();
  EXPECT_FALSE(menu->Visible());
  EXPECT_FALSE(f.v->InMenu());
}

// --- Tray

TEST_F(FrameTest, MinimizeToTrayNeedsATray) {
  for (const bool tray : {true, false}) {
    SCOPED_TRACE(tray);
    THeadlessConfig config;
    config.tray = tray;
    config.monitors = {kMonitor};
    Install(config);
    Framed main = Make({300, 100, 700, 400});
    Application().SetMainForm(main.form);
    int toTray = 0, fromTray = 0;
    main.v->OnMinimizeToTray = [&](TObject*) { ++toTray; };
    main.v->OnRestoreFromTray = [&](TObject*) { ++fromTray; };
    main.v->MinimizeToTray();
    hb->Run();
    if (tray) {
      EXPECT_TRUE(main.v->InTray());
      EXPECT_FALSE(IsWindowVisible(main.form->WindowHandle()));
      ASSERT_EQ(hb->TrayIcons().size(), 1u);
      EXPECT_EQ(toTray, 1);
      hb->DoubleClickTrayIcon(hb->TrayIcons()[0]);
      hb->Run();
      EXPECT_FALSE(main.v->InTray());
      EXPECT_TRUE(IsWindowVisible(main.form->WindowHandle()));
      EXPECT_EQ(main.v->WindowState(), wsNormal);
      EXPECT_TRUE(hb->TrayIcons().empty());
      EXPECT_EQ(fromTray, 1);
    } else {
      // Nowhere to go: an ordinary minimize, the window stays reachable.
      EXPECT_FALSE(main.v->InTray());
      EXPECT_TRUE(IsIconic(main.form->WindowHandle()));
      EXPECT_TRUE(IsWindowVisible(main.form->WindowHandle()));
      EXPECT_EQ(toTray, 0);
      main.v->SetWindowState(wsNormal);
      hb->Run();
      EXPECT_EQ(Bounds(main), (TRect{300, 100, 700, 400}));
    }
    Application().SetMainForm(nullptr);
    Application().DestroyForms();
  }
}

TEST_F(FrameTest, AFormInTheTrayComesBackWhenTheTrayEnds) {
  // Minimized where a task bar lists it, else shown; a tray that starts again gets no icon of
  // a form that is no longer in it.
  for (const bool taskbar : {true, false}) {
    SCOPED_TRACE(taskbar);
    THeadlessConfig config;
    config.tray = true;
    config.taskbar = taskbar;
    config.monitors = {kMonitor};
    Install(config);
    Framed main = Make({300, 100, 700, 400});
    Application().SetMainForm(main.form);
    int fromTray = 0;
    main.v->OnRestoreFromTray = [&](TObject*) { ++fromTray; };
    main.v->MinimizeToTray();
    hb->Run();
    ASSERT_TRUE(main.v->InTray());
    hb->SetTrayPresent(false);
    hb->Run();
    EXPECT_FALSE(main.v->InTray());
    EXPECT_TRUE(IsWindowVisible(main.form->WindowHandle()));
    EXPECT_EQ(IsIconic(main.form->WindowHandle()), taskbar);
    EXPECT_EQ(main.v->WindowState(), taskbar ? wsMinimized : wsNormal);
    EXPECT_EQ(fromTray, 1);
    hb->SetTrayPresent(true);
    hb->Run();
    EXPECT_TRUE(hb->TrayIcons().empty());
    Application().SetMainForm(nullptr);
    Application().DestroyForms();
  }
}

// --- Fades

TEST_F(FrameTest, FadeInStepsOnTheTimerToItsTarget) {
  struct Case {
    bool blend, animation;
    int value;
    uint8_t final;
    bool layered;
  } cases[] = {
      {false, true, 200, 255, false},  // animation alone ends opaque
      {true, true, 200, 200, true},    // with AlphaBlend it ends at the value, layered
      {true, false, 150, 150, true},   // no animation: at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value + c.animation * 1000);
    Install({});
    auto* form = new TForm(&Application());
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(100, 100, 320, 240);
    auto* v = new TspVelvora(form);
    auto* sd = new TspSkinData(form);
    sd->SetShowLayeredBorders(false);
    v->SetSkinData(sd);
    sd->LoadFromFile(Linen());
    v->SetAlphaBlend(c.blend);
    v->SetAlphaBlendAnimation(c.animation);
    v->SetAlphaBlendValue(c.value);
    form->Show();
    const TNativeId id = GetNativeWindow(form->WindowHandle());
    std::vector<int> steps{hb->Opacity(id)};
    for (int i = 0; i < 30 && v->Fading(); ++i) {
      hb->Advance(5);
      steps.push_back(hb->Opacity(id));
    }
    hb->Run();
    EXPECT_FALSE(v->Fading());
    EXPECT_EQ(hb->Opacity(id), c.final);
    EXPECT_EQ((GetWindowLongPtr(form->WindowHandle(), GWL_EXSTYLE) & WS_EX_LAYERED) != 0, c.layered);
    if (c.animation) {
      EXPECT_EQ(steps.front(), 0);
      EXPECT_GE(steps.size(), 10u);
      EXPECT_LE(steps.size(), 18u);
      for (size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1]);
    }
    // Fading out steps down and hides the window.
    v->FadeOutAndHide();
    EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
    hb->Advance(5);
    EXPECT_LT(hb->Opacity(id), c.final);
    for (int i = 0; i < 40 && v->Fading(); ++i) hb->Advance(5);
    EXPECT_FALSE(IsWindowVisible(form->WindowHandle()));
    Application().DestroyForms();
  }
}

// A compositor ending takes the translucent look away: the layered border goes (unblended its
// shadow would show black around the form) and an alpha-blended form is opaque; one starting
// again brings both back. The screen is read where the border's left window stands.
TEST_F(FrameTest, TheCompositorGoingAndComingSwitchesTheTranslucentLook) {
  struct Case {
    const char* name;
    bool border;
    bool blend;
  } cases[] = {
      {"layered border", true, false},
      {"alpha blend", false, true},
      {"both", true, true},
  };
  const uint32_t desktop = THeadlessConfig{}.desktop | 0xFF000000u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install({});
    auto* form = new TForm(&Application());
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(200, 150, 320, 240);
    auto* v = new TspVelvora(form);
    auto* sd = new TspSkinData(form);
    sd->SetShowLayeredBorders(c.border);
    v->SetSkinData(sd);
    sd->LoadFromFile(Linen());
    v->SetAlphaBlend(c.blend);
    v->SetAlphaBlendValue(160);
    form->Show();
    SetActiveWindow(form->WindowHandle());
    hb->Run();
    const TNativeId id = GetNativeWindow(form->WindowHandle());
    const uint8_t translucent = c.blend ? 160 : 255;
    TPoint beside;  // inside the border's left window, left of the form
    if (c.border) {
      ASSERT_NE(v->BorderLayer(), nullptr);
      ASSERT_TRUE(v->BorderLayer()->Visible());
      TRect left;
      GetWindowRect(v->BorderLayer()->Window(TspFormLayerBorderType::spflLeft)->WindowHandle(), left);
      ASSERT_LT(left.Left, 200);
      beside = {left.Left, (left.Top + left.Bottom) / 2};
    }
    const uint32_t shadowed = hb->SnapshotScreen().Pixel(beside.X, beside.Y);
    EXPECT_EQ(hb->Opacity(id), translucent);

    hb->SetCompositor(false);
    hb->Run();
    EXPECT_FALSE(WindowCapabilityAvailable(TWindowCapability::LayeredWindows));
    EXPECT_TRUE(!v->BorderLayer() || !v->BorderLayer()->Visible());
    EXPECT_EQ(hb->Opacity(id), 255);
    EXPECT_EQ(GetWindowLongPtr(form->WindowHandle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    const TBitmap bare = hb->SnapshotScreen();
    SavePngToFile(bare, (velvora::test::TestOutputDir() /
                         ("velvora-frame-no-compositor-" + std::to_string(&c - cases) + ".png")).string());
    if (c.border) {
      EXPECT_EQ(bare.Pixel(beside.X, beside.Y), desktop);
    }
    EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));

    hb->SetCompositor(true);
    hb->Run();
    EXPECT_EQ(c.border, v->BorderLayer() && v->BorderLayer()->Visible());
    EXPECT_EQ(hb->Opacity(id), translucent);
    EXPECT_EQ(hb->SnapshotScreen().Pixel(beside.X, beside.Y), shadowed);
    Application().DestroyForms();
  }
}

// A fade-out under way when the compositor ends stops there: the form is hidden at once.
TEST_F(FrameTest, FadeOutWhenTheCompositorEndsHides) {
  Framed f = Make({100, 100, 420, 340});
  f.v->FadeOutAndHide();
  hb->Advance(5);
  ASSERT_TRUE(f.v->Fading());
  hb->SetCompositor(false);
  hb->Run();
  EXPECT_FALSE(f.v->Fading());
  EXPECT_FALSE(IsWindowVisible(f.form->WindowHandle()));
  f.form->Show();
  hb->Run();
  EXPECT_EQ(hb->Opacity(GetNativeWindow(f.form->WindowHandle())), 255);
}

// The fade-out of a form freed half-way stops with it.
TEST_F(FrameTest, FormFreedDuringAFadeOut) {
  Framed f = Make({100, 100, 420, 340});
  f.v->FadeOutAndHide();
  hb->Advance(5);
  delete f.form;
  hb->Advance(100);
  hb->Run();
  SUCCEED();
}

}  // namespace
