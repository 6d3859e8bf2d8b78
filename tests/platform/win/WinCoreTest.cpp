// Handles, procedures and subclasses, the queue, timers, activation and focus.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/platform/win/WinTestSupport.h"

namespace velvora::platform::test {
namespace {

TEST_F(WinTest, TimersFireInDueOrderUnderTheVirtualClock) {
  HWND w = TopLevel(0, 0, 100, 100, WS_POPUP);
  std::vector<std::pair<std::string, DWORD>> fired;
  SetWindowSubclass(
      w,
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        // For WM_TIMER, wp carries the timer id, and GetTickCount gives the virtual time of each
        // firing.
        if (m == WM_TIMER) fired.push_back({"t" + std::to_string(wp), GetTickCount()});
        return DefSubclassProc(h, m, wp, lp);
      },
      1);
  SetTimer(w, 1, 30);
  SetTimer(w, 2, 20);
  // A timer with no window and a callback runs the callback instead of sending WM_TIMER.
  SetTimer(nullptr, 0, 25, [&](HWND, UINT, UINT_PTR, DWORD) { fired.push_back({"proc", GetTickCount()}); });
  hb->Advance(60);
  // Periods 30, 20 and 25 give firings at 20, 25, 30, 40, 50 and 60 within 60 ms. At 60 both
  // window timers are due, and t1 is expected first.
  const std::vector<std::pair<std::string, DWORD>> expected = {
      {"t2", 20}, {"proc", 25}, {"t1", 30}, {"t2", 40}, {"proc", 50}, {"t1", 60}, {"t2", 60}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(GetTickCount(), 60u);

  // Killing and replacing.
  fired.clear();
  KillTimer(w, 2);
  // Replaced at time 60 with period 100, timer 1 falls due next at 160, after this advance ends at
  // 150. So only the callback timer fires: at 75, 100, 125 and 150.
  SetTimer(w, 1, 100);  // same id: replaced, counting from now
  hb->Advance(90);
  EXPECT_EQ(fired, (std::vector<std::pair<std::string, DWORD>>{{"proc", 75}, {"proc", 100}, {"proc", 125}, {"proc", 150}}));
}

TEST_F(WinTest, TimersOfADestroyedWindowStop) {
  HWND w = TopLevel(0, 0, 100, 100, WS_POPUP);
  int count = 0;
  SetWindowSubclass(
      w,
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        // Destroying the window at the second tick (time 20) must stop its timer; 100 ms would
        // otherwise give 10 ticks.
        if (m == WM_TIMER && ++count == 2) DestroyWindow(h);
        return DefSubclassProc(h, m, wp, lp);
      },
      1);
  SetTimer(w, 7, 10);
  hb->Advance(100);
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(WinTest, DelayLetsTimersRunAndMovesTheClock) {
  int ticks = 0;
  SetTimer(nullptr, 0, 30, [&](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
  const DWORD start = GetTickCount();
  // Delay moves the clock by the full 100 ms and runs the timer at 30, 60 and 90 on the way.
  Delay(100);
  EXPECT_EQ(GetTickCount() - start, 100u);
  EXPECT_EQ(ticks, 3);
}

TEST_F(WinTest, PostedMessagesKeepTheirOrderAndCallsRunOnTheUiThread) {
  HWND w = TopLevel(0, 0, 100, 100, WS_POPUP);
  std::vector<std::string> seen;
  SetWindowSubclass(
      w,
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m >= WM_USER) seen.push_back("msg" + std::to_string(m - WM_USER));
        return DefSubclassProc(h, m, wp, lp);
      },
      1);
  PostMessage(w, WM_USER + 1, 0, 0);
  const auto ui = std::this_thread::get_id();
  bool onUi = false;
  // The call is posted from another thread. Joining before the second post fixes its place in the
  // queue between the two messages.
  std::thread other([&] {
    PostCall([&] {
      seen.push_back("call");
      onUi = std::this_thread::get_id() == ui;
    });
  });
  other.join();
  PostMessage(w, WM_USER + 2, 0, 0);
  // Run dispatches all three on this thread, which onUi confirms for the call.
  hb->Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"msg1", "call", "msg2"}));
  EXPECT_TRUE(onUi);
}

TEST_F(WinTest, QuitEndsTheLoopAndNestedLoopsPassItOn) {
  bool nestedResult = true;
  // The posted call starts a nested modal loop whose flag never ends it; only the timer's quit
  // message does.
  PostCall([&] {
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      // The timer procedure gets its own id, so it kills itself before posting quit with code 3.
      PostQuitMessage(3);
    });
    nestedResult = RunModalLoop([] { return false; });
  });
  // The queued advance lets the virtual clock reach the timer's due time of 10.
  hb->QueueAdvance(20);
  MSG msg;
  // The first message is the posted call; dispatching it runs the nested loop to its end.
  ASSERT_TRUE(GetMessage(msg));
  DispatchMessage(msg);  // the nested loop runs until the quit
  // The nested loop reports false because the quit message, not its flag, ended it.
  EXPECT_FALSE(nestedResult);
  EXPECT_FALSE(GetMessage(msg));  // and leaves it for the outer loop
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(WinTest, ModalLoopRunsUntilItsFlag) {
  bool done = false;
  int timerRuns = 0;
  SetTimer(nullptr, 0, 10, [&](HWND, UINT, UINT_PTR, DWORD) {
    if (++timerRuns == 3) done = true;
  });
  // Ticks come at 10, 20 and 30. The loop stops at the third, so the rest of the queued 100 ms is
  // not run.
  hb->QueueAdvance(100);
  EXPECT_TRUE(RunModalLoop([&] { return done; }));
  EXPECT_EQ(timerRuns, 3);
  EXPECT_EQ(GetTickCount(), 30u);
}

TEST_F(WinTest, SubclassesRunNewestFirstAndLeaveInAnyOrder) {
  HWND w = TopLevel(0, 0, 100, 100, WS_POPUP);
  std::string trace;
  SetWindowProc(w, [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER) trace += "base";
    return DefWindowProc(h, m, wp, lp);
  });
  // Each subclass logs its id and its data (ten times the id) on WM_USER, may run extra code
  // during the call, then passes the call down.
  auto add = [&](UINT_PTR id, std::function<void()> during = {}) {
    SetWindowSubclass(
        w,
        [&trace, during](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR sid, DWORD_PTR data) -> LRESULT {
          if (m == WM_USER) {
            trace += std::to_string(sid) + ":" + std::to_string(data) + " ";
            if (during) during();
          }
          return DefSubclassProc(h, m, wp, lp);
        },
        id, id * 10);
  };
  add(1);
  add(2);
  add(3);
  auto send = [&] {
    trace.clear();
    SendMessage(w, WM_USER, 0, 0);
    return trace;
  };
  // The newest subclass runs first, the window procedure last.
  EXPECT_EQ(send(), "3:30 2:20 1:10 base");
  EXPECT_TRUE(RemoveWindowSubclass(w, 2));
  EXPECT_EQ(send(), "3:30 1:10 base");
  // Removing an id that is no longer installed fails.
  EXPECT_FALSE(RemoveWindowSubclass(w, 2));
  // Removing itself and an older one from inside a call: the chain goes on below.
  add(4, [&] {
    // Subclass 4 removes itself and 3, the one it would pass to next. The running call still goes
    // on to 1 and the base procedure.
    RemoveWindowSubclass(w, 4);
    RemoveWindowSubclass(w, 3);
  });
  EXPECT_EQ(send(), "4:40 1:10 base");
  EXPECT_EQ(send(), "1:10 base");
  // Installing an id again replaces it in place.
  add(5);
  // Installing id 1 again keeps its place below 5 instead of moving it to the top.
  add(1);
  EXPECT_EQ(send(), "5:50 1:10 base");
  DWORD_PTR data = 0;
  // Reads back the data given when id 5 was installed.
  EXPECT_TRUE(GetWindowSubclass(w, 5, &data));
  EXPECT_EQ(data, 50u);
}

// A procedure that leaves its window while it runs (replaced, removed, or the window
// destroyed) stays whole until its call returns, also when a nested call of the same window
// did it, and is freed once no call of that window is on the stack. The token counts the
// closures still holding it: 2 while the old procedure is kept, 1 once it was freed.
TEST_F(WinTest, AProcedureThatLeavesItsWindowDuringItsCallLivesUntilTheCallReturns) {
  enum class TAct { ReplaceProc, RemoveSubclass, ReplaceSubclass, Destroy };
  struct TCase {
    const char* name;
    TAct act;
    bool nested;  // done by a nested call of the same window, seen by the outer one after
  };
  const TCase cases[] = {
      {"window procedure replaced by itself", TAct::ReplaceProc, false},
      {"window procedure replaced in a nested call", TAct::ReplaceProc, true},
      {"subclass removing itself", TAct::RemoveSubclass, false},
      {"subclass removed in a nested call", TAct::RemoveSubclass, true},
      {"subclass installed again under its id", TAct::ReplaceSubclass, false},
      {"window destroyed by its own procedure", TAct::Destroy, false},
      {"window destroyed in a nested call", TAct::Destroy, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = TopLevel(0, 0, 100, 100, WS_POPUP);
    // Counts the holders of this token: the local variable plus each copy of body still alive
    // inside an installed closure.
    auto token = std::make_shared<int>(0);
    const std::string mark(64, 'x');  // on the heap: ASan sees a read of a freed closure
    long heldDuring = 0;
    std::string seenAfter;
    // Makes the case's change to the window while its procedure is running.
    auto act = [&c, w] {
      auto plain = [](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); };
      auto plainSubclass = [](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
        return DefSubclassProc(h, m, wp, lp);
      };
      switch (c.act) {
        case TAct::ReplaceProc: SetWindowProc(w, plain); break;
        case TAct::RemoveSubclass: RemoveWindowSubclass(w, 1); break;
        case TAct::ReplaceSubclass: SetWindowSubclass(w, plainSubclass, 1, 0); break;
        case TAct::Destroy: DestroyWindow(w); break;
      }
    };
    // WM_USER: act (from a nested WM_USER + 1 when the case says so), then read the closure.
    std::function<void(HWND, UINT)> body = [&, token, mark](HWND h, UINT m) {
      // For nested cases the change is made from an inner call of the same window; the outer
      // WM_USER call then carries on below.
      if (m == WM_USER + 1) act();
      if (m != WM_USER) return;
      if (c.nested)
        SendMessage(h, WM_USER + 1, 0, 0);
      else
        act();
      // Read after the change: 2 means the running closure was kept alongside the local token.
      heldDuring = token.use_count();
      // Copying mark reads the closure's captured string, a heap read of the closure after the
      // change.
      seenAfter = mark;
    };
    // The replace and destroy cases work on the window procedure; the others act on subclass id 1.
    if (c.act == TAct::ReplaceProc || c.act == TAct::Destroy) {
      SetWindowProc(w, [body](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        body(h, m);
        return DefWindowProc(h, m, wp, lp);
      });
    } else {
      SetWindowSubclass(
          w,
          [body](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
            body(h, m);
            return DefSubclassProc(h, m, wp, lp);
          },
          1, 0);
    }
    body = nullptr;  // the installed procedure holds the only copy now
    SendMessage(w, WM_USER, 0, 0);
    EXPECT_EQ(heldDuring, 2) << "the old procedure was kept for its running call";
    EXPECT_EQ(seenAfter, mark);
    // Once SendMessage has returned, the old closure is freed and only the local token is left.
    EXPECT_EQ(token.use_count(), 1) << "and freed once the call returned";
    // Windows left alive by the replace and remove cases are destroyed, so each case starts on its
    // own.
    if (IsWindow(w)) DestroyWindow(w);
  }
}

TEST_F(WinTest, AWindowDestroyedInsideItsOwnHandlerIsNotTouchedAgain) {
  HWND parent = TopLevel(100, 100, 300, 200, WS_POPUP | WS_VISIBLE);
  HWND child = Child(parent, 10, 10, 100, 50);
  int afterDestroy = 0;
  SetWindowSubclass(
      child,
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == WM_LBUTTONDOWN) {
          // The click at (120, 120) lands in the child, which spans 110 to 210 across. Destroying
          // the parent inside this handler takes the child too.
          DestroyWindow(GetParent(h));  // takes this window with it
          EXPECT_FALSE(IsWindow(h));
          return DefSubclassProc(h, m, wp, lp);  // must be harmless on a dead window
        }
        // Counts any message that reaches this subclass after its window is gone; the count must
        // stay 0.
        if (!IsWindow(h)) ++afterDestroy;
        return DefSubclassProc(h, m, wp, lp);
      },
      1);
  log.Watch(child, "child");
  hb->Click(120, 120);
  hb->MouseMove(130, 130);
  hb->Run();
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(afterDestroy, 0);
  // The button release and the later move never reach the destroyed child, and each destroy
  // message comes once.
  EXPECT_EQ(log.Of(WM_LBUTTONUP).size(), 0u);
  EXPECT_EQ(log.Of(WM_DESTROY).size(), 1u);
  EXPECT_EQ(log.Of(WM_NCDESTROY).size(), 1u);
  // No native window is left in the backend's stacking.
  EXPECT_TRUE(hb->Stacking().empty());
}

TEST_F(WinTest, AWindowDestroyedDuringItsMoveLoopEndsTheLoop) {
  HWND w = TopLevel(100, 100, 300, 200);
  HWND other = TopLevel(500, 100, 100, 100, WS_POPUP | WS_VISIBLE);
  SetWindowSubclass(
      w,
      [](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == WM_MOVING) {
          DestroyWindow(h);
          return 0;
        }
        return DefSubclassProc(h, m, wp, lp);
      },
      1);
  log.Watch(other, "other");
  // Pressing at (150, 110) and dragging drives the window's move loop. Its first WM_MOVING
  // destroys the window.
  hb->MouseMove(150, 110);
  hb->MouseDown();
  hb->MouseMove(170, 120);
  hb->MouseMove(520, 120);  // over the other window: no longer captured
  hb->MouseUp();
  hb->Run();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(GetCapture(), nullptr);
  // The release goes to the other window, because the loop ended and no capture is held.
  EXPECT_EQ(log.Of(WM_LBUTTONUP).size(), 1u);
}

TEST_F(WinTest, StaleHandlesAreDetected) {
  HWND a = TopLevel(0, 0, 10, 10, WS_POPUP);
  int calls = 0;
  SetWindowSubclass(
      a,
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == WM_USER) ++calls;
        return DefSubclassProc(h, m, wp, lp);
      },
      1);
  // Posted while a is alive. Destroying a must drop the message, not pass it on to b.
  PostMessage(a, WM_USER, 0, 0);
  DestroyWindow(a);
  HWND b = TopLevel(0, 0, 10, 10, WS_POPUP);  // takes the freed slot
  int bCalls = 0;
  SetWindowSubclass(
      b,
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == WM_USER) ++bCalls;
        return DefSubclassProc(h, m, wp, lp);
      },
      1);
  // b reuses a's slot but gets a different handle, so a is still seen as dead.
  EXPECT_NE(a, b);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_TRUE(IsWindow(b));
  // Every call with the dead handle fails: sending returns 0, and the others return false or a
  // zero timer id.
  EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessage(a, WM_USER, 0, 0));
  EXPECT_FALSE(SetWindowPos(a, nullptr, 1, 1, 1, 1, 0));
  TRect r;
  EXPECT_FALSE(GetWindowRect(a, r));
  EXPECT_EQ(SetTimer(a, 1, 10), 0u);
  hb->Run();  // the message posted before the destruction is dropped
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(bCalls, 0);
}

TEST_F(WinTest, ClickActivatesTheWindowUnderThePointer) {
  HWND a = TopLevel(100, 100, 200, 150, WS_POPUP | WS_VISIBLE);
  HWND b = TopLevel(400, 100, 200, 150, WS_POPUP | WS_VISIBLE);
  // The window created last is active and has the focus.
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);
  hb->Run();
  log.Watch(a, "a");
  log.Watch(b, "b");
  hb->Click(150, 150);
  hb->Run();
  const std::set<UINT> activation = {WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE,
                                     WM_KILLFOCUS, WM_SETFOCUS, WM_LBUTTONDOWN};
  // a first gets the mouse-activation query, b is deactivated before a is activated, focus moves
  // from b to a, and only then does a see the press.
  const std::vector<std::string> expected = {
      "a:MOUSEACTIVATE", "b:NCACTIVATE", "b:ACTIVATE", "a:NCACTIVATE", "a:ACTIVATE",
      "b:KILLFOCUS", "a:SETFOCUS", "a:LBUTTONDOWN"};
  EXPECT_EQ(log.Names(activation), expected);
  // The second WM_ACTIVATE logged is a's: activated by a click, with b, the window losing
  // activation, in lParam.
  EXPECT_EQ(log.Of(WM_ACTIVATE)[1].wParam, WPARAM{WA_CLICKACTIVE});
  EXPECT_EQ(LParamToHandle(log.Of(WM_ACTIVATE)[1].lParam), b);
  EXPECT_EQ(GetActiveWindow(), a);
  // The activated window goes to the front of the program's list and of the backend's stacking.
  EXPECT_EQ(GetTopLevelWindows().front(), a);
  EXPECT_EQ(hb->Stacking().front(), GetNativeWindow(a));
}

// Activation both ways between the program and the window system: the window manager's choice
// (alt-tab, a task bar click) activates the window as a click would, without being asked back;
// the program's own activation asks the window system to follow. Windows that never activate
// and disabled ones stay out of it.
TEST_F(WinTest, ActivationFollowsTheWindowManagerAndAsksItToFollow) {
  HWND a = TopLevel(100, 100, 200, 150, WS_POPUP | WS_VISIBLE);
  HWND b = TopLevel(400, 100, 200, 150, WS_POPUP | WS_VISIBLE);
  // A topmost window that never activates, used to check stacking and that activation passes it
  // over.
  HWND hint = TopLevel(0, 0, 40, 20, WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE | WS_EX_TOPMOST);
  ASSERT_EQ(GetActiveWindow(), b);
  hb->Run();
  log.Watch(a, "a");
  log.Watch(b, "b");
  // The number of requests so far, so that later checks see only new ones.
  const size_t asked = hb->ActivationRequests().size();

  // Acts as the window manager activating a, as alt-tab or a task bar click would.
  hb->WindowManagerActivate(GetNativeWindow(a));
  hb->Run();
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), a);
  EXPECT_EQ(log.Names({WM_NCACTIVATE, WM_ACTIVATE}),
            (std::vector<std::string>{"b:NCACTIVATE", "b:ACTIVATE", "a:NCACTIVATE", "a:ACTIVATE"}));
  EXPECT_EQ(hb->Stacking().front(), GetNativeWindow(hint));
  EXPECT_EQ(hb->Stacking()[1], GetNativeWindow(a)) << "raised under the topmost hint";
  EXPECT_EQ(hb->ActivationRequests().size(), asked) << "asked back for what it reported";
  // Reported again, or for windows that take no activation: nothing happens.
  log.Clear();
  // a is already active, the hint never activates and b is disabled, so none of these reports
  // changes activation.
  hb->WindowManagerActivate(GetNativeWindow(a));
  hb->WindowManagerActivate(GetNativeWindow(hint));
  EnableWindow(b, false);
  hb->WindowManagerActivate(GetNativeWindow(b));
  hb->Run();
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_TRUE(log.Of(WM_ACTIVATE).empty());
  EnableWindow(b, true);

  // The program activates b: the window system is asked to give it the keyboard.
  SetActiveWindow(b);
  ASSERT_FALSE(hb->ActivationRequests().empty());
  EXPECT_EQ(hb->ActivationRequests().back(), GetNativeWindow(b));
}

TEST_F(WinTest, OwnedPopupsStayAboveTheirOwnerAndGoWithIt) {
  HWND a = TopLevel(100, 100, 200, 150, WS_POPUP | WS_VISIBLE);
  HWND b = TopLevel(150, 120, 200, 150, WS_POPUP | WS_VISIBLE);
  // popup is owned by b (the last argument) and, as the window created last, is active.
  HWND popup = TopLevel(160, 130, 80, 40, WS_POPUP | WS_VISIBLE, 0, b);
  HWND hint = TopLevel(0, 0, 40, 20, WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE | WS_EX_TOPMOST);
  EXPECT_EQ(GetActiveWindow(), popup);
  SetActiveWindow(a);
  // a comes to the front below the topmost hint, and popup stays directly above its owner b.
  EXPECT_EQ(GetTopLevelWindows(), (std::vector<HWND>{hint, a, popup, b}));
  SetActiveWindow(b);
  // Activating b brings its owned popup to the front with it.
  EXPECT_EQ(GetTopLevelWindows(), (std::vector<HWND>{hint, popup, b, a}));
  // A window that never activates takes clicks without taking activation.
  log.Watch(hint, "hint");
  hb->Click(5, 5);
  hb->Run();
  EXPECT_EQ(GetActiveWindow(), b);
  // The hint at (5, 5) gets the press but no WM_MOUSEACTIVATE, and b stays active.
  EXPECT_EQ(log.Names({WM_MOUSEACTIVATE, WM_LBUTTONDOWN}), (std::vector<std::string>{"hint:LBUTTONDOWN"}));
  // Destroying the owner destroys the popup; activation falls back to the next window.
  DestroyWindow(b);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(GetActiveWindow(), a);
}

TEST_F(WinTest, DisabledWindowsTakeNoClicks) {
  HWND w = TopLevel(100, 100, 200, 150, WS_POPUP | WS_VISIBLE);
  HWND c = Child(w, 10, 10, 50, 50);
  log.Watch(w, "w");
  log.Watch(c, "c");
  EnableWindow(c, false);
  hb->Click(120, 120);  // the disabled child leaves the click to its parent
  hb->Run();
  EXPECT_EQ(log.Names({WM_LBUTTONDOWN}), (std::vector<std::string>{"w:LBUTTONDOWN"}));
  log.Clear();
  EnableWindow(w, false);
  // (250, 200) is inside w, which is now disabled, so no window gets the press.
  hb->Click(250, 200);
  hb->Run();
  EXPECT_TRUE(log.Of(WM_LBUTTONDOWN).empty());
}

TEST_F(WinTest, TabMovesTheFocusThroughTabStopsInCreationOrder) {
  HWND dlg = TopLevel(100, 100, 300, 200, WS_POPUP | WS_VISIBLE);
  auto control = [&](int x, DWORD extra) {
    return CreateWindowEx(0, "TestWindow", "", WS_CHILD | WS_VISIBLE | extra, x, 10, 20, 20, dlg);
  };
  HWND a = control(10, WS_TABSTOP);
  control(40, 0);  // not a tab stop
  HWND c = control(70, WS_TABSTOP);
  // d is a tab stop but disabled, so Tab passes it over like the control without WS_TABSTOP.
  HWND d = control(100, WS_TABSTOP | WS_DISABLED);
  (void)d;
  SetFocus(a);
  int commands = 0;
  SetWindowSubclass(
      dlg,
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == WM_COMMAND && wp == IDCANCEL) ++commands;
        return DefSubclassProc(h, m, wp, lp);
      },
      1);
  // Each press and release is pumped through IsDialogMessage, which handles Tab and Escape for the
  // dialog.
  auto key = [&](UINT vk) {
    hb->KeyDown(vk);
    hb->KeyUp(vk);
    MSG msg;
    while (PeekMessage(msg, PM_REMOVE))
      if (!IsDialogMessage(dlg, msg)) DispatchMessage(msg);
  };
  key(VK_TAB);
  EXPECT_EQ(GetFocus(), c);
  key(VK_TAB);
  // From c, the last usable tab stop, Tab wraps round to a.
  EXPECT_EQ(GetFocus(), a);
  hb->KeyDown(VK_SHIFT);
  key(VK_TAB);
  // Shift+Tab from a wraps backward to c.
  EXPECT_EQ(GetFocus(), c);
  hb->KeyUp(VK_SHIFT);
  key(VK_ESCAPE);
  // Escape reaches the dialog once, as WM_COMMAND with IDCANCEL.
  EXPECT_EQ(commands, 1);
}

TEST_F(WinTest, KeysGoToTheFocusWithTheirCharacters) {
  HWND w = TopLevel(100, 100, 300, 200, WS_POPUP | WS_VISIBLE);
  HWND c = Child(w, 10, 10, 50, 50);
  SetFocus(c);
  log.Watch(c, "c");
  // The key carries the character 'a', which arrives as WM_CHAR between key down and key up.
  hb->KeyDown('A', 'a');
  hb->KeyUp('A');
  hb->Run();
  EXPECT_EQ(log.Names({WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
            (std::vector<std::string>{"c:KEYDOWN", "c:CHAR", "c:KEYUP"}));
  EXPECT_EQ(log.Of(WM_CHAR)[0].wParam, WPARAM{'a'});
}

TEST_F(WinTest, MonitorsAndWorkAreasComeFromTheBackend) {
  hb->SetMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 984}, true},
                   {{1280, 0, 2560, 800}, {1280, 30, 2560, 800}, false}});
  HWND w = TopLevel(1400, 100, 300, 200);
  MONITORINFO mi;
  // w at x 1400 lies on the second monitor, whose work area starts 30 pixels down.
  ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), mi));
  EXPECT_EQ(mi.rcWork, (TRect{1280, 30, 2560, 800}));
  // The second monitor is not the primary one, so no flag is set.
  EXPECT_EQ(mi.dwFlags, 0u);
  EXPECT_EQ(MonitorFromPoint({5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2560);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  TRect work;
  // The system work area is the primary monitor's.
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, &work));
  EXPECT_EQ(work, (TRect{0, 0, 1280, 984}));
  ShowWindow(w, SW_MAXIMIZE);
  TRect r;
  GetWindowRect(w, r);
  // Maximising fills the work area of the window's own monitor.
  EXPECT_EQ(r, (TRect{1280, 30, 2560, 800}));
  EXPECT_TRUE(WindowCapabilityAvailable(TWindowCapability::LayeredWindows));
}

TEST_F(WinTest, TheFormDirectoryListsTopLevelWindowsFrontToBack) {
  HWND a = TopLevel(0, 0, 10, 10, WS_POPUP | WS_VISIBLE);
  HWND b = TopLevel(0, 0, 10, 10, WS_POPUP | WS_VISIBLE);
  // Child windows are not listed.
  Child(a, 0, 0, 5, 5);
  const auto forms = FormDirectory().OpenForms();
  ASSERT_EQ(forms.size(), 2u);
  // b, created last, is in front and so listed first.
  EXPECT_EQ(forms[0].handle, reinterpret_cast<uintptr_t>(b));
  EXPECT_EQ(forms[1].handle, reinterpret_cast<uintptr_t>(a));
  EXPECT_EQ(forms[0].className, "TestWindow");
  constexpr UINT kSkinChange = WM_USER + 202;  // the engine's skin-change broadcast
  int got = 0;
  SetWindowSubclass(
      a,
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        // The handler answers only when lParam is 1000, and returns the new count as the message
        // result.
        if (m == kSkinChange && lp == 1000) return ++got;
        return DefSubclassProc(h, m, wp, lp);
      },
      1);
  // The directory sends by the stored handle value and returns the window's answer.
  EXPECT_EQ(FormDirectory().SendMessage(forms[1].handle, kSkinChange, 0, 1000), 1);
  EXPECT_EQ(got, 1);
}

}  // namespace
}  // namespace velvora::platform::test
