// The drop-down host: placement, a list inside it used by the mouse without taking the focus,
// and every way it closes.

#include <string>
#include <vector>

#include "platform/controls/DropDownHost.h"
#include "platform/controls/ListBox.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace velvora::platform::test {
namespace {

// Fixture with a form holding an anchor that takes the tab focus, a second box that can take the
// focus away, and a host filled by a borderless ten-item list; closes records each OnCloseUp as
// "accepted" or "cancelled".
class DropDownHostTest : public VclTest {
 protected:
  TForm* form = nullptr;
  TColorBox* anchor = nullptr;  // stands for the combo box
  TColorBox* other = nullptr;
  TDropDownHost* host = nullptr;
  TListBox* list = nullptr;
  std::vector<std::string> closes;

  void SetUp() override {
    VclTest::SetUp();
    // One 400x300 monitor whose work area equals its bounds, so the placement test knows where the
    // room below runs out.
    hb->SetMonitors({{{0, 0, 400, 300}, {0, 0, 400, 300}, true}});
    form = NewForm(20, 20, 300, 200, bsSingle);
    anchor = new TColorBox(form, clWhite);
    anchor->SetParent(form);
    anchor->SetBounds(10, 10, 120, 20);
    anchor->SetTabStop(true);
    other = new TColorBox(form);
    other->SetParent(form);
    other->SetBounds(200, 10, 50, 20);
    host = new TDropDownHost(form);
    list = new TListBox(form);
    list->SetBorderStyle(bsNone);
    list->SetParent(host);
    list->SetAlign(alClient);
    for (int i = 0; i < 10; ++i) list->Items().Add("Choice " + std::to_string(i));
    host->OnCloseUp = [this](TObject*, bool accepted) { closes.push_back(accepted ? "accepted" : "cancelled"); };
    form->Show();
    hb->Run();
    // The anchor holds the focus before any test opens the host, so the tests can check that
    // opening leaves it there.
    anchor->SetFocus();
  }
  void Open() {
    // Cleared on each open, so a case sees only the close-ups its own action caused.
    closes.clear();
    // The tests below expect the host to come out 120 wide and 80 high.
    host->DropDown(anchor, 120, 80);
    hb->Run();
  }
};

TEST_F(DropDownHostTest, OpensBelowWithoutTakingTheActivationAndItsListWorksByMouse) {
  Open();
  ASSERT_TRUE(host->DroppedDown());
  TRect a, h;
  GetWindowRect(anchor->Handle(), a);
  GetWindowRect(host->Handle(), h);
  // The host lies flush under the anchor, left edges matching.
  EXPECT_EQ(h.Left, a.Left);
  EXPECT_EQ(h.Top, a.Bottom);
  EXPECT_EQ(h.Width(), 120);
  // The form stays the active window, so the host opened without taking the activation.
  EXPECT_EQ(GetActiveWindow(), form->Handle());
  EXPECT_EQ(GetFocus(), anchor->Handle());
  // A press on an item selects it; the host stays open and the focus stays with the anchor.
  const TRect item = list->ItemRect(2);
  const TPoint o = list->ClientOrigin();
  // Screen point 5 px in and 2 px below the top of item 2.
  hb->Click(o.X + 5, o.Y + item.Top + 2);
  hb->Run();
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_TRUE(host->DroppedDown());
  EXPECT_EQ(GetFocus(), anchor->Handle());
  EXPECT_EQ(GetCapture(), host->Handle());  // still watching presses
  const TBitmap shot = SaveScreen(hb, "dropdown");
  // Only the low 24 colour bits are compared; a point near the right edge checks that the selected
  // row is highlighted across the width.
  EXPECT_EQ(shot.Pixel(o.X + list->ClientWidth() - 3, o.Y + item.Top + 2) & 0xFFFFFFu, Rgb(clHighlight));
}

TEST_F(DropDownHostTest, ClosesOnEveryWayOut) {
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a press outside", [&] {
         const TPoint o = form->ClientOrigin();
         hb->Click(o.X + 250, o.Y + 150);
       }, {"cancelled"}},
      {"a press on the anchor itself", [&] {
         const TPoint o = anchor->ClientOrigin();
         hb->Click(o.X + 5, o.Y + 5);
       }, {"cancelled"}},
      {"Escape", [&] {
         hb->KeyDown(VK_ESCAPE);
         hb->KeyUp(VK_ESCAPE);
       }, {"cancelled"}},
      {"Enter accepts", [&] {
         hb->KeyDown(VK_RETURN);
         hb->KeyUp(VK_RETURN);
       }, {"accepted"}},
      {"the application loses the activation", [&] { hb->FocusToOtherProgram(); }, {"cancelled"}},
      {"the form moves", [&] { form->SetLeft(form->Left() + 15); }, {"cancelled"}},
      {"the anchor loses the focus", [&] { other->SetFocus(); }, {"cancelled"}},
      {"another window takes the mouse", [&] { SetCapture(form->Handle()); }, {"cancelled"}},
      // Last: the anchor is gone afterwards.
      {"the anchor is freed", [&] {
         delete anchor;
         anchor = nullptr;
       }, {"cancelled"}},
  };
  for (const Case& c : cases) {
    // Earlier cases can hide or deactivate the form, move the focus or leave the capture with the
    // form, so each case first restores the starting state.
    form->Show();
    SetActiveWindow(form->Handle());
    anchor->SetFocus();
    ReleaseCapture();
    hb->Run();
    Open();
    ASSERT_TRUE(host->DroppedDown()) << c.what;
    c.act();
    hb->Run();
    EXPECT_FALSE(host->DroppedDown()) << c.what;
    // Exactly one entry is expected, so a second close-up from the same action would fail.
    EXPECT_EQ(closes, c.expected) << c.what;
    EXPECT_FALSE(IsWindowVisible(host->Handle())) << c.what;
    EXPECT_NE(GetCapture(), host->Handle()) << c.what;
  }
  // After the anchor is freed, the host no longer refers to it.
  EXPECT_EQ(host->Anchor(), nullptr);
  // Closed, it no longer watches: moving the form again raises nothing.
  closes.clear();
  form->SetLeft(form->Left() + 5);
  hb->Run();
  EXPECT_TRUE(closes.empty());
}

TEST_F(DropDownHostTest, OpensAboveNearTheBottomOfTheWorkArea) {
  // With the form top at 240, the anchor bottom is at least 270, and 80 more would pass 300;
  // above, 80 fits.
  form->SetTop(300 - 60);  // the anchor is near the bottom of the screen
  hb->Run();
  Open();
  TRect a, h;
  GetWindowRect(anchor->Handle(), a);
  GetWindowRect(host->Handle(), h);
  EXPECT_EQ(h.Bottom, a.Top);
  // Flipped above, the host keeps the full requested height.
  EXPECT_EQ(h.Height(), 80);
}

}  // namespace
}  // namespace velvora::platform::test
