#pragma once
// STAND-IN, to be replaced at merge by the window core's own: the standard scroll-bar state
// (SetScrollInfo and friends), WM_HSCROLL / WM_VSCROLL, WM_NOTIFY with its reflection as
// CN_NOTIFY. The controls here are written against these documented names only, so switching
// over means deleting this header and its .cpp and including the core's instead; the only
// behaviour to re-check is SendNotify (see there).

#include "platform/vcl/VclTypes.h"
#include "platform/win/WinTypes.h"

namespace velvora::platform {

class TWinControl;

inline constexpr UINT WM_NOTIFY = 0x004E, WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115;
inline constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY, CN_HSCROLL = CN_BASE + WM_HSCROLL,
                      CN_VSCROLL = CN_BASE + WM_VSCROLL;

// Scroll request codes (LOWORD of WM_HSCROLL / WM_VSCROLL's wParam).
inline constexpr int SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1,
                     SB_PAGEUP = 2, SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3,
                     SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6,
                     SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;
// Which bar.
inline constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
inline constexpr UINT SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_DISABLENOSCROLL = 0x8,
                      SIF_TRACKPOS = 0x10, SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};

// The position is kept within nMin .. nMax - max(nPage - 1, 0). Returns the new position.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw);
bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO& info);
int GetScrollPos(HWND hwnd, int bar);
bool GetScrollRange(HWND hwnd, int bar, int& minPos, int& maxPos);
// Drops the state kept for a window that goes away.
void ForgetScrollInfo(HWND hwnd);

// Scroll messages carry the thumb position in HIWORD(wParam), 16 bits. Positions beyond that
// travel whole in the upper 32 bits of the (64-bit) wParam as well; ScrollMessagePos reads
// them when present and falls back to HIWORD for senders that only fill the low word.
WPARAM MakeScrollWParam(int code, int pos);
int ScrollMessagePos(WPARAM wParam);

struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};

// Sends WM_NOTIFY (lParam: the NMHDR) to control's parent window and returns the answer.
// Until the core reflects WM_NOTIFY, this also performs CN_NOTIFY on the control itself when
// the parent left the message unanswered (0), which is what reflection will do.
LRESULT SendNotify(TWinControl* control, NMHDR& header);

}  // namespace velvora::platform
