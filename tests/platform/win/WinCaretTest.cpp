// The caret (blinking on the core's clock, drawn over what the window painted), WM_SETREDRAW,
// WM_CAPTURECHANGED for a capture holder that is destroyed, control colours, the alert sound and
// picture cursors.

#include <functional>

#include "platform/base/SysColors.h"
#include "tests/platform/win/WinTestSupport.h"

namespace velvora::platform::test {
namespace {

// Fixture: a white 60-by-40 popup at (100, 100) that is created and painted in SetUp, so every
// pixel not under the caret reads white.
class WinCaretTest : public WinTest {
 public:
  using WinTest::hb;
  void SetUp() override {
    WinTest::SetUp();
    WNDCLASS white;
    white.lpszClassName = "White";
    white.background = clWhite;
    RegisterClass(white);
    w = CreateWindowEx(0, "White", "", WS_POPUP | WS_VISIBLE, 100, 100, 60, 40, nullptr);
    hb->Run();
  }
  // The window's pixel as it shows (0xAARRGGBB).
  uint32_t Pixel(int x, int y) {
    // Running the queue first flushes pending paints and caret drawing into what the snapshot
    // shows.
    hb->Run();
    return hb->SnapshotWindow(GetNativeWindow(w)).Pixel(x, y);
  }
  HWND w = nullptr;
};

TEST_F(WinCaretTest, TheCaretBlinksOverThePaintedWindowWhileShown) {
  constexpr uint32_t kWhite = 0xFFFFFFFFu, kInverted = 0xFF000000u;
  ASSERT_EQ(Pixel(11, 12), kWhite);
  // A caret 2 wide and 12 high at (10, 8) covers x 10 to 11 and y 8 to 19, so (11, 12) is inside
  // and (13, 12) just outside. After the move to (12, 8) it is the other way round.
  ASSERT_TRUE(CreateCaret(w, nullptr, 2, 12));
  ASSERT_TRUE(SetCaretPos(10, 8));
  struct TStep {
    const char* what;
    std::function<void(WinCaretTest&)> act;
    uint32_t atCaret;  // the pixel at (11, 12), inside the caret
    uint32_t beside;   // the pixel at (13, 12), just right of it
  };
  // Each Advance by the blink time flips the shown caret between drawn and not drawn.
  const UINT blink = GetCaretBlinkTime();
  // A created caret starts hidden, and its first ShowCaret draws it at once. Hides count up: after
  // two HideCaret calls, the first ShowCaret leaves it hidden and the second shows it again.
  const std::vector<TStep> steps = {
      {"created hidden", [](WinCaretTest&) {}, kWhite, kWhite},
      {"shown: on at once", [](WinCaretTest&) { ShowCaret(nullptr); }, kInverted, kWhite},
      {"one blink time: off", [&](WinCaretTest& t) { t.hb->Advance(blink); }, kWhite, kWhite},
      {"another: on", [&](WinCaretTest& t) { t.hb->Advance(blink); }, kInverted, kWhite},
      // Painting the window again leaves no caret pixels behind in its buffer.
      {"repainted under the caret",
       [](WinCaretTest& t) {
         InvalidateRect(t.w, nullptr, true);
         UpdateWindow(t.w);
       },
       kInverted, kWhite},
      {"moved: on at its new place", [](WinCaretTest&) { SetCaretPos(12, 8); }, kWhite, kInverted},
      {"hidden twice", [](WinCaretTest&) { HideCaret(nullptr), HideCaret(nullptr); }, kWhite, kWhite},
      {"shown once: still hidden", [](WinCaretTest&) { ShowCaret(nullptr); }, kWhite, kWhite},
      {"shown again", [](WinCaretTest&) { ShowCaret(nullptr); }, kWhite, kInverted},
      {"owner destroyed: gone",
       [](WinCaretTest& t) {
         DestroyWindow(t.w);
         // The new window at the same place shows no caret, because the caret went with its owner.
         t.w = CreateWindowEx(0, "White", "", WS_POPUP | WS_VISIBLE, 100, 100, 60, 40, nullptr);
       },
       kWhite, kWhite},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(*this);
    EXPECT_EQ(Pixel(11, 12), s.atCaret);
    EXPECT_EQ(Pixel(13, 12), s.beside);
  }
  TPoint p;
  // With its owner gone no caret is left: its position cannot be read and it cannot be shown.
  EXPECT_FALSE(GetCaretPos(p));
  EXPECT_FALSE(ShowCaret(nullptr));
}

TEST_F(WinCaretTest, OnlyTheOwnerShowsOrHidesTheCaret) {
  HWND other = CreateWindowEx(0, "White", "", WS_POPUP | WS_VISIBLE, 200, 100, 60, 40, nullptr);
  CreateCaret(w, nullptr, 0, 10);
  // other does not own the caret, so it cannot show it.
  EXPECT_FALSE(ShowCaret(other));
  EXPECT_TRUE(ShowCaret(w));
  HWND owner;
  TRect r;
  bool shown;
  ASSERT_TRUE(GetCaretState(owner, r, shown));
  EXPECT_EQ(owner, w);
  // A width of 0 gives a caret one border wide.
  EXPECT_EQ(r, (TRect{0, 0, GetSystemMetrics(SM_CXBORDER), 10}));  // width 0: a border's width
  EXPECT_TRUE(shown);
  // Typed text (an input method's pre-edit) goes below the caret.
  SetCaretPos(7, 3);
  // The input spot is the caret position moved down by the caret height of 10: (7, 3 + 10), in the
  // owner's native window.
  EXPECT_EQ(hb->TextInputSpot(), std::make_pair(GetNativeWindow(w), TPoint{7, 13}));
  // A new caret replaces the old one, hidden.
  CreateCaret(other, nullptr, 2, 2);
  // The caret now belongs to other and, being new, starts hidden.
  ASSERT_TRUE(GetCaretState(owner, r, shown));
  EXPECT_EQ(owner, other);
  EXPECT_FALSE(shown);
}

TEST_F(WinTest, RedrawOffHoldsPaintingOfTheWindowAndItsChildrenUntilItIsOnAgain) {
  HWND top = TopLevel(100, 100, 200, 150, WS_POPUP | WS_VISIBLE);
  HWND child = Child(top, 10, 10, 50, 50);
  hb->Run();
  log.Watch(top, "top");
  log.Watch(child, "child");
  // With redraw off on top, the child's invalidation is held: neither Run nor UpdateWindow on the
  // parent paints it.
  SendMessage(top, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(child, nullptr, true);
  hb->Run();
  UpdateWindow(top);
  EXPECT_TRUE(log.Of(WM_PAINT).empty());
  SendMessage(top, WM_SETREDRAW, TRUE, 0);
  hb->Run();
  // Turning redraw back on paints what was held. Only the child paints, because top itself was
  // never invalidated.
  EXPECT_EQ(log.Names({WM_PAINT}), (std::vector<std::string>{"child:PAINT"}));
}

TEST_F(WinTest, ACaptureHolderThatIsDestroyedHearsItLostTheCapture) {
  struct TCase {
    const char* what;
    bool holderIsChild;
    bool destroyParent;
    bool hideFirst;
    std::vector<std::string> log;
  };
  const std::vector<TCase> cases = {
      {"the holder", true, false, false, {"child:CAPTURECHANGED", "child:DESTROY"}},
      {"its parent", true, true, false, {"child:CAPTURECHANGED", "top:DESTROY", "child:DESTROY"}},
      {"its hidden parent", true, true, true, {"child:CAPTURECHANGED", "top:DESTROY", "child:DESTROY"}},
      {"a top-level holder", false, true, false, {"top:CAPTURECHANGED", "top:DESTROY", "child:DESTROY"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty window core and log, so windows of an earlier case add no
    // messages.
    ResetWindowCore();
    log.Clear();
    HWND top = TopLevel(100, 100, 200, 150, WS_POPUP | WS_VISIBLE);
    HWND child = Child(top, 10, 10, 50, 50);
    log.Watch(top, "top");
    log.Watch(child, "child");
    if (c.hideFirst) ShowWindow(top, SW_HIDE);  // hiding does not tell it again when destroyed
    SetCapture(c.holderIsChild ? child : top);
    // Clearing after SetCapture leaves only what the destruction sends.
    log.Clear();
    DestroyWindow(c.destroyParent ? top : child);
    // The capture holder hears WM_CAPTURECHANGED before any WM_DESTROY, and a destroyed parent
    // hears WM_DESTROY before its child.
    EXPECT_EQ(log.Names({WM_CAPTURECHANGED, WM_DESTROY}), c.log);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(WinTest, ControlColoursDefaultToTheSystemColours) {
  HWND top = TopLevel(100, 100, 200, 150, WS_POPUP | WS_VISIBLE);
  HWND child = Child(top, 10, 10, 50, 50);
  struct TCase {
    UINT msg;
    int background;
  };
  // Each control-colour message is paired with the system colour index of its expected background
  // brush.
  const TCase cases[] = {{WM_CTLCOLOREDIT, COLOR_WINDOW},     {WM_CTLCOLORLISTBOX, COLOR_WINDOW},
                         {WM_CTLCOLORSTATIC, COLOR_BTNFACE},  {WM_CTLCOLORBTN, COLOR_BTNFACE},
                         {WM_CTLCOLORDLG, COLOR_BTNFACE},     {WM_CTLCOLORSCROLLBAR, COLOR_SCROLLBAR}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.msg);
    HDC dc = GetDC(child);
    HBRUSH brush = GetControlBrush(child, c.msg, dc);
    TColor color = 0;
    ASSERT_TRUE(GetBrushColor(brush, color));
    EXPECT_EQ(color, GetSysColor(c.background));
    EXPECT_EQ(dc->Font().Color(), GetSysColor(COLOR_WINDOWTEXT));
    // The DC's brush colour is the text background set for the control, equal to the returned
    // brush's colour.
    EXPECT_EQ(dc->Brush().Color(), GetSysColor(c.background));  // the text background
    ReleaseDC(child, dc);
  }
  TColor color;
  // A null brush has no colour to report.
  EXPECT_FALSE(GetBrushColor(GetStockObject(NULL_BRUSH), color));
  ASSERT_TRUE(GetBrushColor(CreateSolidBrush(0x123456), color));
  EXPECT_EQ(color, TColor{0x123456});
}

TEST_F(WinTest, BeepsAndPictureCursorsGoThroughTheBackend) {
  MessageBeep(MB_ICONEXCLAMATION);
  EXPECT_EQ(hb->Beeps(), 1);
  TBitmap picture(16, 16, TPixelFormat::pf32bit);
  picture.Fill(0xFF00FF00u);
  HCURSOR cursor = CreatePictureCursor(picture, {3, 4});
  ASSERT_NE(cursor, nullptr);
  // The cursor handle's value is the id under which the backend keeps the picture.
  const int id = static_cast<int>(reinterpret_cast<uintptr_t>(cursor));
  ASSERT_NE(hb->PictureCursor(id), nullptr);
  EXPECT_EQ(hb->PictureCursor(id)->Pixel(5, 5), 0xFF00FF00u);
  SetCursor(cursor);
  EXPECT_EQ(hb->Cursor(), id);
  EXPECT_EQ(GetCursor(), cursor);
  // The arrow is set before the picture cursor is destroyed. Destroying it removes the picture
  // from the backend.
  SetCursor(LoadCursor(IDC_ARROW));
  DestroyCursor(cursor);
  EXPECT_EQ(hb->PictureCursor(id), nullptr);
  // An empty bitmap makes no cursor.
  EXPECT_EQ(CreatePictureCursor(TBitmap(), {0, 0}), nullptr);
}

}  // namespace
}  // namespace velvora::platform::test
