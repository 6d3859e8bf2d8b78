// A window's own scroll bars: state, geometry, hit codes, the tracking loop and plain drawing.

#include <algorithm>

#include "platform/base/SysColors.h"
#include "platform/win/WinInternal.h"

namespace velvora::platform {
using namespace wincore;

namespace wincore {
namespace {

// Keeps each window's two scroll bars as state, lays out their arrows, track and thumb, maps a
// pointer offset to a part, runs a modal loop while a bar is pressed, and paints the bars in
// system colours. PartsOf is the one geometry source: hit testing, thumb dragging and drawing all
// derive from it, so changing it moves all three together. The public setters funnel through
// SetScrollInfo, which clamps the state and shows or hides a bar by flipping its style bit and
// forcing a frame recalculation.
constexpr UINT_PTR kRepeatTimer = 0xFFFE0001u;
constexpr UINT kFirstRepeatMs = 200, kRepeatMs = 50;
constexpr int kMinThumb = 8;

// The vertical bar's width serves as both bars' thickness and as each arrow's length.
int BarSize() { return GetSystemMetrics(SM_CXVSCROLL); }

// Null for a missing window or for any bar code other than SB_VERT and SB_HORZ (SB_CTL, SB_BOTH);
// the public getters and setters treat that as failure.
TScrollState* StateOf(TWnd* w, int bar) {
  if (!w) return nullptr;
  if (bar == SB_VERT) return &w->vscroll;
  if (bar == SB_HORZ) return &w->hscroll;
  return nullptr;
}

// A bar hidden for skinning keeps its style bit but gets no rect, no hits and no painting.
bool Shown(const TWnd& w, bool vertical) {
  const TScrollState& st = vertical ? w.vscroll : w.hscroll;
  return (w.style & (vertical ? WS_VSCROLL : WS_HSCROLL)) && !st.hiddenForSkin;
}

// Positions along a bar of length len (0 at its top or left end).
struct TParts {
  // Length of each arrow box; the track lies between the two arrows.
  int arrow = 0;
  int trackStart = 0, trackEnd = 0;
  int thumbStart = 0, thumbEnd = 0;  // equal: no thumb (nothing to scroll)
};

// Highest reachable position: max minus (page - 1), with page 0 counted as 1. For min 0, max 99,
// page 10 it is 90, so the last page covers 90..99. Computed in 64 bits, so extreme int values do
// not overflow.
int64_t MaxPos(const TScrollState& st) {
  return static_cast<int64_t>(st.max) - std::max<int64_t>(static_cast<int64_t>(st.page) - 1, 0);
}

// Arrows never take more than half the bar, so a short bar is all arrows with an empty track.
// Example: len 200, bar size 17, range 100, page 10 gives track 17..183 (166), thumb max(8, 16) =
// 16, free 150; pos 45 of span 90 puts the thumb at 17 + 150*45/90 = 92.
TParts PartsOf(const TScrollState& st, int len) {
  TParts p;
  p.arrow = std::min(BarSize(), len / 2);
  p.trackStart = p.arrow;
  p.trackEnd = len - p.arrow;
  p.thumbStart = p.thumbEnd = p.trackStart;
  const int64_t range = static_cast<int64_t>(st.max) - st.min + 1;
  const int trackLen = p.trackEnd - p.trackStart;
  // No thumb when there is at most one position, the page covers the whole range, or the arrows
  // leave no track.
  if (range <= 1 || (st.page && st.page >= range) || trackLen <= 0) return p;
  // Without a page the thumb is a square of bar thickness, limited to the track.
  int thumb = st.page ? static_cast<int>(std::max<int64_t>(kMinThumb, trackLen * static_cast<int64_t>(st.page) / range))
                      : std::min(BarSize(), trackLen);
  if (thumb >= trackLen) return p;
  const int64_t span = MaxPos(st) - st.min;
  // The offset is proportional to pos within [min, MaxPos]; the clamp below keeps a pos outside
  // that span on the track.
  const int64_t at = span > 0 ? (trackLen - thumb) * (static_cast<int64_t>(st.pos) - st.min) / span : 0;
  p.thumbStart = p.trackStart + static_cast<int>(std::clamp<int64_t>(at, 0, trackLen - thumb));
  p.thumbEnd = p.thumbStart + thumb;
  return p;
}

// The position a thumb starting at thumbStart stands for (rounded to the nearest).
int PosAt(const TScrollState& st, const TParts& p, int thumbStart) {
  const int free = (p.trackEnd - p.trackStart) - (p.thumbEnd - p.thumbStart);
  const int64_t span = MaxPos(st) - st.min;
  if (free <= 0 || span <= 0) return st.min;
  const int64_t off = std::clamp(thumbStart - p.trackStart, 0, free);
  return static_cast<int>(st.min + (off * span + free / 2) / free);
}

// Page is limited to the range size (0 for an empty or inverted range) and pos to [min, MaxPos];
// because top is never below min, an inverted range pins pos to min.
void ClampState(TScrollState& st) {
  const int64_t range = static_cast<int64_t>(st.max) - st.min + 1;
  if (range <= 0) st.page = 0;
  else if (st.page > range) st.page = static_cast<UINT>(range);
  const int64_t top = std::max<int64_t>(st.min, MaxPos(st));
  st.pos = static_cast<int>(std::clamp<int64_t>(st.pos, st.min, top));
}

// Makes the window recompute its non-client area, which is how showing or hiding a bar changes the
// client rect.
void FrameChanged(HWND hwnd) {
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void ShowBar(HWND hwnd, bool vertical, bool show) {
  TWnd* w = Find(hwnd);
  if (!w) return;
  const DWORD flag = vertical ? WS_VSCROLL : WS_HSCROLL;
  // Already in the requested state: no style change and no frame recalculation.
  if (((w->style & flag) != 0) == show) return;
  if (show)
    w->style |= flag;
  else
    w->style &= ~flag;
  FrameChanged(hwnd);
}

void RedrawBars(HWND hwnd) {
  // Only marks non-client painting as pending; nothing happens when neither bar is shown.
  if (TWnd* w = Find(hwnd); w && (Shown(*w, true) || Shown(*w, false))) w->ncPaintPending = true;
}

enum class TPart { None, LineUp, LineDown, PageUp, PageDown, Thumb };

// Arrows are tested before the thumb, so a bar with no thumb still answers on its arrows while its
// track reports None.
TPart PartAt(const TParts& p, int along, int len) {
  if (along < 0 || along >= len) return TPart::None;
  if (along < p.arrow) return TPart::LineUp;
  if (along >= len - p.arrow) return TPart::LineDown;
  if (p.thumbEnd == p.thumbStart) return TPart::None;
  if (along < p.thumbStart) return TPart::PageUp;
  if (along >= p.thumbEnd) return TPart::PageDown;
  return TPart::Thumb;
}

// Only called for arrow and page parts; the thumb sends its own codes from the tracking loop.
int CodeOf(TPart part) {
  switch (part) {
    case TPart::LineUp: return SB_LINEUP;
    case TPart::LineDown: return SB_LINEDOWN;
    case TPart::PageUp: return SB_PAGEUP;
    case TPart::PageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

// Client and non-client mouse ranges; the tracking loop takes these itself instead of dispatching
// them.
bool IsMouse(UINT m) {
  return (m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

}  // namespace

// In window coordinates, just right of or below the client rect, one bar thick but clipped to the
// window's width or height; empty when the bar is not shown.
TRect ScrollBarRect(const TWnd& w, bool vertical) {
  if (!Shown(w, vertical)) return {};
  const TRect& c = w.client;
  if (vertical) return {c.Right, c.Top, std::min(w.Width(), c.Right + BarSize()), c.Bottom};
  return {c.Left, c.Bottom, c.Right, std::min(w.Height(), c.Bottom + BarSize())};
}

// Runs until the button is released, capture moves elsewhere or the window goes away. Arrows and
// track send their code at once, then repeat after 200 ms and every 50 ms while the pointer stays
// on that part. Dragging the thumb sends SB_THUMBTRACK on each change of position and
// SB_THUMBPOSITION on release; a loop that ends with the window alive sends SB_ENDSCROLL.
void DefScrollPress(HWND hwnd, int hit, TPoint screen) {
  TCore& c = Core();
  if (!(c.keyState[VK_LBUTTON] & 0x80)) return;  // the button is up already
  // Any hit other than HTVSCROLL is treated as the horizontal bar.
  const bool vertical = hit == HTVSCROLL;
  TWnd* w = Find(hwnd);
  if (!w || !Shown(*w, vertical)) return;  // only a shown standard bar is tracked here
  const TRect bar = ScrollBarRect(*w, vertical);
  const int len = vertical ? bar.Height() : bar.Width();
  // Offset along the bar from a screen point, using the bar rect from the press; the window is
  // looked up again each time because handlers may move or destroy it.
  auto along = [&](TPoint pt) {
    TWnd* cur = Find(hwnd);
    const TPoint o = cur ? WindowOriginOnScreen(*cur) : TPoint{0, 0};
    return vertical ? pt.Y - o.Y - bar.Top : pt.X - o.X - bar.Left;
  };
  TScrollState& st0 = vertical ? w->vscroll : w->hscroll;
  const TParts parts = PartsOf(st0, len);
  const TPart part = PartAt(parts, along(screen), len);
  if (part == TPart::None) return;
  // A press on a disabled arrow is ignored entirely: no capture, no messages.
  if ((part == TPart::LineUp && (st0.disabledArrows & ESB_DISABLE_LTUP)) ||
      (part == TPart::LineDown && (st0.disabledArrows & ESB_DISABLE_RTDN)))
    return;
  const UINT msgId = vertical ? WM_VSCROLL : WM_HSCROLL;
  // Keeps the grabbed point of the thumb under the pointer, so the thumb does not jump to the
  // pointer when dragging starts.
  const int grabOffset = along(screen) - parts.thumbStart;
  // Lets SIF_TRACKPOS read the current position before the first move.
  st0.trackPos = st0.pos;
  int lastTrack = st0.pos;
  TPoint pointer = screen;
  SetCapture(hwnd);
  // Recomputes parts from the live state because each handled step may move the thumb.
  auto stillOnPart = [&]() {
    TWnd* cur = Find(hwnd);
    if (!cur) return false;
    const TScrollState& st = vertical ? cur->vscroll : cur->hscroll;
    return PartAt(PartsOf(st, len), along(pointer), len) == part;
  };
  if (part != TPart::Thumb) {
    SendMessage(hwnd, msgId, MakeScrollWParam(CodeOf(part), 0), 0);
    // The timer is started only if the window survived the first message.
    if (Find(hwnd)) SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs);
  }
  MSG msg;
  while (Find(hwnd) && c.capture == hwnd) {
    msg = MSG{};
    // GetMessage returns false on WM_QUIT; posting it again lets the outer message loop see it
    // too.
    if (!GetMessage(msg)) {
      if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_TIMER && msg.hwnd == hwnd && msg.wParam == kRepeatTimer) {
      // Held: the arrow repeats; a page repeats until the thumb reaches the pointer.
      SetTimer(hwnd, kRepeatTimer, kRepeatMs);
      if (stillOnPart()) SendMessage(hwnd, msgId, MakeScrollWParam(CodeOf(part), 0), 0);
      continue;
    }
    if (msg.hwnd == hwnd && IsMouse(msg.message)) {
      pointer = msg.pt;
      if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) break;
      if (part == TPart::Thumb && (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE)) {
        TWnd* cur = Find(hwnd);
        if (!cur) break;
        TScrollState& st = vertical ? cur->vscroll : cur->hscroll;
        // Uses the parts from the press, so thumb length and track stay fixed during the drag; a
        // message goes out only when the position changes.
        const int pos = PosAt(st, parts, along(pointer) - grabOffset);
        if (pos != lastTrack) {
          lastTrack = st.trackPos = pos;
          SendMessage(hwnd, msgId, MakeScrollWParam(SB_THUMBTRACK, pos), 0);
        }
      }
      continue;
    }
    if (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSCHAR) continue;  // the loop owns keys
    // Other messages keep flowing, so timers, painting and other windows go on during tracking.
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  if (!Find(hwnd)) return;
  KillTimer(hwnd, kRepeatTimer);
  if (part == TPart::Thumb) SendMessage(hwnd, msgId, MakeScrollWParam(SB_THUMBPOSITION, lastTrack), 0);
  // Checked again because the SB_THUMBPOSITION handler may destroy the window.
  if (Find(hwnd)) SendMessage(hwnd, msgId, MakeScrollWParam(SB_ENDSCROLL, 0), 0);
  if (c.capture == hwnd) ReleaseCapture();
  // After tracking, trackPos reads the same as pos.
  if (TWnd* cur = Find(hwnd)) (vertical ? cur->vscroll : cur->hscroll).trackPos = (vertical ? cur->vscroll : cur->hscroll).pos;
}

// Paints each shown bar: background, two arrow boxes with triangles, and a thumb box only when
// something scrolls.
void DrawScrollBars(HWND hwnd, HDC dc) {
  TWnd* w = Find(hwnd);
  if (!w || !dc) return;
  for (bool vertical : {true, false}) {
    const TRect bar = ScrollBarRect(*w, vertical);
    if (bar.IsEmpty()) continue;
    const TScrollState& st = vertical ? w->vscroll : w->hscroll;
    const int len = vertical ? bar.Height() : bar.Width();
    const TParts p = PartsOf(st, len);
    // Maps offsets along the bar to a rect across its full thickness.
    auto piece = [&](int from, int to) {
      return vertical ? TRect{bar.Left, bar.Top + from, bar.Right, bar.Top + to}
                      : TRect{bar.Left + from, bar.Top, bar.Left + to, bar.Bottom};
    };
    dc->Brush().SetStyle(TBrushStyle::bsSolid);
    dc->Brush().SetColor(GetSysColor(COLOR_SCROLLBAR));
    dc->FillRect(bar);
    auto box = [&](const TRect& r) {
      dc->Brush().SetColor(GetSysColor(COLOR_BTNFACE));
      dc->FillRect(r);
      dc->Brush().SetColor(GetSysColor(COLOR_BTNSHADOW));
      dc->FrameRect(r);
    };
    const bool scrolls = p.thumbEnd > p.thumbStart;
    // End 0 is the top or left arrow, end 1 the bottom or right.
    for (int end = 0; end < 2; ++end) {
      const TRect r = end == 0 ? piece(0, p.arrow) : piece(len - p.arrow, len);
      box(r);
      // A small triangle pointing away from the middle, grey when it cannot scroll.
      const bool off = !scrolls || (st.disabledArrows & (end == 0 ? ESB_DISABLE_LTUP : ESB_DISABLE_RTDN));
      dc->Brush().SetColor(GetSysColor(off ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
      const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
      // Rows are 1, 3, 5 and 7 pixels wide; the first arrow's 1-pixel tip sits at cy-2 and widens
      // toward the middle, the second's at cy+1, so each points toward its end.
      for (int i = 0; i < 4; ++i) {
        const int d = end == 0 ? i - 2 : 1 - i;  // rows from the tip
        if (vertical)
          dc->FillRect({cx - i, cy + d, cx + i + 1, cy + d + 1});
        else
          dc->FillRect({cx + d, cy - i, cx + d + 1, cy + i + 1});
      }
    }
    // Drawn last, over the track background.
    if (scrolls) box(piece(p.thumbStart, p.thumbEnd));
  }
}

}  // namespace wincore

// Applies only the masked fields, clamps, and returns the clamped position. A range or page change
// decides visibility: the bar scrolls when max > min and page <= max - min (min 0, max 99: page 99
// scrolls, page 100 does not). With SIF_DISABLENOSCROLL the bar stays shown and its arrows are
// enabled or disabled instead, replacing any EnableScrollBar setting. A bar hidden for skinning is
// never shown here.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw) {
  TWnd* w = Find(hwnd);
  TScrollState* st = StateOf(w, bar);
  if (!st) return 0;
  if (info.fMask & SIF_RANGE) {
    st->min = info.nMin;
    st->max = info.nMax;
  }
  if (info.fMask & SIF_PAGE) st->page = info.nPage;
  if (info.fMask & SIF_POS) st->pos = info.nPos;
  ClampState(*st);
  const int pos = st->pos;
  if (info.fMask & (SIF_RANGE | SIF_PAGE)) {
    const bool scrolls = st->max > st->min && static_cast<int64_t>(st->page) <= static_cast<int64_t>(st->max) - st->min;
    if (info.fMask & SIF_DISABLENOSCROLL) {
      st->disabledArrows = scrolls ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
      if (!st->hiddenForSkin) ShowBar(hwnd, bar == SB_VERT, true);
    } else if (!st->hiddenForSkin) {
      ShowBar(hwnd, bar == SB_VERT, scrolls);
    }
  }
  if (redraw) RedrawBars(hwnd);
  return pos;
}

// Only masked fields are written; the others keep the caller's values.
bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO& info) {
  TScrollState* st = StateOf(Find(hwnd), bar);
  if (!st) return false;
  if (info.fMask & SIF_RANGE) {
    info.nMin = st->min;
    info.nMax = st->max;
  }
  if (info.fMask & SIF_PAGE) info.nPage = st->page;
  if (info.fMask & SIF_POS) info.nPos = st->pos;
  if (info.fMask & SIF_TRACKPOS) info.nTrackPos = st->trackPos;
  return true;
}

// Returns the previous position, not the clamped new one.
int SetScrollPos(HWND hwnd, int bar, int pos, bool redraw) {
  TScrollState* st = StateOf(Find(hwnd), bar);
  if (!st) return 0;
  const int old = st->pos;
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(hwnd, bar, si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  TScrollState* st = StateOf(Find(hwnd), bar);
  return st ? st->pos : 0;
}

// A range change may show or hide the bar through SetScrollInfo.
bool SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, bool redraw) {
  if (!StateOf(Find(hwnd), bar)) return false;
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = minPos;
  si.nMax = maxPos;
  SetScrollInfo(hwnd, bar, si, redraw);
  return true;
}

bool GetScrollRange(HWND hwnd, int bar, int& minPos, int& maxPos) {
  TScrollState* st = StateOf(Find(hwnd), bar);
  if (!st) return false;
  minPos = st->min;
  maxPos = st->max;
  return true;
}

// SB_CTL is refused, and a bar hidden for skinning never gets its style bit set. The window is
// looked up again because the first frame change may run window code.
bool ShowScrollBar(HWND hwnd, int bar, bool show) {
  TWnd* w = Find(hwnd);
  if (!w || bar == SB_CTL) return false;
  if (bar == SB_VERT || bar == SB_BOTH) ShowBar(hwnd, true, show && !w->vscroll.hiddenForSkin);
  if ((w = Find(hwnd)) && (bar == SB_HORZ || bar == SB_BOTH))
    ShowBar(hwnd, false, show && !w->hscroll.hiddenForSkin);
  return true;
}

// Only the disable bits are kept; applies to hidden bars as well.
bool EnableScrollBar(HWND hwnd, int bar, UINT arrows) {
  TWnd* w = Find(hwnd);
  if (!w) return false;
  if (bar == SB_VERT || bar == SB_BOTH) w->vscroll.disabledArrows = arrows & ESB_DISABLE_BOTH;
  if (bar == SB_HORZ || bar == SB_BOTH) w->hscroll.disabledArrows = arrows & ESB_DISABLE_BOTH;
  RedrawBars(hwnd);
  return true;
}

// Hides bars without clearing their style bits; the frame is recalculated when the set of shown
// bars changes, and on every hide.
bool HideStandardScrollBars(HWND hwnd, int bar, bool hide) {
  TWnd* w = Find(hwnd);
  if (!w || bar == SB_CTL) return false;
  const bool before = Shown(*w, true) || Shown(*w, false);
  if (bar == SB_VERT || bar == SB_BOTH) w->vscroll.hiddenForSkin = hide;
  if (bar == SB_HORZ || bar == SB_BOTH) w->hscroll.hiddenForSkin = hide;
  if (before != (Shown(*w, true) || Shown(*w, false)) || hide) FrameChanged(hwnd);
  return true;
}

// False for SB_BOTH, SB_CTL and any other code.
bool StandardScrollBarShown(HWND hwnd, int bar) {
  TWnd* w = Find(hwnd);
  if (!w) return false;
  return bar == SB_VERT ? Shown(*w, true) : bar == SB_HORZ ? Shown(*w, false) : false;
}

}  // namespace velvora::platform
