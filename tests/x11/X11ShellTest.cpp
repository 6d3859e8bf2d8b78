// The core's tray icons and clipboard on the x11 backend under Xvfb: the test plays a tray that
// starts after the program asked for an icon, and another client using the clipboard.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends/x11/X11Backend.h"
#include "platform/win/WinApi.h"
#include "tests/platform/win/WinTestSupport.h"
#include "tests/x11/XServer.h"

// Last: Xlib's macros clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace velvora::platform::test {
namespace {

constexpr UINT kTrayCallback = WM_APP + 9;

class X11ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VELVORA_REQUIRE_X();
    auto backend = TX11Backend::Open(XServer().display);
    ASSERT_TRUE(backend);
    xb = backend.get();
    InstallWindowBackend(std::move(backend));
    WNDCLASS cls;
    cls.lpszClassName = "X11ShellOwner";
    RegisterClass(cls);
  }
  void TearDown() override {
    if (xb) ResetWindowCore();
  }
  TX11Backend* xb = nullptr;
};


void FakeClick(Display* d, int x, int y, unsigned button) {
  XTestFakeMotionEvent(d, 0, x, y, CurrentTime);
  XTestFakeButtonEvent(d, button, True, CurrentTime);
  XTestFakeButtonEvent(d, button, False, CurrentTime);
  XSync(d, False);
}

TEST_F(X11ShellTest, TrayIconDocksThroughTheCoreAndItsClicksComeBack) {
  TXConnection x;
  HWND owner = CreateWindowEx(0, "X11ShellOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr);
  std::vector<std::string> callbacks;
  int taskbarCreated = 0;
  TBitmap icon(16, 16, TPixelFormat::pf32bit);
  icon.Fill(0xFFE02020u);
  NOTIFYICONDATA data;
  data.hWnd = owner;
  data.uID = 5;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kTrayCallback;
  data.hIcon = &icon;
  data.szTip = "Velvora";
  SetWindowSubclass(
      owner,
      [&](HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (msg == kTrayCallback && l != WM_MOUSEMOVE) callbacks.push_back(MessageName(static_cast<UINT>(l)));
        if (msg == RegisterWindowMessage("TaskbarCreated")) {
          ++taskbarCreated;
          Shell_NotifyIcon(NIM_ADD, data);
        }
        return DefSubclassProc(h, msg, w, l);
      },
      1);

  // No tray yet: nothing to add to; the program would minimize as usual.
  EXPECT_FALSE(TrayAvailable());
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, data));

  const Window tray = StartTestTray(*x, x.Root());
  XSelectInput(*x, tray, StructureNotifyMask);
  ASSERT_TRUE(PumpUntil([&] { return taskbarCreated == 1; })) << "no TaskbarCreated";
  EXPECT_TRUE(TrayAvailable());
  HWND iconWindow = GetTrayIconWindow(owner, 5);
  ASSERT_NE(iconWindow, nullptr);
  const TNativeId native = GetNativeWindow(iconWindow);
  const Window iconX = static_cast<Window>(xb->XWindowOf(native));

  EXPECT_EQ(DockNextIcon(*x, tray), iconX) << "no dock request";
  ASSERT_TRUE(PumpUntil([&] { return xb->TrayIconDocked(native); }));
  ASSERT_TRUE(PumpUntil([&] {
    TRect r;
    GetWindowRect(iconWindow, r);
    return r.Left == 910 && r.Top == 3;
  }));
  ASSERT_TRUE(PumpUntil([&] { return xb->IsMapped(native); }));
  PumpFor(30);
  xb->Sync();

  // The icon's picture is on the embedded window.
  XImage* img = XGetImage(*x, iconX, 8, 8, 1, 1, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(XGetPixel(img, 0, 0) & 0xFFFFFFu, 0xE02020u);
  XDestroyImage(img);

  FakeClick(*x, 915, 8, 3);
  ASSERT_TRUE(PumpUntil([&] { return callbacks.size() >= 2; }));
  EXPECT_EQ(callbacks, (std::vector<std::string>{"RBUTTONDOWN", "RBUTTONUP"}));
  callbacks.clear();
  FakeClick(*x, 915, 8, 1);
  FakeClick(*x, 915, 8, 1);
  ASSERT_TRUE(PumpUntil([&] { return callbacks.size() >= 4; }));
  EXPECT_EQ(callbacks,
            (std::vector<std::string>{"LBUTTONDOWN", "LBUTTONUP", "LBUTTONDBLCLK", "LBUTTONUP"}));

  // The tray dies and comes back. Its window takes our embedded one with it (a tray that quits
  // hands icons back to the root; this one does not): the core drops that icon, TaskbarCreated
  // repeats, and the owner's re-add makes one new icon that docks in the second tray.
  XDestroyWindow(*x, tray);
  XSync(*x, False);
  ASSERT_TRUE(PumpUntil([&] { return !xb->TrayIconDocked(native); }));
  const Window tray2 = StartTestTray(*x, x.Root());
  ASSERT_TRUE(PumpUntil([&] { return taskbarCreated == 2; }));
  EXPECT_FALSE(IsWindow(iconWindow));
  const HWND iconWindow2 = GetTrayIconWindow(owner, 5);
  ASSERT_NE(iconWindow2, nullptr);
  const TNativeId native2 = GetNativeWindow(iconWindow2);
  EXPECT_EQ(DockNextIcon(*x, tray2), static_cast<Window>(xb->XWindowOf(native2)))
      << "no dock request to the second tray";
  ASSERT_TRUE(PumpUntil([&] { return xb->TrayIconDocked(native2); }));

  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, data));
  EXPECT_EQ(xb->XWindowOf(native2), 0u);
  XDestroyWindow(*x, tray2);
  XSync(*x, False);
}

TEST_F(X11ShellTest, ClipboardThroughTheCore) {
  // Another client's text, read through the core.
  const std::string outside = "von draußen";
  std::optional<TOutsideClipboardOwner> owner(std::in_place, outside);
  EXPECT_EQ(GetClipboardText(), outside);
  owner.reset();

  // Ours, read back by another client.
  const std::string text = "copied ✓";
  ASSERT_TRUE(SetClipboardText(text));
  EXPECT_EQ(GetClipboardText(), text);
  const std::string received = ReadSelectionAsOtherClient(
      "CLIPBOARD", [&](const std::function<bool()>& until) { PumpUntil(until); });
  EXPECT_EQ(received, text);
}

}  // namespace
}  // namespace velvora::platform::test
