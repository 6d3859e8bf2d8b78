/*
 * Implements the popup a combo box opens. DropDown places it against an anchor control on the
 * anchor's monitor, shows it without activating it, takes the mouse capture and subclasses the
 * anchor and its top-level window. CloseUp undoes the capture, the subclassing and the showing,
 * then reports through OnCloseUp. While it is open, WndProc sends mouse input through
 * MouseWhileOpen, which forwards it to the child under the pointer and closes on presses outside;
 * AnchorProc closes on keys, focus loss and movement of the watched windows. FDropped and FClosing
 * together keep CloseUp from running twice or re-entering itself.
 */
#include "platform/controls/DropDownHost.h"

#include <algorithm>

#include "platform/base/SysColors.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

namespace {

bool IsButtonDown(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
         m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
}

bool IsMouse(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }

}  // namespace

TDropDownHost::TDropDownHost(TComponent* owner) : TCustomControl(owner) {
  FVisible = false;
  FWidth = 120;
  FHeight = 100;
  FColor = clWindow;
}

TDropDownHost::~TDropDownHost() {
  // FClosing is set first so that a CloseUp started during teardown returns at once; Watch(false)
  // then removes the subclasses, so the anchor windows no longer call into this object.
  FClosing = true;
  Watch(false);
}

void TDropDownHost::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  p.Style = WS_POPUP | WS_BORDER | WS_CLIPCHILDREN;
  p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
  p.WndParent = nullptr;
  p.WindowClassStyle |= CS_DROPSHADOW | CS_SAVEBITS;
  p.WindowKind = TNativeWindowKind::DropDown;
}

// Runs when the anchor component goes away: its windows are unhooked before any close event fires.
void TDropDownHost::AnchorGone() {
  Watch(false);
  if (FDropped) CloseUp(false);
}

void TDropDownHost::DropDown(TWinControl* anchor, int width, int height) {
  if (!anchor || !anchor->HandleAllocated()) return;
  // Switching anchors unhooks the old anchor's windows; re-opening on the same anchor keeps the
  // hooks, because Watch(true) returns early while FAnchorWindow is set.
  if (anchor != FAnchor) {
    Watch(false);
    FAnchor = anchor;
  }
  TRect a;
  GetWindowRect(anchor->WindowHandle(), a);
  MONITORINFO mi;
  TRect work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (GetMonitorInfo(MonitorFromRect(a, MONITOR_DEFAULTTONEAREST), mi)) work = mi.rcWork;
  // Example: work area from 0 to 768, anchor from 680 to 700 gives below 68 and above 680; a
  // 200-pixel list does not fit below and more room lies above, so it opens upward at top 480 with
  // height 200.
  width = std::max(1, std::min(width, work.Width()));
  height = std::max(1, height);
  int top = a.Bottom;
  const int below = work.Bottom - a.Bottom, above = a.Top - work.Top;
  if (height > below && above > below) {
    height = std::min(height, above);
    top = a.Top - height;
  } else {
    height = std::min(height, std::max(1, below));
  }
  // The left edge follows the anchor but is pushed back so the popup ends inside the work area;
  // the inner max keeps the clamp range valid when the popup is as wide as the area.
  const int left = std::clamp(a.Left, work.Left, std::max(work.Left, work.Right - width));
  HandleNeeded();
  if (!HandleAllocated()) return;
  SetBounds(left, top, width, height);
  SetWindowPos(FHandle, HWND_TOPMOST, left, top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  FVisible = true;
  // OnDropDown fires only when the popup was closed before, not when re-opening merely moves it.
  const bool wasDropped = FDropped;
  FDropped = true;
  Watch(true);
  SetCapture(FHandle);
  if (!wasDropped && OnDropDown) OnDropDown(this);
}

void TDropDownHost::CloseUp(bool accepted) {
  if (!FDropped || FClosing) return;
  FClosing = true;
  FDropped = false;
  Watch(false);
  if (HandleAllocated()) {
    if (GetCapture() == FHandle) ReleaseCapture();
    ShowWindow(FHandle, SW_HIDE);
  }
  FVisible = false;
  FClosing = false;
  if (OnCloseUp) OnCloseUp(this, accepted);  // may free the host: nothing after this
}

void TDropDownHost::Watch(bool on) {
  // The object's address is the subclass id, so removing by the same id takes away only the hooks
  // this host installed.
  const auto id = reinterpret_cast<UINT_PTR>(this);
  if (!on) {
    if (FAnchorWindow) RemoveWindowSubclass(FAnchorWindow, id);
    if (FAnchorRoot && FAnchorRoot != FAnchorWindow) RemoveWindowSubclass(FAnchorRoot, id);
    FAnchorWindow = FAnchorRoot = nullptr;
    return;
  }
  // A set FAnchorWindow means the hooks are already in place, so repeated calls never stack a
  // second subclass on the same window.
  if (!FAnchor || !FAnchor->HandleAllocated() || FAnchorWindow) return;
  FAnchorWindow = FAnchor->WindowHandle();
  FAnchorRoot = GetAncestor(FAnchorWindow, GA_ROOT);
  auto proc = [this](HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) { return AnchorProc(h, m, w, l); };
  SetWindowSubclass(FAnchorWindow, proc, id);
  if (FAnchorRoot && FAnchorRoot != FAnchorWindow) SetWindowSubclass(FAnchorRoot, proc, id);
}

LRESULT TDropDownHost::AnchorProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (FDropped) {
    switch (msg) {
      case WM_KEYDOWN:
        if (h == FAnchorWindow && (w == VK_ESCAPE || w == VK_RETURN)) {
          CloseUp(w == VK_RETURN);
          return 0;  // used up: the dialog does not see it
        }
        break;
      case WM_KILLFOCUS:
        if (h == FAnchorWindow) {
          // The anchor handles its focus loss first; the popup then closes as cancelled.
          const LRESULT r = DefSubclassProc(h, msg, w, l);
          CloseUp(false);
          return r;
        }
        break;
      case WM_MOVE:
      case WM_SIZE:
      case WM_WINDOWPOSCHANGED: {
        // A move or resize of the anchor or of its top-level window cancels the popup, which would
        // otherwise no longer sit against the anchor.
        const LRESULT r = DefSubclassProc(h, msg, w, l);
        CloseUp(false);
        return r;
      }
      default: break;
    }
  }
  return DefSubclassProc(h, msg, w, l);
}

// Mouse messages while open arrive here (the host holds the mouse) in host client coordinates.
bool TDropDownHost::MouseWhileOpen(TMessage& m) {
  const TPoint p = PointFromLParam(m.LParam);
  const TRect client = ClientRect();
  TRect window;
  GetWindowRect(FHandle, window);
  TPoint screen = p;
  platform::ClientToScreen(FHandle, screen);
  // The pointer is tested in screen coordinates against the whole window, border included, because
  // a captured mouse reports points anywhere on the screen.
  if (!window.Contains(screen)) {
    if (IsButtonDown(m.Msg)) CloseUp(false);
    return true;  // outside: used up
  }
  if (!client.Contains(p)) return true;  // on the border
  HWND target = ChildWindowFromPoint(FHandle, p);
  if (!target || target == FHandle) return false;  // the host itself
  TPoint local = p;
  MapWindowPoints(FHandle, target, &local, 1);
  // The forwarded message may close or even free the host, so the capture is taken back only when
  // the host still lives, is still open and still has its window.
  auto alive = FLife.LocalWatch();
  SendMessage(target, m.Msg, m.WParam, PointToLParam(local));
  // A control that took the mouse for itself hands it back: the host keeps watching.
  if (alive && FDropped && HandleAllocated() && GetCapture() != FHandle) SetCapture(FHandle);
  return true;
}

void TDropDownHost::WndProc(TMessage& m) {
  if (FDropped && IsMouse(m.Msg) && HandleAllocated()) {
    if (MouseWhileOpen(m)) return;
  }
  switch (m.Msg) {
    // Clicks on the popup never activate it, so the anchor's window keeps the focus and the
    // keyboard.
    case WM_MOUSEACTIVATE: m.Result = MA_NOACTIVATE; return;
    case WM_CAPTURECHANGED: {
      const HWND taker = LParamToHandle(m.LParam);
      // Our own controls may borrow the mouse during a press; anyone else closes the list.
      if (FDropped && taker != FHandle && !(taker && IsChild(FHandle, taker))) CloseUp(false);
      return;
    }
    case WM_ACTIVATEAPP:
      // wParam zero means the application is losing the activation.
      if (!m.WParam && FDropped) CloseUp(false);
      return;
    default: break;
  }
  TCustomControl::WndProc(m);
}

void TDropDownHost::Paint() {
  Canvas().Brush().SetColor(ColorToRGB(Color()));
  Canvas().FillRect(ClientRect());
}

}  // namespace velvora::platform
