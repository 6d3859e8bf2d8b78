// Default processing of window messages.

#include <algorithm>
#include <cstring>

#include "platform/win/WinInternal.h"

namespace velvora::platform {
using namespace wincore;

// Looks the handle up first, so an unknown window gets 0 for every message. Each case gives the
// default result for one message; anything unlisted also returns 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWnd* w = Find(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      // The creation name becomes the window text; returning TRUE lets creation go on.
      if (lParam) w->text = reinterpret_cast<const CREATESTRUCT*>(lParam)->lpszName;
      return TRUE;
    case WM_NCCALCSIZE:
      if (!lParam) return 0;
      // A nonzero wParam means lParam holds NCCALCSIZE_PARAMS, and only its first rectangle
      // becomes the client rectangle; otherwise lParam points at one rectangle.
      if (wParam)
        DefNcCalcSize(hwnd, reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]);
      else
        DefNcCalcSize(hwnd, *reinterpret_cast<TRect*>(lParam));
      return 0;
    case WM_NCHITTEST: return DefaultHitTest(hwnd, PointFromLParam(lParam));
    case WM_NCLBUTTONDOWN: {
      const int hit = static_cast<int>(wParam);
      // A maximized window does not drag by its caption. Edge hits run in the order of the WMSZ
      // codes, so HTLEFT becomes SC_SIZE + WMSZ_LEFT and each later edge hit becomes the matching
      // later code.
      if (hit == HTCAPTION && !w->maximized)
        SendMessage(hwnd, WM_SYSCOMMAND, SC_DRAGMOVE, lParam);
      else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)
        SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + static_cast<UINT>(hit - HTLEFT + WMSZ_LEFT),
                    lParam);
      else if (hit == HTVSCROLL || hit == HTHSCROLL)
        DefScrollPress(hwnd, hit, PointFromLParam(lParam));  // only a shown standard bar
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      // A double click on a scroll bar counts as one more press.
      if (static_cast<int>(wParam) == HTVSCROLL || static_cast<int>(wParam) == HTHSCROLL) {
        DefScrollPress(hwnd, static_cast<int>(wParam), PointFromLParam(lParam));
        return 0;
      }
      // Only a window with both a maximize box and a sizing frame toggles maximize on a caption
      // double click.
      if (static_cast<int>(wParam) == HTCAPTION && (w->style & WS_MAXIMIZEBOX) &&
          (w->style & WS_THICKFRAME))
        SendMessage(hwnd, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_SYSCOMMAND: return DefSysCommand(hwnd, wParam, lParam);
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SETCURSOR: return DefSetCursor(hwnd, wParam, lParam);
    case WM_MOUSEACTIVATE: return DefMouseActivate(hwnd, wParam, lParam);
    case WM_ACTIVATE:
      // Activation pulls the focus in unless it already sits here or in a descendant; a minimized
      // window takes none.
      if (LOWORD(wParam) != WA_INACTIVE && !w->minimized) {
        HWND focus = GetFocus();
        if (focus != hwnd && !IsChild(hwnd, focus)) SetFocus(hwnd);
      }
      return 0;
    case WM_NCACTIVATE:
      // The frame is marked for repaint only when one exists, that is when the client rectangle
      // differs from the whole window.
      if (w->client != TRect{0, 0, w->Width(), w->Height()}) w->ncPaintPending = true;
      return TRUE;
    case WM_SETTEXT:
      // A null lParam empties the text; only a full caption shows it, and a native window also
      // gets it as its title.
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if ((w->style & WS_CAPTION) == WS_CAPTION) w->ncPaintPending = true;
      if (w->native) Backend().SetTitle(w->native, w->text);
      return TRUE;
    case WM_GETTEXT: {
      // wParam is the buffer size including the terminator, so "Hello" into 4 bytes copies "Hel",
      // writes the 0 and returns 3.
      if (!lParam || wParam == 0) return 0;
      const size_t n = std::min<size_t>(w->text.size(), wParam - 1);
      std::memcpy(reinterpret_cast<char*>(lParam), w->text.data(), n);
      reinterpret_cast<char*>(lParam)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: return DefPaint(hwnd, wParam);
    case WM_ERASEBKGND: return DefEraseBackground(hwnd, wParam);
    case WM_NCPAINT: DefNcPaint(hwnd, nullptr); return 0;
    case WM_PRINT: return DefPrint(hwnd, wParam, lParam);
    // The device context in wParam goes on as WM_PAINT's wParam.
    case WM_PRINTCLIENT: SendMessage(hwnd, WM_PAINT, wParam, 0); return 0;
    case WM_WINDOWPOSCHANGING:
      // Minimum and maximum track sizes hold for every size change, not only while sizing.
      if (lParam) {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        // Clamped only when a size is given and it differs from the current one.
        if (!(wp->flags & SWP_NOSIZE) && (wp->cx != w->Width() || wp->cy != w->Height()))
          ClampToTrackSize(hwnd, wp->cx, wp->cy);
      }
      return 0;
    case WM_WINDOWPOSCHANGED:
      if (lParam) DefWindowPosChanged(hwnd, *reinterpret_cast<const WINDOWPOS*>(lParam));
      return 0;
    case WM_SETREDRAW:
      // Off: the window and its children do not paint; what is invalidated meanwhile
      // waits and paints once it is back on.
      w->redraw = wParam != 0;
      return 0;
    case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN: case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
      return DefCtlColor(msg, wParam);
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_MOUSEWHEEL:
      // Wheel and context-menu requests climb the parent chain until a handler answers; a
      // top-level window ends the climb with 0.
      if (w->IsChild()) return SendMessage(w->parent, msg, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 and Alt+Space go to the top-level window; Shift+F10 asks for a keyboard context
      // menu with -1 as the point.
      if (wParam == VK_F4 && (GetKeyState(VK_MENU) & 0x8000))
        SendMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      else if (wParam == VK_SPACE && (GetKeyState(VK_MENU) & 0x8000))
        SendMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, ' ');  // the window menu
      else if (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000))
        SendMessage(hwnd, WM_CONTEXTMENU, HandleToWParam(hwnd), static_cast<LPARAM>(-1));
      return 0;
    case WM_KEYUP:
      // The menu key asks for the context menu from the keyboard (no point: -1, -1).
      if (wParam == VK_APPS) SendMessage(hwnd, WM_CONTEXTMENU, HandleToWParam(hwnd), static_cast<LPARAM>(-1));
      return 0;
    case WM_RBUTTONUP: {
      TPoint p = PointFromLParam(lParam);
      // WM_CONTEXTMENU carries screen coordinates, so the client point is converted first.
      ClientToScreen(hwnd, p);
      SendMessage(hwnd, WM_CONTEXTMENU, HandleToWParam(hwnd), PointToLParam(p));
      return 0;
    }
    case WM_CONTEXTMENU:
      if (w->IsChild()) return SendMessage(w->parent, msg, wParam, lParam);
      return 0;
    default: return 0;
  }
}

}  // namespace velvora::platform
