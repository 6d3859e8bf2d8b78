// Geometry: coordinates, SetWindowPos and ShowWindow, z-order, the move and size loops,
// monitors and system metrics.

#include <algorithm>
#include <climits>

#include "platform/win/WinInternal.h"

namespace velvora::platform {
using namespace wincore;

namespace wincore {
namespace {

// Unknown handles count as not topmost, so a stale handle in a sibling list never extends the
// topmost band.
bool IsTopmost(HWND h) {
  TWnd* w = Find(h);
  return w && (w->exStyle & WS_EX_TOPMOST);
}

// Puts the windows owned by owner (recursively) right in front of it, keeping their order.
void LiftOwned(HWND owner) {
  // Collects the windows that owner directly owns, in their current front-to-back order (the front
  // of topLevels is the start of the list).
  auto& tl = Core().topLevels;
  std::vector<HWND> owned;
  for (HWND t : tl)
    if (TWnd* w = Find(t); w && w->owner == owner) owned.push_back(t);
  // Walks backwards so that each window is put immediately before the owner and the earlier ones
  // end up in front. With owned A then B, B goes in first, then A, giving A, B, owner.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    HWND o = *it;
    auto oi = std::find(tl.begin(), tl.end(), o);
    auto pi = std::find(tl.begin(), tl.end(), owner);
    // An owned window that is already in front of its owner stays where it is. The same applies to
    // a window that has dropped out of the list or an owner that is not in it.
    if (oi == tl.end() || pi == tl.end() || oi < pi) continue;
    tl.erase(oi);
    // The erase shifts every later element, so the owner's position is looked up again before
    // inserting.
    pi = std::find(tl.begin(), tl.end(), owner);
    tl.insert(pi, o);
  }
  // Each owned window then pulls its own owned windows in front of itself, so a whole ownership
  // tree follows a raised window.
  for (HWND o : owned) LiftOwned(o);
}

// Moves h within its sibling list and reports whether the order actually changed. Callers use the
// result to decide whether the native stacking needs refreshing.
bool Reorder(HWND h, HWND after) {
  TWnd* w = Find(h);
  if (!w) return false;
  std::vector<HWND>& list = SiblingList(*w);
  // A copy of the old order, compared at the end, so that re-inserting a window at its own place
  // reports no change.
  const std::vector<HWND> before = list;
  list.erase(std::remove(list.begin(), list.end(), h), list.end());
  // Children have no topmost band. HWND_TOPMOST and HWND_NOTOPMOST act like HWND_TOP, and their
  // exStyle is left alone.
  if (w->IsChild()) {
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
      list.insert(list.begin(), h);
    } else if (after == HWND_BOTTOM) {
      list.push_back(h);
    } else {
      auto it = std::find(list.begin(), list.end(), after);
      // If the window to follow is not a sibling, h goes to the front. Otherwise it goes right
      // behind that window.
      list.insert(it == list.end() ? list.begin() : it + 1, h);
    }
    return before != list;
  }
  // The topmost flag is settled before the band is found, because bandStart depends on it. Sending
  // a window to the bottom also drops it out of the topmost band.
  if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST || after == HWND_BOTTOM) w->exStyle &= ~WS_EX_TOPMOST;
  const bool topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
  // Topmost windows start at the very front. A normal window's band begins after the leading run
  // of topmost windows. With [T1, T2, N1] and a normal h sent to HWND_TOP, the result is [T1, T2,
  // h, N1].
  auto bandStart = [&] {
    auto it = list.begin();
    if (!topmost)
      while (it != list.end() && IsTopmost(*it)) ++it;
    return it;
  };
  if (after == HWND_BOTTOM) {
    list.push_back(h);
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    list.insert(bandStart(), h);
  } else {
    // Behind a named window. If that window is not in the list, h goes to the front of its band.
    auto it = std::find(list.begin(), list.end(), after);
    if (it == list.end()) {
      list.insert(bandStart(), h);
    } else {
      auto pos = it + 1;
      auto start = bandStart();
      if (pos < start) pos = start;  // a normal window cannot go into the topmost band
      list.insert(pos, h);
    }
  }
  // Owned windows follow their owner forward, but not to the bottom, where the owner goes behind
  // them.
  if (after != HWND_BOTTOM) LiftOwned(h);
  return before != list;
}

// The window's hit and paint shape in the same coordinates as rect. The region is kept relative to
// the window, so it is offset by the window's position before it is clipped to the rectangle.
TRegion OuterArea(const TWnd& w) {
  TRegion area(w.rect);
  if (w.region) {
    TRegion shape = *w.region;
    shape.Offset(w.rect.Left, w.rect.Top);
    area = area.Intersect(shape);
  }
  return area;
}

// WM_SIZE reports the client size. If a window is both minimized and maximized, minimized wins.
void SendSize(HWND h) {
  TWnd* w = Find(h);
  if (!w) return;
  const WPARAM state = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
  SendMessage(h, WM_SIZE, state, MAKELPARAM(w->client.Width(), w->client.Height()));
}

}  // namespace

// Only top-level windows are raised, and the native stack is touched only when Reorder moved
// something.
void RaiseWindow(HWND hwnd) {
  TWnd* w = Find(hwnd);
  if (!w || w->IsChild()) return;
  if (Reorder(hwnd, HWND_TOP)) RestackNative();
}

// answered is in the same coordinates as newRect. It is made window-relative and clamped inside
// the new window, with no negative width or height. For newRect {100,100,400,300} and answered
// {104,130,396,296}, the client becomes {4,30,296,196}.
void SetClientFromCalc(HWND hwnd, const TRect& newRect, const TRect& answered) {
  TWnd* w = Find(hwnd);
  if (!w) return;
  TRect c = answered;
  c.Left -= newRect.Left;
  c.Right -= newRect.Left;
  c.Top -= newRect.Top;
  c.Bottom -= newRect.Top;
  const int W = newRect.Width(), H = newRect.Height();
  c.Left = std::clamp(c.Left, 0, W);
  c.Top = std::clamp(c.Top, 0, H);
  c.Right = std::clamp(c.Right, c.Left, W);
  c.Bottom = std::clamp(c.Bottom, c.Top, H);
  w->client = c;
}

// The handler gets the proposed window rectangle in rgrc[0] and replaces it with the client
// rectangle. rgrc[1] and rgrc[2] hold the old window and client rectangles, in the same
// coordinates as rect.
void RecalcClient(HWND hwnd, const TRect& newRect, WINDOWPOS* pos) {
  TWnd* w = Find(hwnd);
  if (!w) return;
  NCCALCSIZE_PARAMS p;
  p.rgrc[0] = newRect;
  p.rgrc[1] = w->rect;  // the old window rectangle
  p.rgrc[2] = {w->rect.Left + w->client.Left, w->rect.Top + w->client.Top,
               w->rect.Left + w->client.Right, w->rect.Top + w->client.Bottom};  // the old client
  // The handler also sees the pending WINDOWPOS, so it can tell a move from a size.
  p.lppos = pos;
  SendMessage(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
  SetClientFromCalc(hwnd, newRect, p.rgrc[0]);
}

// Shrinks r from a window rectangle to the default client rectangle for the window's style bits.
void DefNcCalcSize(HWND hwnd, TRect& r) {
  TWnd* w = Find(hwnd);
  if (!w) return;
  int edge = 0;
  // A maximized thick-frame window fails the first test but matches the second, so it gets the
  // thinner dialog frame instead of the sizing frame.
  if ((w->style & WS_THICKFRAME) && !w->maximized)
    edge = kFrame;
  else if ((w->style & (WS_DLGFRAME | WS_THICKFRAME)) || (w->exStyle & WS_EX_DLGMODALFRAME))
    edge = kDlgFrame;
  else if (w->style & WS_BORDER)
    edge = kBorder;
  // A client edge adds 2 pixels on top of whatever frame was chosen, and 2 pixels alone when the
  // window has none.
  if (w->exStyle & WS_EX_CLIENTEDGE) edge += 2;
  r.Left += edge;
  r.Top += edge;
  r.Right -= edge;
  r.Bottom -= edge;
  // WS_CAPTION is two bits, and a caption is only counted when both are set.
  if ((w->style & WS_CAPTION) == WS_CAPTION) r.Top += kCaption;
  // The window's own scroll bars, unless a skinned control hides them.
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  if ((w->style & WS_VSCROLL) && !w->vscroll.hiddenForSkin) r.Right -= bar;
  if ((w->style & WS_HSCROLL) && !w->hscroll.hiddenForSkin) r.Bottom -= bar;
  // A window too small for its frame ends with an empty client rectangle at the frame's inner
  // edge, never an inverted one.
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
}

// ptMaxPosition is relative to the monitor's origin, so a maximized window lands on the work
// area's corner. w may be unknown, and then the minimum track size is 0.
void DefGetMinMaxInfo(HWND hwnd, MINMAXINFO& info) {
  TWnd* w = Find(hwnd);
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), mi);
  info.ptMaxPosition = {mi.rcWork.Left - mi.rcMonitor.Left, mi.rcWork.Top - mi.rcMonitor.Top};
  info.ptMaxSize = {mi.rcWork.Width(), mi.rcWork.Height()};
  const bool framed = w && (w->style & (WS_THICKFRAME | WS_CAPTION));
  info.ptMinTrackSize = framed ? TPoint{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)}
                               : TPoint{0, 0};
  // The default maximum track size is the whole virtual screen plus a sizing frame on each side.
  info.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
}

// Asks WM_GETMINMAXINFO for the window's track sizes and keeps them (0: no maximum). False
// when the window is gone or has none (children, minimized windows).
bool ReadTrackSizes(HWND hwnd) {
  // Children and minimized windows have no track sizes, and the window's stored sizes stay
  // untouched for them.
  TWnd* w = Find(hwnd);
  if (!w || w->IsChild() || w->minimized) return false;
  MINMAXINFO def;
  DefGetMinMaxInfo(hwnd, def);
  // The handler starts from the defaults and changes only what it cares about. The defaults are
  // kept aside to tell which values it changed.
  MINMAXINFO mmi = def;
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  // The handler may destroy the window, so w is looked up again.
  if (!(w = Find(hwnd))) return false;
  // A negative minimum from the handler is treated as 0.
  w->minTrack = {std::max(0, mmi.ptMinTrackSize.X), std::max(0, mmi.ptMinTrackSize.Y)};
  w->maxTrack = {0, 0};
  // The screen-sized default maximum holds for framed windows; any window keeps a maximum its
  // handler asked for (an unframed popup may be larger than the screen otherwise).
  const bool framed = (w->style & (WS_THICKFRAME | WS_CAPTION)) != 0;
  // maxTrack is never below minTrack. An unframed window whose handler leaves the default keeps 0,
  // meaning no maximum.
  if (framed || mmi.ptMaxTrackSize.X != def.ptMaxTrackSize.X)
    w->maxTrack.X = std::max(mmi.ptMaxTrackSize.X, mmi.ptMinTrackSize.X);
  if (framed || mmi.ptMaxTrackSize.Y != def.ptMaxTrackSize.Y)
    w->maxTrack.Y = std::max(mmi.ptMaxTrackSize.Y, mmi.ptMinTrackSize.Y);
  return true;
}

// Raises cx and cy to the minimum, then lowers them to any maximum. ReadTrackSizes keeps each
// maximum at or above its minimum, so the result obeys both. With cx 50 and a minimum of 112, cx
// becomes 112.
void ClampToTrackSize(HWND hwnd, int& cx, int& cy) {
  if (!ReadTrackSizes(hwnd)) return;
  const TWnd* w = Find(hwnd);
  cx = std::max(cx, w->minTrack.X);
  cy = std::max(cy, w->minTrack.Y);
  if (w->maxTrack.X) cx = std::min(cx, w->maxTrack.X);
  if (w->maxTrack.Y) cy = std::min(cy, w->maxTrack.Y);
}

// WM_MOVE carries the client area's origin in the same coordinates as rect, not the window's
// corner.
void DefWindowPosChanged(HWND hwnd, const WINDOWPOS& wp) {
  TWnd* w = Find(hwnd);
  if (!w) return;
  if (!(wp.flags & SWP_NOMOVE))
    SendMessage(hwnd, WM_MOVE, 0,
                MAKELPARAM(w->rect.Left + w->client.Left, w->rect.Top + w->client.Top));
  if (!(wp.flags & SWP_NOSIZE)) SendSize(hwnd);
}

// Pushes the window's whole state to its native window. Windows without a native one are skipped.
void UpdateNative(HWND hwnd) {
  TWnd* w = Find(hwnd);
  if (!w || !w->native) return;
  // A sizeable form's limits may have changed without a size change (a skin loaded while it
  // was hidden): asked again as it is shown, for the window manager's sake.
  const bool shown = (w->style & WS_VISIBLE) != 0;
  // trackSizesShown marks that the limits were read for this showing, so each transition to shown
  // reads them once.
  if (shown && !w->trackSizesShown && (w->style & WS_THICKFRAME)) {
    w->trackSizesShown = true;
    // A failed read is only fatal when the window was destroyed. Children and minimized windows
    // carry on with their stored sizes.
    if (!ReadTrackSizes(hwnd) && !Find(hwnd)) return;
    if (!(w = Find(hwnd)) || !w->native) return;
  }
  // Falls back to false while hidden, so the next show reads the limits again.
  w->trackSizesShown = shown;
  IWindowBackend& b = Backend();
  // What the window manager may do to its size: a window without a sizing frame keeps the
  // size it has (a fixed-size player is neither maximized nor squeezed by the window
  // manager); a sizeable or maximized one keeps to its track sizes.
  if ((w->style & WS_THICKFRAME) || w->maximized)
    b.SetSizeLimits(w->native, w->minTrack, w->maxTrack);
  else
    b.SetSizeLimits(w->native, {w->Width(), w->Height()}, {w->Width(), w->Height()});
  // The maximized state and bounds are sent after the size limits have been set.
  b.SetMaximized(w->native, w->maximized);
  b.SetBounds(w->native, w->rect);
  b.SetShape(w->native, w->region ? &*w->region : nullptr);
  b.SetOpacity(w->native, w->opacity);
  b.SetColorKey(w->native, w->colorKeyed ? std::optional<TColor>(w->colorKey) : std::nullopt);
  b.SetLayeredPicture(w->native, w->layeredPicture ? &*w->layeredPicture : nullptr);
  // A minimized window stays shown: iconic, in the task bar, not withdrawn.
  b.SetMinimized(w->native, w->minimized);
  b.SetVisible(w->native, (w->style & WS_VISIBLE) != 0);
}

// Declared here and defined after the move and size loops in this namespace.
LRESULT DefSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);

}  // namespace wincore

// --- Coordinates

bool GetWindowRect(HWND hwnd, TRect& rect) {
  // Gives screen coordinates for top-level and child windows alike, via WindowOriginOnScreen.
  TWnd* w = Find(hwnd);
  if (!w) return false;
  const TPoint o = WindowOriginOnScreen(*w);
  rect = {o.X, o.Y, o.X + w->Width(), o.Y + w->Height()};
  return true;
}

bool GetClientRect(HWND hwnd, TRect& rect) {
  TWnd* w = Find(hwnd);
  if (!w) return false;
  // Client rectangles always start at 0,0. Only their size is stored state.
  rect = {0, 0, w->client.Width(), w->client.Height()};
  return true;
}

// Adds the client area's screen origin, so a client point becomes a screen point. ScreenToClient
// below subtracts the same origin.
bool ClientToScreen(HWND hwnd, TPoint& p) {
  TWnd* w = Find(hwnd);
  if (!w) return false;
  const TPoint o = ClientOriginOnScreen(*w);
  p = {p.X + o.X, p.Y + o.Y};
  return true;
}

bool ScreenToClient(HWND hwnd, TPoint& p) {
  TWnd* w = Find(hwnd);
  if (!w) return false;
  const TPoint o = ClientOriginOnScreen(*w);
  p = {p.X - o.X, p.Y - o.Y};
  return true;
}

// A null handle stands for the screen. An unknown handle returns 0 and leaves the points
// unchanged.
int MapWindowPoints(HWND from, HWND to, TPoint* points, int count) {
  TPoint a{0, 0}, b{0, 0};
  if (from) {
    TWnd* w = Find(from);
    if (!w) return 0;
    a = ClientOriginOnScreen(*w);
  }
  if (to) {
    TWnd* w = Find(to);
    if (!w) return 0;
    b = ClientOriginOnScreen(*w);
  }
  // One offset moves every point. With a from client origin at (100,50) and a to client origin at
  // (20,10), each point shifts by (80,40).
  const int dx = a.X - b.X, dy = a.Y - b.Y;
  for (int i = 0; i < count; ++i) points[i] = {points[i].X + dx, points[i].Y + dy};
  // The offset is packed into 16-bit halves, dx low and dy high.
  return MAKELPARAM(dx, dy);
}

// --- Positioning

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  TCore& c = Core();
  TWnd* w = Find(hwnd);
  // Only the UI thread may move windows. Elsewhere the call fails without any messages.
  if (!w || !OnUiThread()) return false;
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  // With SWP_NOMOVE or SWP_NOSIZE, the current position or size is filled in. WM_WINDOWPOSCHANGING
  // then sees real values rather than the caller's zeros.
  if (flags & SWP_NOMOVE) wp.x = w->rect.Left, wp.y = w->rect.Top;
  if (flags & SWP_NOSIZE) wp.cx = w->Width(), wp.cy = w->Height();
  if (!(flags & SWP_NOSENDCHANGING)) {
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    // The handler may destroy the window, and a destroyed window ends the call with false.
    if (!(w = Find(hwnd))) return false;
    // A handler may pin the window: flags it added count like the caller's.
    if (wp.flags & SWP_NOMOVE) wp.x = w->rect.Left, wp.y = w->rect.Top;
    if (wp.flags & SWP_NOSIZE) wp.cx = w->Width(), wp.cy = w->Height();
  }
  // Negative sizes from the caller or handler become 0.
  wp.cx = std::max(0, wp.cx);
  wp.cy = std::max(0, wp.cy);
  const TRect newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  const TRect oldRect = w->rect;
  const bool moved = newRect.Left != oldRect.Left || newRect.Top != oldRect.Top;
  const bool sized = newRect.Width() != oldRect.Width() || newRect.Height() != oldRect.Height();
  // Visibility, old rectangle and old shape are captured before anything changes. They decide what
  // gets repainted and what messages follow.
  const bool wasShown = ShownWithAncestors(*w);
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  const TRegion oldArea = OuterArea(*w);

  // The client area is only recomputed when the size or frame changes. A pure move keeps the same
  // client offsets.
  if (sized || (wp.flags & SWP_FRAMECHANGED)) {
    RecalcClient(hwnd, newRect, &wp);
    if (!(w = Find(hwnd))) return false;
  }
  w->rect = newRect;
  // normalRect follows only normal-state bounds, so restoring from maximized returns to the last
  // normal position.
  if (!w->maximized && !w->minimized) w->normalRect = newRect;
  bool zChanged = false;
  if (!(wp.flags & SWP_NOZORDER)) zChanged = Reorder(hwnd, wp.hwndInsertAfter);
  if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  const bool nowShown = ShownWithAncestors(*w);
  const TRect whole{0, 0, w->Width(), w->Height()};

  // Top-level windows are repainted whole when sized, newly shown or reframed, and their native
  // window is updated. Children repaint through their parent instead.
  if (!w->IsChild()) {
    if (sized || (nowShown && !wasShown) || (wp.flags & SWP_FRAMECHANGED))
      InvalidateWindowArea(hwnd, TRegion(whole), true, true, true);
    UpdateNative(hwnd);
    if (zChanged) RestackNative();
  } else if (!(wp.flags & SWP_NOREDRAW)) {
    const bool changed = moved || sized || zChanged || nowShown != wasShown ||
                         (wp.flags & SWP_FRAMECHANGED);
    // The parent repaints what the child used to cover. This runs before the child's new area,
    // which may overlap it, is invalidated.
    if (wasShown && changed) InvalidateExposed(w->parent, oldArea);
    if ((w = Find(hwnd)) && nowShown && changed)
      InvalidateWindowArea(hwnd, TRegion(whole), true, true, true);
  }
  if (!(w = Find(hwnd))) return false;

  // A window that stops being shown gives up the mouse capture held by it or its children. It also
  // hands activation on if it had it.
  if (wasShown && !nowShown) {
    if (c.capture && (c.capture == hwnd || IsChild(hwnd, c.capture))) ReleaseCapture();
    if (c.active == hwnd) ActivateAfterLoss(hwnd);
  }
  // A shown top-level window is activated unless told not to, is non-activating or is being
  // destroyed. It is also not activated during a move or size loop, where each step already passes
  // SWP_NOACTIVATE.
  if ((w = Find(hwnd)) && !w->IsChild() && nowShown && !(wp.flags & SWP_NOACTIVATE) &&
      !(w->exStyle & WS_EX_NOACTIVATE) && !w->destroying && c.moveSizeDepth == 0)
    SetActive(hwnd, WA_ACTIVE);
  if (!Find(hwnd)) return false;
  // A child shown, moved or sized without SWP_NOACTIVATE hears it was activated (MDI children
  // become the active child on it).
  if ((w = Find(hwnd)) && w->IsChild() && !(wp.flags & SWP_NOACTIVATE) && !w->destroying &&
      (w->style & WS_VISIBLE)) {
    SendMessage(hwnd, WM_CHILDACTIVATE, 0, 0);
    if (!Find(hwnd)) return false;
  }

  // The flags are rewritten to report what actually changed, so WM_WINDOWPOSCHANGED handlers can
  // trust SWP_NOMOVE and SWP_NOSIZE.
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized) wp.flags |= SWP_NOSIZE;
  wp.x = newRect.Left;
  wp.y = newRect.Top;
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  // A hidden window keeps no focus (also inside a window that is not shown itself); the focus
  // moves once the window has heard it is hidden.
  if (wasVisible && (w = Find(hwnd)) && !(w->style & WS_VISIBLE)) MoveFocusOutOf(hwnd);
  return true;
}

// A plain move never changes z-order or activation. repaint false skips only the child repaint
// path in SetWindowPos.
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Returns whether the window was visible before the call, not whether the command succeeded.
bool ShowWindow(HWND hwnd, int cmd) {
  TWnd* w = Find(hwnd);
  if (!w) return false;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
  auto show = [&](UINT extra) {
    // WM_SHOWWINDOW is sent only for a real transition from hidden to shown.
    if (!(Find(hwnd)->style & WS_VISIBLE)) SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (Find(hwnd)) SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW | extra);
  };
  switch (cmd) {
    case SW_HIDE:
      // Hiding a hidden window sends nothing.
      if (!wasVisible) return false;
      SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
      if (Find(hwnd)) SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, keep | SWP_HIDEWINDOW | SWP_NOACTIVATE);
      break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      show(SWP_NOACTIVATE);
      break;
    case SW_SHOW:
      show(0);
      break;
    case SW_SHOWMAXIMIZED: {
      if (!w->maximized) {
        // The normal bounds are saved first, unless minimized, where normalRect already holds
        // them.
        if (!w->minimized) w->normalRect = w->rect;
        MINMAXINFO mmi;
        DefGetMinMaxInfo(hwnd, mmi);
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (!(w = Find(hwnd))) return wasVisible;
        MONITORINFO mi;
        GetMonitorInfo(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), mi);
        if (!wasVisible) {
          SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
          if (!(w = Find(hwnd))) return wasVisible;
        }
        w->maximized = true;
        w->minimized = false;
        // The size is the smaller of the maximized size and the maximum track size. For a monitor
        // {0,0,1920,1080} with work area {0,0,1920,1040}, the defaults give position (0,0) and
        // size 1920x1040.
        const int cx = std::min(mmi.ptMaxSize.X, mmi.ptMaxTrackSize.X);
        const int cy = std::min(mmi.ptMaxSize.Y, mmi.ptMaxTrackSize.Y);
        SetWindowPos(hwnd, nullptr, mi.rcMonitor.Left + mmi.ptMaxPosition.X,
                     mi.rcMonitor.Top + mmi.ptMaxPosition.Y, cx, cy,
                     SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
      } else {
        show(0);
      }
      break;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
      // Children cannot be minimized, and a second minimize does nothing. The window keeps
      // WS_VISIBLE and its rect, and no SetWindowPos runs, so WM_WINDOWPOSCHANGED is not sent.
      if (w->IsChild() || w->minimized) break;
      w->minimized = true;
      w->style |= WS_VISIBLE;
      UpdateNative(hwnd);
      if (Core().active == hwnd) ActivateAfterLoss(hwnd);
      SendSize(hwnd);
      break;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL: {
      // From minimized, SW_RESTORE returns a maximized window to maximized, while SW_SHOWNORMAL
      // goes on to the normal bounds.
      if (w->minimized) {
        w->minimized = false;
        InvalidateWindowArea(hwnd, TRegion(TRect{0, 0, w->Width(), w->Height()}), true, true, true);
        UpdateNative(hwnd);
        SendSize(hwnd);
        if (!Find(hwnd)) break;
        if (cmd == SW_SHOWNORMAL && Find(hwnd)->maximized) {
          // SW_SHOWNORMAL goes all the way back to the normal size.
        } else {
          show(0);
          break;
        }
      }
      w = Find(hwnd);
      if (w && w->maximized) {
        // maximized is cleared before SetWindowPos so that the move also records normalRect again.
        w->maximized = false;
        const TRect r = w->normalRect;
        SetWindowPos(hwnd, nullptr, r.Left, r.Top, r.Width(), r.Height(),
                     SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
      } else if (w) {
        show(0);
      }
      break;
    }
    default:
      show(0);
      break;
  }
  return wasVisible;
}

bool IsWindowVisible(HWND hwnd) {
  TWnd* w = Find(hwnd);
  if (!w) return false;
  // Walks up through parents while the window is a child. A top-level window ends the walk, and so
  // does an unknown parent.
  for (TWnd* cur = w; cur; cur = cur->IsChild() ? Find(cur->parent) : nullptr)
    if (!(cur->style & WS_VISIBLE)) return false;
  return true;
}

bool IsIconic(HWND hwnd) {
  TWnd* w = Find(hwnd);
  return w && w->minimized;
}

bool IsZoomed(HWND hwnd) {
  TWnd* w = Find(hwnd);
  return w && w->maximized;
}

bool GetNormalBounds(HWND hwnd, TRect& rect) {
  TWnd* w = Find(hwnd);
  if (!w) return false;
  rect = w->normalRect;
  return true;
}

HWND WindowFromPoint(TPoint screen) {
  // topLevels runs front to back, so the frontmost window under the point wins.
  for (HWND t : Core().topLevels) {
    TWnd* w = Find(t);
    if (!w || !ShownWithAncestors(*w)) continue;
    if (w->trayIcon && !Backend().TrayIconDocked(w->native)) continue;  // shows nowhere
    // Click-through layers (glow) are not where the pointer is.
    if ((w->exStyle & WS_EX_LAYERED) && (w->exStyle & WS_EX_TRANSPARENT)) continue;
    // p is the point relative to the window, the coordinates its region and layered picture use.
    const TPoint p{screen.X - w->rect.Left, screen.Y - w->rect.Top};
    if (!w->rect.Contains(screen)) continue;
    if (w->region && !w->region->Contains(p)) continue;
    // A layered picture lets the point through where a pixel's top byte is zero. Tray icon windows
    // are exempt from this test.
    if (w->layeredPicture && !w->trayIcon && (w->layeredPicture->Pixel(p.X, p.Y) >> 24) == 0)
      continue;
    HWND h = t;
    for (;;) {
      TWnd* cur = Find(h);
      TPoint local = screen;
      ScreenToClient(h, local);
      HWND next = nullptr;
      // local is in client coordinates while client is window-relative, hence the offset. Children
      // are searched only when the point is inside the client area.
      if (cur->client.Contains({local.X + cur->client.Left, local.Y + cur->client.Top})) {
        for (HWND c : cur->children) {
          TWnd* cw = Find(c);
          // Hidden and disabled children are passed over. A point over a disabled child therefore
          // lands on its parent.
          if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED)) continue;
          if (!cw->rect.Contains(local)) continue;
          if (cw->region && !cw->region->Contains(local.X - cw->rect.Left, local.Y - cw->rect.Top)) continue;
          next = c;
          break;
        }
      }
      // The descent stops at the deepest window with no matching child.
      if (!next) return h;
      h = next;
    }
  }
  return nullptr;
}

// Unlike WindowFromPoint, this looks one level deep and ignores regions and disabled state.
// Outside every child, the parent is returned only for points in its client area.
HWND ChildWindowFromPoint(HWND parent, TPoint client) {
  TWnd* p = Find(parent);
  if (!p) return nullptr;
  for (HWND c : p->children) {
    TWnd* cw = Find(c);
    if (cw && (cw->style & WS_VISIBLE) && cw->rect.Contains(client)) return c;
  }
  TRect r;
  GetClientRect(parent, r);
  return r.Contains(client) ? parent : nullptr;
}

// --- Move and size loops

namespace wincore {
namespace {

// The dragged edges move while the opposite edges stay put, and width and height are clamped to
// the track sizes. With start {100,100,400,300}, dragging the left edge by 250 gives width 50,
// clamped to 112, so Left becomes 288.
TRect SizedRect(const TRect& start, UINT edge, int dx, int dy, const MINMAXINFO& mmi) {
  TRect r = start;
  const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
  const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
  const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
  const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
  // Minimums are at least 1, and maximums are at least the minimum, so std::clamp always gets a
  // valid range.
  const int minW = std::max(1, mmi.ptMinTrackSize.X), maxW = std::max(minW, mmi.ptMaxTrackSize.X);
  const int minH = std::max(1, mmi.ptMinTrackSize.Y), maxH = std::max(minH, mmi.ptMaxTrackSize.Y);
  if (left) r.Left = start.Right - std::clamp(start.Width() - dx, minW, maxW);
  if (right) r.Right = start.Left + std::clamp(start.Width() + dx, minW, maxW);
  if (top) r.Top = start.Bottom - std::clamp(start.Height() - dy, minH, maxH);
  if (bottom) r.Bottom = start.Top + std::clamp(start.Height() + dy, minH, maxH);
  return r;
}

bool IsMouseMessage(UINT m) {
  return (m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

void MoveSizeLoop(HWND hwnd, bool move, UINT edge, TPoint start) {
  TCore& c = Core();
  // The high bit of the key state marks the button as down. A loop started after release would
  // wait for a button-up that never comes.
  if (!(c.keyState[VK_LBUTTON] & 0x80)) return;  // the button is already up
  TWnd* w = Find(hwnd);
  if (!w) return;
  const TRect startRect = w->rect;
  SetCapture(hwnd);
  ++c.moveSizeDepth;
  // Depth is restored on every exit, including the early returns for a destroyed window.
  struct Depth {
    ~Depth() { --Core().moveSizeDepth; }
  } depth;
  SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  MINMAXINFO mmi;
  DefGetMinMaxInfo(hwnd, mmi);
  // The track sizes are asked once, at the start of the drag.
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));

  bool done = false;
  MSG msg;
  while (!done) {
    if (!Find(hwnd)) return;  // destroyed during the loop: nothing more to tell it
    // Losing the capture, for example to ReleaseCapture in a handler, ends the loop.
    if (c.capture != hwnd) break;
    msg = MSG{};
    if (!GetMessage(msg)) {
      // The quit message taken from the queue is posted again, so the outer message loop still
      // sees it.
      if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.hwnd == hwnd && IsMouseMessage(msg.message)) {
      if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
        // Offsets are measured from the starting cursor and applied to the starting rectangle, so
        // no rounding builds up across moves.
        const int dx = msg.pt.X - start.X, dy = msg.pt.Y - start.Y;
        TRect r = move ? TRect{startRect.Left + dx, startRect.Top + dy, startRect.Right + dx,
                               startRect.Bottom + dy}
                       : SizedRect(startRect, edge, dx, dy, mmi);
        // The handler may change r, for example to snap or to keep an aspect ratio, and its answer
        // is what gets applied.
        SendMessage(hwnd, move ? WM_MOVING : WM_SIZING, move ? 0 : edge, reinterpret_cast<LPARAM>(&r));
        if (!(w = Find(hwnd))) return;
        if (r != w->rect)
          SetWindowPos(hwnd, nullptr, r.Left, r.Top, r.Width(), r.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
      } else if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
        done = true;
      }
      continue;
    }
    // Escape puts the window back where the drag began.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      SetWindowPos(hwnd, nullptr, startRect.Left, startRect.Top, startRect.Width(),
                   startRect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    // Other keyboard messages are swallowed while the loop runs. Everything else, including mouse
    // messages for other windows, is dispatched normally.
    if (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSCHAR) continue;  // the loop owns keys
    DispatchMessage(msg);
  }
  if (c.capture == hwnd) ReleaseCapture();
  // A window destroyed during the loop returns earlier and never gets WM_EXITSIZEMOVE.
  if (Find(hwnd)) SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace

LRESULT DefSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // The low four bits are masked off the command. For SC_SIZE they carry the WMSZ edge passed on
  // to the loop.
  const UINT cmd = static_cast<UINT>(wParam) & 0xFFF0u;
  switch (cmd) {
    case SC_MOVE:
    case SC_SIZE: {
      TPoint start = PointFromLParam(lParam);
      // An lParam of 0 carries no cursor position, so the current cursor is used.
      if (lParam == 0) GetCursorPos(start);
      MoveSizeLoop(hwnd, cmd == SC_MOVE, static_cast<UINT>(wParam) & 0xF, start);
      return 0;
    }
    case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
    default: return 0;
  }
}

}  // namespace wincore

// --- Monitors and metrics

namespace {
std::vector<TMonitorDesc> MonitorList() {
  std::vector<TMonitorDesc> list = WindowBackend().Monitors();
  // Without any monitor from the backend, one primary 1024x768 monitor is assumed, so the lists
  // below are never empty.
  if (list.empty()) list.push_back({{0, 0, 1024, 768}, {0, 0, 1024, 768}, true});
  return list;
}
// Handles are index plus 1, so a null handle never names a monitor. GetMonitorInfo undoes the
// offset.
HMONITOR MonitorHandle(size_t index) { return reinterpret_cast<HMONITOR>(index + 1); }
size_t PrimaryIndex(const std::vector<TMonitorDesc>& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].primary) return i;
  return 0;
}
// The area is computed in 64 bits, so large rectangles cannot overflow. Rectangles that do not
// overlap give 0.
int64_t Overlap(const TRect& a, const TRect& b) {
  const int64_t w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
  const int64_t h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
  return w > 0 && h > 0 ? w * h : 0;
}
int64_t DistanceSq(const TRect& r, TPoint p) {
  // Right and bottom edges are exclusive, so a point on them is 1 away. With Right 1920, x 1920
  // gives dx 1.
  const int64_t dx = p.X < r.Left ? r.Left - p.X : p.X >= r.Right ? p.X - r.Right + 1 : 0;
  const int64_t dy = p.Y < r.Top ? r.Top - p.Y : p.Y >= r.Bottom ? p.Y - r.Bottom + 1 : 0;
  return dx * dx + dy * dy;
}
HMONITOR Fallback(const std::vector<TMonitorDesc>& list, DWORD flags, TPoint p) {
  if (flags == MONITOR_DEFAULTTONULL) return nullptr;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return MonitorHandle(PrimaryIndex(list));
  size_t best = 0;
  // The nearest monitor wins. On ties the earlier one in the list stays.
  for (size_t i = 1; i < list.size(); ++i)
    if (DistanceSq(list[i].bounds, p) < DistanceSq(list[best].bounds, p)) best = i;
  return MonitorHandle(best);
}
}  // namespace

HMONITOR MonitorFromPoint(TPoint p, DWORD flags) {
  const auto list = MonitorList();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].bounds.Contains(p)) return MonitorHandle(i);
  return Fallback(list, flags, p);
}

HMONITOR MonitorFromRect(const TRect& rect, DWORD flags) {
  const auto list = MonitorList();
  // The monitor with the largest overlap wins, with ties going to the earlier one. Without any
  // overlap, the rectangle's centre picks a monitor through Fallback.
  int64_t best = 0;
  size_t bestIndex = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const int64_t o = Overlap(list[i].bounds, rect);
    if (o > best) best = o, bestIndex = i;
  }
  if (best > 0) return MonitorHandle(bestIndex);
  return Fallback(list, flags, {rect.Left + rect.Width() / 2, rect.Top + rect.Height() / 2});
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  TRect r;
  // An unknown window maps to the primary monitor unless the caller asked for null.
  if (!GetWindowRect(hwnd, r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  return MonitorFromRect(r, flags);
}

bool GetMonitorInfo(HMONITOR monitor, MONITORINFO& info) {
  const auto list = MonitorList();
  const uintptr_t v = reinterpret_cast<uintptr_t>(monitor);
  // Rejects 0 and any handle past the current list, such as a handle kept from before a monitor
  // was removed.
  if (v == 0 || v > list.size()) return false;
  const TMonitorDesc& m = list[v - 1];
  info.rcMonitor = m.bounds;
  info.rcWork = m.workArea;
  info.dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
  return true;
}

int GetMonitorCount() { return static_cast<int>(MonitorList().size()); }

bool SystemParametersInfo(UINT action, void* value) {
  if (!value) return false;
  const auto list = MonitorList();
  switch (action) {
    // The work area is the primary monitor's work area.
    case SPI_GETWORKAREA: *static_cast<TRect*>(value) = list[PrimaryIndex(list)].workArea; return true;
    case SPI_GETDRAGFULLWINDOWS: *static_cast<BOOL*>(value) = TRUE; return true;
    default: return false;
  }
}

int GetSystemMetrics(int index) {
  const auto list = MonitorList();
  const TMonitorDesc& primary = list[PrimaryIndex(list)];
  // virt is the bounding box of all monitors, which the virtual screen and maximum track metrics
  // use.
  TRect virt = list.front().bounds;
  for (const auto& m : list) {
    virt.Left = std::min(virt.Left, m.bounds.Left);
    virt.Top = std::min(virt.Top, m.bounds.Top);
    virt.Right = std::max(virt.Right, m.bounds.Right);
    virt.Bottom = std::max(virt.Bottom, m.bounds.Bottom);
  }
  switch (index) {
    case SM_CXSCREEN: return primary.bounds.Width();
    case SM_CYSCREEN: return primary.bounds.Height();
    case SM_CXFULLSCREEN: return primary.workArea.Width();
    // The full-screen height leaves out one caption.
    case SM_CYFULLSCREEN: return primary.workArea.Height() - kCaption;
    case SM_CXVSCROLL: case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return kCaption;
    case SM_CYSMCAPTION: return 15;
    case SM_CXBORDER: case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return kDlgFrame;
    case SM_CXFRAME: case SM_CYFRAME: return kFrame;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    // The maximum track size is the virtual screen plus a sizing frame on each side, the same
    // values DefGetMinMaxInfo hands out.
    case SM_CXMAXTRACK: return virt.Width() + 2 * kFrame;
    case SM_CYMAXTRACK: return virt.Height() + 2 * kFrame;
    case SM_CXMAXIMIZED: return primary.workArea.Width() + 2 * kFrame;
    case SM_CYMAXIMIZED: return primary.workArea.Height() + 2 * kFrame;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return kDoubleClickDistance;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_XVIRTUALSCREEN: return virt.Left;
    case SM_YVIRTUALSCREEN: return virt.Top;
    case SM_CXVIRTUALSCREEN: return virt.Width();
    case SM_CYVIRTUALSCREEN: return virt.Height();
    case SM_CMONITORS: return static_cast<int>(list.size());
    // Unlisted metrics give 0.
    default: return 0;
  }
}

}  // namespace velvora::platform
