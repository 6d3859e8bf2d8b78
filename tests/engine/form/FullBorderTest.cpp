// A skinned form whose layer frame is a full border: the border windows carry the frame, the
// caption and the caption buttons; the form is all client area. Geometry, the border windows'
// hit answers, pointer tracking over the top window, pressing the caption buttons, moving and
// maximizing by the caption, double clicks, sizing, the caption menu button and snapshots of the
// composed screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/controls/SkinStatusBar.h"
#include "engine/form/Velvora.h"
#include "engine/form/VelvoraLayeredBorder.h"
#include "engine/form/objects/SkinObjects.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/PopupMenu.h"
#include "platform/win/WinApi.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/TestOutput.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

using BT = TspFormLayerBorderType;

// The skin's layer frame (tests/support/GeneratedSkins.h): the form's place in the 140 x 120
// frame picture is (12, 38, 128, 108); the visible edge reaches 4 beyond the form at the sides
// and the bottom and 30 above it (the caption bar).
constexpr int kClLeft = 12, kClTop = 38, kGrowW = 140 - 116, kGrowH = 120 - 70;

struct RecordingHint : IspObjectHint {
  std::vector<std::string> shown;
  int hidden = 0;
  void ShowObjectHint(const std::string& text, TPoint) override { shown.push_back(text); }
  void HideObjectHint() override { ++hidden; }
};

class FullBorderTest : public velvora::test::HeadlessWorld {
 protected:
  void SetUp() override {
    // A panel along the top of the screen: the work area starts at y = 40.
    THeadlessConfig config;
    config.monitors = {{{0, 0, 1024, 768}, {0, 40, 1024, 768}, true}};
    Install(config);
    MakeForm();
  }
  void MakeForm() {
    form = new TForm(&Application());
    form->SetBorderStyle(bsSizeable);
    form->SetCaption("Glass frame");
    form->SetBounds(200, 150, 320, 240);
    v = new TspVelvora(form);
    sd = new TspSkinData(form);
    sd->SetShowLayeredBorders(true);
    v->SetSkinData(sd);
    sd->LoadFromFile((velvora::test::GeneratedFullBorderSkinDir() / "fullborder/skin.ini").string());
    v->SetSkinHint(&hint);
    v->SetShowObjectHint(true);
    form->Show();
    SetActiveWindow(form->WindowHandle());
    hb->Run();
    border = v->BorderLayer();
  }
  TRect FormRect() const {
    TRect r;
    GetWindowRect(form->WindowHandle(), r);
    return r;
  }
  TRect WindowRect(BT t) const {
    TRect r;
    if (TspFormLayerWindow* w = border->Window(t)) GetWindowRect(w->WindowHandle(), r);
    return r;
  }
  TspActiveSkinObject* Obj(const std::string& name) const { return v->Object(v->GetIndex(name)); }
  // The screen point of a point in the top picture.
  TPoint OnTop(TPoint local) const {
    const TRect t = WindowRect(BT::spflTop);
    return {t.Left + local.X, t.Top + local.Y};
  }
  TPoint Centre(const std::string& name) const {
    const TRect r = Obj(name)->ObjectRect();
    return OnTop({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  }
  void MoveTo(TPoint p) {
    hb->MouseMove(p.X, p.Y);
    hb->Run();
  }
  // Press, move and release queued together: a move loop started by the press takes them.
  void Drag(TPoint from, TPoint by) {
    MoveTo(from);
    hb->MouseDown();
    hb->MouseMove(from.X + by.X, from.Y + by.Y);
    hb->MouseUp();
    hb->Run();
    hb->Advance(1000);  // no double click with what follows
  }
  std::string ActiveName() const {
    const TspActiveSkinObject* o = v->Object(v->ActiveObject());
    return o ? o->IDName() : "";
  }
  TBitmap Screen(const std::string& name) {
    TBitmap b = hb->SnapshotScreen();
    SavePngToFile(b, (velvora::test::TestOutputDir() / ("fullborder-" + name + ".png")).string());
    return b;
  }

  TForm* form = nullptr;
  TspVelvora* v = nullptr;
  TspSkinData* sd = nullptr;
  TspFormLayerBorder* border = nullptr;
  RecordingHint hint;
};

// The form is all client area; the four windows frame it; the caption row is laid out in the
// top picture from its right end (close, maximize, minimize, roll-up, 2 pixels apart), the
// system-menu button at the left; it follows the width.
TEST_F(FullBorderTest, FormIsAllClientAreaAndTheCaptionRowIsInTheTopPicture) {
  ASSERT_TRUE(v->FullLayeredBorder());
  ASSERT_TRUE(border->Visible());
  ASSERT_TRUE(border->FullBorder());
  TRect client;
  GetClientRect(form->WindowHandle(), client);
  EXPECT_EQ(client, (TRect{0, 0, 320, 240}));
  ASSERT_NE(v->WindowRegion(), nullptr);
  EXPECT_TRUE(v->WindowRegion()->Contains({0, 0}));
  EXPECT_TRUE(v->WindowRegion()->Contains({319, 239}));  // no rounded corners cut away
  EXPECT_EQ(SendMessage(form->WindowHandle(), WM_NCHITTEST, 0, MAKELPARAM(205, 155)), HTCLIENT);
  EXPECT_EQ(v->FullBorderMargins(), (TRect{4, 30, 4, 4}));

  auto expectFrame = [&](const char* when) {
    SCOPED_TRACE(when);
    const TRect f = FormRect();
    const int X = f.Left - kClLeft, Y = f.Top - kClTop, AW = f.Width() + kGrowW, AH = f.Height() + kGrowH;
    EXPECT_EQ(WindowRect(BT::spflTop), (TRect{X, Y, X + AW, Y + kClTop}));
    EXPECT_EQ(WindowRect(BT::spflBottom), (TRect{X, Y + AH - 12, X + AW, Y + AH}));
    EXPECT_EQ(WindowRect(BT::spflLeft), (TRect{X, Y + kClTop, X + kClLeft, Y + AH - 12}));
    EXPECT_EQ(WindowRect(BT::spflRight), (TRect{X + AW - 12, Y + kClTop, X + AW, Y + AH - 12}));
    // The caption bar's right end is the form's right edge (+ 12 in the top picture).
    const int r = f.Width() + kClLeft;
    const struct {
      const char* name;
      TRect rect;
    } places[] = {
        {"closebutton", {r - 28, 13, r, 33}},
        {"maxbutton", {r - 58, 13, r - 30, 33}},
        {"minbutton", {r - 88, 13, r - 60, 33}},
        {"rollupbutton", {r - 118, 13, r - 90, 33}},
        {"sysmenubutton", {12, 13, 34, 33}},  // 22 wide, at the caption bar's left
        {"caption", {36, 12, r - 122, 38}},   // between them, 2 pixels off each
    };
    for (const auto& p : places) EXPECT_EQ(Obj(p.name)->ObjectRect(), p.rect) << p.name;
    EXPECT_FALSE(Obj("traybutton")->Visible());  // not asked for
  };
  expectFrame("shown");
  SetWindowPos(form->WindowHandle(), nullptr, 100, 120, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
  hb->Run();
  expectFrame("moved and sized");
  // A new title shows on the top picture at once.
  const TBitmap before = border->Image(BT::spflTop)->Picture();
  form->SetCaption("Another title");
  hb->Run();
  const TBitmap& after = border->Image(BT::spflTop)->Picture();
  const TRect caption = Obj("caption")->ObjectRect();
  int changed = 0;
  for (int y = caption.Top; y < caption.Bottom; ++y)
    for (int x = caption.Left; x < caption.Right; ++x) changed += before.Pixel(x, y) != after.Pixel(x, y);
  EXPECT_GT(changed, 50);
}

// A skin change moves the frame between the form and the border windows, the caption
// buttons with it: window coordinates on the form's own frame, top-picture coordinates on a
// full border.
TEST_F(FullBorderTest, SkinChangesMoveTheFrameBetweenFormAndBorder) {
  const auto linen = velvora::test::GeneratedSkinsDir() / "linen/skin.ini";
  const auto full = velvora::test::GeneratedFullBorderSkinDir() / "fullborder/skin.ini";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    sd->LoadFromFile(linen.string());
    hb->Run();
    EXPECT_FALSE(v->FullLayeredBorder());
    TRect client;
    GetClientRect(form->WindowHandle(), client);
    EXPECT_EQ(client.Width(), 320 - 10);  // linen's 5-pixel sides
    // Linen's buttons end 6 pixels in from the window's right edge, in its caption row.
    EXPECT_EQ(Obj("closebutton")->ObjectRect(), (TRect{320 - 6 - 28, 5, 320 - 6, 25}));
    sd->LoadFromFile(full.string());
    hb->Run();
    EXPECT_TRUE(v->FullLayeredBorder());
    ASSERT_TRUE(border->Visible());
    GetClientRect(form->WindowHandle(), client);
    EXPECT_EQ(client.Width(), 320);
    EXPECT_EQ(Obj("closebutton")->ObjectRect(), (TRect{304, 13, 332, 33}));
  }
}

// The border follows the form's skin through the form: the skin data's options and the form's
// own, another skin data, and the skin data's end (the border must not keep the frame of a
// skin that is gone). One form, step by step.
TEST_F(FullBorderTest, TheBorderFollowsTheFormsSkinAndOptions) {
  auto* plain = new TspSkinData(form);
  plain->SetShowLayeredBorders(true);
  plain->LoadFromFile((velvora::test::GeneratedSkinsDir() / "linen/skin.ini").string());
  TspSkinData* const full = sd;
  // A bottom-aligned bar keeps to the client's bottom as the frame moves on and off the form.
  auto* bar = new TspSkinStatusBar(form);
  bar->SetParent(form);
  struct Step {
    const char* name;
    std::function<void()> act;
    bool shown;          // the border windows are on screen
    bool fullFrame;      // the form is all client area
    TspSkinData* frame;  // whose layer frame the border holds (null: none)
  };
  const Step steps[] = {
      {"the skin data's layered borders off", [&] { full->SetShowLayeredBorders(false); }, false,
       false, full},
      {"and on again", [&] { full->SetShowLayeredBorders(true); }, true, true, full},
      {"blur changed", [&] { full->SetAeroBlurEnabled(!full->AeroBlurEnabled()); }, true, true,
       full},
      {"the form refuses layered frames", [&] { v->SetAlwaysDisableLayeredFrames(true); }, false,
       false, full},
      {"and takes them again", [&] { v->SetAlwaysDisableLayeredFrames(false); }, true, true, full},
      {"the compositor ends: the frame is the form's", [&] { hb->SetCompositor(false); }, false,
       false, full},
      {"and starts again", [&] { hb->SetCompositor(true); }, true, true, full},
      {"another skin data, whose layer frame is not a full border",
       [&] { v->SetSkinData(plain); }, true, false, plain},
      {"the full skin again", [&] { v->SetSkinData(full); }, true, true, full},
      {"the skin data destroyed", [&] { delete full; }, false, false, nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    hb->Run();
    EXPECT_EQ(border->Visible(), step.shown);
    EXPECT_EQ(v->FullLayeredBorder(), step.fullFrame);
    EXPECT_EQ(border->Data(), step.frame ? &step.frame->Content().LayerFrame : nullptr);
    TRect client;
    GetClientRect(form->WindowHandle(), client);
    if (step.fullFrame) {
      EXPECT_EQ(client.Width(), FormRect().Width());
    } else if (v->SkinData()) {
      EXPECT_LT(client.Width(), FormRect().Width());
    }
    EXPECT_EQ(bar->Top() + bar->Height(), client.Bottom);
    EXPECT_EQ(bar->Width(), client.Width());
  }
  sd = nullptr;
}

// The size limits of an all-client form: the skin's minimum width, no frame height; the
// client limits are the window's.
TEST_F(FullBorderTest, SizeLimitsCountNoFrame) {
  EXPECT_EQ(v->GetMinWidth(), 200);  // the skin's FormMinWidth
  EXPECT_EQ(v->GetMinHeight(), 10);
  v->SetMinClientWidth(150);
  v->SetMinClientHeight(90);
  v->SetMaxClientWidth(500);
  v->SetMaxClientHeight(400);
  EXPECT_EQ(v->GetMinWidth(), 150);
  EXPECT_EQ(v->GetMinHeight(), 90);
  EXPECT_EQ(v->GetMaxWidth(), 500);
  EXPECT_EQ(v->GetMaxHeight(), 400);
  // Without the layered border the same skin has its frame on the form again.
  sd->SetShowLayeredBorders(false);
  hb->Run();
  EXPECT_FALSE(v->FullLayeredBorder());
  EXPECT_EQ(v->GetMinWidth(), 320 + 150 - 310);  // picture + client - ClRect width
  TRect client;
  GetClientRect(form->WindowHandle(), client);
  EXPECT_LT(client.Width(), FormRect().Width());
}

// What each border window answers where: objects first on the top window, then the sizing
// parts, then the rest of the visible frame (the caption bar); the shadow lets the pointer
// through.
TEST_F(FullBorderTest, BorderWindowsAnswerObjectsSizingPartsAndCaptionBar) {
  const TRect f = FormRect();  // (200, 150, 520, 390)
  const TPoint t = OnTop({0, 0});
  const struct {
    const char* what;
    BT window;
    TPoint at;
    LRESULT code;
    const char* active;  // the object the top window tracks there
  } cases[] = {
      {"close button", BT::spflTop, Centre("closebutton"), HTCLIENT, "closebutton"},
      {"caption", BT::spflTop, OnTop({100, 25}), HTCLIENT, "caption"},
      {"gap between two buttons", BT::spflTop, OnTop({320 + 12 - 89, 25}), HTCLIENT, ""},
      {"top edge above the caption", BT::spflTop, {f.Left + 150, t.Y + 9}, HTTOP, ""},
      {"top-left corner", BT::spflTop, {f.Left - 3, t.Y + 9}, HTTOPLEFT, ""},
      {"top-right corner", BT::spflTop, {f.Right + 2, t.Y + 9}, HTTOPRIGHT, ""},
      {"left edge beside the caption", BT::spflTop, {f.Left - 2, t.Y + 30}, HTLEFT, ""},
      {"shadow above the frame", BT::spflTop, {f.Left + 150, t.Y + 3}, HTTRANSPARENT, ""},
      {"left edge", BT::spflLeft, {f.Left - 3, f.Top + 100}, HTLEFT, ""},
      {"shadow left of it", BT::spflLeft, {f.Left - 9, f.Top + 100}, HTTRANSPARENT, ""},
      {"right edge", BT::spflRight, {f.Right + 3, f.Top + 100}, HTRIGHT, ""},
      {"bottom edge", BT::spflBottom, {f.Left + 100, f.Bottom + 2}, HTBOTTOM, ""},
      {"bottom-right corner", BT::spflBottom, {f.Right + 2, f.Bottom + 2}, HTBOTTOMRIGHT, ""},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(border->HitTestCode(k.window, k.at), k.code) << k.what;
    EXPECT_EQ(ActiveName(), k.active) << k.what;
  }
  // An inactive form tracks nothing, but its caption bar still takes the click that activates it.
  TForm* other = new TForm(&Application());
  other->SetBounds(700, 500, 100, 100);
  other->Show();
  SetActiveWindow(other->WindowHandle());
  hb->Run();
  EXPECT_EQ(border->HitTestCode(BT::spflTop, Centre("closebutton")), HTCLIENT);
  EXPECT_EQ(v->ActiveObject(), -1);
  // Shown again behind the active form, it stays inactive; a click on its caption bar
  // activates it.
  form->Hide();
  hb->Run();
  ShowWindow(form->WindowHandle(), SW_SHOWNOACTIVATE);
  hb->Run();
  ASSERT_TRUE(border->Visible());
  EXPECT_FALSE(border->Active());
  EXPECT_FALSE(v->FormActive());
  hb->Click(OnTop({150, 25}).X, OnTop({150, 25}).Y);
  hb->Run();
  EXPECT_TRUE(v->FormActive());
  EXPECT_TRUE(border->Active());
}

// The pointer over the top window: the object under it is hot (its enter and leave events,
// its hint), also after moving on to the next one; leaving the window cools it.
TEST_F(FullBorderTest, TopWindowTracksThePointer) {
  std::vector<std::string> events;
  v->OnMouseEnterEvent = [&](const std::string& n) { events.push_back("enter " + n); };
  v->OnMouseLeaveEvent = [&](const std::string& n) { events.push_back("leave " + n); };
  const struct {
    const char* where;
    TPoint at;
    const char* active;
    std::vector<std::string> events;
  } steps[] = {
      {"close", Centre("closebutton"), "closebutton", {"enter closebutton"}},
      {"maximize", Centre("maxbutton"), "maxbutton", {"leave closebutton", "enter maxbutton"}},
      {"caption", OnTop({100, 25}), "caption", {"leave maxbutton", "enter caption"}},
      {"client area", {300, 300}, "", {"leave caption"}},
  };
  for (const auto& s : steps) {
    events.clear();
    MoveTo(s.at);
    hb->Advance(600);  // the top window's pointer check
    EXPECT_EQ(ActiveName(), s.active) << s.where;
    EXPECT_EQ(events, s.events) << s.where;
  }
  EXPECT_FALSE(Obj("maxbutton")->Active());
  EXPECT_EQ(hint.shown, (std::vector<std::string>{"Close", "Maximize"}));
}

// Pressing and releasing caption buttons on the top window runs their commands; a release
// off the button runs nothing.
TEST_F(FullBorderTest, CaptionButtonsRunTheirCommandsOnRelease) {
  Drag(Centre("maxbutton"), {0, 0});
  EXPECT_TRUE(v->IsMaximized());
  // Maximized, the frame stays on screen: the form fills the work area less the frame.
  EXPECT_EQ(FormRect(), (TRect{4, 70, 1020, 764}));
  EXPECT_EQ(WindowRect(BT::spflTop).Top, 70 - kClTop);
  Drag(Centre("maxbutton"), {0, 0});
  EXPECT_FALSE(v->IsMaximized());
  EXPECT_EQ(FormRect(), (TRect{200, 150, 520, 390}));

  Drag(Centre("rollupbutton"), {0, 0});
  EXPECT_TRUE(v->RollUpState());
  // Rolled up, the caption bar shows alone: the bottom window follows the top one at once.
  EXPECT_EQ(FormRect().Height(), v->GetMinHeight());
  EXPECT_EQ(WindowRect(BT::spflBottom).Top, WindowRect(BT::spflTop).Bottom);
  Screen("rolled-up");
  Drag(Centre("rollupbutton"), {0, 0});
  EXPECT_FALSE(v->RollUpState());
  EXPECT_EQ(FormRect(), (TRect{200, 150, 520, 390}));

  // Minimized in place (a form that is not the main form): parked with its visible frame in
  // the work area's bottom-left corner, the caption bar alone.
  Drag(Centre("minbutton"), {0, 0});
  ASSERT_TRUE(v->IsMinimized());
  EXPECT_EQ(WindowRect(BT::spflTop).Left + 8, 0);
  EXPECT_EQ(WindowRect(BT::spflBottom).Bottom - 8, 768);
  Screen("parked");
  Drag(Centre("minbutton"), {0, 0});
  EXPECT_FALSE(v->IsMinimized());
  EXPECT_EQ(FormRect(), (TRect{200, 150, 520, 390}));

  // Pressed, then released elsewhere: the close button comes up and the form stays.
  Drag(Centre("closebutton"), {0, 60});
  EXPECT_TRUE(form->Visible());
  auto* close = static_cast<TspSkinStdButtonObject*>(Obj("closebutton"));
  EXPECT_FALSE(close->Down());
  Drag(Centre("closebutton"), {0, 0});
  EXPECT_FALSE(IsWindowVisible(form->WindowHandle()));
}

// The caption bar moves the form in the core's move loop; released with the visible frame
// above the work area (which starts at y = 40) it maximizes.
TEST_F(FullBorderTest, CaptionDragMovesAndMaximizesAboveTheWorkArea) {
  const struct {
    const char* what;
    TPoint by;
    bool maximized;
    TRect after;  // when not maximized
  } cases[] = {
      {"sideways and down", {50, 30}, false, {250, 180, 570, 420}},
      {"frame top stays in the work area", {0, -80}, false, {200, 70, 520, 310}},
      {"frame top above the work area", {0, -100}, true, {}},
  };
  for (const auto& k : cases) {
    SetWindowPos(form->WindowHandle(), nullptr, 200, 150, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE);
    hb->Run();
    Drag(OnTop({100, 25}), k.by);
    EXPECT_EQ(v->IsMaximized(), k.maximized) << k.what;
    if (!k.maximized) {
      EXPECT_EQ(FormRect(), k.after) << k.what;
      EXPECT_EQ(WindowRect(BT::spflTop).Left, k.after.Left - kClLeft) << k.what;
    }
  }
  ASSERT_TRUE(v->IsMaximized());
  const TRect maxRect = FormRect();
  // Magnetic: the visible frame, not the form, snaps to the work area's edge.
  v->SetWindowState(wsNormal);
  v->SetMagnetic(true);
  SetWindowPos(form->WindowHandle(), nullptr, 200, 150, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE);
  hb->Run();
  Drag(OnTop({100, 25}), {-192, 0});  // the frame's left would be at 4
  EXPECT_EQ(FormRect().Left, 4);
  EXPECT_EQ(WindowRect(BT::spflTop).Left + 8, 0);  // the frame's edge, 8 into the picture
  v->SetMagnetic(false);
  v->SetWindowState(wsMaximized);
  // Maximized: dragging up or sideways changes nothing ...
  Drag(OnTop({300, 25}), {-40, -5});
  EXPECT_TRUE(v->IsMaximized());
  EXPECT_EQ(FormRect(), maxRect);
  // ... dragging down restores the normal size centred on the pointer.
  const TPoint press = OnTop({300, 25});
  Drag(press, {0, 20});
  EXPECT_FALSE(v->IsMaximized());
  const TRect r = FormRect();
  EXPECT_EQ(r.Width(), 320);
  EXPECT_EQ(r.Height(), 240);
  EXPECT_EQ(r.Left, press.X - 160);
}

// A right click on the caption bar opens the system menu at the pointer; on a button it does
// not.
TEST_F(FullBorderTest, RightClickOnTheCaptionBarOpensTheSystemMenu) {
  const struct {
    const char* where;
    TPoint at;
    bool opens;
  } cases[] = {
      {"caption", OnTop({150, 25}), true},
      {"caption bar between two buttons", OnTop({320 + 12 - 89, 25}), true},
      {"minimize button", Centre("minbutton"), false},
  };
  for (const auto& k : cases) {
    MoveTo(k.at);
    hb->MouseDown(TMouseButton::Right);
    hb->MouseUp(TMouseButton::Right);
    hb->Run();
    TspSkinMenu* menu = v->HostSkinMenu();
    const bool open = menu && menu->Visible();
    EXPECT_EQ(open, k.opens) << k.where;
    if (open) {
      ASSERT_NE(menu->PopupWindow(0), nullptr);
      EXPECT_EQ((TPoint{menu->PopupWindow(0)->Left(), menu->PopupWindow(0)->Top()}), k.at) << k.where;
      menu->Hide();
      hb->Run();
    }
    hb->Advance(1000);
  }
}

// A press on the frame ends what the focused control has open (its cancel mode).
TEST_F(FullBorderTest, PressOnTheFrameCancelsTheFocusedControlsMode) {
  struct Recorder : TCustomControl {
    using TCustomControl::TCustomControl;
    int cancels = 0;
    void WndProc(TMessage& m) override {
      if (m.Msg == CM_CANCELMODE) ++cancels;
      TCustomControl::WndProc(m);
    }
  };
  auto* edit = new Recorder(form);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 100, 20);
  edit->SetFocus();
  hb->Run();
  ASSERT_EQ(form->ActiveControl(), edit);
  Drag(Centre("rollupbutton"), {0, 40});  // released off the button: nothing else happens
  EXPECT_EQ(edit->cancels, 1);
  EXPECT_FALSE(v->RollUpState());
}

// A double click on the caption bar maximizes and restores; on a caption button it is two
// clicks of that button.
TEST_F(FullBorderTest, DoubleClickOnTheCaption) {
  const TPoint at = OnTop({100, 25});
  auto doubleClick = [&](TPoint p) {
    MoveTo(p);
    for (int i = 0; i < 2; ++i) {
      hb->MouseDown();
      hb->MouseUp();
      hb->Run();
    }
    hb->Advance(1000);
  };
  doubleClick(at);
  EXPECT_TRUE(v->IsMaximized());
  doubleClick(OnTop({100, 25}));
  EXPECT_FALSE(v->IsMaximized());
  doubleClick(Centre("rollupbutton"));
  EXPECT_FALSE(v->RollUpState());  // rolled up and down again
}

// The border windows size the form by their edges, within the form's limits.
TEST_F(FullBorderTest, BorderWindowsSizeTheForm) {
  const struct {
    const char* what;
    TPoint at;
    TPoint by;
    TRect after;
  } cases[] = {
      {"right edge out", {522, 300}, {40, 0}, {200, 150, 560, 390}},
      {"bottom edge out", {300, 392}, {0, 25}, {200, 150, 520, 415}},
      {"left edge in, held at the minimum width", {197, 300}, {200, 0}, {320, 150, 520, 390}},
      {"top edge up", {300, 121}, {0, -20}, {200, 130, 520, 390}},
  };
  for (const auto& k : cases) {
    SetWindowPos(form->WindowHandle(), nullptr, 200, 150, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE);
    hb->Run();
    Drag(k.at, k.by);
    EXPECT_EQ(FormRect(), k.after) << k.what;
  }
}

// The caption menu button: at the caption's left when the form asks for it, drawn from its
// alpha images with the form's text, opening the form's menu button menu.
TEST_F(FullBorderTest, CaptionMenuButtonDrawsAndOpensItsMenu) {
  auto* popup = new TPopupMenu(form);
  auto* item = new TMenuItem(popup);
  item->SetCaption("Open");
  popup->Items().Add(item);
  TMenuItem* opened = nullptr;
  v->SetMenuPopup([&](TMenuItem* items, const TRect&, bool) { opened = items; });
  const TBitmap before = border->Image(BT::spflTop)->Picture();
  v->SetMenuButtonVisible(true);
  v->SetMenuButtonCaption("File");
  v->SetMenuButtonPopupMenu(popup);
  v->CheckCaptionButtons();
  hb->Run();
  TspActiveSkinObject* button = Obj("captionmenubutton");
  ASSERT_TRUE(button->Visible());
  // Caption left 36, + 5; 70 wide (MenuButtonWidth); the skin's row 4 below the frame's top.
  EXPECT_EQ(button->ObjectRect(), (TRect{41, 12, 111, 34}));
  EXPECT_EQ(Obj("caption")->ObjectRect().Left, 116);
  const TBitmap after = border->Image(BT::spflTop)->Picture();
  Screen("menubutton");
  // The button's face and text are on the top picture.
  int changed = 0;
  for (int y = 14; y < 32; ++y)
    for (int x = 50; x < 100; ++x) changed += before.Pixel(x, y) != after.Pixel(x, y);
  EXPECT_GT(changed, 40);
  Drag(Centre("captionmenubutton"), {0, 0});
  EXPECT_EQ(opened, &popup->Items());

  // With an image: a 10 x 10 green square left of the text, the pair centred.
  auto* images = new TImageList(form);
  images->SetSize(10, 10);
  TBitmap square(10, 10, TPixelFormat::pf24bit);
  square.Fill(0xFF00C000u);
  images->Add(square);
  v->SetMenuButtonImageList(images);
  v->SetMenuButtonImageIndex(0);
  v->UpDateFormNC();
  hb->Run();
  const TBitmap& withImage = border->Image(BT::spflTop)->Picture();
  int green = 0, left = 1000;
  for (int y = 12; y < 34; ++y)
    for (int x = 41; x < 111; ++x)
      if (withImage.Pixel(x, y) == 0xFF00C000u) {
        ++green;
        left = std::min(left, x);
      }
  EXPECT_EQ(green, 100);
  EXPECT_LT(left, 76 - 10);  // left of the button's middle
  Screen("menubutton-image");
}

// A handler run by a press or a release on the top window may change the skin (the objects
// are rebuilt under the press) or free the form: the press goes no further and nothing of the
// old objects, the border or the form is touched afterwards.
TEST_F(FullBorderTest, HandlersOfTopWindowPressesMayRebuildOrFreeTheForm) {
  const std::string skin =
      (velvora::test::GeneratedFullBorderSkinDir() / "fullborder/skin.ini").string();
  enum class When { Press, Release };
  enum class What { ChangeSkin, FreeForm };
  const struct {
    const char* name;
    When when;
    What what;
  } cases[] = {
      {"skin changed by the press", When::Press, What::ChangeSkin},
      {"skin changed by the release", When::Release, What::ChangeSkin},
      {"form freed by the press", When::Press, What::FreeForm},
      {"form freed by the release", When::Release, What::FreeForm},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!form) MakeForm();
    const HWND handle = form->WindowHandle();
    auto act = [this, what = c.what, skin, f = form] {
      if (what == What::ChangeSkin) {
        sd->LoadFromFile(skin);
      } else {
        f->Release();
        Application().ProcessMessages();
      }
    };
    v->OnMouseDownEvent = [act, when = c.when](const std::string&, int, int, const TRect&,
                                               TMouseButton) {
      if (when == When::Press) act();
    };
    v->OnMouseUpEvent = [act, when = c.when](const std::string&, int, int, const TRect&,
                                             TMouseButton) {
      if (when == When::Release) act();
    };
    Drag(Centre("closebutton"), {0, 0});
    if (c.what == What::FreeForm) {
      EXPECT_FALSE(IsWindow(handle));
      form = nullptr;
      continue;
    }
    // The close button's press or release went with the old objects: the form stays.
    EXPECT_TRUE(IsWindowVisible(handle));
    EXPECT_EQ(v->MouseCaptureObject(), -1);
    EXPECT_EQ(GetCapture(), nullptr);
    v->OnMouseDownEvent = nullptr;
    v->OnMouseUpEvent = nullptr;
  }
}

// Looks: the composed screen with the frame active, with the close button hot, and inactive.
TEST_F(FullBorderTest, SnapshotsOfTheComposedScreen) {
  const TPoint c = Centre("closebutton");
  const TBitmap active = Screen("active");
  MoveTo(c);
  const TBitmap hot = Screen("close-hot");
  // The hot close button is red; the plain one is not.
  auto red = [](uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > g + 60 && r > b + 60;
  };
  EXPECT_FALSE(red(active.Pixel(c.X - 8, c.Y)));
  EXPECT_TRUE(red(hot.Pixel(c.X - 8, c.Y)));
  // The caption text is on the top window: pixels of its row differ from the bar's shade left
  // of it (the shade changes from row to row only).
  const TPoint text = OnTop({Obj("caption")->ObjectRect().Left + 6, 25});
  int ink = 0;
  for (int y = text.Y - 6; y < text.Y + 6; ++y)
    for (int x = text.X; x < text.X + 60; ++x) ink += active.Pixel(x, y) != active.Pixel(text.X - 4, y);
  EXPECT_GT(ink, 30);
  MoveTo({600, 600});
  TForm* other = new TForm(&Application());
  other->SetBounds(700, 500, 100, 100);
  other->Show();
  SetActiveWindow(other->WindowHandle());
  hb->Run();
  const TBitmap inactive = Screen("inactive");
  // The caption bar and the buttons take the inactive shade alike (the buttons their inactive
  // alpha images).
  const TPoint bar = OnTop({200, 14}), button = OnTop({Obj("rollupbutton")->ObjectRect().Left + 3, 14});
  EXPECT_NE(inactive.Pixel(bar.X, bar.Y), active.Pixel(bar.X, bar.Y));
  EXPECT_EQ(inactive.Pixel(button.X, button.Y), inactive.Pixel(bar.X, bar.Y));
}

}  // namespace
