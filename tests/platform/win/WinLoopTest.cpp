// Mouse input through the core: move and size loops, capture, double clicks, mouse leave.

#include "tests/platform/win/WinTestSupport.h"

namespace velvora::platform::test {
namespace {

// A 300 x 200 framed window at (100, 100): 4-pixel sizing border, 19-pixel caption, so the
// caption band is y 104..122 and the client area starts at (104, 123).
const std::set<UINT> kLoopMessages = {
    WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_GETMINMAXINFO, WM_MOVING, WM_SIZING,
    WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE, WM_CAPTURECHANGED,
    WM_EXITSIZEMOVE, WM_LBUTTONUP, WM_NCLBUTTONUP};

// The press at (150, 110) lies in the caption band (y 104..122, x inside the 4-pixel border), so
// the hit test gives HTCAPTION and the default processing starts the move loop.
TEST_F(WinTest, CaptionDragRunsTheMoveLoopInOrder) {
  HWND w = TopLevel(100, 100, 300, 200);
  hb->Run();
  // The baseline is taken after the first Run, so the check at the end counts only what the drag
  // and the last Run add.
  const int starved = hb->StarvedWaits();
  log.Watch(w, "w");
  hb->MouseMove(150, 110);
  hb->MouseDown();
  // Two moves inside the loop, so the expected log holds two MOVING, WINDOWPOSCHANGING,
  // WINDOWPOSCHANGED, MOVE groups.
  hb->MouseMove(160, 115);
  hb->MouseMove(190, 140);
  hb->MouseUp();
  hb->Run();

  const std::vector<std::string> expected = {
      "w:NCLBUTTONDOWN", "w:SYSCOMMAND", "w:ENTERSIZEMOVE", "w:GETMINMAXINFO",
      "w:MOVING", "w:WINDOWPOSCHANGING", "w:WINDOWPOSCHANGED", "w:MOVE",
      "w:MOVING", "w:WINDOWPOSCHANGING", "w:WINDOWPOSCHANGED", "w:MOVE",
      "w:CAPTURECHANGED", "w:EXITSIZEMOVE"};
  EXPECT_EQ(log.Names(kLoopMessages), expected);
  EXPECT_EQ(log.Of(WM_SYSCOMMAND).at(0).wParam, WPARAM{SC_DRAGMOVE});
  EXPECT_EQ(log.Of(WM_NCLBUTTONDOWN).at(0).wParam, WPARAM(HTCAPTION));
  TRect r;
  GetWindowRect(w, r);
  // The window moves by the last point minus the press point, (190 - 150, 140 - 110) = (40, 30),
  // so (100, 100, 400, 300) becomes (140, 130, 440, 330).
  EXPECT_EQ(r, (TRect{140, 130, 440, 330}));
  // The native window's bounds must match the core's rectangle once the loop has ended.
  EXPECT_EQ(hb->Bounds(GetNativeWindow(w)), r);
  // Ending the loop releases the capture, which is why CAPTURECHANGED comes just before
  // EXITSIZEMOVE.
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(hb->GrabWindow(), 0u);
  EXPECT_EQ(hb->StarvedWaits(), starved + 1);  // only the final Run, not the loop
}

// The window's right edge is x 400, so x 398 falls in the 4-pixel right border (396..399) and y
// 200 is away from the corners, which gives a right-edge size loop.
TEST_F(WinTest, BorderDragRunsTheSizeLoopInOrder) {
  HWND w = TopLevel(100, 100, 300, 200);
  hb->Run();
  log.Watch(w, "w");
  hb->MouseMove(398, 200);
  hb->MouseDown();
  hb->MouseMove(428, 205);
  // A single move gives exactly one SIZING group.
  hb->MouseUp();
  hb->Run();
  const std::vector<std::string> expected = {
      "w:NCLBUTTONDOWN", "w:SYSCOMMAND", "w:ENTERSIZEMOVE", "w:GETMINMAXINFO", "w:SIZING",
      "w:WINDOWPOSCHANGING", "w:GETMINMAXINFO",  // the default processing asks again
      "w:WINDOWPOSCHANGED", "w:SIZE", "w:CAPTURECHANGED", "w:EXITSIZEMOVE"};
  EXPECT_EQ(log.Names(kLoopMessages), expected);
  EXPECT_EQ(log.Of(WM_SYSCOMMAND).at(0).wParam, WPARAM{SC_SIZE + WMSZ_RIGHT});
  EXPECT_EQ(log.Of(WM_SIZING).at(0).wParam, WPARAM{WMSZ_RIGHT});
  TRect r;
  GetWindowRect(w, r);
  // Only the right edge follows the pointer: +30 in x moves it from 400 to 430, and the +5 in y is
  // ignored.
  EXPECT_EQ(r, (TRect{100, 100, 430, 300}));
}

// Each press lands in a different border band, and several drags would shrink the window below the
// 150 x 120 minimum.
TEST_F(WinTest, SizeLoopFollowsEachEdgeAndTheWindowsLimits) {
  struct Case {
    TPoint press;
    TPoint drag;
    UINT edge;
    TRect result;
  };
  // The window asks for at least 150 x 120.
  const Case cases[] = {
      {{398, 200}, {30, 5}, WMSZ_RIGHT, {100, 100, 430, 300}},
      {{101, 298}, {-20, 10}, WMSZ_BOTTOMLEFT, {80, 100, 400, 310}},
      {{250, 101}, {0, -15}, WMSZ_TOP, {100, 85, 400, 300}},
      {{398, 200}, {-250, 0}, WMSZ_RIGHT, {100, 100, 250, 300}},
      {{101, 200}, {260, 0}, WMSZ_LEFT, {250, 100, 400, 300}},
      {{250, 298}, {0, -150}, WMSZ_BOTTOM, {100, 100, 400, 220}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "press " << c.press.X << "," << c.press.Y);
    ResetWindowCore();
    log.Clear();
    HWND w = TopLevel(100, 100, 300, 200);
    // The subclass answers WM_GETMINMAXINFO itself and does not pass it on, so only ptMinTrackSize
    // changes from what the caller put in.
    SetWindowSubclass(
        w,
        [](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
          if (m == WM_GETMINMAXINFO) {
            reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = {150, 120};
            return 0;
          }
          return DefSubclassProc(h, m, wp, lp);
        },
        1);
    log.Watch(w, "w");
    hb->MouseMove(c.press.X, c.press.Y);
    hb->MouseDown();
    // One move per case, so exactly one WM_SIZING is expected.
    hb->MouseMove(c.press.X + c.drag.X, c.press.Y + c.drag.Y);
    hb->MouseUp();
    hb->Run();
    ASSERT_EQ(log.Of(WM_SIZING).size(), 1u);
    EXPECT_EQ(log.Of(WM_SIZING)[0].wParam, WPARAM{c.edge});
    TRect r;
    GetWindowRect(w, r);
    // For example, dragging the right edge by -250 would leave a width of 50, so it stops at 150
    // (right = 250). Dragging the left edge by +260 keeps the right edge at 400 and stops at left
    // = 400 - 150 = 250. Dragging the bottom by -150 stops at a height of 120 (bottom = 220).
    EXPECT_EQ(r, c.result);
  }
}

// The press is in the caption and the drag moves the window by (100, 100) during the loop; Escape
// must put it back where it started, and the later button release must not move it.
TEST_F(WinTest, EscapeCancelsTheMoveLoop) {
  HWND w = TopLevel(100, 100, 300, 200);
  hb->MouseMove(150, 110);
  hb->MouseDown();
  hb->MouseMove(250, 210);
  hb->KeyDown(VK_ESCAPE);
  hb->KeyUp(VK_ESCAPE);
  hb->MouseUp();
  hb->Run();
  TRect r;
  GetWindowRect(w, r);
  EXPECT_EQ(r, (TRect{100, 100, 400, 300}));
  EXPECT_EQ(GetCapture(), nullptr);
}

// Both windows are frameless popups, so their client coordinates are the screen point minus the
// window's origin.
TEST_F(WinTest, CaptureSendsEveryMouseEventToTheCapturingWindow) {
  HWND a = TopLevel(100, 100, 200, 150, WS_POPUP | WS_VISIBLE);
  HWND b = TopLevel(400, 100, 200, 150, WS_POPUP | WS_VISIBLE);
  SetWindowSubclass(
      a,
      [](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        // The window takes the capture on its own press and gives it up on release; the
        // CAPTURECHANGED it logs comes from that release.
        if (m == WM_LBUTTONDOWN) SetCapture(h);
        if (m == WM_LBUTTONUP) ReleaseCapture();
        return DefSubclassProc(h, m, wp, lp);
      },
      1);
  hb->Run();
  log.Watch(a, "a");
  log.Watch(b, "b");
  hb->MouseMove(150, 150);
  hb->MouseDown();
  // While a holds the capture there is no NCHITTEST, so the move and the release both go to a
  // without a hit test.
  hb->MouseMove(450, 160);  // over b, captured by a
  hb->MouseUp();
  hb->MouseMove(460, 170);  // free again
  hb->Run();

  const std::set<UINT> mouse = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_NCHITTEST,
                                WM_CAPTURECHANGED};
  const std::vector<std::string> expected = {
      "a:NCHITTEST", "a:MOUSEMOVE", "a:NCHITTEST", "a:LBUTTONDOWN", "a:MOUSEMOVE",
      "a:LBUTTONUP", "a:CAPTURECHANGED", "b:NCHITTEST", "b:MOUSEMOVE"};
  EXPECT_EQ(log.Names(mouse), expected);
  const auto moves = log.Of(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 3u);
  // (450, 160) minus a's origin (100, 100) gives (350, 60), which lies outside a's 200 x 150
  // client area but is still delivered to a.
  EXPECT_EQ(PointFromLParam(moves[1].lParam), (TPoint{350, 60}));  // a's client coordinates
  // Once the capture is gone, (460, 170) is hit-tested again and goes to b, at b's client point
  // (460 - 400, 170 - 100) = (60, 70).
  EXPECT_EQ(PointFromLParam(moves[2].lParam), (TPoint{60, 70}));
  EXPECT_EQ(PointFromLParam(log.Of(WM_LBUTTONUP)[0].lParam), (TPoint{350, 60}));
}

// Only a is watched: it must hear exactly once that it lost the capture, with the new holder's
// handle in lParam.
TEST_F(WinTest, TakingTheCaptureTellsThePreviousHolder) {
  HWND a = TopLevel(0, 0, 50, 50, WS_POPUP | WS_VISIBLE);
  HWND b = TopLevel(60, 0, 50, 50, WS_POPUP | WS_VISIBLE);
  log.Watch(a, "a");
  SetCapture(a);
  SetCapture(b);
  const auto changed = log.Of(WM_CAPTURECHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(LParamToHandle(changed[0].lParam), b);
  EXPECT_EQ(GetCapture(), b);
}

TEST_F(WinTest, DoubleClickNeedsTheClassStyleTimeAndPlace) {
  struct Case {
    const char* cls;
    uint64_t pause;
    int dx;
    UINT second;
  };
  // From these cases, a pause of 100 still pairs and 600 does not, and a shift of 2 pixels still
  // pairs and 3 does not.
  const Case cases[] = {
      {"TestDblClk", 100, 0, WM_LBUTTONDBLCLK},
      {"TestDblClk", 100, 2, WM_LBUTTONDBLCLK},
      {"TestDblClk", 600, 0, WM_LBUTTONDOWN},  // too late
      {"TestDblClk", 100, 3, WM_LBUTTONDOWN},  // too far
      {"TestWindow", 100, 0, WM_LBUTTONDOWN},  // the class does not ask for double clicks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cls << " pause " << c.pause << " dx " << c.dx);
    ResetWindowCore();
    log.Clear();
    HWND w = TopLevel(100, 100, 200, 150, WS_POPUP | WS_VISIBLE, 0, nullptr, c.cls);
    log.Watch(w, "w");
    hb->Click(150, 150);
    hb->QueueAdvance(c.pause);
    // The second click lands dx pixels to the right of the first; the third lands on the same spot
    // as the second.
    hb->Click(150 + c.dx, 150);
    hb->QueueAdvance(50);
    hb->Click(150 + c.dx, 150);  // a third press is never a double click
    hb->Run();
    const std::set<UINT> presses = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK};
    // After a double click the next press starts over; after a single one it can pair up.
    const bool dblClass = std::string(c.cls) == "TestDblClk";
    // For example, with pause 600 the second press is a plain LBUTTONDOWN, and the third press, 50
    // later at the same place, pairs with it and becomes LBUTTONDBLCLK. With dx 3 the third press
    // is 0 pixels from the second, so it pairs the same way.
    const UINT third = c.second == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN
                       : dblClass                  ? WM_LBUTTONDBLCLK
                                                   : WM_LBUTTONDOWN;
    EXPECT_EQ(log.Names(presses),
              (std::vector<std::string>{"w:LBUTTONDOWN", "w:" + MessageName(c.second),
                                        "w:" + MessageName(third)}));
  }
}

TEST_F(WinTest, CaptionDoubleClickMaximizes) {
  HWND w = TopLevel(100, 100, 300, 200);
  log.Watch(w, "w");
  // Both clicks are in the caption band, so the pair arrives as a non-client double click.
  hb->Click(150, 110);
  hb->QueueAdvance(100);
  hb->Click(150, 110);
  hb->Run();
  EXPECT_EQ(log.Of(WM_NCLBUTTONDBLCLK).size(), 1u);
  EXPECT_TRUE(IsZoomed(w));
  TRect r;
  GetWindowRect(w, r);
  EXPECT_EQ(r, (TRect{0, 0, 1024, 728}));  // the work area of the monitor
  // Restoring must give back the rectangle the window had before it was maximized.
  ShowWindow(w, SW_RESTORE);
  GetWindowRect(w, r);
  EXPECT_EQ(r, (TRect{100, 100, 400, 300}));
}

TEST_F(WinTest, MouseLeaveComesOnceWhenThePointerLeavesTheTrackedPart) {
  HWND w = TopLevel(100, 100, 300, 200);
  HWND child = Child(w, 10, 10, 50, 50);
  // Tracking is asked for again on every move: for the client area on WM_MOUSEMOVE and for the
  // non-client area on WM_NCMOUSEMOVE.
  SetWindowSubclass(
      w,
      [](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE) {
          TRACKMOUSEEVENT tme;
          tme.dwFlags = TME_LEAVE | (m == WM_NCMOUSEMOVE ? TME_NONCLIENT : 0);
          tme.hwndTrack = h;
          TrackMouseEvent(tme);
        }
        return DefSubclassProc(h, m, wp, lp);
      },
      1);
  hb->Run();
  log.Watch(w, "w");
  hb->MouseMove(300, 250);  // client
  hb->MouseMove(310, 250);
  // Moving from the client area to the caption ends client tracking (MOUSELEAVE), and the
  // WM_NCMOUSEMOVE that follows starts non-client tracking.
  hb->MouseMove(300, 110);  // caption: the client leave, then non-client tracking
  // Client point (20, 20) lies in the child at (10, 10, 60, 60), so w gets no move to track again
  // and only the non-client leave arrives.
  hb->MouseMove(104 + 20, 123 + 20);  // over the child: the non-client leave
  // With neither kind of tracking left, leaving the window sends nothing, so each leave message
  // comes exactly once.
  hb->MouseMove(600, 600);  // outside: nothing is tracked any more
  hb->Run();
  EXPECT_EQ(log.Names({WM_MOUSELEAVE, WM_NCMOUSELEAVE}),
            (std::vector<std::string>{"w:MOUSELEAVE", "w:NCMOUSELEAVE"}));
  (void)child;
}

TEST_F(WinTest, SetCursorFollowsTheHitTestCode) {
  TopLevel(100, 100, 300, 200);
  struct Case {
    TPoint at;
    int cursor;
  };
  // Each corner point is within 4 pixels of two edges, such as (101, 101) for top and left, while
  // (200, 110) is in the caption and (200, 200) is in the client area.
  const Case cases[] = {{{398, 200}, IDC_SIZEWE}, {{250, 298}, IDC_SIZENS},
                        {{101, 101}, IDC_SIZENWSE}, {{398, 298}, IDC_SIZENWSE},
                        {{398, 101}, IDC_SIZENESW}, {{200, 110}, IDC_ARROW},
                        {{200, 200}, IDC_ARROW}};
  for (const Case& c : cases) {
    // All the points are checked one after another on the same window, each after its own Run.
    hb->MouseMove(c.at.X, c.at.Y);
    hb->Run();
    EXPECT_EQ(hb->Cursor(), c.cursor) << c.at.X << "," << c.at.Y;
  }
}

}  // namespace
}  // namespace velvora::platform::test
