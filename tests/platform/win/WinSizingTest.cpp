// Style changes with their STYLESTRUCT, WM_NCCALCSIZE at creation and on size changes, track
// sizes that hold for every size change, and flags a WM_WINDOWPOSCHANGING handler adds.

#include <functional>

#include "tests/platform/win/WinTestSupport.h"

namespace velvora::platform::test {
namespace {

// The subclass logs the old and new style of both WM_STYLECHANGING and WM_STYLECHANGED, and it
// amends only the request for GWL_STYLE. The test asks to drop WS_BORDER and add WS_TABSTOP.
// Because the handler puts the border back, the applied style is before | WS_TABSTOP. So the
// STYLECHANGING entry shows the request and the STYLECHANGED entry shows what was applied.
TEST_F(WinTest, StyleChangesAreAnnouncedAndAHandlerMayAmendThem) {
  HWND w = TopLevel(100, 100, 200, 150, WS_POPUP | WS_VISIBLE | WS_BORDER);
  std::vector<std::pair<DWORD, DWORD>> seen;
  SetWindowSubclass(
      w,
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == WM_STYLECHANGING || m == WM_STYLECHANGED) {
          auto* ss = reinterpret_cast<STYLESTRUCT*>(lp);
          // Both messages land in `seen`: index 0 is the request as sent, and index 1 is the
          // change as applied.
          seen.push_back({ss->styleOld, ss->styleNew});
          // This window keeps its border.
          if (m == WM_STYLECHANGING && wp == static_cast<WPARAM>(GWL_STYLE)) ss->styleNew |= WS_BORDER;
        }
        return DefSubclassProc(h, m, wp, lp);
      },
      1);
  log.Watch(w, "w");
  const DWORD before = static_cast<DWORD>(GetWindowLongPtr(w, GWL_STYLE));
  // `before` holds WS_BORDER (the window was created with it), so this request differs from
  // `before` by two bits, of which only WS_TABSTOP survives.
  SetWindowLongPtr(w, GWL_STYLE, (before & ~WS_BORDER) | WS_TABSTOP);
  const DWORD after = static_cast<DWORD>(GetWindowLongPtr(w, GWL_STYLE));
  EXPECT_EQ(after, before | WS_TABSTOP);
  EXPECT_EQ(log.Names({WM_STYLECHANGING, WM_STYLECHANGED}),
            (std::vector<std::string>{"w:STYLECHANGING", "w:STYLECHANGED"}));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(before, (before & ~WS_BORDER) | WS_TABSTOP));
  EXPECT_EQ(seen[1], std::make_pair(before, after));  // what was applied
  // Cleared so that the extended-style change again fills indexes 0 and 1.
  seen.clear();
  SetWindowLongPtr(w, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  ASSERT_EQ(seen.size(), 2u);
  // Here wParam is GWL_EXSTYLE, so the handler adds nothing; the old value is 0 because TopLevel
  // passed an extended style of 0.
  EXPECT_EQ(seen[1], std::make_pair(DWORD{0}, DWORD{WS_EX_TOOLWINDOW}));
}

// `calls` is static because the window procedure is a captureless lambda turned into a plain
// function pointer, which cannot capture. It is cleared first because a static keeps its contents
// between runs of the test.
TEST_F(WinTest, NcCalcSizeGetsARectangleAtCreationAndTheWholeStoryOnSizeChanges) {
  struct TCall {
    WPARAM calc;
    TRect r0, r1, r2;
    bool pos;
  };
  static std::vector<TCall> calls;
  calls.clear();
  WNDCLASS wc;
  wc.lpszClassName = "CalcLog";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    // With wParam FALSE, lParam points at one rectangle. With TRUE, it points at NCCALCSIZE_PARAMS
    // with three rectangles and a WINDOWPOS.
    if (m == WM_NCCALCSIZE && lp) {
      if (wp) {
        auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
        calls.push_back({wp, p->rgrc[0], p->rgrc[1], p->rgrc[2], p->lppos != nullptr});
      } else {
        calls.push_back({wp, *reinterpret_cast<TRect*>(lp), {}, {}, false});
      }
    }
    return DefWindowProc(h, m, wp, lp);
  };
  RegisterClass(wc);
  // Creation at (100, 100) with size 200 x 150 gives the window rectangle (100, 100, 300, 250),
  // which the FALSE call must carry.
  HWND w = CreateWindowEx(0, "CalcLog", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 100, 200, 150, nullptr);
  // Resizing to 220 x 160 gives the new rectangle (100, 100, 320, 260). The old client is the old
  // window inset by the 1-pixel WS_BORDER on each side.
  SetWindowPos(w, nullptr, 0, 0, 220, 160, SWP_NOMOVE | SWP_NOZORDER);
  // Exactly two calls: creation sent only the FALSE form, and the resize sent only the TRUE form.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].calc, WPARAM{FALSE});
  EXPECT_EQ(calls[0].r0, (TRect{100, 100, 300, 250}));
  EXPECT_EQ(calls[1].calc, WPARAM{TRUE});
  EXPECT_EQ(calls[1].r0, (TRect{100, 100, 320, 260}));  // new window
  EXPECT_EQ(calls[1].r1, (TRect{100, 100, 300, 250}));  // old window
  EXPECT_EQ(calls[1].r2, (TRect{101, 101, 299, 249}));  // old client (a 1-pixel border)
  EXPECT_TRUE(calls[1].pos);
  TRect client;
  GetClientRect(w, client);
  // The client is 220 - 2 by 160 - 2, so default handling took one pixel of border from each side
  // of the new rectangle.
  EXPECT_EQ(client, (TRect{0, 0, 218, 158}));
}

// Each case makes a fresh 250 x 250 window, optionally clamps its track sizes, then moves it to
// the asked size and compares the resulting window size.
TEST_F(WinTest, TrackSizesHoldForEverySizeChange) {
  struct TCase {
    const char* what;
    DWORD style;
    bool limits;  // the window answers 150 x 100 .. 400 x 300
    int cx, cy;
    TSize result;
  };
  const TCase cases[] = {
      {"too small", WS_POPUP | WS_VISIBLE, true, 50, 40, {150, 100}},
      {"too large", WS_POPUP | WS_VISIBLE, true, 1000, 900, {400, 300}},
      {"inside", WS_POPUP | WS_VISIBLE, true, 200, 200, {200, 200}},
      // Without limits of its own an unframed popup may be empty or larger than the screen.
      {"plain popup, empty", WS_POPUP | WS_VISIBLE, false, 0, 0, {0, 0}},
      {"plain popup, huge", WS_POPUP | WS_VISIBLE, false, 3000, 2000, {3000, 2000}},
      // A framed window keeps the system's minimum.
      {"framed, tiny", WS_OVERLAPPEDWINDOW | WS_VISIBLE, false, 10, 10,
       {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    HWND w = TopLevel(100, 100, 250, 250, c.style);
    // Only the limited cases get the clamping subclass; the others keep whatever default handling
    // reports.
    if (c.limits)
      SetWindowSubclass(
          w,
          [](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
            // Default handling runs first, so the values written next replace whatever it put in
            // MINMAXINFO.
            const LRESULT r = DefSubclassProc(h, m, wp, lp);
            if (m == WM_GETMINMAXINFO) {
              auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
              mmi->ptMinTrackSize = {150, 100};
              mmi->ptMaxTrackSize = {400, 300};
            }
            return r;
          },
          1);
    // For example, 50 x 40 is raised to 150 x 100, and 1000 x 900 is cut to 400 x 300.
    MoveWindow(w, 100, 100, c.cx, c.cy, true);
    TRect r;
    GetWindowRect(w, r);
    EXPECT_EQ(r.Width(), c.result.cx);
    EXPECT_EQ(r.Height(), c.result.cy);
    // Destroyed so that the next case's window and subclass start afresh.
    DestroyWindow(w);
  }
}

// Turning on SWP_NOMOVE | SWP_NOSIZE in WM_WINDOWPOSCHANGING makes the request to (300, 300) at 50
// x 50 a no-op. The rectangle stays (100, 100, 300, 250), and no WM_MOVE or WM_SIZE is logged.
TEST_F(WinTest, APinnedWindowStaysPut) {
  HWND w = TopLevel(100, 100, 200, 150, WS_POPUP | WS_VISIBLE);
  SetWindowSubclass(
      w,
      [](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lp)->flags |= SWP_NOMOVE | SWP_NOSIZE;
        return DefSubclassProc(h, m, wp, lp);
      },
      1);
  // The log uses its own subclass id, so it sits beside the pinning subclass (id 1) rather than
  // replacing it.
  log.Watch(w, "w");
  SetWindowPos(w, nullptr, 300, 300, 50, 50, SWP_NOZORDER);
  TRect r;
  GetWindowRect(w, r);
  EXPECT_EQ(r, (TRect{100, 100, 300, 250}));
  EXPECT_TRUE(log.Of(WM_MOVE).empty());
  EXPECT_TRUE(log.Of(WM_SIZE).empty());
}

}  // namespace
}  // namespace velvora::platform::test
