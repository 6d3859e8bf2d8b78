/*
 * Gives each Win test a fresh headless window backend, two registered window classes, helpers to
 * create top-level and child windows, and a log of received messages. TMessageLog::Watch
 * subclasses a window under its own id and appends one entry per message before passing it on.
 * Names and Of then filter those entries in arrival order. WinTest::SetUp installs the backend
 * before registering the classes, and TearDown calls ResetWindowCore after each test.
 */
#pragma once
// A fresh headless window world per test, and a log of the messages windows receive.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/win/WinApi.h"

namespace velvora::platform::test {

// Names drop the WM_ prefix; an id missing from the table falls back to a "0x"-prefixed number, so
// unknown messages still show up in Names output.
inline std::string MessageName(UINT m) {
  // Built once, on the first call, and shared by every later call.
  static const std::map<UINT, std::string> names = {
      {WM_CREATE, "CREATE"}, {WM_DESTROY, "DESTROY"}, {WM_MOVE, "MOVE"}, {WM_SIZE, "SIZE"},
      {WM_ACTIVATE, "ACTIVATE"}, {WM_SETFOCUS, "SETFOCUS"}, {WM_KILLFOCUS, "KILLFOCUS"},
      {WM_PAINT, "PAINT"}, {WM_CLOSE, "CLOSE"}, {WM_ERASEBKGND, "ERASEBKGND"},
      {WM_SHOWWINDOW, "SHOWWINDOW"}, {WM_SETCURSOR, "SETCURSOR"},
      {WM_MOUSEACTIVATE, "MOUSEACTIVATE"}, {WM_GETMINMAXINFO, "GETMINMAXINFO"},
      {WM_WINDOWPOSCHANGING, "WINDOWPOSCHANGING"}, {WM_WINDOWPOSCHANGED, "WINDOWPOSCHANGED"},
      {WM_NCCREATE, "NCCREATE"}, {WM_NCDESTROY, "NCDESTROY"}, {WM_NCCALCSIZE, "NCCALCSIZE"},
      {WM_NCHITTEST, "NCHITTEST"}, {WM_NCPAINT, "NCPAINT"}, {WM_NCACTIVATE, "NCACTIVATE"},
      {WM_NCMOUSEMOVE, "NCMOUSEMOVE"}, {WM_NCLBUTTONDOWN, "NCLBUTTONDOWN"},
      {WM_NCLBUTTONUP, "NCLBUTTONUP"}, {WM_NCLBUTTONDBLCLK, "NCLBUTTONDBLCLK"},
      {WM_KEYDOWN, "KEYDOWN"}, {WM_KEYUP, "KEYUP"}, {WM_CHAR, "CHAR"},
      {WM_SYSCOMMAND, "SYSCOMMAND"}, {WM_TIMER, "TIMER"}, {WM_MOUSEMOVE, "MOUSEMOVE"},
      {WM_LBUTTONDOWN, "LBUTTONDOWN"}, {WM_LBUTTONUP, "LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "LBUTTONDBLCLK"}, {WM_RBUTTONDOWN, "RBUTTONDOWN"},
      {WM_RBUTTONUP, "RBUTTONUP"}, {WM_SIZING, "SIZING"}, {WM_CAPTURECHANGED, "CAPTURECHANGED"},
      {WM_MOVING, "MOVING"}, {WM_ENTERSIZEMOVE, "ENTERSIZEMOVE"},
      {WM_EXITSIZEMOVE, "EXITSIZEMOVE"}, {WM_MOUSELEAVE, "MOUSELEAVE"},
      {WM_NCMOUSELEAVE, "NCMOUSELEAVE"}, {WM_ENABLE, "ENABLE"}, {WM_COMMAND, "COMMAND"},
      {WM_ACTIVATEAPP, "ACTIVATEAPP"}, {WM_MOUSEHOVER, "MOUSEHOVER"},
      {WM_CANCELMODE, "CANCELMODE"}, {WM_GETDLGCODE, "GETDLGCODE"},
      {WM_STYLECHANGING, "STYLECHANGING"}, {WM_STYLECHANGED, "STYLECHANGED"},
      {WM_SETREDRAW, "SETREDRAW"}, {WM_PARENTNOTIFY, "PARENTNOTIFY"},
      {WM_CONTEXTMENU, "CONTEXTMENU"}, {WM_CHILDACTIVATE, "CHILDACTIVATE"},
      {WM_VSCROLL, "VSCROLL"},
  };
  auto it = names.find(m);
  return it != names.end() ? it->second : "0x" + std::to_string(m);
}

// One received message: the name given to Watch, the message id, and both parameters exactly as
// passed.
struct TLogEntry {
  std::string window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Records what logged windows receive (before their own handling).
class TMessageLog {
 public:
  // The lambda holds `this`, so the log must outlive the watched window. In WinTest the log is a
  // fixture member, and TearDown runs before the fixture is destroyed.
  void Watch(HWND h, const std::string& name) {
    SetWindowSubclass(
        h,
        [this, name](HWND hwnd, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
          FEntries.push_back({name, msg, w, l});
          return DefSubclassProc(hwnd, msg, w, l);
        },
        kLogId);
  }
  // Lets a test drop messages logged so far, such as those from setting up, before the step it
  // checks.
  void Clear() { FEntries.clear(); }
  const std::vector<TLogEntry>& Entries() const { return FEntries; }
  // "name:MESSAGE" for the messages in `only`, in order.
  std::vector<std::string> Names(const std::set<UINT>& only) const {
    std::vector<std::string> out;
    for (const auto& e : FEntries)
      if (only.count(e.message)) out.push_back(e.window + ":" + MessageName(e.message));
    return out;
  }
  // Copies the matching entries in arrival order; the result is empty when the window never got
  // that message.
  std::vector<TLogEntry> Of(UINT message) const {
    std::vector<TLogEntry> out;
    for (const auto& e : FEntries)
      if (e.message == message) out.push_back(e);
    return out;
  }
  // Kept apart from id 1, which the tests use for their own subclasses, so a logged window can
  // carry both.
  static constexpr UINT_PTR kLogId = 0x10C;

 private:
  std::vector<TLogEntry> FEntries;
};

class WinTest : public ::testing::Test {
 protected:
  // The raw pointer is taken before the move, because `backend` is empty once ownership passes to
  // InstallWindowBackend.
  void SetUp() override {
    auto backend = std::make_unique<THeadlessBackend>();
    hb = backend.get();
    InstallWindowBackend(std::move(backend));
    // Only the class name is set. TestWindow is the default class of TopLevel and Child, and
    // TestDblClk differs from it only by CS_DBLCLKS.
    WNDCLASS plain;
    plain.lpszClassName = "TestWindow";
    RegisterClass(plain);
    WNDCLASS dbl;
    dbl.lpszClassName = "TestDblClk";
    dbl.style = CS_DBLCLKS;
    RegisterClass(dbl);
  }
  void TearDown() override { ResetWindowCore(); }

  // The default style is a visible overlapped window; with no owner it is top-level.
  HWND TopLevel(int x, int y, int w, int h, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                DWORD exStyle = 0, HWND owner = nullptr, const std::string& cls = "TestWindow") {
    return CreateWindowEx(exStyle, cls, "", style, x, y, w, h, owner);
  }
  // Always WS_CHILD | WS_VISIBLE with `parent` as parent; the coordinates are passed as given.
  HWND Child(HWND parent, int x, int y, int w, int h, const std::string& cls = "TestWindow") {
    return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent);
  }

  // Not owning: the backend belongs to the window core once installed.
  THeadlessBackend* hb = nullptr;
  TMessageLog log;
};

}  // namespace velvora::platform::test
