// Where the focus goes when the focused window, or one of its ancestors, is hidden, disabled
// or destroyed; what EnableWindow sends; where SetFocus may not go; which window types.

#include <functional>

#include "tests/platform/win/WinTestSupport.h"

namespace velvora::platform::test {
namespace {

// top > panel > edit, and a sibling button beside the panel; the edit has the focus.
class WinFocusTest : public WinTest {
 public:
  using WinTest::log;
  void SetUp() override {
    WinTest::SetUp();
    top = TopLevel(100, 100, 300, 200, WS_POPUP | WS_VISIBLE);
    panel = Child(top, 10, 10, 200, 100);
    edit = Child(panel, 10, 10, 80, 20);
    button = Child(top, 220, 10, 60, 20);
    SetFocus(edit);
    for (auto [h, name] : {std::pair{top, "top"}, {panel, "panel"}, {edit, "edit"}, {button, "button"}})
      log.Watch(h, name);
  }
  void TearDown() override { WinTest::TearDown(); }
  // The window that a typed key reaches now ("" for none).
  std::string KeyTarget() {
    log.Clear();
    hb->KeyDown('A', 'a');
    hb->KeyUp('A');
    hb->Run();
    const auto keys = log.Of(WM_KEYDOWN);
    return keys.empty() ? "" : keys[0].window;
  }
  std::string NameOf(HWND h) const {
    return h == top ? "top" : h == panel ? "panel" : h == edit ? "edit" : h == button ? "button" : h ? "?" : "";
  }

  HWND top = nullptr, panel = nullptr, edit = nullptr, button = nullptr;
};

TEST_F(WinFocusTest, TheFocusLeavesAWindowThatIsHiddenDisabledOrDestroyed) {
  struct TCase {
    const char* what;
    std::function<void(WinFocusTest&)> act;
    std::vector<std::string> log;  // focus, enable and destroy messages, in order
    const char* focus;             // who has the focus afterwards
  };
  const std::vector<TCase> cases = {
      // The nearest ancestor that can hold the focus takes it, after the old focus let go.
      {"hide the focus", [](WinFocusTest& t) { ShowWindow(t.edit, SW_HIDE); },
       {"edit:KILLFOCUS", "panel:SETFOCUS"}, "panel"},
      {"hide an ancestor", [](WinFocusTest& t) { ShowWindow(t.panel, SW_HIDE); },
       {"edit:KILLFOCUS", "top:SETFOCUS"}, "top"},
      // Cancel mode comes first, then the focus moves, then WM_ENABLE.
      {"disable the focus", [](WinFocusTest& t) { EnableWindow(t.edit, false); },
       {"edit:CANCELMODE", "edit:KILLFOCUS", "panel:SETFOCUS", "edit:ENABLE"}, "panel"},
      {"disable an ancestor", [](WinFocusTest& t) { EnableWindow(t.panel, false); },
       {"panel:CANCELMODE", "edit:KILLFOCUS", "top:SETFOCUS", "panel:ENABLE"}, "top"},
      // Destroying tells the focus it lost the keyboard before WM_DESTROY.
      {"destroy the focus", [](WinFocusTest& t) { DestroyWindow(t.edit); },
       {"edit:KILLFOCUS", "panel:SETFOCUS", "edit:DESTROY"}, "panel"},
      {"destroy an ancestor", [](WinFocusTest& t) { DestroyWindow(t.panel); },
       {"edit:KILLFOCUS", "top:SETFOCUS", "panel:DESTROY", "edit:DESTROY"}, "top"},
      // An ancestor that is itself disabled is passed over.
      {"hide the focus below a disabled panel",
       [](WinFocusTest& t) {
         SetWindowLongPtr(t.panel, GWL_STYLE, GetWindowLongPtr(t.panel, GWL_STYLE) | WS_DISABLED);
         t.log.Clear();
         ShowWindow(t.edit, SW_HIDE);
       },
       {"edit:KILLFOCUS", "top:SETFOCUS"}, "top"},
      // Enabling again sends only WM_ENABLE; a window already disabled still hears cancel mode.
      {"disable twice, enable",
       [](WinFocusTest& t) {
         EnableWindow(t.button, false);
         EnableWindow(t.button, false);
         EnableWindow(t.button, true);
       },
       {"button:CANCELMODE", "button:ENABLE", "button:CANCELMODE", "button:ENABLE"}, "edit"},
      // Hiding the top-level window with nothing else to activate leaves the focus nowhere.
      {"hide the top-level window", [](WinFocusTest& t) { ShowWindow(t.top, SW_HIDE); },
       {"edit:KILLFOCUS"}, ""},
  };
  const std::set<UINT> shown = {WM_SETFOCUS, WM_KILLFOCUS, WM_ENABLE, WM_CANCELMODE, WM_DESTROY};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    log.Clear();
    c.act(*this);
    EXPECT_EQ(log.Names(shown), c.log);
    EXPECT_EQ(NameOf(GetFocus()), c.focus);
    // Keys follow the focus; with none they go nowhere (the window is hidden).
    EXPECT_EQ(KeyTarget(), c.focus);
  }
}

TEST_F(WinFocusTest, SetFocusFailsBelowADisabledWindow) {
  struct TCase {
    const char* what;
    std::function<void(WinFocusTest&)> disable;
    HWND WinFocusTest::*target;
  };
  const std::vector<TCase> cases = {
      {"the window itself", [](WinFocusTest& t) { EnableWindow(t.button, false); }, &WinFocusTest::button},
      {"its parent", [](WinFocusTest& t) { EnableWindow(t.panel, false); }, &WinFocusTest::edit},
      {"its top-level window", [](WinFocusTest& t) { EnableWindow(t.top, false); }, &WinFocusTest::button},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    SetFocus(panel);
    c.disable(*this);
    const HWND before = GetFocus();
    log.Clear();
    EXPECT_EQ(SetFocus(this->*c.target), nullptr);
    EXPECT_EQ(GetFocus(), before);
    EXPECT_TRUE(log.Of(WM_SETFOCUS).empty() && log.Of(WM_KILLFOCUS).empty());
  }
}

TEST_F(WinFocusTest, KeysNeverReachAWindowBelowADisabledOne) {
  // Disabled through its style, not EnableWindow: the focus stays, but keys do not reach it.
  SetWindowLongPtr(panel, GWL_STYLE, GetWindowLongPtr(panel, GWL_STYLE) | WS_DISABLED);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(KeyTarget(), "");
}

}  // namespace
}  // namespace velvora::platform::test

namespace velvora::platform::test {
namespace {

TEST_F(WinTest, DialogKeysAskTheFocusedControlWithTheMessage) {
  struct TCase {
    const char* what;
    LRESULT code;  // the focused control's WM_GETDLGCODE answer
    UINT vk;
    const char* focus;                 // afterwards
    std::vector<std::string> control;  // key-downs the control got
    int commands;                      // WM_COMMAND to the dialog
  };
  const std::vector<TCase> cases = {
      {"Tab moves on", 0, VK_TAB, "b", {}, 0},
      {"Tab wanted", DLGC_WANTTAB, VK_TAB, "a", {"a:KEYDOWN"}, 0},
      {"all keys wanted", DLGC_WANTMESSAGE, VK_TAB, "a", {"a:KEYDOWN"}, 0},
      {"Enter to the dialog", 0, VK_RETURN, "a", {}, 1},
      {"Enter wanted", DLGC_WANTALLKEYS, VK_RETURN, "a", {"a:KEYDOWN"}, 0},
      {"arrows move in the group", 0, VK_DOWN, "b", {}, 0},
      {"arrows wanted", DLGC_WANTARROWS, VK_DOWN, "a", {"a:KEYDOWN"}, 0},
      {"arrows wrap inside the group", 0, VK_UP, "b", {}, 0},
      {"characters wanted: Tab still moves", DLGC_WANTCHARS, VK_TAB, "b", {}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetWindowCore();
    SetUp();
    HWND dlg = TopLevel(100, 100, 300, 200, WS_POPUP | WS_VISIBLE);
    HWND a = CreateWindowEx(0, "TestWindow", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 10, 10, 20, 20, dlg);
    HWND b = CreateWindowEx(0, "TestWindow", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 40, 10, 20, 20, dlg);
    CreateWindowEx(0, "TestWindow", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 70, 10, 20, 20, dlg);
    std::vector<UINT> asked;  // the MSG that came with WM_GETDLGCODE
    SetWindowSubclass(
        a,
        [&](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
          if (m == WM_GETDLGCODE) {
            if (lp) asked.push_back(reinterpret_cast<const MSG*>(lp)->message);
            return c.code;
          }
          return DefSubclassProc(h, m, wp, lp);
        },
        1);
    int commands = 0;
    SetWindowSubclass(
        dlg,
        [&](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
          if (m == WM_COMMAND) ++commands;
          return DefSubclassProc(h, m, wp, lp);
        },
        1);
    log.Watch(a, "a");
    SetFocus(a);
    log.Clear();
    hb->KeyDown(c.vk);
    hb->KeyUp(c.vk);
    MSG msg;
    while (PeekMessage(msg, PM_REMOVE))
      if (!IsDialogMessage(dlg, msg)) DispatchMessage(msg);
    EXPECT_EQ(GetFocus() == a ? "a" : GetFocus() == b ? "b" : "?", std::string(c.focus));
    EXPECT_EQ(log.Names({WM_KEYDOWN}), c.control);
    EXPECT_EQ(commands, c.commands);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0], WM_KEYDOWN);
  }
}

}  // namespace
}  // namespace velvora::platform::test
