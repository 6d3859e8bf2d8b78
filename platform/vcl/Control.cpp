/*
 * Implements the control base: geometry within constraints, visibility, capture, hint and
 * context-menu lookup, and message handling shared by windowed and windowless controls. Perform
 * builds a TMessage and sends it through WindowProc, which starts as WndProc. WndProc turns raw
 * mouse messages into MouseDown, Click, DblClick and MouseUp through HandleMouse, passes enter and
 * leave to the application's hint tracking, and hands the rest to DefaultHandler. A windowless
 * control invalidates and captures through its parent's window; a TWinControl uses its own. A
 * file-level pointer tracks the control under the pointer, and FLife watches let handlers free the
 * control without the code after them touching it.
 */
#include "platform/vcl/Control.h"

#include "platform/vcl/Action.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

namespace {
// Cleared by the control's destructor, so it does not point at a freed control.
TControl* gMouseControl = nullptr;

// Moves, presses, releases and double clicks of the three buttons; the wheel lies outside this
// range.
bool IsMouseMessage(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }
}  // namespace

TShiftState KeyboardShiftState() {
  TShiftState s = 0;
  // The high bit of GetKeyState is set while the key is down.
  if (GetKeyState(VK_SHIFT) & 0x8000) s |= ssShift;
  if (GetKeyState(VK_CONTROL) & 0x8000) s |= ssCtrl;
  if (GetKeyState(VK_MENU) & 0x8000) s |= ssAlt;
  return s;
}

TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  // The MK_ flags carry no Alt bit, so Alt is read from the keyboard state.
  if (GetKeyState(VK_MENU) & 0x8000) s |= ssAlt;
  return s;
}

TControl* MouseControl() { return gMouseControl; }

void SetMouseControl(TControl* control) {
  if (control == gMouseControl) return;
  TControl* old = gMouseControl;
  // Updated before the leave is sent, so its handlers see the new control; enter is sent only if
  // they did not move tracking elsewhere.
  gMouseControl = control;
  if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
  if (control && gMouseControl == control) control->Perform(CM_MOUSEENTER, 0, 0);
}

namespace {
uint32_t FoldCase(uint32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // Subtracting 32 maps 'a' (0x61) to 'A' (0x41) and Latin-1 0xE9 to 0xC9; 0xF7 is excluded
  // because it is no letter, and 0xFF is not folded.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // Latin-1 lower case
  return c;
}
// One UTF-8 character of s at i (i moves past it); malformed bytes stand for themselves.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  // A single-byte character, or a lead byte that is the last byte of the string, is returned as it
  // is.
  if (b < 0x80 || i >= s.size()) return b;
  int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 continuation
  // bytes. For C3 A9: c=0x03, then (0x03<<6)|0x29 = 0xE9.
  uint32_t c = b & (0x3Fu >> extra);
  for (; extra > 0 && i < s.size(); --extra) {
    const auto n = static_cast<unsigned char>(s[i]);
    // Returns the lead byte and leaves i on the offending byte, so it is read as the next
    // character.
    if ((n & 0xC0) != 0x80) return b;
    c = (c << 6) | (n & 0x3F);
    ++i;
  }
  return c;
}
}  // namespace

// Only the first single '&' decides; in "Save && &Quit" the "&&" is skipped and the Q after it is
// compared. A trailing '&' gives false.
bool IsAccel(uint32_t character, const std::string& caption) {
  for (size_t i = 0; i < caption.size();) {
    if (caption[i] != '&') {
      NextCodePoint(caption, i);
      continue;
    }
    ++i;
    if (i >= caption.size()) return false;
    if (caption[i] == '&') {  // "&&": a plain ampersand
      ++i;
      continue;
    }
    return FoldCase(NextCodePoint(caption, i)) == FoldCase(character);
  }
  return false;
}

TForm* GetParentForm(TControl* control) {
  while (control && control->Parent()) control = control->Parent();
  return dynamic_cast<TForm*>(control);
}

TControl::TControl(TComponent* owner) : TComponent(owner) {
  WindowProc = [this](TMessage& m) { WndProc(m); };
  // Changes made through Font() repaint and re-size like SetFont does.
  FFont.OnChange = [this](TObject*) { Perform(CM_FONTCHANGED, 0, 0); };
}

TControl::~TControl() {
  FDestroyingControl = true;
  // Watchers held by handlers still running for this control see it gone; the mouse pointer is
  // cleared without sending a leave.
  FLife.Kill();
  if (gMouseControl == this) gMouseControl = nullptr;
  if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (parent == this) return;
  // The old parent releases the control before the new one takes it; parenting a control to itself
  // is ignored.
  if (FParent) FParent->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

void TControl::SetConstraints(const TSizeConstraints& constraints) {
  if (constraints == FConstraints) return;
  FConstraints = constraints;
  // Re-applies the current bounds so the new limits clamp the size at once.
  SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  const TSizeConstraints& k = FConstraints;
  if (k.MaxWidth > 0) width = std::min(width, k.MaxWidth);
  if (k.MaxHeight > 0) height = std::min(height, k.MaxHeight);
  // Minimums are applied after maximums, so they win: MinWidth 100 with MaxWidth 80 turns width 50
  // into min(50,80)=50, then max(50,100)=100.
  width = std::max(width, k.MinWidth);
  height = std::max(height, k.MinHeight);
  const TRect old = BoundsRect();
  if (old == TRect{left, top, left + width, top + height}) {
    // Unchanged bounds still refresh the anchor distances unless the parent is laying out.
    if (!FAnchorMove) UpdateAnchorRules();
    return;
  }
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  BoundsChanged(old);
  if (!FAnchorMove) UpdateAnchorRules();
  // While the parent lays out (FAnchorMove), no realign is started from here.
  if (FParent && FAlign != alNone && FVisible && !FAnchorMove) FParent->Realign();
}

void TControl::BoundsChanged(const TRect& old) {
  if (FParent && FParent->HandleAllocated() && FVisible) {
    // Both the old and the new area of the parent are repainted, so a move leaves no trace.
    InvalidateRect(FParent->WindowHandle(), &old, true);
    const TRect now = BoundsRect();
    InvalidateRect(FParent->WindowHandle(), &now, true);
  }
  // A pure move does not call Resize.
  if (old.Width() != FWidth || old.Height() != FHeight) Resize();
}

void TControl::UpdateAnchorRules() {
  // Kept as the reference that anchor lay-out compares the parent's later client size against.
  FAnchorRules.bounds = BoundsRect();
  if (FParent) {
    const TRect client = FParent->ClientRect();
    FAnchorRules.parentWidth = client.Width();
    FAnchorRules.parentHeight = client.Height();
  }
}

TPoint TControl::ClientOrigin() const {
  // A windowed control with a handle asks the window system; others add their offsets up the
  // parent chain, and a control without a parent uses its own Left and Top.
  if (const auto* w = dynamic_cast<const TWinControl*>(this); w && w->HandleAllocated()) {
    TPoint p{0, 0};
    platform::ClientToScreen(w->WindowHandle(), p);
    return p;
  }
  if (!FParent) return {FLeft, FTop};
  TPoint p = FParent->ClientOrigin();
  return {p.X + FLeft, p.Y + FTop};
}

TPoint TControl::ClientToScreen(TPoint p) const {
  const TPoint o = ClientOrigin();
  return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  const TPoint o = ClientOrigin();
  return {p.X - o.X, p.Y - o.Y};
}

void TControl::SetAlign(TAlign align) {
  if (align == FAlign) return;
  FAlign = align;
  if (FParent) FParent->Realign();
}

void TControl::SetAnchors(TAnchors anchors) {
  FAnchors = anchors;
  UpdateAnchorRules();
}

bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::SetVisible(bool visible) {
  if (visible == FVisible) return;
  // Runs while the old visibility still holds.
  VisibleChanging();
  FVisible = visible;
  if (FParent && FParent->HandleAllocated()) {
    const TRect r = BoundsRect();
    InvalidateRect(FParent->WindowHandle(), &r, true);
  }
  // Hiding the control under the pointer moves tracking to the parent, sending leave and enter.
  if (!visible && gMouseControl == this) SetMouseControl(FParent);
  Perform(CM_VISIBLECHANGED, visible, 0);
  if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetCaption(const std::string& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetFont(const TFont& font) {
  FFont = font;  // raises CM_FONTCHANGED through OnChange when the value changed
}

void TControl::SetCursor(TCursor cursor) {
  if (cursor == FCursor) return;
  FCursor = cursor;
  Perform(CM_CURSORCHANGED, 0, 0);
}

bool TControl::EffectiveShowHint() const {
  // Climbs while ParentShowHint is on; the topmost control falls back to its own ShowHint.
  if (!FParentShowHint || !FParent) return FShowHint;
  return FParent->EffectiveShowHint();
}

void TControl::SetPopupMenu(TPopupMenu* menu) { FPopupMenu = menu; }

void TControl::SetAction(TAction* action) {
  if (action == FAction) return;
  // The old action is detached first; the new one's current properties are pulled at once.
  if (FAction) FAction->RemoveClient(this);
  FAction = action;
  if (action) {
    action->AddClient(this, [this](TAction* a) { ActionChange(a); });
    ActionChange(action);
  }
}

void TControl::ActionChange(TAction* action) {
  SetCaption(action->Caption());
  SetEnabled(action->Enabled());
  SetHint(action->Hint());
  SetVisible(action->Visible());
}

bool TControl::MouseCapture() const {
  if (const auto* self = dynamic_cast<const TWinControl*>(this))
    return self->HandleAllocated() && GetCapture() == self->WindowHandle();
  // A windowless control holds capture only when its parent's window has it and the parent names
  // this control.
  return FParent && FParent->FCaptureControl == this && FParent->HandleAllocated() &&
         GetCapture() == FParent->WindowHandle();
}

void TControl::SetMouseCapture(bool value) {
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    if (!self->HandleAllocated()) return;
    if (value)
      SetCapture(self->WindowHandle());
    else if (GetCapture() == self->WindowHandle())
      ReleaseCapture();
    return;
  }
  if (!FParent || !FParent->HandleAllocated()) return;
  if (value) {
    FParent->FCaptureControl = this;
    SetCapture(FParent->WindowHandle());
  } else if (FParent->FCaptureControl == this) {
    FParent->FCaptureControl = nullptr;
    if (GetCapture() == FParent->WindowHandle()) ReleaseCapture();
  }
}

void TControl::Invalidate() {
  if (!FParent || !FParent->HandleAllocated() || !FVisible) return;
  const TRect r = BoundsRect();
  // The background is erased unless the control is csOpaque.
  InvalidateRect(FParent->WindowHandle(), &r, !(FControlStyle & csOpaque));
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  // Through WindowProc, so any hook installed on the control sees messages sent by Perform too.
  if (WindowProc)
    WindowProc(m);
  else
    WndProc(m);
  return m.Result;
}

void TControl::Click() {
  if (OnClick) {
    // The copy stays valid if the handler frees the control; the action runs only when no handler
    // is set.
    TNotifyEvent handler = OnClick;  // the handler may free the control
    handler(this);
  } else if (FAction && !IsDesigning())
    FAction->Execute();
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::DefaultHandler(TMessage&) {}

bool TControl::OpenContextMenu(TPoint screen, bool keyboard) {
  // The popup component is this control even when the menu belongs to a parent; from the keyboard,
  // the menu opens at this control's centre.
  for (TControl* c = this; c; c = c->Parent()) {
    TPopupMenu* menu = c->PopupMenu();
    if (menu && menu->AutoPopup()) {
      menu->SetPopupComponent(this);
      const TPoint p = keyboard ? ClientToScreen({FWidth / 2, FHeight / 2}) : screen;
      menu->Popup(p.X, p.Y);
      return true;
    }
  }
  return false;
}

// Mouse messages in the control's client coordinates. Returns true when the message was used
// up (the control may be gone).
bool TControl::HandleMouse(TMessage& m) {
  UINT msg = m.Msg;
  const TPoint p = PointFromLParam(m.LParam);
  TShiftState shift = KeysToShiftState(m.WParam);
  auto alive = FLife.LocalWatch();
  const bool dbl = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
  // Without csDoubleClicks, a double click arrives as a plain press (the DBLCLK id is DOWN + 2).
  if (dbl && !(FControlStyle & csDoubleClicks)) msg -= 2;  // ...DBLCLK -> ...DOWN
  switch (msg) {
    case WM_MOUSEMOVE: MouseMove(shift, p.X, p.Y); return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Capture makes the release reach this control even outside it; FClicked marks the press for
      // the click.
      if (FControlStyle & csCaptureMouse) SetMouseCapture(true);
      if (FControlStyle & csClickEvents) FClicked = true;
      if (msg == WM_LBUTTONDBLCLK) {
        shift |= ssDouble;
        // DblClick runs before MouseDown; if it freed the control, MouseDown is skipped.
        if (FControlStyle & csClickEvents) DblClick();
        if (!alive) return true;
      }
      MouseDown(mbLeft, shift, p.X, p.Y);
      return false;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      MouseDown(mbRight, shift | (dbl ? ssDouble : 0), p.X, p.Y);
      return false;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      MouseDown(mbMiddle, shift | (dbl ? ssDouble : 0), p.X, p.Y);
      return false;
    case WM_LBUTTONUP: {
      if (FControlStyle & csCaptureMouse) SetMouseCapture(false);
      if (FClicked) {
        FClicked = false;
        // A release outside the client rectangle ends the press without a click.
        if (ClientRect().Contains(p)) Click();
        if (!alive) return true;
      }
      MouseUp(mbLeft, shift, p.X, p.Y);
      return false;
    }
    case WM_RBUTTONUP:
      // The context menu comes with WM_CONTEXTMENU, which the default processing sends.
      MouseUp(mbRight, shift, p.X, p.Y);
      // The handler may have freed the control, which ends processing here.
      return !alive;
    case WM_MBUTTONUP: MouseUp(mbMiddle, shift, p.X, p.Y); return false;
    default: return false;
  }
}

void TControl::WndProc(TMessage& m) {
  if (IsMouseMessage(m.Msg)) {
    auto alive = FLife.LocalWatch();
    // Stops before DefaultHandler when the message was used up or a handler freed the control.
    if (HandleMouse(m) || !alive) return;
  } else {
    switch (m.Msg) {
      case CM_MOUSEENTER:
        if (OnMouseEnter) OnMouseEnter(this);
        HintMouseEntered(this);
        break;
      case CM_MOUSELEAVE:
        if (OnMouseLeave) OnMouseLeave(this);
        HintMouseLeft(this);
        break;
      case CM_CANCELMODE:
        // A press that started here no longer ends in a click.
        FClicked = false;
        if (MouseCapture()) SetMouseCapture(false);
        break;
      case CM_ENABLEDCHANGED:
      case CM_COLORCHANGED:
      case CM_FONTCHANGED:
      case CM_TEXTCHANGED: Invalidate(); break;
      // Returns without DefaultHandler.
      case WM_PAINT: return;  // windowless controls paint in TGraphicControl
      case WM_CONTEXTMENU: {
        const TPoint at = PointFromLParam(m.LParam);
        // A position of (-1,-1) marks a menu asked for from the keyboard; when a menu opens,
        // Result is 1 and the default processing is skipped.
        if (OpenContextMenu(at, at.X == -1 && at.Y == -1)) {
          m.Result = 1;
          return;
        }
        break;
      }
      default: break;
    }
  }
  DefaultHandler(m);
}

}  // namespace velvora::platform
