/*
 * Implements the windowed control. VclWindowProc binds each core window to the control passed as
 * its creation parameter at WM_NCCREATE, then routes every message through WindowProc to WndProc.
 * WndProc reflects child notifications, paints and hit-tests windowless children, and sends keys
 * through shortcuts, dialog keys, key preview and the control's own handlers. Windows are created
 * parent first and destroyed children first. Handlers that call out take FLife.LocalWatch() and
 * return once it reports the control gone, since event code may delete it. The file-level gEatChar
 * links a key down used as a dialog key to the WM_CHAR that follows it.
 */
#include "platform/vcl/WinControl.h"

#include <algorithm>
#include <cassert>

#include "platform/base/Exception.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

namespace {

// The range of message numbers from WM_MOUSEMOVE to WM_MBUTTONDBLCLK: client mouse moves and the
// left, right and middle button down, up and double-click messages.
bool IsMouseMessage(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }

// The character of the last key a form used as a dialog key (Tab 9, Enter 13, Esc 27): the
// WM_CHAR the key press also produced is eaten.
uint32_t gEatChar = 0;

// Only the dialog keys that also produce a character map to it; arrows give 0, so nothing is eaten
// after them.
uint32_t CharOfDialogKey(uint16_t key) {
  switch (key) {
    case VK_TAB: return '\t';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    default: return 0;
  }
}

// Strict comparisons: rectangles that only share an edge (Right 10 against Left 10) do not
// intersect, and an empty rectangle intersects nothing.
bool Intersects(const TRect& a, const TRect& b) {
  return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) &&
         std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

// A class already registered under the name is kept as it is, even with another style; a new one
// gets VclWindowProc, so its windows reach their control.
void EnsureWindowClass(const std::string& name, UINT style) {
  WNDCLASS existing;
  if (GetClassInfo(name, existing)) return;
  WNDCLASS wc;
  wc.lpszClassName = name;
  wc.style = style;
  wc.lpfnWndProc = VclWindowProc;
  RegisterClass(wc);
}

}  // namespace

TWinControl* FindControl(HWND hwnd) {
  // Only VclWindowProc gives a window its component, and always the TWinControl that owns
  // it, so the cast needs no type check. This runs for every message a control gets; a
  // checked cast here cost a string comparison of type names each time.
  TComponent* component = hwnd ? GetWindowComponent(hwnd) : nullptr;
  // Debug builds still test the claim: for a non-null component that is not a TWinControl,
  // dynamic_cast gives nullptr and the assert fails.
  assert(component == dynamic_cast<TWinControl*>(component));
  return static_cast<TWinControl*>(component);
}

// CreateWnd passes the control as lpCreateParams, so from WM_NCCREATE on FHandle is set and
// FindControl finds the control, even before CreateWindowEx returns; windows without a component
// get DefWindowProc.
LRESULT VclWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE && lParam) {
    const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    if (cs->lpCreateParams) {
      auto* control = static_cast<TWinControl*>(cs->lpCreateParams);
      control->FHandle = hwnd;
      SetWindowComponent(hwnd, control);
    }
  }
  TWinControl* control = FindControl(hwnd);
  if (!control) return DefWindowProc(hwnd, msg, wParam, lParam);
  TMessage m{msg, wParam, lParam, 0};
  // Only WM_NCDESTROY needs the watch: the control may be freed while handling it, and a surviving
  // control drops FHandle only while it still names this window, not one made since.
  if (msg != WM_NCDESTROY) {
    control->WindowProc(m);
    return m.Result;
  }
  auto alive = control->FLife.LocalWatch();
  control->WindowProc(m);
  if (alive && control->FHandle == hwnd) control->FHandle = nullptr;
  return m.Result;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Set before the children go, so the RemoveControl each child's destructor runs skips realigning
  // this control, and Realign returns at once.
  FDestroyingControl = true;
  // Children go first, front to back, each taking its window with it.
  while (!FControls.empty()) {
    TControl* child = FControls.back();
    delete child;  // its destructor removes it from FControls
  }
  DestroyHandle();
}

// A window destroyed outside this class leaves a stale FHandle; IsWindow makes it count as no
// handle.
bool TWinControl::HandleAllocated() const { return FHandle && IsWindow(FHandle); }

// May still give nullptr: CreateWnd makes no window for a child style without a parent window.
HWND TWinControl::Handle() {
  HandleNeeded();
  return HandleAllocated() ? FHandle : nullptr;
}

// Parents first up the chain, so CreateParams finds the parent's window for WndParent.
void TWinControl::HandleNeeded() {
  if (HandleAllocated()) return;
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

void TWinControl::RecreateWnd() {
  if (!HandleAllocated()) return;
  // Read before DestroyHandle, since afterwards the focused window may no longer exist.
  const HWND focus = GetFocus();
  const bool hadFocus = focus && (focus == FHandle || IsChild(FHandle, focus));
  DestroyHandle();
  HandleNeeded();
  if (hadFocus && HandleAllocated() && CanFocus()) SetFocus();
}

void TWinControl::CreateParams(TCreateParams& p) {
  p.Caption = FCaption;
  p.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (FVisible) p.Style |= WS_VISIBLE;
  if (!FEnabled) p.Style |= WS_DISABLED;
  if (FTabStop) p.Style |= WS_TABSTOP;
  p.X = FLeft;
  p.Y = FTop;
  p.Width = FWidth;
  p.Height = FHeight;
  // A null WndParent here makes CreateWnd skip creation for this child-styled window.
  p.WndParent = FParent && FParent->HandleAllocated() ? FParent->FHandle : nullptr;
  p.WinClassName = WindowClassName();
}

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  // Leaves FHandle null, so HandleAllocated stays false and CreateHandle stops after it.
  if ((p.Style & WS_CHILD) && !p.WndParent) return;
  EnsureWindowClass(p.WinClassName, p.WindowClassStyle);
  // Passing this as the creation parameter lets VclWindowProc bind the window at WM_NCCREATE.
  HWND h = CreateWindowEx(p.ExStyle, p.WinClassName, p.Caption, p.Style, p.X, p.Y, p.Width,
                          p.Height, p.WndParent, 0, this);
  if (!h) throw Exception("Cannot create a window for " + p.WinClassName);
  FHandle = h;
  // The kind is applied only when set and the window has a native id.
  if (p.WindowKind)
    if (const TNativeId native = GetNativeWindow(h)) WindowBackend().SetWindowKind(native, *p.WindowKind);
}

void TWinControl::CreateHandle() {
  if (HandleAllocated()) return;
  CreateWnd();
  if (!HandleAllocated()) return;
  // Takes the bounds the window actually got, in the parent's client coordinates for a child.
  UpdateBoundsFromWindow();
  // A copy, since messages sent while a child's window is created can run handlers that change
  // FControls.
  for (TControl* c : std::vector<TControl*>(FControls))
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->CreateHandle();
  // Runs once the children have windows, so aligned children are placed in the new client area.
  Realign();
}

void TWinControl::DestroyWnd() {
  HWND h = FHandle;
  // Cleared and detached before DestroyWindow, so every message the destruction sends,
  // WM_NCDESTROY included, finds no control and goes to DefWindowProc.
  FHandle = nullptr;
  if (h && IsWindow(h)) {
    SetWindowComponent(h, nullptr);
    DestroyWindow(h);
  }
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  // Children first, so each child window is destroyed while its parent window still exists.
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  DestroyWnd();
}

// Appends to FControls (frontmost) and, for a windowed child, FTabList (last tab place); a
// windowed child gets a window at once when this control has one, by reparenting an existing
// window or creating one.
void TWinControl::InsertControl(TControl* control) {
  control->FParent = this;
  FControls.push_back(control);
  if (auto* w = dynamic_cast<TWinControl*>(control)) FTabList.push_back(w);
  // Records the anchor rules before any lay-out, so later size changes move the child from here.
  control->UpdateAnchorRules();
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    if (HandleAllocated()) {
      if (w->HandleAllocated())
        platform::SetParent(w->FHandle, FHandle);
      else
        w->CreateHandle();
    }
  } else {
    control->Invalidate();
  }
  // Only an aligned child changes where the others go.
  if (control->Align() != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* control) {
  auto it = std::find(FControls.begin(), FControls.end(), control);
  if (it == FControls.end()) return;
  // A windowless child repaints the area it leaves; a windowed one only while it is being
  // destroyed.
  if (!dynamic_cast<TWinControl*>(control) || control->FDestroyingControl) control->Invalidate();
  // The capture held for the removed windowless child is released, so mouse input stops going to
  // it.
  if (FCaptureControl == control) {
    FCaptureControl = nullptr;
    if (HandleAllocated() && GetCapture() == FHandle) ReleaseCapture();
  }
  FControls.erase(std::find(FControls.begin(), FControls.end(), control));
  FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), control), FTabList.end());
  control->FParent = nullptr;
  // A child that lives on loses its window, whose parent window was this control's; a child being
  // destroyed destroys its own.
  if (auto* w = dynamic_cast<TWinControl*>(control); w && !control->FDestroyingControl) {
    w->DestroyHandle();  // a child window cannot live without its parent here
  }
  if (MouseControl() == control) SetMouseControl(nullptr);
  if (control->Align() != alNone && !FDestroyingControl) Realign();
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const {
  // From the back of FControls, the front of the z-order, so the topmost windowless child wins;
  // windowed children take mouse input through their own windows.
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (dynamic_cast<TWinControl*>(c)) continue;
    if (!c->Visible() || (!c->Enabled() && !allowDisabled)) continue;
    if (c->BoundsRect().Contains(p)) return c;
  }
  return nullptr;
}

TRect TWinControl::ClientRect() const {
  TRect r;
  if (FHandle && GetClientRect(FHandle, r)) return r;
  // Without a window the client is the whole control: 100 by 50 gives {0, 0, 100, 50}.
  return {0, 0, FWidth, FHeight};
}

void TWinControl::EnableAlign() {
  // Nested pairs: only the call that brings the level to 0 realigns, and only if a Realign was
  // asked for meanwhile; extra calls stop at 0.
  if (FAlignLevel > 0) --FAlignLevel;
  if (FAlignLevel == 0 && FAlignPending) Realign();
}

void TWinControl::Realign() {
  // FInAlign makes a Realign reached during AlignControls return at once, without marking it
  // pending.
  if (FDestroyingControl || FInAlign) return;
  if (FAlignLevel > 0) {
    FAlignPending = true;
    return;
  }
  FAlignPending = false;
  FInAlign = true;
  TRect r = ClientRect();
  AlignControls(r);
  FInAlign = false;
}

// Works from the bounds and parent size saved in FAnchorRules, not the current bounds. Example:
// saved parent width 200, left 10, width 50, new client width 260: dx = 60; akLeft|akRight gives
// width 110, akRight alone left 70, no horizontal anchor left 40.
void TWinControl::ApplyAnchors(TControl* c, const TRect& client) {
  const TAnchors a = c->Anchors();
  const auto& rules = c->FAnchorRules;
  const int dx = client.Width() - rules.parentWidth;
  const int dy = client.Height() - rules.parentHeight;
  int left = rules.bounds.Left, top = rules.bounds.Top;
  int width = rules.bounds.Width(), height = rules.bounds.Height();
  if (a & akRight) {
    if (a & akLeft)
      width += dx;
    else
      left += dx;
  } else if (!(a & akLeft)) {
    left += dx / 2;  // neither side: keep the centre
  }
  if (a & akBottom) {
    if (a & akTop)
      height += dy;
    else
      top += dy;
  } else if (!(a & akTop)) {
    top += dy / 2;
  }
  // FAnchorMove is true only during this SetBounds, telling the move apart from others.
  c->FAnchorMove = true;
  c->SetBounds(left, top, width, height);
  c->FAnchorMove = false;
}

// Each edge takes its controls from r in turn, shrinking it: alTop stacks down at each control's
// height and full width, alBottom up, alLeft and alRight in the height left, and alClient fills
// the rest. Example: client 300 by 200 with a 30-high top and a 20-high bottom: top 0..30, bottom
// 180..200, a client control 0,30,300,180.
void TWinControl::AlignControls(TRect& r) {
  const TRect client = r;
  auto place = [](TControl* c, int l, int t, int w, int h) {
    c->FAnchorMove = true;
    c->SetBounds(l, t, std::max(0, w), std::max(0, h));
    c->FAnchorMove = false;
  };
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    for (TControl* c : FControls)
      if (c->Align() == align && c->Visible()) list.push_back(c);
    // The order on the parent decides the stacking: nearest to its edge first.
    std::stable_sort(list.begin(), list.end(), [align](TControl* a, TControl* b) {
      switch (align) {
        case alTop: return a->Top() < b->Top();
        case alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
        case alLeft: return a->Left() < b->Left();
        case alRight: return a->Left() + a->Width() > b->Left() + b->Width();
        default: return false;
      }
    });
    for (TControl* c : list) {
      switch (align) {
        case alTop:
          place(c, r.Left, r.Top, r.Width(), c->Height());
          // min and max keep r from turning inside out when controls are larger than the space
          // left; place clamps negative sizes to 0.
          r.Top = std::min(r.Bottom, r.Top + c->Height());
          break;
        case alBottom:
          place(c, r.Left, r.Bottom - c->Height(), r.Width(), c->Height());
          r.Bottom = std::max(r.Top, r.Bottom - c->Height());
          break;
        case alLeft:
          place(c, r.Left, r.Top, c->Width(), r.Height());
          r.Left = std::min(r.Right, r.Left + c->Width());
          break;
        case alRight:
          place(c, r.Right - c->Width(), r.Top, c->Width(), r.Height());
          r.Right = std::max(r.Left, r.Right - c->Width());
          break;
        default: place(c, r.Left, r.Top, r.Width(), r.Height()); break;
      }
    }
  }
  // Anchored children are placed against the full client, not the leftover r; the default left-top
  // anchoring keeps a control where it is, so it is skipped.
  for (TControl* c : std::vector<TControl*>(FControls))
    if (c->Align() == alNone && c->Anchors() != (akLeft | akTop)) ApplyAnchors(c, client);
}

void TWinControl::SetTabStop(bool value) {
  if (value == FTabStop) return;
  FTabStop = value;
  if (HandleAllocated()) {
    // Only the style bit changes, without a new window.
    LONG_PTR style = GetWindowLongPtr(FHandle, GWL_STYLE);
    style = value ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    SetWindowLongPtr(FHandle, GWL_STYLE, style);
  }
}

int TWinControl::TabOrder() const {
  if (!FParent) return -1;
  const auto& list = FParent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  // The index in the parent's FTabList, so windowless children never have one.
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
  if (!FParent) return;
  auto& list = FParent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the erase: with three controls, order 5 or -1 puts this one at index 2, the last
  // place.
  const size_t at = order < 0 ? list.size() : std::min(static_cast<size_t>(order), list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  // Appends without clearing list, so callers start with an empty one.
  for (TWinControl* c : FTabList) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const size_t n = list.size();
  auto it = std::find(list.begin(), list.end(), current);
  // Without a current control the walk starts at one end.
  size_t i = it != list.end() ? static_cast<size_t>(it - list.begin()) : goForward ? n - 1 : 0;
  // At most n steps visit every control once, so the walk ends even when none qualifies.
  for (size_t step = 0; step < n; ++step) {
    i = goForward ? (i + 1) % n : (i + n - 1) % n;
    TWinControl* c = list[i];
    if (c == current) continue;
    if (!c->CanFocus()) continue;
    if (checkTabStop && !c->TabStop()) continue;
    // The sibling check applies only when there is a current control.
    if (checkParent && current && c->Parent() != current->Parent()) continue;
    return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop))
    next->SetFocus();
}

bool TWinControl::CanFocus() const {
  // Needs the whole parent chain visible and enabled, but no window.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const { return HandleAllocated() && GetFocus() == FHandle; }

void TWinControl::SetFocus() {
  // Handle() creates the window first when it can; with none, nothing is focused.
  if (HWND h = Handle()) platform::SetFocus(h);
}

bool TWinControl::Showing() const { return HandleAllocated() && IsWindowVisible(FHandle); }

void TWinControl::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
}

void TWinControl::BoundsChanged(const TRect& old) {
  // SWP_NOZORDER keeps the stacking. When the window's WM_MOVE or WM_SIZE comes back to
  // UpdateBoundsFromWindow the bounds already match, so no second lay-out runs.
  if (HandleAllocated())
    SetWindowPos(FHandle, nullptr, FLeft, FTop, FWidth, FHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  // A pure move neither realigns nor calls Resize.
  if (old.Width() != FWidth || old.Height() != FHeight) {
    Realign();
    Resize();
  }
}

void TWinControl::UpdateBoundsFromWindow() {
  // A minimized window's rectangle is not taken as the control's bounds.
  if (!HandleAllocated() || IsIconic(FHandle)) return;
  TRect r;
  GetWindowRect(FHandle, r);
  if (FParent && FParent->HandleAllocated()) {
    // Only the top-left is converted from screen to the parent's client; the size carries over.
    TPoint tl{r.Left, r.Top};
    platform::ScreenToClient(FParent->FHandle, tl);
    r = {tl.X, tl.Y, tl.X + r.Width(), tl.Y + r.Height()};
  }
  if (r == BoundsRect()) return;
  const bool sized = r.Width() != FWidth || r.Height() != FHeight;
  // Written directly, not through SetBounds, so nothing is sent back to the window.
  FLeft = r.Left;
  FTop = r.Top;
  FWidth = r.Width();
  FHeight = r.Height();
  if (sized) {
    Realign();
    Resize();
  }
}

void TWinControl::SetVisible(bool visible) {
  if (visible == FVisible) return;
  FVisible = visible;
  // SW_SHOWNOACTIVATE shows the window without activating it.
  if (HandleAllocated()) ShowWindow(FHandle, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
  // A hidden control stops being the mouse control; its parent takes over.
  if (!visible && MouseControl() == this) SetMouseControl(FParent);
  Perform(CM_VISIBLECHANGED, visible, 0);
  if (FParent && FAlign != alNone) FParent->Realign();
}

void TWinControl::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  if (HandleAllocated()) EnableWindow(FHandle, enabled);
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TWinControl::SetCaption(const std::string& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  if (HandleAllocated()) SetWindowText(FHandle, caption);
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TWinControl::Invalidate() {
  // An opaque control paints its whole area, so the background is not erased first.
  if (HandleAllocated()) InvalidateRect(FHandle, nullptr, !(FControlStyle & csOpaque));
}

void TWinControl::Update() {
  if (HandleAllocated()) UpdateWindow(FHandle);
}

void TWinControl::EraseBackground(TCanvas& canvas) {
  canvas.Brush().SetColor(ColorToRGB(FColor));
  canvas.FillRect(ClientRect());
}

void TWinControl::PaintWindow(TCanvas&) {}

void TWinControl::PaintControls(TCanvas& canvas, TControl* first) {
  auto it = FControls.begin();
  // Painting can start at a given child, leaving those behind it unpainted; a control that is no
  // child gives end(), and nothing paints.
  if (first) it = std::find(FControls.begin(), FControls.end(), first);
  const TRect clip = canvas.ClipRect();
  // A copy, since painting runs handlers that may change FControls.
  std::vector<TControl*> list(it, FControls.end());
  for (TControl* c : list) {
    if (dynamic_cast<TWinControl*>(c) || !c->Visible()) continue;
    const TRect b = c->BoundsRect();
    if (!Intersects(b, clip)) continue;
    // SaveDC and RestoreDC confine the offset and clip to one child: a child at 10,20 paints from
    // its own 0,0, clipped to its width and height.
    const int saved = canvas.SaveDC();
    canvas.OffsetViewportOrg(b.Left, b.Top);
    canvas.IntersectClipRect(0, 0, b.Width(), b.Height());
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(&canvas), 0);
    canvas.RestoreDC(saved);
  }
}

void TWinControl::PaintHandler(TMessage& m) {
  auto alive = FLife.LocalWatch();
  // A canvas in WParam (from a parent's PaintControls or a picture) is painted into without
  // BeginPaint.
  if (m.WParam) {
    TCanvas& canvas = *reinterpret_cast<TCanvas*>(m.WParam);
    PaintWindow(canvas);
    if (alive) PaintControls(canvas);
    return;
  }
  // Copied so EndPaint gets the window BeginPaint used, even if PaintWindow freed the control.
  HWND h = FHandle;
  PAINTSTRUCT ps;
  if (HDC dc = BeginPaint(h, ps)) {
    PaintWindow(*dc);
    if (alive) PaintControls(*dc);
  }
  EndPaint(h, ps);
}

bool TWinControl::ForwardMouseToChild(TMessage& m) {
  const TPoint p = PointFromLParam(m.LParam);
  // A capture child keeps the input only while this window still holds the capture; otherwise
  // hit-testing decides again.
  if (FCaptureControl && GetCapture() != FHandle) FCaptureControl = nullptr;
  TControl* target = FCaptureControl;
  if (!target) target = ControlAtPos(p);
  if (m.Msg == WM_MOUSEMOVE) {
    SetMouseControl(target ? target : this);
    // Asks for WM_MOUSELEAVE, which WndProc uses to end the hover.
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = FHandle;
    TrackMouseEvent(tme);
  }
  if (!target) return false;
  // Coordinates become the child's own: 50,40 over a child at 10,20 arrives as 40,20.
  m.Result = target->Perform(m.Msg, m.WParam,
                             PointToLParam({p.X - target->Left(), p.Y - target->Top()}));
  return true;
}

bool TWinControl::HandleSetCursor(TMessage& m) {
  // Only for this window's own client area; other hit areas keep the default cursor.
  if (WParamToHandle(m.WParam) != FHandle || LOWORD(static_cast<uintptr_t>(m.LParam)) != HTCLIENT)
    return false;
  // A screen-wide cursor overrides all; otherwise the windowless child under the cursor, disabled
  // ones included, then this control's own.
  TCursor cursor = Screen().Cursor();
  if (cursor == crDefault) {
    TPoint p;
    GetCursorPos(p);
    platform::ScreenToClient(FHandle, p);
    TControl* c = ControlAtPos(p, true);
    cursor = c ? c->Cursor() : FCursor;
  }
  if (cursor == crDefault) return false;
  platform::SetCursor(Screen().Cursors(cursor));
  m.Result = TRUE;
  return true;
}

bool TWinControl::IsMenuKey(uint16_t key, TShiftState shift) {
  MSG msg;
  msg.hwnd = FHandle;
  // The message is built as if from this window; Alt makes it WM_SYSKEYDOWN, as the menus'
  // shortcut check expects.
  msg.message = (shift & ssAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN;
  msg.wParam = key;
  // Popup menus from this control up through its parents, nearest first; then the form's
  // shortcuts.
  for (TControl* c = this; c; c = c->Parent())
    if (c->PopupMenu() && c->PopupMenu()->TranslateShortCut(PopupListWindow(), msg)) return true;
  TForm* form = GetParentForm(this);
  return form && form->IsShortCut(key, shift);
}

bool TWinControl::DoKeyDown(uint16_t& key, TShiftState shift) {
  TForm* form = GetParentForm(this);
  // Only with KeyPreview on a parent form that is not this control itself.
  if (!form || form == this || !form->KeyPreview()) return false;
  auto alive = FLife.LocalWatch();
  form->KeyDown(key, shift);
  // The key counts as used when the form zeroed it or this control was freed meanwhile.
  return !alive || key == 0;
}

bool TWinControl::DialogKey(uint16_t key, LPARAM keyData) {
  LRESULT mask = 0;
  switch (key) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_ESCAPE: mask = DLGC_WANTALLKEYS; break;
    default: return false;
  }
  auto alive = FLife.LocalWatch();
  // A non-zero CM_WANTSPECIALKEY means the control keeps the key, so the form never sees it.
  if (Perform(CM_WANTSPECIALKEY, key, 0) || !alive) return false;
  if (FHandle) {
    // Asked through the window, so that a subclass of it can answer.
    MSG msg;
    msg.hwnd = FHandle;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    msg.lParam = keyData;
    const LRESULT code = SendMessage(FHandle, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&msg));
    // A control freed by its own answer counts as having used the key, so the caller stops.
    if (!alive) return true;
    // DLGC_WANTALLKEYS claims any of these keys, beyond the key's own mask.
    if (code & (mask | DLGC_WANTALLKEYS)) return false;
  }
  TForm* form = GetParentForm(this);
  return form && form->Perform(CM_DIALOGKEY, key, keyData) != 0;
}

bool TWinControl::DialogChar(uint32_t character, LPARAM keyData, bool alt) {
  auto alive = FLife.LocalWatch();
  // With Alt the window is not asked: Alt plus a character always goes to the form as an
  // accelerator.
  if (!alt && FHandle) {
    MSG msg;
    msg.hwnd = FHandle;
    msg.message = WM_CHAR;
    msg.wParam = character;
    msg.lParam = keyData;
    const LRESULT code =
        SendMessage(FHandle, WM_GETDLGCODE, character, reinterpret_cast<LPARAM>(&msg));
    if (!alive) return true;
    if (code & DLGC_WANTCHARS) return false;
  }
  TForm* form = GetParentForm(this);
  return form && form->Perform(CM_DIALOGCHAR, character, keyData) != 0;
}

void TWinControl::Broadcast(TMessage& m) {
  auto alive = FLife.LocalWatch();
  // A copy, rechecked each time, so a child removed by an earlier handler is skipped; the first
  // non-zero answer stays in m.Result.
  for (TControl* c : std::vector<TControl*>(FControls)) {
    if (std::find(FControls.begin(), FControls.end(), c) == FControls.end()) continue;
    m.Result = c->Perform(m.Msg, m.WParam, m.LParam);
    if (!alive || m.Result != 0) return;
  }
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(uint32_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

// Notifications go back to the control that sent them. True when one did.
bool TWinControl::ReflectNotification(TMessage& m) {
  switch (m.Msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN: case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
      // LParam names the child's window; a zero LParam (a menu or accelerator command) is not
      // reflected.
      if (m.LParam) {
        if (TWinControl* child = FindControl(LParamToHandle(m.LParam))) {
          m.Result = child->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
          return true;
        }
      }
      return false;
    case WM_NOTIFY:
      if (const auto* hdr = reinterpret_cast<const NMHDR*>(m.LParam)) {
        if (TWinControl* child = FindControl(hdr->hwndFrom)) {
          m.Result = child->Perform(CN_NOTIFY, m.WParam, m.LParam);
          return true;
        }
      }
      return false;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(m.LParam)) {
        if (TWinControl* child = FindControl(item->hwndItem)) {
          m.Result = child->Perform(CN_DRAWITEM, m.WParam, m.LParam);
          return true;
        }
      }
      return false;
    default: return false;
  }
}

void TWinControl::WndProc(TMessage& m) {
  // A child's notifications come once per change of it (a list's every item): they are passed
  // on before anything else of this procedure is set up.
  if (ReflectNotification(m)) return;
  auto alive = FLife.LocalWatch();
  switch (m.Msg) {
    case WM_PAINT: PaintHandler(m); return;
    case WM_ERASEBKGND:
      if (m.WParam) EraseBackground(*reinterpret_cast<TCanvas*>(m.WParam));
      // 1 reports the background as erased even without a canvas, so DefWindowProc never erases
      // it.
      m.Result = 1;
      return;
    case WM_SETCURSOR:
      if (HandleSetCursor(m)) return;
      break;
    case WM_CAPTURECHANGED:
      // The window lost the capture, so no windowless child keeps the mouse.
      FCaptureControl = nullptr;
      break;
    case WM_CANCELMODE:
      DefaultHandler(m);
      // Runs after DefaultHandler, and only if the control survived it.
      if (alive) BroadcastCancelMode(this);
      return;
    case WM_MOUSELEAVE: {
      TControl* mc = MouseControl();
      // Leaving this window ends the hover of this control or a windowless child of it; a windowed
      // child tracks its own window.
      if (mc == this || (mc && mc->Parent() == this && !dynamic_cast<TWinControl*>(mc)))
        SetMouseControl(nullptr);
      break;
    }
    case WM_MOVE:
    case WM_SIZE:
      UpdateBoundsFromWindow();
      if (!alive) return;
      break;
    case WM_WINDOWPOSCHANGED: {
      // A new frame (a border style, a skin's frame) leaves the client area another size while
      // the window may keep its own, and no size change realigns then: the aligned controls
      // take the new client area here.
      const auto* wp = reinterpret_cast<const WINDOWPOS*>(m.LParam);
      const bool frameChanged = wp && (wp->flags & SWP_FRAMECHANGED);
      DefaultHandler(m);
      if (alive && frameChanged) Realign();
      return;
    }
    case WM_SETFOCUS:
      // The form learns of the focus first, then OnEnter runs.
      if (TForm* form = GetParentForm(this); form && form != this) form->FocusChanged(this);
      if (OnEnter) OnEnter(this);
      if (!alive) return;
      break;
    case WM_KILLFOCUS:
      if (OnExit) OnExit(this);
      if (!alive) return;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      uint16_t key = static_cast<uint16_t>(m.WParam);
      const TShiftState shift = KeyboardShiftState();
      // Cleared on every key down, so a character left from an earlier dialog key cannot eat a
      // later WM_CHAR.
      gEatChar = 0;
      // Shortcuts first, then the keys of the dialog, then key preview and the control.
      if (IsMenuKey(key, shift) || !alive) return;
      if (DialogKey(key, m.LParam)) {
        gEatChar = CharOfDialogKey(key);
        return;
      }
      if (!alive) return;
      if (DoKeyDown(key, shift) || !alive) return;
      KeyDown(key, shift);
      // A handler that zeroes the key consumes it; a changed key goes on in WParam to the default
      // handling.
      if (!alive || key == 0) return;
      m.WParam = key;
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      uint16_t key = static_cast<uint16_t>(m.WParam);
      KeyUp(key, KeyboardShiftState());
      if (!alive || key == 0) return;
      break;
    }
    case WM_CHAR: {
      uint32_t key = static_cast<uint32_t>(m.WParam);
      if (gEatChar && key == gEatChar) {  // its key was used as a dialog key
        gEatChar = 0;
        return;
      }
      // Control characters below 0x20 (Tab, Enter, Esc, Backspace) are never offered as
      // accelerators.
      if (key >= 0x20 && DialogChar(key, m.LParam, false)) return;
      if (!alive) return;
      KeyPress(key);
      if (!alive || key == 0) return;
      m.WParam = key;
      break;
    }
    case WM_SYSCHAR:
      // Alt + an accelerator works from any control.
      if (DialogChar(static_cast<uint32_t>(m.WParam), m.LParam, true)) return;
      if (!alive) return;
      break;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
    case CM_FOCUSCHANGED:
      // The form's dialog keys, characters and focus changes travel down to every child until one
      // answers.
      Broadcast(m);
      return;
    case CN_CTLCOLOREDIT: case CN_CTLCOLORLISTBOX: case CN_CTLCOLORBTN: case CN_CTLCOLORDLG:
    case CN_CTLCOLORSCROLLBAR: case CN_CTLCOLORSTATIC: {
      // By default a control paints in its own font colour on its own colour.
      HDC dc = reinterpret_cast<HDC>(m.WParam);
      SetTextColor(dc, ColorToRGB(FFont.Color()));
      SetBkColor(dc, ColorToRGB(FColor));
      m.Result = reinterpret_cast<LRESULT>(CreateSolidBrush(ColorToRGB(FColor)));
      return;
    }
    default: break;
  }
  if (IsMouseMessage(m.Msg)) {
    if (ForwardMouseToChild(m) || !alive) {
      // A windowless child took the release; the context menu request still follows.
      if (alive && m.Msg == WM_RBUTTONUP) DefaultHandler(m);
      return;
    }
  }
  if (m.Msg == WM_CONTEXTMENU) {
    // From the mouse, the windowless child under the point answers first.
    const TPoint at = PointFromLParam(m.LParam);
    // -1,-1 means the menu was asked for from the keyboard, so no child is hit-tested.
    if (!(at.X == -1 && at.Y == -1)) {
      if (TControl* c = ControlAtPos(ScreenToClient(at))) {
        m.Result = c->Perform(WM_CONTEXTMENU, m.WParam, m.LParam);
        if (m.Result || !alive) return;
      }
    }
  }
  // Everything not consumed above reaches the base control's handling.
  TControl::WndProc(m);
}

void TWinControl::BroadcastCancelMode(TControl* sender) {
  auto alive = FLife.LocalWatch();
  // This control first, then its children depth first; each windowed child repeats the walk for
  // its own children.
  Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
  if (!alive) return;
  for (TControl* c : std::vector<TControl*>(FControls)) {
    // A child freed by an earlier handler is no longer in the list.
    if (std::find(FControls.begin(), FControls.end(), c) == FControls.end()) continue;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      w->BroadcastCancelMode(sender);
    else
      c->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
    if (!alive) return;
  }
}

void TWinControl::DefaultHandler(TMessage& m) {
  // Without a window the result stays as it was set.
  if (FHandle) m.Result = DefWindowProc(FHandle, m.Msg, m.WParam, m.LParam);
}

}  // namespace velvora::platform
