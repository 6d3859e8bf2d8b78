// Check boxes and radio buttons on the headless core: the click cycle with and without
// AllowGrayed, radio groups (a click on a checked radio button says nothing), Space, the
// grayed picture and the looks on Linen, Graphite and without a skin.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/controls/SkinCheckRadioBox.h"
#include "engine/controls/SkinPanel.h"
#include "platform/win/WinApi.h"
#include "tests/engine/controls/ControlsWorld.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

using S = TspCheckBoxState;

// Each test runs on a 360 x 200 form made in SetUp; clicks counts OnClick calls per control, and
// std::map makes an unseen control read as 0.
class CheckRadioTest : public velvora::test::ControlsWorld {
 protected:
  void SetUp() override {
    ControlsWorld::SetUp();
    MakeForm(360, 200, "checkradio");
  }
  // Radio boxes also switch to the "radiobox" skin record. Every box is 150 x 25, so the point (8,
  // 12) that ClickOn uses lies inside it.
  TspSkinCheckRadioBox* NewBox(int x, int y, const std::string& caption, bool radio = false,
                               TWinControl* parent = nullptr) {
    auto* b = new TspSkinCheckRadioBox(form);
    b->SetParent(parent ? parent : form);
    b->SetBounds(x, y, 150, 25);
    b->SetCaption(caption);
    if (radio) {
      b->SetRadio(true);
      b->SetSkinDataName("radiobox");
    }
    // Keyed by the box's own pointer, so tests with several boxes can tell whose event fired.
    b->OnClick = [this, b](TObject*) { ++clicks[b]; };
    return b;
  }
  // The press and release land at (8, 12) inside the control. The 600 ms advance keeps the next
  // press from pairing with this one as a double click.
  void ClickOn(TControl* c) {
    MoveTo(c, {8, 12});
    hb->MouseDown();
    hb->MouseUp();
    hb->Advance(600);  // no double click next time
  }
  std::map<TControl*, int> clicks;
};

// Without AllowGrayed a click flips between unchecked and checked. With it, the cycle runs
// unchecked, grayed, checked, unchecked. Checked() is true only for cbChecked, and each click
// raises exactly one OnClick.
TEST_F(CheckRadioTest, ClicksCycleTheCheckBoxStates) {
  const struct {
    bool allowGrayed;
    std::vector<S> states;  // after each click
  } cases[] = {
      {false, {S::cbChecked, S::cbUnchecked, S::cbChecked}},
      {true, {S::cbGrayed, S::cbChecked, S::cbUnchecked, S::cbGrayed}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.allowGrayed);
    TspSkinCheckRadioBox* box = NewBox(10, 10, "Box");
    box->SetAllowGrayed(k.allowGrayed);
    Show();
    clicks.clear();
    int n = 0;
    for (S expected : k.states) {
      ClickOn(box);
      ++n;
      EXPECT_EQ(box->State(), expected) << "click " << n;
      EXPECT_EQ(box->Checked(), expected == S::cbChecked);
      EXPECT_EQ(clicks[box], n);
    }
    // The box is deleted so that the next case's box, at the same place, is the only one under the
    // pointer.
    delete box;
  }
}

TEST_F(CheckRadioTest, AGrayedBoxStaysGrayedWhenUnchecked) {
  TspSkinCheckRadioBox* box = NewBox(10, 10, "Box");
  box->SetState(S::cbGrayed);
  box->SetChecked(false);
  EXPECT_EQ(box->State(), S::cbGrayed);
  box->SetChecked(true);
  box->SetChecked(false);
  EXPECT_EQ(box->State(), S::cbUnchecked);
  // The count is 4, one per setter call. That includes the SetChecked(false) that left the state
  // grayed.
  EXPECT_EQ(clicks[box], 4) << "a check box tells every change";
}

TEST_F(CheckRadioTest, RadioButtonsOfAGroupUncheckEachOther) {
  std::vector<TspSkinCheckRadioBox*> group;
  for (int i = 0; i < 3; ++i) {
    group.push_back(NewBox(10, 10 + 30 * i, "Radio " + std::to_string(i + 1), true));
    group.back()->SetGroupIndex(1);
  }
  // Another group and another parent are left alone.
  TspSkinCheckRadioBox* other = NewBox(180, 10, "Other", true);
  other->SetGroupIndex(2);
  other->SetChecked(true);
  auto* panel = new TspSkinPanel(form);
  panel->SetParent(form);
  panel->SetBounds(180, 50, 170, 60);
  TspSkinCheckRadioBox* elsewhere = NewBox(5, 5, "Elsewhere", true, panel);
  elsewhere->SetGroupIndex(1);
  elsewhere->SetChecked(true);
  // This clears the OnClick events raised by setting other and elsewhere, so the final sum counts
  // only what the group's clicks caused.
  clicks.clear();
  Show();
  const struct {
    int clicked;
    int checked;      // which of the group is checked after
    int clickEvents;  // OnClick of the clicked one so far
  } steps[] = {{0, 0, 1}, {1, 1, 1}, {1, 1, 1}, {2, 2, 1}, {0, 0, 2}};
  for (const auto& s : steps) {
    ClickOn(group[size_t(s.clicked)]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(group[size_t(i)]->Checked(), i == s.checked) << i;
    EXPECT_EQ(clicks[group[size_t(s.clicked)]], s.clickEvents);
  }
  EXPECT_TRUE(other->Checked());
  EXPECT_TRUE(elsewhere->Checked());
  EXPECT_EQ(clicks[other] + clicks[elsewhere], 0);
  Shot("radio-group");
}

TEST_F(CheckRadioTest, SpaceClicksTheFocusedBox) {
  TspSkinCheckRadioBox* box = NewBox(10, 10, "Box");
  TspSkinCheckRadioBox* cannot = NewBox(10, 40, "Cannot");
  // Turning CanFocused off also clears TabStop. A mouse click still toggles the box but does not
  // focus it.
  cannot->SetCanFocused(false);
  EXPECT_FALSE(cannot->TabStop());
  Show();
  ClickOn(box);
  EXPECT_TRUE(box->Focused()) << "a press focuses the box";
  // The box is checked after ClickOn, so the first Space unchecks it and the second checks it
  // again.
  for (bool expected : {false, true}) {
    hb->KeyDown(VK_SPACE, ' ');
    hb->KeyUp(VK_SPACE);
    hb->Run();
    EXPECT_EQ(box->Checked(), expected);
  }
  ClickOn(cannot);
  EXPECT_TRUE(cannot->Checked());
  EXPECT_FALSE(cannot->Focused());
}

TEST_F(CheckRadioTest, APressReleasedOutsideDoesNotClick) {
  TspSkinCheckRadioBox* box = NewBox(10, 10, "Box");
  Show();
  MoveTo(box, {8, 12});
  hb->MouseDown();
  // At y = 60 the pointer is below the 25-pixel box, so the release falls outside it and no click
  // happens.
  MoveTo(box, {8, 60});
  hb->MouseUp();
  hb->Run();
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks[box], 0);
}

TEST_F(CheckRadioTest, LooksOnEverySkin) {
  for (const char* skin : {"", "linen", "graphite"}) {
    SCOPED_TRACE(skin);
    // The empty name stands for no skin data at all, which draws the plain looks.
    TspSkinData* sd = *skin ? LoadSkin(skin) : nullptr;
    std::vector<TspSkinCheckRadioBox*> boxes;
    const char* names[] = {"Unchecked", "Checked", "Grayed", "Disabled", "Radio", "Radio on"};
    for (int i = 0; i < 6; ++i) {
      // The first three boxes go in a column at x = 10 and the last three at x = 180. Boxes 4 and
      // 5 are radio buttons.
      boxes.push_back(NewBox(10 + 170 * (i / 3), 10 + 30 * (i % 3), names[i], i >= 4));
      boxes.back()->SetSkinData(sd);
    }
    boxes[1]->SetChecked(true);
    boxes[2]->SetState(S::cbGrayed);
    boxes[3]->SetChecked(true);
    boxes[3]->SetEnabled(false);
    boxes[5]->SetChecked(true);
    Show();
    if (sd) {
      // Linen and Graphite carry a grayed picture of their own: the box shows it.
      const auto* r = sd->FindControl<TspDataSkinCheckRadioControl>("checkbox");
      ASSERT_NE(r, nullptr);
      const TRect g = r->GrayedCheckImageRect;
      const TBitmap* picture = sd->ActivePicture(r->PictureIndex);
      // The check area grows with the height; the picture is centred in it.
      const TRect area = r->CheckImageArea;
      // dy is the extra height of the box over the record's picture. For example, with an area
      // height of 13, dy = 4 and a picture height of 13, the top is area.Top + 17/2 - 13/2 =
      // area.Top + 2.
      const int dy = boxes[2]->Height() - r->SkinRect.Height();
      const TPoint at{area.Left, area.Top + (area.Height() + dy) / 2 - g.Height() / 2};
      // Two picture pixels are compared with the screen: the centre and column 4 at mid-height.
      for (TPoint p : {TPoint{g.Width() / 2, g.Height() / 2}, TPoint{4, g.Height() / 2}})
        EXPECT_EQ(ScreenPixel(boxes[2], {at.X + p.X, at.Y + p.Y}),
                  PixelToColor(picture->Pixel(g.Left + p.X, g.Top + p.Y)));
    }
    MoveTo(boxes[0], {8, 12});
    hb->Advance(200);
    Shot(std::string("looks-") + (*skin ? skin : "plain"));
    // Deleting the boxes frees their places for the next skin's boxes.
    for (auto* b : boxes) delete b;
  }
}

}  // namespace
