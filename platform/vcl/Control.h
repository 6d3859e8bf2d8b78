#pragma once
// The base of every control: position and size in the parent's client area, visibility,
// enabling, alignment and anchors, cursor, hint, popup menu, mouse events, and a window
// procedure (WndProc, reachable through WindowProc and Perform) that windowed and windowless
// controls share. A windowless control has no window of the core: it paints on its parent and
// gets the mouse through it.

#include <memory>
#include <string>

#include "platform/base/Component.h"
#include "platform/base/Liveness.h"
#include "platform/graphics/Canvas.h"
#include "platform/vcl/VclTypes.h"

namespace velvora::platform {

class TWinControl;
class TForm;
class TPopupMenu;
class TAction;

// Behaviour switches a control class sets in its constructor.
using TControlStyle = uint32_t;
inline constexpr TControlStyle csCaptureMouse = 1, csClickEvents = 2, csDoubleClicks = 4,
                               csOpaque = 8, csAcceptsControls = 16;

// Size limits of a control (0: no limit). SetBounds keeps the control inside them; a form's
// window answers them through WM_GETMINMAXINFO too, so its frame cannot be sized past them.
struct TSizeConstraints {
  int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
  bool operator==(const TSizeConstraints&) const = default;
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // --- Tree
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);

  // --- Geometry (parent-client coordinates; screen coordinates for a form)
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  // Negative sizes count as 0. Records the anchor distances unless the parent is laying out.
  virtual void SetBounds(int left, int top, int width, int height);
  virtual TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  TPoint ClientOrigin() const;  // screen position of the client's top-left
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  const TSizeConstraints& Constraints() const { return FConstraints; }
  // Applies at once: the control's size is brought inside the new limits.
  void SetConstraints(const TSizeConstraints& constraints);

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors anchors);

  // --- State
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible together with every parent (a form: its window is shown).
  virtual bool Showing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool enabled);
  const std::string& Caption() const { return FCaption; }
  virtual void SetCaption(const std::string& caption);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  TFont& Font() { return FFont; }
  void SetFont(const TFont& font);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& hint) { FHint = hint; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value) { FShowHint = value; FParentShowHint = false; }
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool value) { FParentShowHint = value; }
  // ShowHint as it applies: inherited from the parent while ParentShowHint is on.
  bool EffectiveShowHint() const;
  TPopupMenu* PopupMenu() const { return FPopupMenu.Get(); }
  void SetPopupMenu(TPopupMenu* menu);
  TAction* Action() const { return FAction.Get(); }
  void SetAction(TAction* action);
  intptr_t Tag() const { return FTag; }
  void SetTag(intptr_t tag) { FTag = tag; }
  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle style) { FControlStyle = style; }
  bool MouseCapture() const;
  void SetMouseCapture(bool value);

  // --- Painting
  virtual void Invalidate();
  virtual void Update();
  void Repaint() { Invalidate(); Update(); }

  // --- Messages
  // What Perform and the window core deliver to; replace it to hook the control, calling the
  // previous value for what you do not handle. Starts as WndProc.
  TWndMethod WindowProc;
  LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);

  virtual void Click();
  virtual void DblClick();

  // Called by the linked action when one of its properties changed.
  virtual void ActionChange(TAction* action);

  // Events.
  TNotifyEvent OnClick, OnDblClick, OnResize, OnMouseEnter, OnMouseLeave;
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;

 protected:
  virtual void WndProc(TMessage& message);
  // What a message nobody handled gets: nothing for a windowless control, the core's default
  // processing for a windowed one.
  virtual void DefaultHandler(TMessage& message);
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void Resize();
  // Applies the bounds (stored already); windowed controls move their window.
  virtual void BoundsChanged(const TRect& old);
  virtual void VisibleChanging() {}

  // The parent's lay-out moves this control without recording new anchor distances.
  friend class TWinControl;
  void UpdateAnchorRules();
  bool FAnchorMove = false;
  struct TAnchorRules {
    TRect bounds;
    int parentWidth = 0;
    int parentHeight = 0;
  } FAnchorRules;

  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  TSizeConstraints FConstraints;
  TAnchors FAnchors = akLeft | akTop;
  bool FVisible = true;
  bool FEnabled = true;
  std::string FCaption;
  TColor FColor = clBtnFace;
  TFont FFont;
  TCursor FCursor = crDefault;
  std::string FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TComponentRef<TPopupMenu> FPopupMenu;
  TComponentRef<TAction> FAction;
  intptr_t FTag = 0;
  TControlStyle FControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;
  bool FClicked = false;  // a left press started on the control
  bool FDestroyingControl = false;
  // Ends when the control is destroyed: watch it across calls that can run handlers.
  TLiveness FLife;

 private:
  bool HandleMouse(TMessage& message);
  friend class TWinControl;
  // Opens the PopupMenu of this control or the nearest parent with one at screen (from the
  // keyboard: keyboard true, at the control's centre). True when a menu opened.
  bool OpenContextMenu(TPoint screen, bool keyboard);
};

// The character that "&x" marks in caption as its accelerator, matched case-insensitively
// (ASCII and Latin-1 letters); "&&" is a plain ampersand.
bool IsAccel(uint32_t character, const std::string& caption);

// The form a control sits on (the control itself for a form), or nullptr.
TForm* GetParentForm(TControl* control);

// The control under the pointer as the class library tracks it (windowless ones included).
TControl* MouseControl();
// Moves the tracked pointer to control, sending CM_MOUSELEAVE and CM_MOUSEENTER.
void SetMouseControl(TControl* control);

}  // namespace velvora::platform
