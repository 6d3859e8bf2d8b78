// Windowless tool buttons on the headless core with the Linen skin: the flat look, groups, the
// plain look without a skin, and the menu button's menu.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/controls/SkinSpeedButton.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/MenuItem.h"
#include "platform/win/WinApi.h"
#include "tests/engine/controls/ControlsWorld.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

class SpeedButtonTest : public velvora::test::ControlsWorld {
 protected:
  void SetUp() override {
    ControlsWorld::SetUp();
    MakeForm(240, 80, "speed-button");
    sd = LoadSkin("linen");
  }
  template <class T = TspSkinSpeedButton>
  T* NewButton(int x, const std::string& caption) {
    auto* b = new T(form);
    b->SetParent(form);
    b->SetBounds(x, 10, 60, 24);
    b->SetCaption(caption);
    b->SetSkinData(sd);
    b->OnClick = [this, b](TObject*) { ++clicks[b]; };
    return b;
  }
  void ClickOn(TControl* c) {
    MoveTo(c, {10, 10});
    hb->MouseDown();
    hb->MouseUp();
    hb->Run();
  }
  TColor SkinPixel(const char* name, bool active) const {
    const auto* r = sd->FindControl<TspDataSkinButtonControl>(name);
    const TRect q = active ? r->ActiveSkinRect : r->SkinRect;
    return PixelToColor(sd->ActivePicture(r->PictureIndex)->Pixel(q.Left + q.Width() / 2, q.Top + 2));
  }
  TspSkinData* sd = nullptr;
  std::map<TControl*, int> clicks;
};

TEST_F(SpeedButtonTest, FlatButtonsShowTheirPictureOnlyWhileHot) {
  TspSkinSpeedButton* flat = NewButton(10, "Flat");
  flat->SetFlat(true);
  TspSkinSpeedButton* solid = NewButton(80, "Solid");
  Show();
  const TColor background = ScreenPixel(form, {5, 5});
  EXPECT_EQ(ScreenPixel(flat, {30, 2}), background);
  EXPECT_EQ(ScreenPixel(solid, {30, 2}), SkinPixel("toolbutton", false));
  Shot("idle");
  MoveTo(flat, {10, 10});
  hb->Advance(200);
  EXPECT_EQ(ScreenPixel(flat, {30, 2}), SkinPixel("toolbutton", true));
  Shot("flat-hot");
  ClickOn(flat);
  EXPECT_EQ(clicks[flat], 1);
}

TEST_F(SpeedButtonTest, GroupedToolButtonsClickOnPress) {
  TspSkinSpeedButton* a = NewButton(10, "A");
  TspSkinSpeedButton* b = NewButton(80, "B");
  a->SetGroupIndex(2);
  b->SetGroupIndex(2);
  Show();
  const struct {
    TspSkinSpeedButton* pressed;
    bool aDown, bDown;
    int aClicks, bClicks;
  } steps[] = {{a, true, false, 1, 0}, {b, false, true, 1, 1}, {b, false, true, 1, 1}};
  for (const auto& s : steps) {
    ClickOn(s.pressed);
    EXPECT_EQ(a->Down(), s.aDown);
    EXPECT_EQ(b->Down(), s.bDown);
    EXPECT_EQ(clicks[a], s.aClicks);
    EXPECT_EQ(clicks[b], s.bClicks);
  }
}

TEST_F(SpeedButtonTest, PlainLookWithoutASkin) {
  TspSkinSpeedButton* b = NewButton(10, "Plain");
  b->SetSkinData(nullptr);
  Show();
  const TColor face = ColorToRGB(clBtnFace);
  auto darker = [](TColor c, int shift) { return TColor((c >> shift & 0xFF) * 85 / 100) << shift; };
  EXPECT_EQ(ScreenPixel(b, {0, 0}), darker(face, 0) | darker(face, 8) | darker(face, 16));
  EXPECT_EQ(ScreenPixel(b, {2, 2}), face);
  MoveTo(b, {10, 10});
  EXPECT_EQ(ScreenPixel(b, {2, 2}), 0xF3D4C1u);
  Shot("plain-hot");
}

TEST_F(SpeedButtonTest, MenuButtonOpensItsMenuFromTheTrackPartAndComesUpWhenItCloses) {
  auto* menu = new TspSkinPopupMenu(form);
  menu->SetSkinData(sd);
  auto* item = new TMenuItem(menu);
  item->SetCaption("Item");
  menu->Items().Add(item);
  auto* b = NewButton<TspSkinMenuSpeedButton>(10, "Menu");
  b->SetSkinPopupMenu(menu);
  b->SetTrackButtonMode(true);
  int shown = 0, hidden = 0;
  b->OnShowTrackMenu = [&](TObject*) { ++shown; };
  b->OnHideTrackMenu = [&](TObject*) { ++hidden; };
  Show();
  const TRect track = b->TrackButtonRect();
  EXPECT_EQ(track, (TRect{45, 0, 60, 24}));
  // A press beside the track part is a plain press.
  ClickOn(b);
  EXPECT_EQ(clicks[b], 1);
  EXPECT_EQ(shown, 0);
  MoveTo(b, {track.Left + 5, 10});
  hb->MouseDown();
  hb->Run();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(b->MenuTracked());
  EXPECT_TRUE(b->Down());
  Shot("menu-open");
  b->Perform(WM_MENUCLOSED, 0, 0);
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(b->MenuTracked());
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(clicks[b], 1);
}

}  // namespace
