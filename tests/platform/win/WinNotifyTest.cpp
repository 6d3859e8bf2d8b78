// WM_PARENTNOTIFY up the parent chain (creation, destruction, presses) and WM_MOUSEACTIVATE on
// every press in a child, with its answers honoured.

#include <functional>

#include "tests/platform/win/WinTestSupport.h"

namespace velvora::platform::test {
namespace {

// top and panel are watched before the child is created, so their notices about its creation are
// logged, while the child's own creation messages are not. The extended styles let a case put
// WS_EX_NOPARENTNOTIFY on panel or child.
class WinNotifyTest : public WinTest {
 public:
  using WinTest::hb;
  using WinTest::log;
  // top (100, 100) > panel at (10, 10) > child at (5, 5), id 42.
  void Build(DWORD panelEx = 0, DWORD childEx = 0) {
    top = TopLevel(100, 100, 300, 200, WS_POPUP | WS_VISIBLE);
    panel = CreateWindowEx(panelEx, "TestWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, top, 7);
    log.Watch(top, "top");
    log.Watch(panel, "panel");
    child = CreateWindowEx(childEx, "TestWindow", "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 30, panel, 42);
    log.Watch(child, "child");
  }
  HWND top = nullptr, panel = nullptr, child = nullptr;
};

// A 0 in the lParam column stands for the child's handle, which is only known at run time.
TEST_F(WinNotifyTest, ParentsHearOfCreationDestructionAndPresses) {
  struct TCase {
    const char* what;
    DWORD panelEx, childEx;
    std::function<void(WinNotifyTest&)> act;
    std::vector<std::string> log;
    std::vector<std::pair<WPARAM, LPARAM>> notes;  // wParam, lParam of each PARENTNOTIFY (0: the child)
  };
  const std::vector<TCase> cases = {
      {"creation", 0, 0, [](WinNotifyTest&) {}, {"panel:PARENTNOTIFY", "top:PARENTNOTIFY"},
       {{MAKEWPARAM(WM_CREATE, 42), 0}, {MAKEWPARAM(WM_CREATE, 42), 0}}},
      {"the child asks for none", 0, WS_EX_NOPARENTNOTIFY, [](WinNotifyTest&) {}, {}, {}},
      {"the panel passes none on", WS_EX_NOPARENTNOTIFY, 0, [](WinNotifyTest&) {},
       {"panel:PARENTNOTIFY"}, {{MAKEWPARAM(WM_CREATE, 42), 0}}},
      {"destruction comes first", 0, 0,
       [](WinNotifyTest& t) {
         t.log.Clear();
         DestroyWindow(t.child);
       },
       {"panel:PARENTNOTIFY", "top:PARENTNOTIFY", "child:DESTROY"},
       {{MAKEWPARAM(WM_DESTROY, 42), 0}, {MAKEWPARAM(WM_DESTROY, 42), 0}}},
      // A press at screen (120, 120): child (5, 5) of panel (10, 10) of top (100, 100). The
      // point is in each parent's client coordinates; then the child is asked to activate.
      {"a press", 0, 0,
       [](WinNotifyTest& t) {
         t.log.Clear();
         t.hb->Click(120, 120);
         t.hb->Run();
       },
       {"panel:PARENTNOTIFY", "top:PARENTNOTIFY", "child:MOUSEACTIVATE", "panel:MOUSEACTIVATE",
        "top:MOUSEACTIVATE", "child:LBUTTONDOWN"},
       {{WM_LBUTTONDOWN, MAKELPARAM(10, 10)}, {WM_LBUTTONDOWN, MAKELPARAM(20, 20)}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetWindowCore();
    log.Clear();
    Build(c.panelEx, c.childEx);
    // Every notice's lParam is compared with this handle.
    const HWND childHandle = child;
    c.act(*this);
    EXPECT_EQ(log.Names({WM_PARENTNOTIFY, WM_MOUSEACTIVATE, WM_LBUTTONDOWN, WM_DESTROY}), c.log);
    const auto notes = log.Of(WM_PARENTNOTIFY);
    ASSERT_EQ(notes.size(), c.notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
      EXPECT_EQ(notes[i].wParam, c.notes[i].first);
      // In the press case the note for panel is (10, 10), since panel's client origin is at screen
      // (110, 110), and the note for top is (20, 20), since top's origin is at (100, 100). The
      // panel is notified first.
      EXPECT_EQ(notes[i].lParam, c.notes[i].second ? c.notes[i].second : HandleToLParam(childHandle));
    }
  }
}

// top's subclass answers WM_MOUSEACTIVATE, and the press on child is passed up to top through the
// default processing, so top's answer decides both activation and whether the child gets
// LBUTTONDOWN.
TEST_F(WinNotifyTest, MouseActivateAnswersDecideActivationAndWhetherThePressIsEaten) {
  struct TCase {
    LRESULT answer;
    bool topActiveBefore;
    bool activeAfter;
    bool pressArrives;
  };
  const TCase cases[] = {
      {MA_ACTIVATE, false, true, true},          {MA_NOACTIVATE, false, false, true},
      {MA_ACTIVATEANDEAT, false, true, false},   {MA_NOACTIVATEANDEAT, false, false, false},
      {MA_NOACTIVATEANDEAT, true, true, false},  // asked also inside the active window
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answer << (c.topActiveBefore ? " active" : ""));
    ResetWindowCore();
    log.Clear();
    Build();
    // other exists so that top can start out inactive.
    HWND other = TopLevel(600, 100, 100, 100, WS_POPUP | WS_VISIBLE);
    if (c.topActiveBefore) SetActiveWindow(top);
    else SetActiveWindow(other);
    SetWindowSubclass(
        top,
        [&](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
          if (m == WM_MOUSEACTIVATE) return c.answer;
          return DefSubclassProc(h, m, wp, lp);
        },
        3);
    log.Clear();
    hb->Click(120, 120);
    hb->Run();
    // In the last case top is already active: MA_NOACTIVATEANDEAT leaves it active, yet the press
    // is still eaten.
    EXPECT_EQ(GetActiveWindow() == top, c.activeAfter);
    EXPECT_EQ(!log.Of(WM_LBUTTONDOWN).empty(), c.pressArrives);
  }
}

}  // namespace
}  // namespace velvora::platform::test

namespace velvora::platform::test {
namespace {

TEST_F(WinNotifyTest, ContextMenuRequestsComeFromTheRightButtonAndTheKeyboardAndGoUp) {
  Build();
  // The focus is put on child so the keyboard request (Shift+F10) starts there, just as the right
  // click on child does.
  SetFocus(child);
  hb->Click(120, 120, TMouseButton::Right);
  hb->KeyDown(VK_SHIFT);
  hb->KeyDown(VK_F10);
  hb->KeyUp(VK_F10);
  hb->KeyUp(VK_SHIFT);
  hb->Run();
  // Each request goes from the child to its parents (the default processing passes it on).
  EXPECT_EQ(log.Names({WM_CONTEXTMENU}),
            (std::vector<std::string>{"child:CONTEXTMENU", "panel:CONTEXTMENU", "top:CONTEXTMENU",
                                      "child:CONTEXTMENU", "panel:CONTEXTMENU", "top:CONTEXTMENU"}));
  const auto requests = log.Of(WM_CONTEXTMENU);
  EXPECT_EQ(requests[0].wParam, HandleToWParam(child));
  // requests[0] is the right click, reported at screen point (120, 120), not in child coordinates;
  // requests[3] is the first of the keyboard chain.
  EXPECT_EQ(PointFromLParam(requests[0].lParam), (TPoint{120, 120}));  // screen coordinates
  EXPECT_EQ(PointFromLParam(requests[3].lParam), (TPoint{-1, -1}));    // from the keyboard
}

}  // namespace
}  // namespace velvora::platform::test

namespace velvora::platform::test {
namespace {

TEST_F(WinNotifyTest, ChildrenHearTheyWereActivatedUnlessToldNotTo) {
  struct TCase {
    const char* what;
    std::function<void(WinNotifyTest&)> act;
    bool activated;
  };
  // SetWindowPos without SWP_NOACTIVATE activates the child, while MoveWindow does not.
  const std::vector<TCase> cases = {
      {"shown", [](WinNotifyTest& t) { ShowWindow(t.child, SW_HIDE), ShowWindow(t.child, SW_SHOW); }, true},
      {"shown without activation",
       [](WinNotifyTest& t) { ShowWindow(t.child, SW_HIDE), ShowWindow(t.child, SW_SHOWNOACTIVATE); }, false},
      {"moved", [](WinNotifyTest& t) { SetWindowPos(t.child, nullptr, 8, 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
       true},
      {"moved without activation", [](WinNotifyTest& t) { MoveWindow(t.child, 8, 8, 50, 30, true); }, false},
      {"given a new parent", [](WinNotifyTest& t) { SetParent(t.child, t.top); }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetWindowCore();
    log.Clear();
    Build();
    // Building logs its own messages, so the log is cleared again and only what the action sends
    // is counted.
    log.Clear();
    c.act(*this);
    EXPECT_EQ(log.Names({WM_CHILDACTIVATE}),
              c.activated ? std::vector<std::string>{"child:CHILDACTIVATE"} : std::vector<std::string>{});
  }
}

TEST_F(WinNotifyTest, APopupGoesInsideAnotherWindowAndOutAgain) {
  Build();
  HWND popup = TopLevel(500, 300, 80, 60, WS_POPUP | WS_VISIBLE);
  const TNativeId native = GetNativeWindow(popup);
  ASSERT_TRUE(hb->HasWindow(native));
  // SetParent returns the previous parent, which is none for a top-level popup.
  EXPECT_EQ(SetParent(popup, top), nullptr);
  MoveWindow(popup, 200, 20, 80, 60, true);
  EXPECT_EQ(GetAncestor(popup, GA_PARENT), top);
  EXPECT_TRUE(IsChild(top, popup));
  EXPECT_FALSE(hb->HasWindow(native));  // it paints in top's buffer now
  EXPECT_EQ(WindowFromPoint({310, 140}), popup);
  TRect r;
  GetWindowRect(popup, r);
  // top is a frameless popup at (100, 100), so client point (200, 20) is screen point (300, 120),
  // and the 80 x 60 popup covers (300, 120, 380, 180).
  EXPECT_EQ(r, (TRect{300, 120, 380, 180}));
  // Out again: a top-level window where it showed.
  EXPECT_EQ(SetParent(popup, nullptr), top);
  EXPECT_FALSE(IsChild(top, popup));
  EXPECT_NE(GetNativeWindow(popup), 0u);
  GetWindowRect(popup, r);
  EXPECT_EQ(r, (TRect{300, 120, 380, 180}));
  EXPECT_EQ(WindowFromPoint({310, 140}), popup);
}

}  // namespace
}  // namespace velvora::platform::test
