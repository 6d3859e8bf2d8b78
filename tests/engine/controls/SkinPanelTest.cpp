// Skinned containers on the headless core: rolling a panel up and down, the checked panel and
// its children, the status bar's size grip (its hit test and a drag that sizes the form within
// its limits), the tool bar's centring and the panels' looks on Linen and Graphite.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/SkinButton.h"
#include "engine/controls/SkinPanel.h"
#include "engine/controls/SkinSpeedButton.h"
#include "engine/controls/SkinStatusBar.h"
#include "engine/form/Velvora.h"
#include "platform/win/WinApi.h"
#include "tests/engine/controls/ControlsWorld.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

// The fixture gives each test a 420 by 320 form. Helpers create a panel or a 60 by 24 button
// inside a parent, and click a control's client point before running pending work.
class PanelTest : public velvora::test::ControlsWorld {
 protected:
  void SetUp() override {
    ControlsWorld::SetUp();
    MakeForm(420, 320, "panel");
  }
  template <class T = TspSkinPanel>
  T* NewPanel(int x, int y, int w, int h, TWinControl* parent = nullptr) {
    auto* p = new T(form);
    p->SetParent(parent ? parent : form);
    p->SetBounds(x, y, w, h);
    return p;
  }
  TspSkinButton* NewChild(TWinControl* parent, int x, int y) {
    auto* b = new TspSkinButton(form);
    b->SetParent(parent);
    b->SetBounds(x, y, 60, 24);
    return b;
  }
  void ClickAt(TControl* c, TPoint p) {
    MoveTo(c, p);
    hb->MouseDown();
    hb->MouseUp();
    hb->Run();
  }
};

// A click on the caption bar rolls the panel up and a second click rolls it back. Unskinned, the
// rolled height is 23; with linen it is 200 less the skin client height, so a 170-pixel client
// area would leave 30.
TEST_F(PanelTest, RollsUpToItsCaptionBarAndBack) {
  // Without a record the bar is DefaultCaptionHeight high and the rolled panel one more.
  struct Case {
    const char* skin;
    int rolled;  // -1: the height less the skin client height
  } cases[] = {{nullptr, 23}, {"linen", -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.skin ? k.skin : "no skin");
    TspSkinPanel* p = NewPanel(10, 10, 200, 200);
    if (k.skin) p->SetSkinData(LoadSkin(k.skin));
    p->SetCaptionMode(true);
    p->SetRollUpMode(true);
    // Limits are set before rolling, so the test can see them cleared while rolled and restored
    // afterwards.
    p->SetConstraints({0, 120, 0, 300});
    TspSkinButton* shown = NewChild(p, 10, 40);
    TspSkinButton* hidden = NewChild(p, 10, 80);
    hidden->SetVisible(false);
    int changes = 0;
    p->OnChangeRollUpState = [&](TObject*) { ++changes; };
    Show();
    // The client height is read while the panel is still at its full 200.
    const int clientHeight = p->GetSkinClientRect().Height();
    // The click height comes from CaptionBarRect, so it lands in the bar on either look.
    ClickAt(p, {50, p->CaptionBarRect().Top + 5});
    EXPECT_TRUE(p->RollUpState());
    EXPECT_EQ(p->Height(), k.rolled < 0 ? 200 - clientHeight : k.rolled);
    // RealHeight holds the unrolled height while rolled and reads -1 once unrolled.
    EXPECT_EQ(p->RealHeight(), 200);
    EXPECT_EQ(p->Constraints(), TSizeConstraints{}) << "the limits are put aside while rolled up";
    EXPECT_FALSE(shown->Visible());
    Shot(std::string("rolled-") + (k.skin ? k.skin : "plain"));
    ClickAt(p, {50, p->CaptionBarRect().Top + 5});
    EXPECT_FALSE(p->RollUpState());
    EXPECT_EQ(p->Height(), 200);
    EXPECT_EQ(p->RealHeight(), -1);
    EXPECT_EQ(p->Constraints(), (TSizeConstraints{0, 120, 0, 300}));
    EXPECT_TRUE(shown->Visible());
    EXPECT_FALSE(hidden->Visible()) << "a child hidden before stays hidden";
    // OnChangeRollUpState fires once for rolling up and once for rolling down.
    EXPECT_EQ(changes, 2);
    delete p;
  }
}

// Without RollUpMode, a caption click does not roll the panel, and SetRollUpState(true) leaves the
// state false and the height at 200.
TEST_F(PanelTest, RollUpStateWithoutRollUpModeOnlyClearsTheState) {
  TspSkinPanel* p = NewPanel(10, 10, 200, 200);
  p->SetCaptionMode(true);
  Show();
  ClickAt(p, {50, 8});
  p->SetRollUpState(true);
  EXPECT_FALSE(p->RollUpState());
  EXPECT_EQ(p->Height(), 200);
}

// The steps act in turn on one panel that starts checked, and each caption click toggles Checked.
// With AutoEnabledControls, the children follow Checked. Once it is off, they keep their last
// state, enabled, even when the panel is unchecked.
TEST_F(PanelTest, CheckedPanelEnablesItsChildrenWithItsCheckBox) {
  TspSkinPanel* p = NewPanel(10, 10, 220, 120);
  p->SetCaption("Options");
  p->SetCaptionMode(true);
  p->SetCheckedMode(true);
  p->SetChecked(true);
  std::vector<TControl*> children{NewChild(p, 10, 40), NewChild(p, 80, 40)};
  int events = 0;
  p->OnChecked = [&](TObject*) { ++events; };
  Show();
  const struct {
    bool autoEnabled;
    bool checkedAfterClick;
    bool childrenEnabled;
  } steps[] = {{true, false, false}, {true, true, true}, {false, false, true}};
  for (const auto& s : steps) {
    p->SetAutoEnabledControls(s.autoEnabled);
    ClickAt(p, {30, 8});
    EXPECT_EQ(p->Checked(), s.checkedAfterClick);
    for (TControl* c : children) EXPECT_EQ(c->Enabled(), s.childrenEnabled);
  }
  // OnChecked fires once per toggle: three clicks, three events.
  EXPECT_EQ(events, 3);
  ClickAt(p, {30, 60});  // the client area is no caption bar
  // Checked stays false from the last step, because a click below the bar does not toggle.
  EXPECT_FALSE(p->Checked());
  Shot("checked-plain");
}

// The form becomes sizeable with limits, and a status bar with a size grip is added for every
// test. HitTest sends WM_NCHITTEST with screen coordinates packed into the lParam, as that message
// expects.
class StatusBarTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    form->SetBorderStyle(bsSizeable);
    form->SetConstraints({300, 200, 520, 400});
    bar = new TspSkinStatusBar(form);
    bar->SetParent(form);
    bar->SetSizeGrip(true);
  }
  int HitTest(TPoint p) {
    const TPoint s = bar->ClientToScreen(p);
    return int(SendMessage(bar->WindowHandle(), WM_NCHITTEST, 0, MAKELPARAM(s.X, s.Y)));
  }
  TspSkinStatusBar* bar = nullptr;
};

// On each look, the bar is bottom-aligned and 21 high, and its grip reaches within 2 pixels of the
// right edge. The grip's centre answers HTBOTTOMRIGHT only while both SizeGrip and ShowGrip are
// on; otherwise it answers HTCLIENT, as does a point away from the grip.
TEST_F(StatusBarTest, TheGripAnswersAsTheBottomRightEdge) {
  for (const char* skin : {"", "linen", "graphite"}) {
    SCOPED_TRACE(skin);
    bar->SetSkinData(*skin ? LoadSkin(skin) : nullptr);
    Show();
    ASSERT_EQ(bar->Align(), alBottom);
    ASSERT_EQ(bar->Height(), 21);
    const TRect g = bar->GripRect();
    ASSERT_FALSE(g.IsEmpty());
    EXPECT_GE(g.Right, bar->Width() - 2);
    const struct {
      TPoint at;
      bool sizeGrip, showGrip;
      int hit;
    } cases[] = {
        {{g.Left + g.Width() / 2, g.Top + g.Height() / 2}, true, true, HTBOTTOMRIGHT},
        {{g.Left + g.Width() / 2, g.Top + g.Height() / 2}, false, true, HTCLIENT},
        {{g.Left + g.Width() / 2, g.Top + g.Height() / 2}, true, false, HTCLIENT},
        {{10, 10}, true, true, HTCLIENT},
    };
    for (const auto& k : cases) {
      bar->SetSizeGrip(k.sizeGrip);
      bar->SetShowGrip(k.showGrip);
      EXPECT_EQ(HitTest(k.at), k.hit) << k.at.X << "," << k.at.Y;
    }
    // Both flags are restored, so the screenshot shows the grip and the next look starts from the
    // same state.
    bar->SetSizeGrip(true);
    bar->SetShowGrip(true);
    Shot(std::string("statusbar-") + (*skin ? skin : "plain"));
  }
}

// Each drag starts from a 420 by 320 form and resizes it by the drag distance within the form's
// limits. +40,+30 gives 460 by 350, +200,+200 stops at the 520 by 400 maximum, and -400,-400 stops
// at the 300 by 200 minimum.
TEST_F(StatusBarTest, ADragOnTheGripSizesTheFormWithinItsLimits) {
  bar->SetSkinData(LoadSkin("linen"));
  Show();
  const TRect g = bar->GripRect();
  const TPoint at{g.Left + g.Width() / 2, g.Top + g.Height() / 2};
  const struct {
    int dx, dy;
    int width, height;
  } drags[] = {{40, 30, 460, 350}, {200, 200, 520, 400}, {-400, -400, 300, 200}};
  for (const auto& d : drags) {
    form->SetBounds(100, 80, 420, 320);
    hb->Advance(1000);  // no double click
    const TPoint s = bar->ClientToScreen(at);
    hb->MouseMove(s.X, s.Y);
    hb->MouseDown();
    // The pointer moves in two steps, halfway and then fully, while the button is held.
    hb->MouseMove(s.X + d.dx / 2, s.Y + d.dy / 2);
    hb->MouseMove(s.X + d.dx, s.Y + d.dy);
    hb->MouseUp();
    hb->Run();
    EXPECT_EQ(form->Width(), d.width);
    EXPECT_EQ(form->Height(), d.height);
    EXPECT_EQ(bar->Height(), 21) << "the bar itself keeps its height";
    // After every resize, the bar keeps its height of 21 and its bottom edge stays on the form's
    // client bottom.
    EXPECT_EQ(bar->Top() + bar->Height(), form->ClientHeight()) << "and stays at the bottom";
  }
}

// On a borderless form skinned by TspVelvora, maximizing hides the grip and empties GripRect, and
// restoring shows the grip again. Each state change is checked only after hb->Run().
TEST_F(StatusBarTest, ASkinnedFormHidesTheGripWhileMaximized) {
  form->SetBorderStyle(bsNone);
  auto* skin = new TspVelvora(form);
  skin->SetSkinData(LoadSkin("linen"));
  skin->SetStatusBar(bar);
  Show();
  EXPECT_TRUE(bar->ShowGrip());
  skin->SetWindowState(wsMaximized);
  hb->Run();
  EXPECT_FALSE(bar->ShowGrip());
  EXPECT_TRUE(bar->GripRect().IsEmpty());
  skin->SetWindowState(wsNormal);
  hb->Run();
  EXPECT_TRUE(bar->ShowGrip());
}

TEST_F(PanelTest, AToolBarCentresItsSkinnedControls) {
  auto* bar = NewPanel<TspSkinToolBar>(10, 10, 300, 32);
  auto* tool = new TspSkinSpeedButton(form);
  tool->SetParent(bar);
  tool->SetBounds(4, 2, 25, 20);
  // Before AdjustControls is on, the button keeps the top it was given.
  EXPECT_EQ(tool->Top(), 2);
  bar->SetAdjustControls(true);
  // The plain look's client area runs from 1 to 31: 1 + 15 - 10.
  EXPECT_EQ(tool->Top(), 6);
  tool->SetBounds(40, 0, 25, 20);
  // A button moved after AdjustControls is centred again, whatever top it asks for.
  EXPECT_EQ(tool->Top(), 6);
}

// A blended panel at alpha 255 must match the unblended one pixel for pixel at two corners, the
// left edge and the centre.
TEST_F(PanelTest, AnOpaqueBlendedPanelShowsItsSkinAsTheDirectPathDoes) {
  TspSkinData* sd = LoadSkin("linen");
  TspSkinPanel* direct = NewPanel(10, 10, 180, 120);
  TspSkinPanel* blended = NewPanel(200, 10, 180, 120);
  blended->SetAlphaBlend(true);
  blended->SetAlphaBlendValue(255);
  for (TspSkinPanel* p : {direct, blended}) p->SetSkinData(sd);
  Show();
  for (TPoint at : {TPoint{0, 0}, TPoint{1, 60}, TPoint{90, 60}, TPoint{179, 119}})
    EXPECT_EQ(ScreenPixel(blended, at), ScreenPixel(direct, at)) << at.X << "," << at.Y;
}

// Every panel type is built on each look. The paint panel's handler records the rectangle it
// receives and fills a 20 by 20 square of colour 0x0000FF, 4 pixels in from that rectangle's
// corner.
TEST_F(PanelTest, PanelsOnEverySkin) {
  for (const char* skin : {"", "linen", "graphite"}) {
    SCOPED_TRACE(skin);
    TspSkinData* sd = *skin ? LoadSkin(skin) : nullptr;
    auto* plain = NewPanel(10, 10, 180, 120);
    plain->SetCaption("Panel");
    auto* group = NewPanel<TspSkinGroupBox>(200, 10, 200, 120);
    group->SetCaption("Group box");
    auto* checked = NewPanel(10, 140, 180, 100);
    checked->SetCaption("Checked");
    checked->SetCaptionMode(true);
    checked->SetCheckedMode(true);
    checked->SetChecked(true);
    // The button in the checked panel is client-aligned, so its bounds show where the panel's skin
    // client area lies.
    NewChild(checked, 10, 10)->SetAlign(alClient);
    auto* painted = NewPanel<TspSkinPaintPanel>(200, 140, 200, 100);
    painted->SetSkinDataName("displaypanel");
    TRect seen;
    painted->OnPanelPaint = [&](TCanvas& c, const TRect& r) {
      seen = r;
      c.Brush().SetColor(0x0000FF);
      c.FillRect(TRect{r.Left + 4, r.Top + 4, r.Left + 24, r.Top + 24});
    };
    for (TspSkinPanel* p : {plain, static_cast<TspSkinPanel*>(group), checked, static_cast<TspSkinPanel*>(painted)})
      p->SetSkinData(sd);
    Show();
    // The point 10 pixels in from the rectangle's corner lies within the square the handler drew.
    EXPECT_EQ(ScreenPixel(painted, {seen.Left + 10, seen.Top + 10}), TColor(0x0000FF));
    // The rectangle handed to OnPanelPaint is exactly the panel's skin client rectangle.
    EXPECT_EQ(seen, painted->GetSkinClientRect());
    // Aligned children fill the skin client rectangle.
    EXPECT_EQ(checked->ControlList()[0]->BoundsRect(), checked->GetSkinClientRect());
    Shot(std::string("panels-") + (*skin ? skin : "plain"));
    for (TspSkinPanel* p : {plain, static_cast<TspSkinPanel*>(group), checked, static_cast<TspSkinPanel*>(painted)})
      delete p;
  }
}

}  // namespace
