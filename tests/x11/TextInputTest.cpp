// Text typed on an X server with a German keyboard layout reaches the focused window as the
// characters of that layout (not only ASCII).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/backends/x11/X11Backend.h"
#include "platform/win/WinApi.h"
#include "tests/platform/win/WinTestSupport.h"
#include "tests/x11/XServer.h"

// Last: Xlib's macros clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace velvora::platform::test {
namespace {

// Switches the server's layout for one test and back to "us" afterwards.
class TLayout {
 public:
  explicit TLayout(const std::string& layout) {
    FOk = std::system(("setxkbmap -display " + XServer().display + " " + layout + " 2>/dev/null").c_str()) == 0;
  }
  ~TLayout() { std::system(("setxkbmap -display " + XServer().display + " us 2>/dev/null").c_str()); }
  bool Ok() const { return FOk; }

 private:
  bool FOk = false;
};

TEST(X11TextInputTest, AGermanLayoutTypesItsOwnLetters) {
  VELVORA_REQUIRE_X();
  auto backend = TX11Backend::Open(XServer().display);
  ASSERT_TRUE(backend);
  TX11Backend* xb = backend.get();
  InstallWindowBackend(std::move(backend));
  TLayout german("de");
  if (!german.Ok()) GTEST_SKIP() << "setxkbmap is not available";
  WNDCLASS cls;
  cls.lpszClassName = "X11Typing";
  cls.background = 0x00FFFFFF;
  RegisterClass(cls);
  TXConnection x;
  // A window at `left`, shown, mapped and given the keyboard; its messages go to `into`.
  auto focusedWindow = [&](int left, TMessageLog& into) {
    HWND h = CreateWindowEx(0, "X11Typing", "typing", WS_POPUP, left, 100, 200, 100, nullptr);
    into.Watch(h, "w");
    ShowWindow(h, SW_SHOW);
    const TNativeId id = GetNativeWindow(h);
    const bool mapped = PumpUntil([&] { return xb->IsMapped(id); });
    XSetInputFocus(*x, static_cast<Window>(xb->XWindowOf(id)), RevertToPointerRoot, CurrentTime);
    XSync(*x, False);
    PumpFor(50);  // the layout change reaches the backend's connection too
    return mapped;
  };
  TMessageLog log;
  ASSERT_TRUE(focusedWindow(100, log));

  // "Grüße": with the German layout ü and ß have keys of their own.
  struct TKey {
    KeySym keysym;
    bool shift;
  };
  const TKey keys[] = {{XK_g, true}, {XK_r, false}, {XK_udiaeresis, false}, {XK_ssharp, false}, {XK_e, false}};
  const KeyCode shift = XKeysymToKeycode(*x, XK_Shift_L);
  for (const TKey& k : keys) {
    const KeyCode code = XKeysymToKeycode(*x, k.keysym);
    ASSERT_NE(code, 0) << "no key for " << k.keysym;
    if (k.shift) XTestFakeKeyEvent(*x, shift, True, CurrentTime);
    XTestFakeKeyEvent(*x, code, True, CurrentTime);
    XTestFakeKeyEvent(*x, code, False, CurrentTime);
    if (k.shift) XTestFakeKeyEvent(*x, shift, False, CurrentTime);
  }
  XSync(*x, False);
  PumpUntil([&] { return log.Of(WM_CHAR).size() >= 5; }, 3000);
  std::vector<uint32_t> chars;
  for (const auto& e : log.Of(WM_CHAR)) chars.push_back(static_cast<uint32_t>(e.wParam));
  EXPECT_EQ(chars, (std::vector<uint32_t>{'G', 'r', 0xFC, 0xDF, 'e'}));  // G r ü ß e

  // A dead key waits for its letter: the acute accent, then e, types é.
  const KeyCode acute = XKeysymToKeycode(*x, XK_dead_acute);
  const KeyCode e = XKeysymToKeycode(*x, XK_e);
  ASSERT_NE(acute, 0);
  auto acuteThenE = [&](TMessageLog& into) {
    into.Clear();
    for (KeyCode k : {acute, e}) {
      XTestFakeKeyEvent(*x, k, True, CurrentTime);
      XTestFakeKeyEvent(*x, k, False, CurrentTime);
    }
    XSync(*x, False);
    PumpUntil([&] { return !into.Of(WM_CHAR).empty(); }, 3000);
    PumpFor(30);
    std::vector<uint32_t> typed;
    for (const auto& m : into.Of(WM_CHAR)) typed.push_back(static_cast<uint32_t>(m.wParam));
    return typed;
  };
  EXPECT_EQ(acuteThenE(log), (std::vector<uint32_t>{0xE9}));

  // A window's input context is made at its first key: a dead key as the very first key a new
  // window gets composes as well.
  TMessageLog freshLog;
  ASSERT_TRUE(focusedWindow(400, freshLog));
  EXPECT_EQ(acuteThenE(freshLog), (std::vector<uint32_t>{0xE9}));
  ResetWindowCore();
}

}  // namespace
}  // namespace velvora::platform::test
