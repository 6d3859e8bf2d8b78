// The caret, control colours and brushes, the alert sound and cursors made from pictures.

#include <algorithm>

#include "platform/base/SysColors.h"
#include "platform/win/WinInternal.h"

namespace velvora::platform {
using namespace wincore;

namespace wincore {
namespace {

// The caret's rectangle in its top-level's back buffer, clipped to what of the owner's client
// area shows; empty when it does not show now.
TRect CaretOnBuffer(HWND& top) {
  TCore& c = Core();
  top = nullptr;
  TWnd* w = Find(c.caret.owner);
  // Nothing shows while the owner is gone, the hide count is above zero, the blink phase is off or
  // the owner or an ancestor is hidden; callers read the empty result as no caret and top as
  // nullptr.
  if (!w || c.caret.hidden > 0 || !c.caret.on || !ShownWithAncestors(*w)) return {};
  const TPoint off = OffsetInTopLevel(*w);
  TRect r = c.caret.rect;
  // Moves the rectangle from the owner's client coordinates into the top-level buffer. Example:
  // caret (2, 3, 3, 18), client origin (4, 0), owner offset (10, 20) gives (16, 23, 17, 38).
  r = {r.Left + off.X + w->client.Left, r.Top + off.Y + w->client.Top,
       r.Right + off.X + w->client.Left, r.Bottom + off.Y + w->client.Top};
  const TRegion at(r);
  const TRect clip = VisibleRegion(c.caret.owner, true, &at).BoundingBox();
  top = TopLevelOf(c.caret.owner);
  return clip;
}

// Marks where the caret was and is for the next present.
void DamageCaret() {
  TCore& c = Core();
  // The spot drawn at the last present is damaged first, so the next present puts the buffer's own
  // pixels back there, even when the caret moved to another top-level window.
  if (TWnd* t = Find(c.caret.drawnTop); t && !c.caret.drawnAt.IsEmpty())
    t->damage = t->damage.Union(TRegion(c.caret.drawnAt));
  HWND top;
  const TRect now = CaretOnBuffer(top);
  // Recorded for the next call, which must clear exactly what this call marks.
  c.caret.drawnAt = now;
  c.caret.drawnTop = top;
  if (TWnd* t = Find(top); t && !now.IsEmpty()) t->damage = t->damage.Union(TRegion(now));
}

void Invert(TBitmap& b, const TRect& r) {
  const int x0 = std::max(0, r.Left), x1 = std::min(b.Width(), r.Right);
  const int y0 = std::max(0, r.Top), y1 = std::min(b.Height(), r.Bottom);
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = b.ScanLine(y);
    // Flips the low three bytes of each pixel and keeps the top byte; a second call over the same
    // rectangle restores the pixels, which PresentWithCaret relies on.
    for (int x = x0; x < x1; ++x) row[x] ^= 0x00FFFFFFu;
  }
}

void StopBlink() {
  TCore& c = Core();
  if (c.caret.timer) KillTimer(nullptr, c.caret.timer);
  c.caret.timer = 0;
}

// Tells the backend where typed text goes: below the caret's left edge, in the top-level
// window's coordinates (an input method's pre-edit follows it).
void TellTextInputSpot() {
  TCore& c = Core();
  TWnd* w = Find(c.caret.owner);
  if (!w) return;
  TWnd* top = Find(TopLevelOf(c.caret.owner));
  if (!top || !top->native) return;
  const TPoint off = OffsetInTopLevel(*w);
  Backend().SetTextInputSpot(top->native, {off.X + w->client.Left + c.caret.rect.Left,
                                           off.Y + w->client.Top + c.caret.rect.Bottom});
}

// Shows the caret on at once and blinks from there.
void RestartBlink() {
  TCore& c = Core();
  StopBlink();
  c.caret.on = true;
  // No timer while the caret is hidden or ownerless; the on phase is still set, so the next
  // ShowCaret starts visible.
  if (c.caret.owner && c.caret.hidden == 0)
    c.caret.timer = SetTimer(nullptr, 0, c.caretBlinkTime, [](HWND, UINT, UINT_PTR, DWORD) {
      // Each tick flips the phase and damages the old and new spots, so both phases reach the
      // screen.
      Core().caret.on = !Core().caret.on;
      DamageCaret();
    });
  DamageCaret();
}

bool OwnsCaret(HWND hwnd) {
  TCore& c = Core();
  // A null hwnd matches any owner, but the owner must still exist.
  return c.caret.owner && Find(c.caret.owner) && (!hwnd || hwnd == c.caret.owner);
}

// Brush values: system colour n is n + 1, a solid colour has bit 40 set, the null brush is
// one value of its own.
constexpr uintptr_t kSolidBrush = uintptr_t{1} << 40;
constexpr uintptr_t kNullBrush = uintptr_t{1} << 41;

}  // namespace

void DropCaretOf(HWND hwnd) {
  // Only the owner's caret goes; any other window's call leaves it alone.
  if (Core().caret.owner == hwnd) DestroyCaret();
}

void PresentWithCaret(HWND top, const TRegion& damage) {
  TCore& c = Core();
  TWnd* w = Find(top);
  if (!w || !w->backBuffer) return;
  HWND caretTop;
  const TRect r = CaretOnBuffer(caretTop);
  const bool draw = caretTop == top && !r.IsEmpty();
  // Drawn for this present only: painting never finds caret pixels in the buffer.
  if (draw) Invert(*w->backBuffer, r);
  c.backend->Present(w->native, *w->backBuffer, damage);
  if (draw) Invert(*w->backBuffer, r);
}

}  // namespace wincore

// --- Caret

bool CreateCaret(HWND hwnd, const TBitmap*, int width, int height) {
  if (!Find(hwnd)) return false;
  // Any earlier caret is destroyed first, which also damages the spot where it was drawn.
  DestroyCaret();
  TCore& c = Core();
  c.caret.owner = hwnd;
  // A width or height of zero or less falls back to the border metric.
  c.caret.rect = {0, 0, width > 0 ? width : GetSystemMetrics(SM_CXBORDER),
                  height > 0 ? height : GetSystemMetrics(SM_CYBORDER)};
  // Starts at a hide count of one, so the first ShowCaret brings it to zero and shows it.
  c.caret.hidden = 1;
  c.caret.on = false;
  TellTextInputSpot();
  return true;
}

bool DestroyCaret() {
  TCore& c = Core();
  if (!c.caret.owner) return false;
  StopBlink();
  // The owner is cleared before DamageCaret, so CaretOnBuffer returns empty and only the old spot
  // is damaged.
  c.caret.owner = nullptr;
  c.caret.hidden = 1;
  DamageCaret();
  return true;
}

bool SetCaretPos(int x, int y) {
  TCore& c = Core();
  if (!OwnsCaret(nullptr)) return false;
  TRect& r = c.caret.rect;
  // An unchanged position returns early, so repeated calls do not restart the blink; a move keeps
  // the caret's size.
  if (r.Left == x && r.Top == y) return true;
  r = {x, y, x + r.Width(), y + r.Height()};
  TellTextInputSpot();
  if (c.caret.hidden == 0) RestartBlink();
  return true;
}

bool GetCaretPos(TPoint& p) {
  TCore& c = Core();
  if (!OwnsCaret(nullptr)) return false;
  p = {c.caret.rect.Left, c.caret.rect.Top};
  return true;
}

bool ShowCaret(HWND hwnd) {
  TCore& c = Core();
  // Showing never drives the count below zero. Example: Hide, Hide, Show leaves it at one and
  // hidden; a second Show reaches zero and restarts the blink.
  if (!OwnsCaret(hwnd) || c.caret.hidden == 0) return false;
  if (--c.caret.hidden == 0) RestartBlink();
  return true;
}

bool HideCaret(HWND hwnd) {
  TCore& c = Core();
  if (!OwnsCaret(hwnd)) return false;
  // Only the step from zero to one stops the timer and erases the caret; deeper hides only count.
  if (c.caret.hidden++ == 0) {
    StopBlink();
    DamageCaret();
  }
  return true;
}

UINT GetCaretBlinkTime() { return Core().caretBlinkTime; }

bool SetCaretBlinkTime(UINT ms) {
  // Zero is raised to 1 ms; a running blink restarts at once with the new interval.
  Core().caretBlinkTime = std::max<UINT>(1, ms);
  if (Core().caret.timer) RestartBlink();
  return true;
}

bool GetCaretState(HWND& owner, TRect& rect, bool& shownNow) {
  TCore& c = Core();
  if (!OwnsCaret(nullptr)) return false;
  owner = c.caret.owner;
  rect = c.caret.rect;
  shownNow = c.caret.hidden == 0 && c.caret.on;
  return true;
}

// --- Brushes and control colours

HBRUSH GetSysColorBrush(int index) {
  // System colour index n, kept to its low 8 bits, becomes n + 1, so no system brush is 0;
  // GetBrushColor subtracts the one again.
  return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(index & 0xFF) + 1);
}

HBRUSH CreateSolidBrush(TColor color) {
  // The colour's 32 bits sit below bit 40, so GetBrushColor gets them back by masking.
  return reinterpret_cast<HBRUSH>(kSolidBrush | static_cast<uint32_t>(color));
}

HBRUSH GetStockObject(int object) {
  return object == NULL_BRUSH ? reinterpret_cast<HBRUSH>(kNullBrush) : nullptr;
}

bool DeleteObject(HBRUSH) { return true; }

bool GetBrushColor(HBRUSH brush, TColor& color) {
  const auto v = reinterpret_cast<uintptr_t>(brush);
  if (v == 0 || v == kNullBrush) return false;
  if (v & kSolidBrush) {
    color = static_cast<TColor>(v & 0xFFFFFFFFu);
    return true;
  }
  color = GetSysColor(static_cast<int>(v - 1));
  return true;
}

TColor SetTextColor(HDC dc, TColor color) {
  if (!dc) return 0;
  // The text colour lives in the canvas's font, the background colour in its brush; a null canvas
  // returns 0 and changes nothing.
  const TColor old = dc->Font().Color();
  dc->Font().SetColor(color);
  return old;
}

TColor SetBkColor(HDC dc, TColor color) {
  if (!dc) return 0;
  const TColor old = dc->Brush().Color();
  dc->Brush().SetColor(color);
  return old;
}

int SetBkMode(HDC dc, int mode) { return dc ? dc->SetBkMode(mode) : 0; }

namespace wincore {
LRESULT DefCtlColor(UINT msg, WPARAM wParam) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  int back = COLOR_BTNFACE;
  // Every other WM_CTLCOLOR message gets the face colour; the text colour is the same for all.
  if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) back = COLOR_WINDOW;
  if (msg == WM_CTLCOLORSCROLLBAR) back = COLOR_SCROLLBAR;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(back));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
}
}  // namespace wincore

HBRUSH GetControlBrush(HWND control, UINT msg, HDC dc) {
  TWnd* w = Find(control);
  if (!w) return nullptr;
  LRESULT r = 0;
  // Only a child asks, and only while its parent exists; a top-level window never asks its owner.
  if (w->IsChild() && Find(w->parent))
    r = SendMessage(w->parent, msg, reinterpret_cast<WPARAM>(dc), HandleToLParam(control));
  // A zero answer, or a control with no live parent, takes the default colours.
  if (!r) r = DefCtlColor(msg, reinterpret_cast<WPARAM>(dc));
  return reinterpret_cast<HBRUSH>(r);
}

// --- Sound and cursors

bool MessageBeep(UINT) {
  // The alert type is not used: every call asks for the same sound.
  WindowBackend().Beep();
  return true;
}

HCURSOR CreatePictureCursor(const TBitmap& picture, TPoint hotSpot) {
  if (picture.Width() <= 0 || picture.Height() <= 0) return nullptr;
  // The handle is the counter's value, handed to the backend under the same id.
  const int id = Core().nextPictureCursor++;
  WindowBackend().DefinePictureCursor(id, picture, hotSpot);
  return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(id));
}

bool DestroyCursor(HCURSOR cursor) {
  const auto id = static_cast<int>(reinterpret_cast<uintptr_t>(cursor));
  // Handles below this bound are left alone, as the header says standard cursors stay; larger ones
  // are dropped by the backend.
  if (id < 0x10000) return true;
  WindowBackend().ForgetPictureCursor(id);
  return true;
}

}  // namespace velvora::platform
