#pragma once
// STAND-IN, to be replaced at merge by the window core's own: the standard scroll-bar state
// (SetScrollInfo and friends), WM_HSCROLL / WM_VSCROLL with 32-bit thumb positions, owner-draw
// items (WM_DRAWITEM), WM_NOTIFY with its reflection as CN_NOTIFY. The controls here use only
// these documented names, with the same meaning as the core's, so switching over means
// deleting this header and its .cpp (and the include in ControlMessages.h).

#include "platform/vcl/VclTypes.h"
#include "platform/win/WinTypes.h"

namespace velvora::platform {

inline constexpr UINT WM_DRAWITEM = 0x002B, WM_NOTIFY = 0x004E, WM_HSCROLL = 0x0114,
                      WM_VSCROLL = 0x0115;
inline constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY, CN_DRAWITEM = CN_BASE + WM_DRAWITEM,
                      CN_HSCROLL = CN_BASE + WM_HSCROLL, CN_VSCROLL = CN_BASE + WM_VSCROLL;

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
  UINT fMask = SIF_ALL;
  int nMin = 0, nMax = 0;
  UINT nPage = 0;
  int nPos = 0, nTrackPos = 0;
};

// A window's scroll state per bar (SB_HORZ, SB_VERT); the position is kept within
// nMin .. nMax - max(nPage - 1, 0), 32-bit throughout. The state of a destroyed window is
// dropped. (The stand-in keeps the state only: it draws no bars.)
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw);  // the new position
bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO& info);  // fills what info.fMask names
int GetScrollPos(HWND hwnd, int bar);
bool GetScrollRange(HWND hwnd, int bar, int& minPos, int& maxPos);

// WM_HSCROLL / WM_VSCROLL: LOWORD(wParam) the code; for SB_THUMBPOSITION and SB_THUMBTRACK the
// position travels whole (32 bits) from bit 16 up (HIWORD gives only its low 16 bits).
inline constexpr WPARAM MakeScrollWParam(int code, int pos) {
  return (static_cast<WPARAM>(static_cast<uint32_t>(pos)) << 16) | static_cast<WPARAM>(code & 0xFFFF);
}
inline constexpr int ScrollPosFromWParam(WPARAM w) { return static_cast<int>(static_cast<uint32_t>(w >> 16)); }

// WM_DRAWITEM's lParam: the owner-drawn control's item.
struct DRAWITEMSTRUCT {
  UINT CtlType = 0, CtlID = 0, itemID = 0, itemAction = 0, itemState = 0;
  HWND hwndItem = nullptr;
  HDC hDC = nullptr;
  TRect rcItem;
  uintptr_t itemData = 0;
};

struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};

}  // namespace velvora::platform
