/*
 * Key presses become text through an Xlib input method. The constructor opens the input method,
 * trying the locale's modifiers first and then "@im=none". Attach gives each window an input
 * context that has focus from the start. Filter lets the input method take an event before
 * anything else sees it. Lookup uses the window's context for a key press. For a key release, or a
 * window that was never attached, it falls back to plain XLookupString. When no input method
 * opened, Attach and SetSpot do nothing, Filter returns false and every lookup is plain.
 */
#include "platform/backends/x11/X11TextInput.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/base/TextCodec.h"

namespace velvora::platform::x11 {

namespace {

// UTF-8 from the input method to code points; malformed bytes are dropped.
std::u32string CodePointsTyped(std::string_view text) {
  std::u32string out;
  // The loop header never advances i: DecodeUtf8 moves it past each character, which is why the
  // step length i - start can be measured.
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const uint32_t c = DecodeUtf8(text, i);
    if (c == 0xFFFD && i - start == 1) continue;  // a malformed byte (U+FFFD itself takes three)
    out.push_back(c);
  }
  return out;
}

}  // namespace

TTextInput::TTextInput(Display* dpy) {
  // Without locale support FIm stays null, so the object works in its plain-lookup mode.
  if (!XSupportsLocale()) return;
  XSetLocaleModifiers("");  // @im= from XMODIFIERS, else the built-in compose handling
  FIm = XOpenIM(dpy, nullptr, nullptr, nullptr);
  if (!FIm) {
    // The second try asks for no external input method, keeping only the locale's own compose
    // handling.
    XSetLocaleModifiers("@im=none");
    FIm = XOpenIM(dpy, nullptr, nullptr, nullptr);
  }
}

TTextInput::~TTextInput() {
  // Contexts are destroyed before the input method they were created from is closed.
  for (auto& [w, ic] : FContexts) XDestroyIC(ic);
  if (FIm) XCloseIM(FIm);
}

void TTextInput::Attach(Window window) {
  // A window already attached keeps its context; calling Attach again is harmless.
  if (!FIm || FContexts.count(window)) return;
  XIC ic = XCreateIC(FIm, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                     XNFocusWindow, window, nullptr);
  if (!ic) return;
  XSetICFocus(ic);
  FContexts[window] = ic;
}

void TTextInput::Detach(Window window) {
  auto it = FContexts.find(window);
  if (it == FContexts.end()) return;
  XDestroyIC(it->second);
  FContexts.erase(it);
}

bool TTextInput::Filter(XEvent& event) { return FIm && XFilterEvent(&event, 0) == True; }

std::u32string TTextInput::Lookup(XKeyEvent& event, KeySym& keysym) {
  keysym = NoSymbol;
  auto it = FContexts.find(event.window);
  // Only a one-byte result is kept. Ctrl+A gives code 1, and a multi-byte result gives nothing.
  if (it == FContexts.end() || event.type != KeyPress) {
    char buf[16] = {};
    const int n = XLookupString(&event, buf, sizeof buf, &keysym, nullptr);
    std::u32string out;
    if (n == 1) out.push_back(static_cast<unsigned char>(buf[0]));  // Latin-1, Ctrl codes
    return out;
  }
  std::vector<char> buf(64);
  Status status = 0;
  int n = Xutf8LookupString(it->second, &event, buf.data(), static_cast<int>(buf.size()), &keysym, &status);
  // On overflow, n is the byte count needed. The buffer grows to n + 1 and the lookup runs again.
  if (status == XBufferOverflow) {
    buf.resize(static_cast<size_t>(n) + 1);
    n = Xutf8LookupString(it->second, &event, buf.data(), static_cast<int>(buf.size()), &keysym, &status);
  }
  // The keysym is kept only when the status says one was returned.
  if (status != XLookupKeySym && status != XLookupBoth) keysym = NoSymbol;
  if (status != XLookupChars && status != XLookupBoth) return {};
  // A negative n is clamped to zero, which gives an empty result.
  return CodePointsTyped(std::string_view(buf.data(), static_cast<size_t>(std::max(n, 0))));
}

void TTextInput::SetSpot(Window window, int x, int y) {
  auto it = FContexts.find(window);
  if (it == FContexts.end()) return;
  // Caret coordinates are narrowed to short, as XPoint holds them.
  XPoint spot{static_cast<short>(x), static_cast<short>(y)};
  XVaNestedList list = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
  XSetICValues(it->second, XNPreeditAttributes, list, nullptr);
  XFree(list);
}

}  // namespace velvora::platform::x11
