// Input: backend events become window messages (hit test, capture, double clicks, mouse
// leave, set-cursor, mouse activation); activation, enabling, focus and dialog keys.

#include <algorithm>
#include <cstdlib>

#include "platform/win/WinInternal.h"

namespace velvora::platform {
using namespace wincore;

namespace wincore {
namespace {

// Bit 0x80 of a key's state byte means pressed; the code is masked to 0..255 so any int indexes
// the table.
bool Down(int vk) { return (Core().keyState[vk & 0xFF] & 0x80) != 0; }

// Builds the MK_ flags of a mouse message's wParam from the recorded key state, so a button
// updated just before shows in the flags.
WPARAM MouseKeys() {
  WPARAM k = 0;
  if (Down(VK_LBUTTON)) k |= MK_LBUTTON;
  if (Down(VK_RBUTTON)) k |= MK_RBUTTON;
  if (Down(VK_MBUTTON)) k |= MK_MBUTTON;
  if (Down(VK_SHIFT)) k |= MK_SHIFT;
  if (Down(VK_CONTROL)) k |= MK_CONTROL;
  return k;
}

// Buttons without a virtual key give 0, which the event handler takes as nothing to record.
int ButtonVk(TMouseButton b) {
  switch (b) {
    case TMouseButton::Left: return VK_LBUTTON;
    case TMouseButton::Right: return VK_RBUTTON;
    case TMouseButton::Middle: return VK_MBUTTON;
    default: return 0;
  }
}

// Client message numbers; non-client ones are these minus (WM_LBUTTONDOWN - WM_NCLBUTTONDOWN).
UINT ButtonMessage(TMouseButton b, int kind /* 0 down, 1 up, 2 double */) {
  const UINT base = b == TMouseButton::Left ? WM_LBUTTONDOWN
                    : b == TMouseButton::Right ? WM_RBUTTONDOWN
                                               : WM_MBUTTONDOWN;
  // Down, up and double-click messages follow one another, so kind 2 on the left button yields
  // WM_LBUTTONDBLCLK.
  return base + static_cast<UINT>(kind);
}
// Client and non-client mouse messages keep one fixed distance, so the move pair's distance
// converts button messages too.
UINT ToNonClient(UINT clientMsg) { return clientMsg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE); }

// Is the window point inside the window's own shape (region, or opaque layered pixel)?
bool InShape(const TWnd& w, TPoint windowPt) {
  if (windowPt.X < 0 || windowPt.Y < 0 || windowPt.X >= w.Width() || windowPt.Y >= w.Height())
    return false;
  // A window-shape region excludes points outside it; for a layered picture the top byte of the
  // pixel is alpha, and 0 lets the click through.
  if (w.region && !w.region->Contains(windowPt)) return false;
  // A tray icon takes clicks on its whole square, also where the picture is transparent.
  if (w.layeredPicture && !w.trayIcon && (w.layeredPicture->Pixel(windowPt.X, windowPt.Y) >> 24) == 0)
    return false;
  return true;
}

// The deepest shown window under the point, without sending anything. Disabled children
// leave the point to their parent.
HWND DeepestAt(HWND h, TPoint screen) {
  TWnd* w = Find(h);
  if (!w) return nullptr;
  const TPoint origin = ClientOriginOnScreen(*w);
  const TPoint inClient{screen.X - origin.X, screen.Y - origin.Y};
  // The client rectangle is in window coordinates, so the client point is shifted back by its
  // origin; points on the frame stay with this window.
  if (!w->client.Contains({inClient.X + w->client.Left, inClient.Y + w->client.Top})) return h;
  for (HWND c : w->children) {
    TWnd* cw = Find(c);
    if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED)) continue;
    if (cw->exStyle & WS_EX_TRANSPARENT) continue;
    // Child rectangles are in parent client coordinates. The first child in list order whose shape
    // holds the point wins, and the search goes down into it.
    if (InShape(*cw, {inClient.X - cw->rect.Left, inClient.Y - cw->rect.Top})) return DeepestAt(c, screen);
  }
  return h;
}

HWND TopLevelAt(TPoint screen, HWND after) {
  // With after set, the walk resumes past that window, so a caller can ask again for the next one
  // in list order; an after not in the list yields nullptr.
  bool skipping = after != nullptr;
  for (HWND t : Core().topLevels) {
    if (skipping) {
      if (t == after) skipping = false;
      continue;
    }
    TWnd* w = Find(t);
    if (!w || !ShownWithAncestors(*w) || (w->exStyle & WS_EX_TRANSPARENT)) continue;
    if (w->trayIcon && !Backend().TrayIconDocked(w->native)) continue;  // shows nowhere
    if (InShape(*w, {screen.X - w->rect.Left, screen.Y - w->rect.Top})) return t;
  }
  return nullptr;
}

// The window that gets the mouse at a point, asked with WM_NCHITTEST; HTTRANSPARENT passes the
// point to the parent, or to the top-level window below.
HWND HitWindow(TPoint screen, int& hit) {
  HWND top = nullptr;
  // At most 64 top-level windows are tried, so windows all answering HTTRANSPARENT cannot loop
  // forever.
  for (int guard = 0; guard < 64; ++guard) {
    top = TopLevelAt(screen, top);
    if (!top) return nullptr;
    HWND h = DeepestAt(top, screen);
    while (h) {
      TWnd* w = Find(h);
      if (!w) break;
      // A disabled top-level window is not asked: it gets HTERROR at once.
      if (!w->IsChild() && (w->style & WS_DISABLED)) {
        hit = HTERROR;
        return h;
      }
      hit = static_cast<int>(SendMessage(h, WM_NCHITTEST, 0, PointToLParam(screen)));
      // A hit-test handler may destroy its window; then the next top-level window below is tried.
      if (!Find(h)) break;
      if (hit != HTTRANSPARENT) return h;
      // HTTRANSPARENT from a child hands the point to its parent; from a top-level window h
      // becomes null and the outer loop moves past top.
      h = Find(h) && Find(h)->IsChild() ? Find(h)->parent : nullptr;
    }
  }
  return nullptr;
}

void PostLeave(HWND h, bool nonClient) {
  // Posted, not sent, so the leave arrives after the input already queued.
  PostMessage(h, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
}

void StopHover() {
  TCore& c = Core();
  if (c.hoverTimer) KillTimer(nullptr, c.hoverTimer);
  c.hoverTimer = 0;
}

void HoverTimeUp();

void StartHover() {
  TCore& c = Core();
  StopHover();
  c.hoverOrigin = c.cursorPos;
  // The timer belongs to no window; the origin is where the HoverMoved box is centred.
  c.hoverTimer = SetTimer(nullptr, 0, c.hoverTime, [](HWND, UINT, UINT_PTR, DWORD) { HoverTimeUp(); });
}

// The pointer rested on the tracked window for the hover time: one WM_MOUSEHOVER, and hover
// tracking ends (leave tracking goes on).
void HoverTimeUp() {
  TCore& c = Core();
  // The timer is killed first, so each hover period gives at most one message; tracking fully ends
  // unless a leave is also wanted.
  StopHover();
  TWnd* w = Find(c.trackWindow);
  if (!w || !(c.trackFlags & TME_HOVER)) return;
  const HWND h = c.trackWindow;
  c.trackFlags &= ~TME_HOVER;
  if (!(c.trackFlags & TME_LEAVE)) c.trackWindow = nullptr;
  if (c.trackFlags & TME_NONCLIENT) {
    // Non-client hovers carry the hit code and the screen point; client hovers carry key flags and
    // the client point.
    PostMessage(h, WM_NCMOUSEHOVER, static_cast<WPARAM>(DefaultHitTest(h, c.cursorPos)),
                PointToLParam(c.cursorPos));
  } else {
    const TPoint o = ClientOriginOnScreen(*w);
    PostMessage(h, WM_MOUSEHOVER, MouseKeys(), MAKELPARAM(c.cursorPos.X - o.X, c.cursorPos.Y - o.Y));
  }
}

// Moving out of the hover rectangle starts the hover time again.
void HoverMoved(TPoint screen) {
  TCore& c = Core();
  if (!c.hoverTimer) return;
  constexpr int kHalfHoverBox = 2;  // the pointer may wander 4 pixels while hovering
  // Example: origin (100,100), a move to (102,99) keeps the timer, while (103,100) restarts it
  // with a new origin.
  if (std::abs(screen.X - c.hoverOrigin.X) > kHalfHoverBox ||
      std::abs(screen.Y - c.hoverOrigin.Y) > kHalfHoverBox)
    StartHover();
}

// Ends leave tracking when the pointer is no longer where tracking watches.
void UpdateTracking(TPoint screen, bool known) {
  TCore& c = Core();
  // With known false (the pointer left every native window) tracking always ends. Otherwise the
  // pointer must be over the tracked window itself, found without WM_NCHITTEST, and in the tracked
  // part: outside the client area for non-client tracking.
  if (!c.trackWindow) return;
  TWnd* tw = Find(c.trackWindow);
  const bool wantsNonClient = (c.trackFlags & TME_NONCLIENT) != 0;
  bool stillThere = false;
  if (tw && known) {
    HWND top = TopLevelAt(screen, nullptr);
    HWND under = top ? DeepestAt(top, screen) : nullptr;
    if (under == c.trackWindow) {
      const TPoint o = WindowOriginOnScreen(*tw);
      const bool inClient = tw->client.Contains({screen.X - o.X, screen.Y - o.Y});
      stillThere = wantsNonClient ? !inClient : inClient;
    }
  }
  if (!stillThere) {
    HWND h = c.trackWindow;
    const bool leave = (c.trackFlags & TME_LEAVE) != 0;
    // The tracking state is cleared before the leave is posted; the leave goes out only if the
    // window still exists and TME_LEAVE was set.
    c.trackWindow = nullptr;
    c.trackFlags = 0;
    StopHover();
    if (tw && leave) PostLeave(h, wantsNonClient);
  } else {
    HoverMoved(screen);
  }
}

// Queues one message on the core input list, stamped with the backend clock and the screen point;
// character carries the text of a key press.
void PushInput(HWND h, UINT message, WPARAM wParam, LPARAM lParam, TPoint screen,
               uint32_t character = 0) {
  MSG m;
  m.hwnd = h;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = static_cast<DWORD>(Backend().NowMs());
  m.pt = screen;
  m.character = character;
  Core().input.push_back(m);
}

void MouseInput(int kind /* 0 move, 1 down, 2 up */, TMouseButton button, TPoint screen) {
  TCore& c = Core();
  c.cursorPos = screen;
  // Position and tracking are updated before the target is chosen, so leave and hover follow even
  // captured moves.
  c.cursorKnown = true;
  UpdateTracking(screen, true);
  const UINT clientMsg = kind == 0 ? WM_MOUSEMOVE : ButtonMessage(button, kind == 1 ? 0 : 1);

  HWND target = nullptr;
  int hit = HTCLIENT;
  if (c.capture && Find(c.capture)) {
    // Capture skips hit testing; hit stays HTCLIENT, so the capturing window gets client messages
    // with client coordinates even when the pointer is outside it.
    target = c.capture;
  } else {
    target = HitWindow(screen, hit);
    if (!target) return;
    // The cursor is set even for these hits; HTERROR (a disabled window) swallows the event,
    // HTNOWHERE goes on.
    if (hit == HTERROR || hit == HTNOWHERE) {
      SendMessage(target, WM_SETCURSOR, HandleToWParam(target), MAKELPARAM(hit, clientMsg));
      if (hit == HTERROR) return;
    }
    if (kind == 1) {
      // The parents of a child hear of the press first.
      if (TWnd* t = Find(target); t && t->IsChild()) {
        // Each send may destroy the target, so it is looked up again before going on.
        SendParentNotify(target, clientMsg, &screen);
        if (!Find(target)) return;
      }
      // Every press in a child asks (also inside the active window), a press on an inactive
      // top-level window too.
      HWND top = TopLevelOf(target);
      TWnd* tw = Find(top);
      const bool inChild = Find(target) && Find(target)->IsChild();
      // A window with WS_EX_NOACTIVATE is never asked. MA_ACTIVATE and MA_ACTIVATEANDEAT activate
      // the top-level window if it is not active yet; both EAT answers drop the press.
      if (tw && (top != c.active || inChild) && !(tw->exStyle & WS_EX_NOACTIVATE)) {
        const LRESULT r = SendMessage(target, WM_MOUSEACTIVATE, HandleToWParam(top),
                                      MAKELPARAM(hit, clientMsg));
        if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) && top != c.active)
          SetActive(top, WA_CLICKACTIVE);
        if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return;
        if (!Find(target)) return;
      }
    }
    // HTNOWHERE was already answered above, so the cursor is not set twice.
    if (hit != HTNOWHERE)
      SendMessage(target, WM_SETCURSOR, HandleToWParam(target), MAKELPARAM(hit, clientMsg));
    if (!Find(target)) return;
  }
  TWnd* w = Find(target);
  if (!w) return;
  const bool client = hit == HTCLIENT;
  UINT msg = client ? clientMsg : ToNonClient(clientMsg);

  if (kind == 1) {
    TClickMemory& last = c.lastClick;
    const uint64_t now = Backend().NowMs();
    // A double needs the same window, button and area, at most doubleClickTime later (500 ms by
    // default: presses at 1000 and 1400 ms qualify) and at most half of kDoubleClickDistance away
    // on each axis.
    const bool isDouble = last.valid && last.hwnd == target && last.button == button &&
                          last.client == client && now - last.time <= c.doubleClickTime &&
                          std::abs(screen.X - last.pt.X) <= kDoubleClickDistance / 2 &&
                          std::abs(screen.Y - last.pt.Y) <= kDoubleClickDistance / 2;
    // Client double clicks need CS_DBLCLKS; non-client ones do not. Any other press becomes the
    // new first press.
    if (isDouble && (!client || (w->classStyle & CS_DBLCLKS))) {
      msg = client ? ButtonMessage(button, 2) : ToNonClient(ButtonMessage(button, 2));
      last.valid = false;  // a third press starts over
    } else {
      last = {target, button, client, now, screen, true};
    }
  }

  // Client messages carry key flags and the client point; non-client ones carry the hit code and
  // the screen point.
  if (client) {
    const TPoint o = ClientOriginOnScreen(*w);
    PushInput(target, msg, MouseKeys(), MAKELPARAM(screen.X - o.X, screen.Y - o.Y), screen);
  } else {
    PushInput(target, msg, static_cast<WPARAM>(hit), PointToLParam(screen), screen);
  }
}

void KeyInput(bool down, unsigned vk, uint32_t character) {
  TCore& c = Core();
  if (vk == 0) {
    // Text without a key of its own (the rest of an input method's commit): characters only.
    if (!down || !character) return;
    // Typed text goes to the focus, or to the active window when there is no focus, and only if it
    // is shown and enabled.
    HWND target = c.focus && Find(c.focus) ? c.focus : c.active;
    TWnd* tw = Find(target);
    if (tw && EnabledWithAncestors(*tw, tw->IsChild())) PushInput(target, WM_CHAR, character, 1, c.cursorPos);
    return;
  }
  if (down)
    c.keyState[vk & 0xFF] = static_cast<uint8_t>((c.keyState[vk & 0xFF] | 0x80) ^ 0x01);
  else
    c.keyState[vk & 0xFF] &= 0x7F;
  HWND target = c.focus && Find(c.focus) ? c.focus : c.active;
  TWnd* tw = Find(target);
  if (!tw) return;
  // A hidden or disabled window never types (the focus leaves such windows; this is the guard).
  if (!EnabledWithAncestors(*tw, tw->IsChild())) return;
  // Alt held without Control makes a system key; F10 and Alt itself are system keys too.
  const bool alt = Down(VK_MENU) && !Down(VK_CONTROL);
  const bool sys = alt || vk == VK_F10 || vk == VK_MENU;
  // Repeat count 1; bit 29 marks Alt held; a release sets bits 30 and 31 (key was down, key going
  // up).
  LPARAM lParam = 1;
  if (alt) lParam |= 1 << 29;
  if (!down) lParam |= static_cast<LPARAM>(0xC0000000u);
  const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // Only a press carries the character.
  PushInput(target, msg, vk, lParam, c.cursorPos, down ? character : 0);
}

HWND NativeToWindow(TNativeId id) {
  // Linear search of the top-level list by native window id.
  for (HWND t : Core().topLevels)
    if (TWnd* w = Find(t); w && w->native == id) return t;
  return nullptr;
}

// To the window under the point that takes files, or its nearest ancestor that does, within
// the native window they were dropped on.
void DropFiles(const TNativeEvent& e) {
  const HWND top = NativeToWindow(e.window);
  if (!top) return;
  HWND h = WindowFromPoint(e.screen);
  // A point over another top-level window falls back to the window the files were dropped on.
  if (TopLevelOf(h) != top) h = top;
  while (h && !(GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
    h = Find(h) && Find(h)->IsChild() ? Find(h)->parent : nullptr;
  if (!h) return;
  TDropFiles drop{e.files, e.screen};
  ScreenToClient(h, drop.Point);
  // drop is a local, so the WM_DROPFILES handler may use it only during this send.
  SendMessage(h, WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
}

}  // namespace

void HandleNativeEvent(const TNativeEvent& e) {
  TCore& c = Core();
  switch (e.kind) {
    case TNativeEventKind::MouseMove: MouseInput(0, TMouseButton::None, e.screen); break;
    case TNativeEventKind::ButtonDown:
      // The key state changes before MouseInput, so MouseKeys includes the button on its press and
      // leaves it out on its release.
      if (int vk = ButtonVk(e.button)) c.keyState[vk] |= 0x80;
      MouseInput(1, e.button, e.screen);
      break;
    case TNativeEventKind::ButtonUp:
      if (int vk = ButtonVk(e.button)) c.keyState[vk] &= 0x7F;
      MouseInput(2, e.button, e.screen);
      break;
    case TNativeEventKind::Wheel: {
      c.cursorPos = e.screen;
      // The wheel goes to the focus or active window, not the window under the pointer; the high
      // word of wParam holds the delta.
      HWND target = c.focus && Find(c.focus) ? c.focus : c.active;
      if (!Find(target)) break;
      PushInput(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeys()), e.wheelDelta),
                PointToLParam(e.screen), e.screen);
      break;
    }
    case TNativeEventKind::KeyDown: KeyInput(true, e.key, e.character); break;
    case TNativeEventKind::KeyUp: KeyInput(false, e.key, 0); break;
    case TNativeEventKind::PointerLeft:
      // Where it went: a form polling the pointer (hover, glows) sees it outside from now on.
      c.cursorPos = e.screen;
      c.cursorKnown = false;
      // With known false any mouse tracking ends here and its leave is posted.
      UpdateTracking(e.screen, false);
      break;
    case TNativeEventKind::CloseRequest:
      // A close request takes the same SC_CLOSE path as the window's own close command.
      if (HWND h = NativeToWindow(e.window)) PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case TNativeEventKind::Moved:
      // Follows the native bounds without changing z-order or activation.
      if (HWND h = NativeToWindow(e.window))
        SetWindowPos(h, nullptr, e.bounds.Left, e.bounds.Top, e.bounds.Width(), e.bounds.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    // Losing native focus deactivates the whole program.
    case TNativeEventKind::FocusLost: SetActive(nullptr, WA_INACTIVE); break;
    case TNativeEventKind::TrayAppeared: BroadcastTrayChange(true); break;
    case TNativeEventKind::TrayGone: BroadcastTrayChange(false); break;
    case TNativeEventKind::CompositionChanged: BroadcastCompositionChange(); break;
    case TNativeEventKind::NotificationClicked: NotificationEnded(e.notification, NIN_BALLOONUSERCLICK); break;
    case TNativeEventKind::NotificationClosed: NotificationEnded(e.notification, NIN_BALLOONTIMEOUT); break;
    case TNativeEventKind::NotificationUnanswered: NotificationEnded(e.notification, NIN_BALLOONUNANSWERED); break;
    case TNativeEventKind::SelectionText: ClipboardTextArrived(e.request, e.text); break;
    case TNativeEventKind::FilesDropped: DropFiles(e); break;
    // The window manager's minimize and restore take the path of the window's own commands.
    case TNativeEventKind::Iconified:
      // The state checks keep a native event from repeating a state the window is already in.
      if (HWND h = NativeToWindow(e.window); h && !IsIconic(h))
        PostMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      break;
    case TNativeEventKind::Destroyed:
      if (HWND h = NativeToWindow(e.window)) {
        // Nothing native is left to take down; the window's own procedure sees WM_DESTROY
        // while its native window is already 0.
        Backend().DestroyNativeWindow(e.window);
        if (TWnd* w = Find(h)) w->native = 0;
        DestroyWindow(h);
      }
      break;
    case TNativeEventKind::Activated:
      if (HWND h = NativeToWindow(e.window)) {
        TWnd* w = Find(h);
        // Ignored for a window that is already active or cannot be activated: tray icons,
        // WS_EX_NOACTIVATE, disabled or hidden.
        if (!w || h == c.active || w->trayIcon || (w->exStyle & WS_EX_NOACTIVATE) ||
            (w->style & WS_DISABLED) || !ShownWithAncestors(*w))
          break;
        // The flag is set for the length of SetActive, so it does not ask the backend to activate
        // a window the system just activated; the destructor clears it on every exit path.
        struct TFromSystem {
          TFromSystem() { Core().systemActivation = true; }
          ~TFromSystem() { Core().systemActivation = false; }
        } fromSystem;
        SetActive(h, WA_ACTIVE);
      }
      break;
    case TNativeEventKind::Restored:
      if (HWND h = NativeToWindow(e.window); h && IsIconic(h))
        PostMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
      break;
    case TNativeEventKind::Maximized:
      if (HWND h = NativeToWindow(e.window); h && !IsZoomed(h) && !IsIconic(h))
        PostMessage(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      break;
    case TNativeEventKind::Unmaximized:
      if (HWND h = NativeToWindow(e.window); h && IsZoomed(h) && !IsIconic(h))
        PostMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
      break;
  }
}

// Clears each core reference to a dying window and drops its queued input; capture ends with the
// pointer grab but without WM_CAPTURECHANGED.
void ForgetWindowInput(HWND hwnd) {
  TCore& c = Core();
  if (c.capture == hwnd) {
    c.capture = nullptr;
    if (c.backend) c.backend->GrabPointer(0);
  }
  if (c.focus == hwnd) c.focus = nullptr;
  if (c.active == hwnd) c.active = nullptr;
  if (c.trackWindow == hwnd) {
    c.trackWindow = nullptr;
    c.trackFlags = 0;
    StopHover();
  }
  if (c.lastClick.hwnd == hwnd) c.lastClick = {};
  c.input.erase(std::remove_if(c.input.begin(), c.input.end(),
                               [&](const MSG& m) { return m.hwnd == hwnd; }),
                c.input.end());
}

// Works in window coordinates and checks in a fixed order: outside, client, scroll bars, sizing
// edges, caption, border.
int DefaultHitTest(HWND hwnd, TPoint screen) {
  TWnd* w = Find(hwnd);
  if (!w) return HTNOWHERE;
  const TPoint o = WindowOriginOnScreen(*w);
  const TPoint p{screen.X - o.X, screen.Y - o.Y};
  const int W = w->Width(), H = w->Height();
  if (p.X < 0 || p.Y < 0 || p.X >= W || p.Y >= H) return HTNOWHERE;
  if (w->client.Contains(p)) return HTCLIENT;
  if (ScrollBarRect(*w, true).Contains(p)) return HTVSCROLL;
  if (ScrollBarRect(*w, false).Contains(p)) return HTHSCROLL;
  const bool sizing = (w->style & WS_THICKFRAME) && !w->maximized && !w->minimized;
  int edge = 0;
  if (sizing) {
    // Sizing edges within kFrame + kCaption of a corner count as that corner, so a left-edge point
    // above that height is HTTOPLEFT.
    const int corner = kFrame + kCaption;
    const bool left = p.X < kFrame, right = p.X >= W - kFrame;
    const bool top = p.Y < kFrame, bottom = p.Y >= H - kFrame;
    if (left || right) {
      if (p.Y < corner) return left ? HTTOPLEFT : HTTOPRIGHT;
      if (p.Y >= H - corner) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
      return left ? HTLEFT : HTRIGHT;
    }
    if (top || bottom) {
      if (p.X < corner) return top ? HTTOPLEFT : HTBOTTOMLEFT;
      if (p.X >= W - corner) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
      return top ? HTTOP : HTBOTTOM;
    }
    edge = kFrame;
  } else if (w->style & (WS_DLGFRAME | WS_THICKFRAME)) {
    edge = kDlgFrame;
  } else if (w->style & WS_BORDER) {
    edge = kBorder;
  }
  // The caption band starts just inside the frame width found above; all remaining frame points
  // are HTBORDER.
  if ((w->style & WS_CAPTION) == WS_CAPTION && p.Y >= edge && p.Y < edge + kCaption)
    return HTCAPTION;
  return HTBORDER;
}

void SetCursorId(int id) {
  TCore& c = Core();
  // The backend is told only when the id changes.
  if (c.cursorId == id) return;
  c.cursorId = id;
  Backend().SetCursor(id);
}

LRESULT DefSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  TWnd* w = Find(hwnd);
  if (!w) return FALSE;
  // A parent may decide for its children.
  if (w->IsChild() && Find(w->parent)) {
    // A TRUE from the parent chain ends the decision; its handler may destroy this window, hence
    // the new lookup.
    if (SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
    if (!(w = Find(hwnd))) return FALSE;
  }
  // The hit code is sign-extended so negative codes such as HTERROR stay negative.
  const int hit = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
  int id = IDC_ARROW;
  switch (hit) {
    case HTCLIENT:
      // Without a class cursor the client area leaves the cursor as it is and answers FALSE; other
      // non-edge hits get the arrow.
      if (w->classCursor == 0) return FALSE;
      id = w->classCursor;
      break;
    case HTLEFT: case HTRIGHT: id = IDC_SIZEWE; break;
    case HTTOP: case HTBOTTOM: id = IDC_SIZENS; break;
    case HTTOPLEFT: case HTBOTTOMRIGHT: id = IDC_SIZENWSE; break;
    case HTTOPRIGHT: case HTBOTTOMLEFT: id = IDC_SIZENESW; break;
    default: break;
  }
  SetCursorId(id);
  return TRUE;
}

LRESULT DefMouseActivate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  TWnd* w = Find(hwnd);
  if (!w) return MA_NOACTIVATE;
  if (w->IsChild() && Find(w->parent)) {
    // A nonzero answer from the parent chain wins; otherwise the window is activated.
    const LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
    if (r) return r;
  }
  return MA_ACTIVATE;
}

namespace {
// Every top-level window hears when the program as a whole gains or loses activation.
void SendActivateApp(bool active) {
  // The list is copied because handlers may add or remove top-level windows during the sends.
  for (HWND t : std::vector<HWND>(Core().topLevels)) {
    TWnd* w = Find(t);
    if (w && !w->destroying && !w->trayIcon) SendMessage(t, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
  }
}
}  // namespace

void SetActive(HWND hwnd, WPARAM how) {
  TCore& c = Core();
  // Activation always belongs to a top-level window. The old window hears WM_NCACTIVATE then
  // WM_ACTIVATE before the new one hears the same pair.
  if (hwnd) hwnd = TopLevelOf(hwnd);
  if (hwnd == c.active) return;
  HWND old = c.active;
  if (hwnd) RaiseWindow(hwnd);
  if (Find(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, HandleToLParam(hwnd));
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, HandleToLParam(hwnd));
  }
  // The old window's handlers may have destroyed the new one.
  if (hwnd && !Find(hwnd)) hwnd = nullptr;
  c.active = hwnd;
  if (hwnd && !c.systemActivation)
    if (TWnd* w = Find(hwnd); w && w->native) Backend().RequestActivation(w->native);
  // Going to no active window tells the program it lost activation and drops the focus.
  if (!hwnd) {
    if (old) SendActivateApp(false);
    if (c.focus && !c.active) SetFocus(nullptr);
    return;
  }
  if (!old) {
    SendActivateApp(true);
    if (c.active != hwnd || !Find(hwnd)) return;  // a handler moved activation elsewhere
  }
  SendMessage(hwnd, WM_NCACTIVATE, TRUE, HandleToLParam(old));
  if (c.active != hwnd) return;  // the handler moved activation elsewhere
  SendMessage(hwnd, WM_ACTIVATE, how, HandleToLParam(old));
}

bool EnabledWithAncestors(const TWnd& w, bool needShown) {
  // Walks up the parent chain only; owners are not checked. With needShown every level must also
  // be visible.
  for (const TWnd* cur = &w; cur; cur = cur->IsChild() ? Find(cur->parent) : nullptr) {
    if (cur->style & WS_DISABLED) return false;
    if (needShown && !(cur->style & WS_VISIBLE)) return false;
  }
  return true;
}

void MoveFocusOutOf(HWND leaving) {
  TCore& c = Core();
  HWND focus = Find(c.focus) ? c.focus : nullptr;
  // Acts only when the focus is the leaving window or inside it.
  if (!focus || (focus != leaving && !IsChild(leaving, focus))) return;
  HWND next = nullptr;
  for (TWnd* w = Find(leaving); w && w->IsChild();) {
    TWnd* p = Find(w->parent);
    if (!p) break;
    // The nearest ancestor that is shown, enabled and not being destroyed takes the focus; when
    // there is none, the focus is cleared.
    if (!p->destroying && EnabledWithAncestors(*p, true)) {
      next = p->handle;
      break;
    }
    w = p;
  }
  SetFocus(next);
  // A handler may have put the focus back inside; then it leaves without a successor.
  focus = Find(c.focus) ? c.focus : nullptr;
  if (focus && (focus == leaving || IsChild(leaving, focus))) SetFocus(nullptr);
}

void ActivateAfterLoss(HWND lost) {
  TCore& c = Core();
  if (c.active != lost) return;
  auto usable = [&](HWND h) {
    TWnd* w = Find(h);
    return w && h != lost && !w->destroying && ShownWithAncestors(*w) &&
           !(w->style & WS_DISABLED) && !(w->exStyle & WS_EX_NOACTIVATE);
  };
  HWND next = nullptr;
  // Acts only when the lost window was active. The owner is tried first, then the first usable
  // window in top-level order; with none, nothing stays active.
  if (TWnd* w = Find(lost); w && usable(w->owner)) next = w->owner;
  if (!next)
    for (HWND t : c.topLevels)
      if (usable(t)) {
        next = t;
        break;
      }
  SetActive(next, WA_ACTIVE);
}

}  // namespace wincore

// --- Capture, cursor, keys

HWND SetCapture(HWND hwnd) {
  TCore& c = Core();
  HWND old = c.capture;
  // An unknown handle leaves capture unchanged and returns the current holder.
  if (!Find(hwnd) || old == hwnd) return old;
  c.capture = hwnd;
  Backend().GrabPointer(Find(TopLevelOf(hwnd))->native);
  // The old holder learns of the loss with the new holder in lParam.
  if (Find(old)) SendMessage(old, WM_CAPTURECHANGED, 0, HandleToLParam(hwnd));
  return old;
}

bool ReleaseCapture() {
  TCore& c = Core();
  HWND old = c.capture;
  // Always reports success, also when nothing held the capture.
  if (!old) return true;
  c.capture = nullptr;
  Backend().GrabPointer(0);
  if (Find(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() {
  TCore& c = Core();
  return Find(c.capture) ? c.capture : nullptr;
}

bool GetCursorPos(TPoint& p) {
  p = Core().cursorPos;
  return true;
}

bool SetCursorPos(int x, int y) {
  // A synthetic move follows the warp, so tracking, hit testing and WM_MOUSEMOVE happen as for a
  // real move.
  Backend().WarpPointer({x, y});
  TNativeEvent e;
  e.kind = TNativeEventKind::MouseMove;
  e.screen = {x, y};
  HandleNativeEvent(e);
  return true;
}

// A cursor handle is the standard id itself, so SetCursor and GetCursor pass ids back and forth
// unchanged.
HCURSOR LoadCursor(int standardId) { return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(standardId)); }

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = GetCursor();
  SetCursorId(static_cast<int>(reinterpret_cast<uintptr_t>(cursor)));
  return old;
}

HCURSOR GetCursor() { return LoadCursor(Core().cursorId); }

bool TrackMouseEvent(TRACKMOUSEEVENT& tme) {
  TCore& c = Core();
  // A query reports the tracked window and its flags, or 0 flags when nothing is tracked.
  if (tme.dwFlags & TME_QUERY) {
    tme.hwndTrack = c.trackWindow;
    tme.dwFlags = c.trackWindow ? c.trackFlags : 0;
    return true;
  }
  if (!Find(tme.hwndTrack)) return false;
  const DWORD kinds = tme.dwFlags & (TME_LEAVE | TME_HOVER);
  if (tme.dwFlags & TME_CANCEL) {
    // Cancel touches only the tracked window: it removes the named kinds, stops the timer if hover
    // is gone, and forgets the window once nothing is left.
    if (c.trackWindow == tme.hwndTrack) {
      c.trackFlags &= ~kinds;
      if (!(c.trackFlags & TME_HOVER)) StopHover();
      if (!(c.trackFlags & (TME_LEAVE | TME_HOVER))) c.trackWindow = nullptr;
    }
    return true;
  }
  if (!kinds) return true;
  // Tracking is for one window (and one part of it) at a time.
  if (c.trackWindow != tme.hwndTrack || ((c.trackFlags ^ tme.dwFlags) & TME_NONCLIENT)) {
    StopHover();
    c.trackFlags = 0;
  }
  c.trackWindow = tme.hwndTrack;
  c.trackFlags |= kinds | (tme.dwFlags & TME_NONCLIENT);
  if (kinds & TME_HOVER) {
    // HOVER_DEFAULT means 400 ms; 0 becomes 1 ms.
    c.hoverTime = tme.dwHoverTime == HOVER_DEFAULT ? 400 : std::max<DWORD>(1, tme.dwHoverTime);
    StartHover();
  }
  // Not over the window (or the wrong part of it): the leave comes at once.
  UpdateTracking(c.cursorPos, c.cursorKnown);
  return true;
}

int16_t GetKeyState(int vk) {
  const uint8_t s = Core().keyState[vk & 0xFF];
  // Pressed gives 0x8000 and toggled gives 1; a state byte of 0x81 yields 0x8001, negative as
  // int16_t.
  return static_cast<int16_t>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

// Only the pressed bit, taken from the same recorded state.
int16_t GetAsyncKeyState(int vk) { return static_cast<int16_t>(GetKeyState(vk) & 0x8000); }

UINT GetDoubleClickTime() { return Core().doubleClickTime; }

bool SetDoubleClickTime(UINT ms) {
  // 0 restores the 500 ms default.
  Core().doubleClickTime = ms ? ms : 500;
  return true;
}

// --- Activation, enabling, focus

HWND SetActiveWindow(HWND hwnd) {
  HWND old = Core().active;
  // An unknown handle returns nullptr and changes nothing.
  if (!Find(hwnd)) return nullptr;
  SetActive(hwnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return Find(Core().active) ? Core().active : nullptr; }

bool SetForegroundWindow(HWND hwnd) {
  if (!Find(hwnd)) return false;
  SetActive(hwnd, WA_ACTIVE);
  return true;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

bool EnableWindow(HWND hwnd, bool enable) {
  TWnd* w = Find(hwnd);
  if (!w) return false;
  // Returns the earlier disabled state, not whether this call changed it.
  const bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (!enable) {
    // Menus, drags and pressed states end first, also when the window was disabled already.
    SendMessage(hwnd, WM_CANCELMODE, 0, 0);
    if (!(w = Find(hwnd))) return wasDisabled;
  }
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    TCore& c = Core();
    // Focus leaves first, then a capture held by the window or one of its descendants ends; every
    // send may destroy the window, hence the checks.
    MoveFocusOutOf(hwnd);
    if (!Find(hwnd)) return wasDisabled;
    if (c.capture && (c.capture == hwnd || IsChild(hwnd, c.capture))) ReleaseCapture();
    if (!Find(hwnd)) return wasDisabled;
  }
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
  TWnd* w = Find(hwnd);
  return w && !(w->style & WS_DISABLED);
}

HWND SetFocus(HWND hwnd) {
  TCore& c = Core();
  HWND old = Find(c.focus) ? c.focus : nullptr;
  if (hwnd == old) return old;
  if (hwnd) {
    TWnd* w = Find(hwnd);
    // Not into a window that is disabled itself, below a disabled window, or being destroyed.
    if (!w || w->destroying || !EnabledWithAncestors(*w, false)) return nullptr;
    HWND top = TopLevelOf(hwnd);
    if (top != c.active) {
      SetActive(top, WA_ACTIVE);
      // Activation handlers may have moved activation or focus, so the old focus is read again.
      if (!Find(hwnd) || c.active != top) return nullptr;
      old = Find(c.focus) ? c.focus : nullptr;
      if (old == hwnd) return old;
    }
  }
  // WM_KILLFOCUS names the new window and WM_SETFOCUS the old one; the new window is dropped if
  // the kill handler destroyed it.
  if (old) SendMessage(old, WM_KILLFOCUS, HandleToWParam(hwnd), 0);
  if (hwnd && !Find(hwnd)) hwnd = nullptr;
  c.focus = hwnd;
  if (hwnd) SendMessage(hwnd, WM_SETFOCUS, HandleToWParam(old), 0);
  return old;
}

HWND GetFocus() { return Find(Core().focus) ? Core().focus : nullptr; }

namespace {
void CollectTabStops(HWND parent, std::vector<HWND>& out) {
  TWnd* p = Find(parent);
  if (!p) return;
  for (HWND c : p->children) {
    TWnd* w = Find(c);
    // Hidden or disabled windows are skipped with everything below them; a control-parent gives
    // its own tab stops instead of itself.
    if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) continue;
    if (w->exStyle & WS_EX_CONTROLPARENT)
      CollectTabStops(c, out);
    else if (w->style & WS_TABSTOP)
      out.push_back(c);
  }
}
}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous) {
  std::vector<HWND> stops;
  CollectTabStops(dialog, stops);
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), control);
  // A control that is not a tab stop starts at the first stop, or the last going backward.
  if (it == stops.end()) return previous ? stops.back() : stops.front();
  const size_t i = static_cast<size_t>(it - stops.begin());
  const size_t n = stops.size();
  // Wraps around: with stops A, B, C, forward from C gives A and backward from A gives (0+3-1)%3 =
  // 2, that is C.
  return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, bool previous) {
  TWnd* cw = Find(control);
  if (!Find(dialog) || !cw || !cw->IsChild()) return nullptr;
  TWnd* p = Find(cw->parent);
  if (!p) return nullptr;
  // The group around control: back to its WS_GROUP start, forward to the next start.
  const std::vector<HWND>& sib = p->children;
  auto it = std::find(sib.begin(), sib.end(), control);
  if (it == sib.end()) return nullptr;
  size_t first = static_cast<size_t>(it - sib.begin());
  // With siblings A(group), B, C, D(group) and control C, first stops at A and last at D, so the
  // group is A, B, C.
  while (first > 0) {
    TWnd* w = Find(sib[first]);
    if (w && (w->style & WS_GROUP)) break;
    --first;
  }
  size_t last = first + 1;
  while (last < sib.size()) {
    TWnd* w = Find(sib[last]);
    if (w && (w->style & WS_GROUP)) break;
    ++last;
  }
  std::vector<HWND> group;
  for (size_t i = first; i < last; ++i) {
    TWnd* w = Find(sib[i]);
    if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) group.push_back(sib[i]);
  }
  auto at = std::find(group.begin(), group.end(), control);
  // A control alone in its group, or hidden or disabled itself, is returned unchanged.
  if (at == group.end() || group.size() < 2) return control;
  const size_t i = static_cast<size_t>(at - group.begin());
  const size_t n = group.size();
  return group[previous ? (i + n - 1) % n : (i + 1) % n];
}

bool IsDialogMessage(HWND dialog, const MSG& msg) {
  if (!Find(dialog) || !(msg.hwnd == dialog || IsChild(dialog, msg.hwnd))) return false;
  // Only key-downs and characters for the dialog or its descendants are handled. A character
  // counts only as Tab, Enter or Escape; arrows only as key-downs.
  if (msg.message != WM_KEYDOWN && msg.message != WM_CHAR) return false;
  const UINT key = static_cast<UINT>(msg.wParam);
  UINT vk = key;
  if (msg.message == WM_CHAR)
    vk = key == '\t' ? UINT{VK_TAB} : key == '\r' ? UINT{VK_RETURN} : key == 0x1B ? UINT{VK_ESCAPE} : 0u;
  LRESULT mask = 0;
  switch (vk) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
      if (msg.message == WM_KEYDOWN) mask = DLGC_WANTARROWS;
      break;
    case VK_RETURN: case VK_ESCAPE: mask = DLGC_WANTALLKEYS; break;
    default: break;
  }
  if (!mask) return false;
  MSG copy = msg;
  const LRESULT code =
      msg.hwnd != dialog ? SendMessage(msg.hwnd, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&copy)) : 0;
  if (code & (mask | DLGC_WANTALLKEYS)) return false;
  if (!Find(dialog)) return true;
  // A character is consumed without action, since its key-down already moved the focus or sent the
  // command.
  if (msg.message == WM_CHAR) return true;  // the key-down did the work
  const HWND focus = GetFocus();
  switch (vk) {
    case VK_TAB:
      // Shift reverses the tab order.
      if (HWND next = GetNextDlgTabItem(dialog, focus, (GetKeyState(VK_SHIFT) & 0x8000) != 0))
        SetFocus(next);
      return true;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
      if (focus && IsChild(dialog, focus))
        if (HWND next = GetNextDlgGroupItem(dialog, focus, vk == VK_LEFT || vk == VK_UP)) SetFocus(next);
      return true;
    default:
      // Enter sends IDOK and Escape IDCANCEL to the dialog.
      SendMessage(dialog, WM_COMMAND, vk == VK_RETURN ? IDOK : IDCANCEL, 0);
      return true;
  }
}

}  // namespace velvora::platform
