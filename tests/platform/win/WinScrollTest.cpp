// A window's own scroll bars: the client area they take, their hit codes, what a press on each
// part sends (with repeat while held), 32-bit thumb positions, clamping and showing, and bars
// hidden for skinned controls.

#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/graphics/Bitmap.h"

#include "tests/platform/win/WinTestSupport.h"
#include "tests/support/TestOutput.h"

namespace velvora::platform::test {
namespace {

// A 300 x 200 window at (100, 100) with a vertical bar over 0..99999, a page of 10.
class WinScrollTest : public WinTest {
 public:
  using WinTest::hb;
  using WinTest::log;
  void SetUp() override {
    WinTest::SetUp();
    scrolls.clear();
    w = TopLevel(100, 100, 300, 200, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99999;
    si.nPage = 10;
    si.nPos = 0;
    SetScrollInfo(w, SB_VERT, si, true);
    SetWindowSubclass(
        w,
        [this](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
          if (m == WM_VSCROLL) {
            const int code = LOWORD(wp);
            std::string s = code == SB_LINEDOWN ? "LINEDOWN" : code == SB_LINEUP ? "LINEUP"
                            : code == SB_PAGEDOWN ? "PAGEDOWN" : code == SB_PAGEUP ? "PAGEUP"
                            : code == SB_THUMBTRACK ? "TRACK" : code == SB_THUMBPOSITION ? "POSITION"
                            : code == SB_ENDSCROLL ? "END" : "?";
            if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
              s += " " + std::to_string(ScrollPosFromWParam(wp));
            scrolls.push_back(s);
          }
          if (m == WM_NCHITTEST && skinnedHit) return skinnedHit;
          return DefSubclassProc(h, m, wp, lp);
        },
        7);
    hb->Run();
  }
  void TearDown() override { WinTest::TearDown(); }
  HWND w = nullptr;
  std::vector<std::string> scrolls;
  LRESULT skinnedHit = 0;  // a skinned control's own answer to WM_NCHITTEST
};

TEST_F(WinScrollTest, TheBarTakesNonClientSpaceAndAnswersItsHitCode) {
  TRect client;
  GetClientRect(w, client);
  EXPECT_EQ(client, (TRect{0, 0, 300 - GetSystemMetrics(SM_CXVSCROLL), 200}));
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(390, 150)), HTVSCROLL);
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(380, 150)), HTCLIENT);
  // Both bars, the thumb half-way and a caret: written out to be looked at.
  WNDCLASS white;
  white.lpszClassName = "WhiteScroll";
  white.background = clWhite;
  RegisterClass(white);
  HWND both = CreateWindowEx(0, "WhiteScroll", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_BORDER,
                             450, 100, 200, 150, nullptr);
  SCROLLINFO si;
  si.nMin = 0;
  si.nMax = 199;
  si.nPage = 40;
  si.nPos = 80;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  SetScrollInfo(both, SB_VERT, si, true);
  SetScrollInfo(both, SB_HORZ, si, true);
  CreateCaret(both, nullptr, 2, 14);
  SetCaretPos(20, 20);
  ShowCaret(both);
  hb->Run();
  const TBitmap shot = hb->SnapshotWindow(GetNativeWindow(both));
  const std::string file = (velvora::test::TestOutputDir("snapshots") / "scrollbars.png").string();
  SavePngToFile(shot, file);
  std::printf("snapshot: %s\n", file.c_str());
  EXPECT_EQ(shot.Pixel(1 + 20, 1 + 25), 0xFF000000u);  // the caret over the white client
}

TEST_F(WinScrollTest, PressesOnThePartsSendScrollCodes) {
  struct TCase {
    const char* what;
    std::function<void(WinScrollTest&)> act;
    std::vector<std::string> sent;
  };
  // The bar runs from y 100 to 300 on screen, x 383..399: arrows of 17, the thumb (8 long at
  // the minimum) at the top of the track while the position is 0.
  const std::vector<TCase> cases = {
      {"click the down arrow", [](WinScrollTest& t) { t.hb->Click(390, 292); }, {"LINEDOWN", "END"}},
      {"click the up arrow", [](WinScrollTest& t) { t.hb->Click(390, 105); }, {"LINEUP", "END"}},
      // Held: first repeat after 200 ms, then every 50 ms.
      {"hold the down arrow",
       [](WinScrollTest& t) {
         t.hb->MouseMove(390, 292);
         t.hb->MouseDown();
         t.hb->QueueAdvance(260);
         t.hb->MouseUp();
       },
       {"LINEDOWN", "LINEDOWN", "LINEDOWN", "END"}},
      {"click below the thumb", [](WinScrollTest& t) { t.hb->Click(390, 200); }, {"PAGEDOWN", "END"}},
      // Dragging the thumb to the end: the last position is 99990, beyond 16 bits, carried whole.
      {"drag the thumb to the end",
       [](WinScrollTest& t) {
         t.hb->MouseMove(390, 120);
         t.hb->MouseDown();
         t.hb->MouseMove(390, 400);
         t.hb->MouseUp();
       },
       {"TRACK 99990", "POSITION 99990", "END"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.act(*this);
    hb->Run();
    EXPECT_EQ(scrolls, c.sent);
  }
  // The application sets the position itself; the track position is there meanwhile.
  SCROLLINFO si;
  si.fMask = SIF_POS | SIF_TRACKPOS;
  GetScrollInfo(w, SB_VERT, si);
  EXPECT_EQ(si.nPos, 0);
}

TEST_F(WinScrollTest, TheTrackPositionIsWholeDuringTheDrag) {
  int seen = -1;
  SetWindowSubclass(
      w,
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == WM_VSCROLL && LOWORD(wp) == SB_THUMBTRACK) {
          SCROLLINFO si;
          si.fMask = SIF_TRACKPOS;
          GetScrollInfo(h, SB_VERT, si);
          seen = si.nTrackPos;
        }
        return DefSubclassProc(h, m, wp, lp);
      },
      8);
  hb->MouseMove(390, 120);
  hb->MouseDown();
  hb->MouseMove(390, 400);
  hb->MouseUp();
  hb->Run();
  EXPECT_EQ(seen, 99990);
  EXPECT_EQ(HIWORD(MakeScrollWParam(SB_THUMBTRACK, 99990)), 99990 & 0xFFFF);  // what 16 bits keep
}

TEST_F(WinScrollTest, SetScrollInfoClampsAndShowsTheBarWhenItScrolls) {
  struct TCase {
    int min, max;
    UINT page;
    int pos;
    UINT extra;
    int expectPos;
    bool shown;
  };
  const TCase cases[] = {
      {0, 99, 10, 95, 0, 90, true},           // the last page starts at max - page + 1
      {0, 99, 500, 50, 0, 0, false},          // page beyond the range: nothing to scroll, hidden
      {0, 9, 10, 5, 0, 0, false},
      {0, 9, 10, 5, SIF_DISABLENOSCROLL, 0, true},  // kept, but disabled
      {-50, 50, 0, -80, 0, -50, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.max + c.pos);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | c.extra;
    si.nMin = c.min;
    si.nMax = c.max;
    si.nPage = c.page;
    si.nPos = c.pos;
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, si, true), c.expectPos);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), c.expectPos);
    EXPECT_EQ(StandardScrollBarShown(w, SB_VERT), c.shown);
    TRect client;
    GetClientRect(w, client);
    EXPECT_EQ(client.Width(), c.shown ? 300 - GetSystemMetrics(SM_CXVSCROLL) : 300);
  }
}

TEST_F(WinScrollTest, BarsHiddenForASkinnedControlTakeNoSpaceAndLeaveItsHitCodesAlone) {
  HideStandardScrollBars(w, SB_BOTH, true);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  si.nMax = 500;
  si.nPage = 20;
  SetScrollInfo(w, SB_VERT, si, true);  // a later update does not bring the bar back
  TRect client;
  GetClientRect(w, client);
  EXPECT_EQ(client.Width(), 300);
  EXPECT_FALSE(StandardScrollBarShown(w, SB_VERT));
  si.fMask = SIF_RANGE | SIF_PAGE;
  GetScrollInfo(w, SB_VERT, si);
  EXPECT_EQ(si.nMax, 500);  // the state is kept for the skinned bar
  // The skinned edit answers its own bar's hit codes; the presses reach it unchanged.
  for (LRESULT hit : {LRESULT{HTVSCROLL}, LRESULT{104}}) {
    SCOPED_TRACE(hit);
    skinnedHit = hit;
    log.Clear();
    log.Watch(w, "w");
    hb->Click(390, 200);
    hb->MouseMove(392, 210);
    hb->Run();
    EXPECT_EQ(log.Names({WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCMOUSEMOVE}),
              (std::vector<std::string>{"w:NCMOUSEMOVE", "w:NCLBUTTONDOWN", "w:NCLBUTTONUP", "w:NCMOUSEMOVE"}));
    EXPECT_EQ(log.Of(WM_NCLBUTTONDOWN)[0].wParam, static_cast<WPARAM>(hit));
    EXPECT_TRUE(scrolls.empty());
    hb->QueueAdvance(1000);  // no double click next time
    hb->Run();
  }
}

}  // namespace
}  // namespace velvora::platform::test
