// Controls on the window core: lay-out of aligned and anchored children, windowless controls
// fed by their parent, ownership, timers.

#include "platform/vcl/Timer.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace velvora::platform::test {
namespace {

TEST_F(VclTest, AlignedAndAnchoredChildrenFollowTheParent) {
  struct Case {
    const char* name;
    TAlign align;
    TAnchors anchors;
    TRect start;     // bounds asked for in a 300 x 200 client area
    TRect after;     // bounds once the client area is 400 x 260
    bool windowed;
  };
  const Case cases[] = {
      {"top", alTop, akLeft | akTop, {5, 5, 55, 25}, {0, 0, 400, 20}, true},
      {"bottom", alBottom, akLeft | akTop, {0, 0, 10, 30}, {0, 230, 400, 260}, false},
      {"left", alLeft, akLeft | akTop, {0, 0, 40, 10}, {0, 20, 40, 230}, true},
      {"right", alRight, akLeft | akTop, {0, 0, 60, 10}, {340, 20, 400, 230}, false},
      {"client", alClient, akLeft | akTop, {0, 0, 1, 1}, {40, 20, 340, 230}, true},
      {"fixed", alNone, akLeft | akTop, {10, 30, 60, 50}, {10, 30, 60, 50}, false},
      {"right edge", alNone, akTop | akRight, {200, 30, 250, 50}, {300, 30, 350, 50}, false},
      {"stretch", alNone, akLeft | akTop | akRight | akBottom, {10, 30, 290, 190},
       {10, 30, 390, 250}, true},
      {"bottom right", alNone, akRight | akBottom, {250, 150, 290, 190}, {350, 210, 390, 250},
       true},
      {"centred", alNone, 0, {100, 100, 140, 120}, {150, 130, 190, 150}, false},
  };
  // Each case alone, and all of them together on one parent with the aligned ones stacked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm* form = NewForm(50, 50, 300, 200);
    TControl* ctl = c.windowed ? static_cast<TControl*>(new TColorBox(form))
                               : static_cast<TControl*>(new TPaintBox(form));
    ctl->SetBoundsRect(c.start);
    ctl->SetAnchors(c.anchors);
    ctl->SetParent(form);
    ctl->SetAlign(c.align);
    form->SetClientSize(400, 260);
    if (c.align == alNone) {
      EXPECT_EQ(ctl->BoundsRect(), c.after);
    }
    delete form;
  }
  TForm* form = NewForm(50, 50, 300, 200);
  std::vector<TControl*> controls;
  for (const Case& c : cases) {
    TControl* ctl = c.windowed ? static_cast<TControl*>(new TColorBox(form))
                               : static_cast<TControl*>(new TPaintBox(form));
    ctl->SetBoundsRect(c.start);
    ctl->SetAnchors(c.anchors);
    ctl->SetParent(form);
    ctl->SetAlign(c.align);
    controls.push_back(ctl);
  }
  form->SetClientSize(400, 260);
  for (size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(controls[i]->BoundsRect(), cases[i].after);
    if (auto* w = dynamic_cast<TWinControl*>(controls[i])) {
      TRect r;
      GetWindowRect(w->WindowHandle(), r);
      const TPoint o = form->ClientOrigin();
      EXPECT_EQ(r, (TRect{o.X + cases[i].after.Left, o.Y + cases[i].after.Top,
                          o.X + cases[i].after.Right, o.Y + cases[i].after.Bottom}));
    }
  }
  // Shrinking back gives the first lay-out again (anchors keep their distances).
  form->SetClientSize(300, 200);
  EXPECT_EQ(controls[6]->BoundsRect(), (TRect{200, 30, 250, 50}));
  EXPECT_EQ(controls[4]->BoundsRect(), (TRect{40, 20, 240, 170}));
  // Hiding an aligned control gives its room to the others.
  controls[0]->Hide();
  EXPECT_EQ(controls[2]->BoundsRect(), (TRect{0, 0, 40, 170}));
}

TEST_F(VclTest, WindowlessControlGetsHoverAndPressThroughItsParent) {
  TForm* form = NewForm(100, 100, 200, 150);
  auto* box = new TPaintBox(form);
  box->SetBounds(20, 30, 60, 40);
  box->SetParent(form);
  auto* other = new TPaintBox(form);
  other->SetBounds(120, 30, 40, 40);
  other->SetParent(form);
  std::vector<std::string> events;
  auto record = [&](const std::string& what) { return [&events, what](TObject*) { events.push_back(what); }; };
  box->OnMouseEnter = record("enter");
  box->OnMouseLeave = record("leave");
  box->OnClick = record("click");
  box->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
    events.push_back("down " + std::to_string(int(b)) + " " + std::to_string(x) + "," +
                     std::to_string(y));
  };
  box->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    events.push_back("up " + std::to_string(x) + "," + std::to_string(y));
  };
  other->OnMouseEnter = record("other enter");
  form->Show();
  hb->Run();

  const TPoint o = form->ClientOrigin();
  hb->MouseMove(o.X + 5, o.Y + 5);      // the form itself
  hb->MouseMove(o.X + 25, o.Y + 35);    // over the box
  hb->MouseDown();
  hb->MouseMove(o.X + 150, o.Y + 100);  // dragged away: the box keeps the mouse
  hb->MouseMove(o.X + 30, o.Y + 40);    // and back
  hb->MouseUp();
  hb->MouseMove(o.X + 130, o.Y + 40);   // over the other one
  hb->PointerLeave();
  hb->Run();
  // While pressed the box keeps the mouse: no leave while dragged away and back.
  const std::vector<std::string> expected = {"enter", "down 1 5,5", "click", "up 10,10", "leave",
                                             "other enter"};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(GetCapture(), nullptr);

  // A release away from the control raises no click.
  events.clear();
  hb->MouseMove(o.X + 25, o.Y + 35);
  hb->MouseDown();
  hb->MouseMove(o.X + 100, o.Y + 130);
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(std::count(events.begin(), events.end(), "click"), 0);
  EXPECT_EQ(events.back(), "up 80,100");

  // A disabled windowless control leaves the mouse to its parent.
  events.clear();
  box->SetEnabled(false);
  int formDowns = 0;
  form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++formDowns; };
  hb->Click(o.X + 25, o.Y + 35);
  hb->Run();
  EXPECT_EQ(formDowns, 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "click"), 0);
}

TEST_F(VclTest, OwnerFreesOwnedControlsAndTheirWindowsGo) {
  TForm* form = NewForm(10, 10, 200, 100);
  auto* panel = new TColorBox(form);
  panel->SetParent(form);
  auto* inner = new TColorBox(form);
  inner->SetParent(panel);
  auto* paint = new TPaintBox(form);
  paint->SetParent(panel);
  HWND formWnd = form->WindowHandle(), panelWnd = panel->WindowHandle(),
       innerWnd = inner->WindowHandle();
  ASSERT_TRUE(IsWindow(panelWnd));
  ASSERT_TRUE(IsWindow(innerWnd));
  EXPECT_EQ(GetParent(innerWnd), panelWnd);
  EXPECT_EQ(FindControl(innerWnd), inner);

  // A control freed on its own leaves its parent and takes its window with it.
  delete inner;
  EXPECT_FALSE(IsWindow(innerWnd));
  EXPECT_EQ(panel->ControlCount(), 1);
  EXPECT_EQ(form->ComponentCount(), 2);

  // The owner frees the rest.
  bool destroyed = false;
  form->OnDestroy = [&](TObject*) { destroyed = true; };
  delete form;
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(IsWindow(panelWnd));
  EXPECT_FALSE(IsWindow(formWnd));
  EXPECT_TRUE(Screen().Forms().empty());
}

TEST_F(VclTest, TimerTicksOnTheVirtualClock) {
  TForm* form = NewForm(10, 10, 100, 100);
  auto* timer = new TTimer(form);
  timer->SetInterval(25);
  std::vector<DWORD> ticks;
  timer->OnTimer = [&](TObject*) { ticks.push_back(GetTickCount()); };
  const DWORD start = GetTickCount();
  hb->Advance(110);
  ASSERT_EQ(ticks.size(), 4u);
  for (size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(ticks[i], start + 25 * (i + 1));
  timer->SetEnabled(false);
  hb->Advance(100);
  EXPECT_EQ(ticks.size(), 4u);
  // A handler may free its own timer.
  timer->SetEnabled(true);
  timer->OnTimer = [&](TObject* sender) {
    ticks.push_back(0);
    delete sender;
  };
  hb->Advance(100);
  EXPECT_EQ(ticks.size(), 5u);
}

}  // namespace
}  // namespace velvora::platform::test
