// Skin changes that meet a control in the middle of something: a new skin loaded while the
// pointer is over a control or holds it pressed (repeat and morph timers running, a drag under
// way), and a skin data destroyed under controls that then show their plain look.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/controls/SkinButton.h"
#include "engine/controls/SkinCheckRadioBox.h"
#include "engine/controls/SkinEdit.h"
#include "engine/controls/SkinGauge.h"
#include "engine/controls/SkinPanel.h"
#include "engine/controls/SkinScrollBar.h"
#include "engine/controls/SkinSpinEdit.h"
#include "engine/controls/SkinTrackBar.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"
#include "tests/engine/controls/ControlsWorld.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

// Public: the tables' makers take the fixture as a parameter.
class SkinChangeTest : public velvora::test::ControlsWorld {
 public:
  void SetUp() override {
    ControlsWorld::SetUp();
    MakeForm(320, 200, "skin-change");
    sd = LoadSkin("linen");
  }
  template <class T>
  T* Place(int x, int y, int w, int h) {
    auto* c = new T(form);
    c->SetParent(form);
    c->SetSkinData(sd);
    c->SetBounds(x, y, w, h);
    return c;
  }
  TspSkinData* sd = nullptr;
};

// Each control is hot or held pressed (timers running) when Graphite replaces Linen in its
// skin data; it re-skins, and the press goes on to its release without touching the old skin
// (the sanitizer build is where a stale record or picture shows).
TEST_F(SkinChangeTest, LoadingASkinUnderAHotOrPressedControl) {
  auto edit = [](SkinChangeTest& t, TPoint& p) -> TControl* {
    auto* e = t.Place<TspSkinEdit>(10, 10, 150, 20);
    e->SetText("some text");
    p = {20, 8};
    return e;
  };
  const struct {
    const char* what;
    bool press;
    std::function<TControl*(SkinChangeTest&, TPoint&)> make;
  } cases[] = {
      {"button hot", false,
       [](SkinChangeTest& t, TPoint& p) {
         auto* b = t.Place<TspSkinButton>(10, 10, 90, 24);
         p = {45, 12};
         return b;
       }},
      {"button pressed, repeating", true,
       [](SkinChangeTest& t, TPoint& p) {
         auto* b = t.Place<TspSkinButton>(10, 10, 90, 24);
         b->SetRepeatMode(true);
         p = {45, 12};
         return b;
       }},
      {"track bar thumb dragged", true,
       [](SkinChangeTest& t, TPoint& p) {
         auto* b = t.Place<TspSkinTrackBar>(10, 10, 150, 24);
         const TRect th = b->ThumbPlace().Thumb;
         p = {(th.Left + th.Right) / 2, (th.Top + th.Bottom) / 2};
         return b;
       }},
      {"scroll bar arrow held", true,
       [](SkinChangeTest& t, TPoint& p) {
         auto* b = t.Place<TspSkinScrollBar>(10, 10, 150, 17);
         b->SetMax(100);
         p = {4, 8};
         return b;
       }},
      {"spin edit button held", true,
       [](SkinChangeTest& t, TPoint& p) {
         auto* b = t.Place<TspSkinSpinEdit>(10, 10, 120, 20);
         b->SetMaxValue(1000);
         const TRect r = b->Buttons().Rect(0);
         p = {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
         return b;
       }},
      {"edit hot", false, edit},
      {"edit pressed, selecting", true, edit},
      {"check box pressed, morphing", true,
       [](SkinChangeTest& t, TPoint& p) {
         auto* c = t.Place<TspSkinCheckRadioBox>(10, 10, 120, 20);
         c->SetCaption("Check");
         p = {8, 10};
         return c;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sd->LoadFromFile(SkinFile("linen"));
    TPoint p;
    TControl* control = c.make(*this, p);
    Show();
    MoveTo(control, p);
    hb->Advance(120);
    if (c.press) {
      hb->MouseDown();
      hb->Advance(600);  // past the first repeat delay
    }
    sd->LoadFromFile(SkinFile("graphite"));
    hb->Advance(300);
    MoveTo(control, {p.X + 3, p.Y});
    if (c.press) hb->MouseUp();
    hb->Advance(300);
    auto* skinned = dynamic_cast<IspSkinControl*>(control);
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->SkinData(), sd);
    Shot(std::string("graphite-") + std::to_string(&c - cases));
    MoveTo(form, {315, 195});
    delete control;
    hb->Run();
  }
}

// A skin data destroyed under custom controls: no "after" follows, so each repaints at once in
// its plain look instead of keeping the destroyed skin's pixels on screen.
TEST_F(SkinChangeTest, ASkinDataDestroyedLeavesThePlainLookOnScreen) {
  const struct {
    const char* what;
    std::function<TspSkinCustomControl*(SkinChangeTest&)> make;
    TPoint at;
    TColor plain;
  } cases[] = {
      {"panel", [](SkinChangeTest& t) { return t.Place<TspSkinPanel>(10, 10, 150, 80); }, {75, 40},
       clBtnFace},
      {"gauge", [](SkinChangeTest& t) { return t.Place<TspSkinGauge>(10, 10, 150, 20); }, {75, 8},
       clWindow},
      {"track-bar", [](SkinChangeTest& t) { return t.Place<TspSkinTrackBar>(10, 10, 150, 24); }, {2, 2},
       clBtnFace},
      {"scroll-bar", [](SkinChangeTest& t) { return t.Place<TspSkinScrollBar>(10, 10, 150, 17); }, {75, 8},
       clBtnFace},
      {"check-box", [](SkinChangeTest& t) { return t.Place<TspSkinCheckRadioBox>(10, 10, 120, 20); },
       {110, 10}, clBtnFace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!sd) sd = LoadSkin("linen");
    TspSkinCustomControl* control = c.make(*this);
    Show();
    ASSERT_TRUE(control->HasSkinRecord());
    const TColor skinned = ScreenPixel(control, c.at);
    ASSERT_NE(skinned, ColorToRGB(c.plain)) << "the skin's pixel is the plain colour: pick another";
    delete sd;
    sd = nullptr;
    EXPECT_EQ(control->SkinData(), nullptr);
    EXPECT_FALSE(control->HasSkinRecord());
    EXPECT_EQ(ScreenPixel(control, c.at), ColorToRGB(c.plain));
    Shot(std::string("gone-") + c.what);
    delete control;
    hb->Run();
  }
}

}  // namespace
