// The order of the messages windows and their parents get when children are created, shown,
// hidden, destroyed and clicked: controls and forms act on these orders.

#include <functional>
#include <map>
#include <set>

#include "tests/platform/win/WinTestSupport.h"

namespace velvora::platform::test {
namespace {

// Windows of class "Logged" are logged from their first message on, by the name they were
// created with. Visibility and positions come with what they say: "SHOWWINDOW 0",
// "WINDOWPOSCHANGED noactivate".
class WinOrderTest : public WinTest {
 protected:
  // Each SetUp empties the names, the filter and the log, and registers "Logged" again with a
  // procedure that captures this fixture.
  void SetUp() override {
    WinTest::SetUp();
    FNames.clear();
    FOnly.clear();
    FLog.clear();
    WNDCLASS logged;
    logged.lpszClassName = "Logged";
    logged.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) {
      // The name is stored before Record runs, so the NCCREATE entry already carries it. A message
      // that comes before NCCREATE would be recorded under an empty name, because FNames[h] then
      // inserts "".
      if (m == WM_NCCREATE) FNames[h] = reinterpret_cast<const CREATESTRUCT*>(l)->lpszName;
      Record(h, m, w, l);
      return DefWindowProc(h, m, w, l);
    };
    RegisterClass(logged);
  }

  // Children get WS_CHILD and control id 42; windows without a parent get WS_POPUP and id 0. Both
  // are visible unless style says otherwise.
  HWND Make(const std::string& name, HWND parent, int x, int y, int w, int h,
            DWORD style = WS_VISIBLE, DWORD exStyle = 0) {
    return CreateWindowEx(exStyle, "Logged", name, (parent ? WS_CHILD : WS_POPUP) | style, x, y, w,
                          h, parent, parent ? 42 : 0);
  }

  // A world of its own for each case, with the top-level window "top" at (100, 100).
  HWND FreshTop(DWORD style = WS_VISIBLE) {
    // Tearing down and setting up again resets the names, the filter and the log for each case.
    TearDown();
    SetUp();
    return Make("top", nullptr, 100, 100, 300, 200, style);
  }

  // Only these messages are logged.
  void Only(std::set<UINT> messages) { FOnly = std::move(messages); }
  // Take hands back the entries so far and leaves the log empty for the next step.
  std::vector<std::string> Take() { return std::exchange(FLog, {}); }

 private:
  void Record(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Until Only is called, FOnly is empty and nothing is logged, so the messages from building
    // the windows stay out.
    if (!FOnly.count(m)) return;
    std::string entry = FNames[h] + ":" + MessageName(m);
    if (m == WM_SHOWWINDOW) entry += w ? " 1" : " 0";
    if ((m == WM_WINDOWPOSCHANGING || m == WM_WINDOWPOSCHANGED) &&
        (reinterpret_cast<const WINDOWPOS*>(l)->flags & SWP_NOACTIVATE))
      entry += " noactivate";
    if (m == WM_PARENTNOTIFY)
      entry += LOWORD(w) == WM_CREATE ? " create" : LOWORD(w) == WM_DESTROY ? " destroy" : "";
    FLog.push_back(std::move(entry));
  }

  std::map<HWND, std::string> FNames;
  std::set<UINT> FOnly;
  std::vector<std::string> FLog;
};

TEST_F(WinOrderTest, AChildIsSizedAndPlacedBeforeItsParentHearsOfItAndShownWithoutActivation) {
  struct TCase {
    const char* what;
    DWORD style;
    std::vector<std::string> log;
  };
  const std::vector<TCase> cases = {
      {"hidden",
       0,
       {"child:NCCREATE", "child:CREATE", "child:SIZE", "child:MOVE", "top:PARENTNOTIFY create"}},
      {"visible",
       WS_VISIBLE,
       {"child:NCCREATE", "child:CREATE", "child:SIZE", "child:MOVE", "top:PARENTNOTIFY create",
        "child:SHOWWINDOW 1", "child:WINDOWPOSCHANGING noactivate",
        "child:WINDOWPOSCHANGED noactivate"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    HWND top = FreshTop();
    Only({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY, WM_SHOWWINDOW,
          WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_CHILDACTIVATE});
    // The parent's notice comes after the child's SIZE and MOVE; a visible child is then shown
    // with SWP_NOACTIVATE. CHILDACTIVATE is watched but is not expected in either case.
    Make("child", top, 10, 10, 50, 30, c.style);
    EXPECT_EQ(Take(), c.log);
  }
}

TEST_F(WinOrderTest, TheFocusLeavesAHiddenOrDestroyedWindowAfterItHeardItIsHidden) {
  // top > panel > child, the focus on the child.
  struct TCase {
    const char* what;
    std::function<void(HWND panel, HWND child)> act;
    std::vector<std::string> log;
  };
  const std::vector<TCase> cases = {
      {"the child hidden",
       [](HWND, HWND child) { ShowWindow(child, SW_HIDE); },
       {"child:SHOWWINDOW 0", "child:WINDOWPOSCHANGING noactivate",
        "child:WINDOWPOSCHANGED noactivate", "child:KILLFOCUS", "panel:SETFOCUS"}},
      {"the child hidden by its position",
       [](HWND, HWND child) {
         // Hiding through SetWindowPos sends no SHOWWINDOW, and these flags lack SWP_NOACTIVATE,
         // so the entries have no "noactivate" suffix.
         SetWindowPos(child, nullptr, 0, 0, 0, 0,
                      SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
       },
       {"child:WINDOWPOSCHANGING", "child:WINDOWPOSCHANGED", "child:KILLFOCUS", "panel:SETFOCUS"}},
      {"the child destroyed",
       [](HWND, HWND child) { DestroyWindow(child); },
       {"panel:PARENTNOTIFY destroy", "top:PARENTNOTIFY destroy", "child:SHOWWINDOW 0",
        "child:WINDOWPOSCHANGING noactivate", "child:WINDOWPOSCHANGED noactivate",
        "child:KILLFOCUS", "panel:SETFOCUS", "child:DESTROY"}},
      {"the panel hidden",
       [](HWND panel, HWND) { ShowWindow(panel, SW_HIDE); },
       {"panel:SHOWWINDOW 0", "panel:WINDOWPOSCHANGING noactivate",
        "panel:WINDOWPOSCHANGED noactivate", "child:KILLFOCUS", "top:SETFOCUS"}},
      {"the panel destroyed",
       [](HWND panel, HWND) { DestroyWindow(panel); },
       {"top:PARENTNOTIFY destroy", "panel:SHOWWINDOW 0", "panel:WINDOWPOSCHANGING noactivate",
        "panel:WINDOWPOSCHANGED noactivate", "child:KILLFOCUS", "top:SETFOCUS", "panel:DESTROY",
        "child:DESTROY"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    HWND top = FreshTop();
    HWND panel = Make("panel", top, 10, 10, 200, 100);
    HWND child = Make("child", panel, 5, 5, 50, 30);
    // top is made active before the focus is set. The ASSERT stops a case whose focus did not land
    // on the child, because every expected log starts from it.
    SetActiveWindow(top);
    SetFocus(child);
    ASSERT_EQ(GetFocus(), child);
    Only({WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_KILLFOCUS, WM_SETFOCUS,
          WM_PARENTNOTIFY, WM_DESTROY});
    c.act(panel, child);
    EXPECT_EQ(Take(), c.log);
  }
}

TEST_F(WinOrderTest, APressThatActivatesAWindowIsHandledBeforeTheWindowRepaints) {
  // "other" is active; the press lands in top's client area. Activation invalidates top; its
  // paint waits until the press has been handled.
  struct TCase {
    const char* what;
    TPoint at;  // in top's client area
    std::vector<std::string> log;
  };
  // (15, 15) lies in child (10, 10, 60, 40). (115, 25) lies in panel (100, 10, 200, 70) at panel
  // point (15, 15), which is inside inner (10, 10, 50, 30). (250, 150) misses both.
  const std::vector<TCase> cases = {
      {"on a child",
       {15, 15},
       {"child:MOUSEACTIVATE", "top:MOUSEACTIVATE", "other:ACTIVATE", "top:ACTIVATE",
        "child:LBUTTONDOWN", "top:PAINT"}},
      {"on a child of a panel",
       {115, 25},
       {"inner:MOUSEACTIVATE", "panel:MOUSEACTIVATE", "top:MOUSEACTIVATE", "other:ACTIVATE",
        "top:ACTIVATE", "inner:LBUTTONDOWN", "top:PAINT"}},
      {"on the window itself",
       {250, 150},
       {"top:MOUSEACTIVATE", "other:ACTIVATE", "top:ACTIVATE", "top:LBUTTONDOWN", "top:PAINT"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // top has a caption, so its client origin is not (100, 100); that is why the press point goes
    // through ClientToScreen below.
    HWND top = FreshTop(WS_VISIBLE | WS_CAPTION);
    HWND other = Make("other", nullptr, 500, 100, 200, 200);
    Make("child", top, 10, 10, 50, 30);
    HWND panel = Make("panel", top, 100, 10, 100, 60);
    Make("inner", panel, 10, 10, 40, 20);
    SetActiveWindow(other);
    // Running before Only leaves no paint pending from building the windows, so the single
    // top:PAINT comes from the activation by the press.
    hb->Run();
    Only({WM_MOUSEACTIVATE, WM_ACTIVATE, WM_PAINT, WM_LBUTTONDOWN});
    TPoint at = c.at;
    ClientToScreen(top, at);
    hb->MouseMove(at.X, at.Y);
    hb->MouseDown(TMouseButton::Left);
    hb->Run();
    EXPECT_EQ(Take(), c.log);
  }
}

}  // namespace
}  // namespace velvora::platform::test
