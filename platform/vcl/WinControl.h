#pragma once
// A control with a window of the core: children, focus, keyboard, painting of its windowless
// children, and the lay-out of aligned and anchored children. Every windowed control's window
// carries the control as its component (GetWindowComponent) and the control's WindowProc as
// its base procedure, so the engine can hook it with SetWindowSubclass or by replacing
// WindowProc.

#include <optional>
#include <string>
#include <vector>

#include "platform/vcl/Control.h"

namespace velvora::platform {

struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;  // parent of a child, owner of a top-level window
  std::string WinClassName;
  UINT WindowClassStyle = CS_DBLCLKS;
  // What a top-level window is for (hint, drop-down, shadow piece...); unset: as its styles say.
  std::optional<TNativeWindowKind> WindowKind;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  HWND Handle();  // creates the window when the control can have one
  HWND WindowHandle() const { return FHandle; }
  bool HandleAllocated() const;
  void HandleNeeded();
  // Destroys the window (and its children's) and creates new ones, for changes that only a
  // new window takes (styles). What the control keeps in itself stays; the focus comes back
  // when the control or one of its children had it. Nothing happens without a window.
  void RecreateWnd();

  // --- Children, in z-order from back to front (the last one paints last and is hit first).
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const { return FControls.at(static_cast<size_t>(index)); }
  const std::vector<TControl*>& ControlList() const { return FControls; }
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  // The visible, enabled windowless child at a client point (the frontmost), or nullptr.
  TControl* ControlAtPos(TPoint client, bool allowDisabled = false) const;

  // --- Lay-out
  void DisableAlign() { ++FAlignLevel; }
  void EnableAlign();
  void Realign();
  TRect ClientRect() const override;

  // --- Focus and the tab order
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool value);
  // The place among the windowed children of the parent that Tab walks (0 first); -1 without
  // a parent. Setting it moves the others up or down; values past the end mean the last place.
  int TabOrder() const;
  void SetTabOrder(int order);
  // Every windowed control below this one in tab order, depth first (a control, then its own
  // children).
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  // The control after (or before) current in this control's tab order that can take the
  // focus (and is a TabStop with checkTabStop, a sibling of current with checkParent); wraps
  // around; never current itself; nullptr when there is none. current may be nullptr.
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                               bool checkParent) const;
  // Focuses FindNextControl(current, goForward, checkTabStop, !checkTabStop).
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
  virtual bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();

  bool Showing() const override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void SetCaption(const std::string& caption) override;
  void Invalidate() override;
  void Update() override;

  // Performs CM_CANCELMODE (LParam: sender) on this control and every control below it, as
  // WM_CANCELMODE does.
  void BroadcastCancelMode(TControl* sender);

  // Paints the windowless children intersecting the canvas's clip (each in its own
  // coordinates, clipped to its bounds).
  void PaintControls(TCanvas& canvas, TControl* first = nullptr);
  // Paints this control's own client (what its WM_PAINT draws before the windowless
  // children) into canvas: for pictures of what lies behind a child.
  void PaintClientInto(TCanvas& canvas) { PaintWindow(canvas); }

  TKeyEvent OnKeyDown, OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter, OnExit;

 protected:
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  virtual void DestroyWnd();
  void CreateHandle();
  void DestroyHandle();
  // Window class used for this control's window (registered on first use).
  virtual std::string WindowClassName() const { return "TVelvoraControl"; }

  void WndProc(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;
  // Fills the background (WM_ERASEBKGND) with Color.
  virtual void EraseBackground(TCanvas& canvas);
  virtual void PaintWindow(TCanvas& canvas);
  virtual void AlignControls(TRect& rect);
  void BoundsChanged(const TRect& old) override;
  // A key, before the control's own handling: true when it was used (shortcuts, key preview).
  virtual bool DoKeyDown(uint16_t& key, TShiftState shift);
  // The shortcut part of DoKeyDown: popup menus up the parent chain, the form's shortcuts.
  bool IsMenuKey(uint16_t key, TShiftState shift);
  // Tab, an arrow, Enter or Esc that this control neither claims (CM_WANTSPECIALKEY) nor asks
  // for (WM_GETDLGCODE): the parent form's CM_DIALOGKEY. True when the form used it.
  bool DialogKey(uint16_t key, LPARAM keyData);
  // A character this control does not take (WM_GETDLGCODE without DLGC_WANTCHARS, or with
  // Alt): the parent form's CM_DIALOGCHAR. True when a control used it as its accelerator.
  bool DialogChar(uint32_t character, LPARAM keyData, bool alt);
  // Performs the message on every child control in order until one answers non-zero.
  void Broadcast(TMessage& message);
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  virtual void KeyPress(uint32_t& key);

  void UpdateBoundsFromWindow();

  HWND FHandle = nullptr;
  std::vector<TControl*> FControls;  // windowless and windowed, back to front
  std::vector<TWinControl*> FTabList;  // windowed children in tab order
  TControl* FCaptureControl = nullptr;  // windowless child holding the mouse
  bool FTabStop = false;
  int FAlignLevel = 0;
  bool FAlignPending = false;
  bool FInAlign = false;
  TRect FLastClient;  // client size seen by the last lay-out, for the anchors

 private:
  friend class TControl;
  friend LRESULT VclWindowProc(HWND, UINT, WPARAM, LPARAM);
  // WM_COMMAND, scroll, WM_CTLCOLOR*, WM_NOTIFY and WM_DRAWITEM from a child go back to it as
  // CN_*; true when the message came from a child and was passed back.
  bool ReflectNotification(TMessage& m);
  void PaintHandler(TMessage& message);
  bool ForwardMouseToChild(TMessage& message);
  bool HandleSetCursor(TMessage& message);
  void ApplyAnchors(TControl* control, const TRect& client);
};

// The procedure every class-library window class runs.
LRESULT VclWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The windowed control of a core window, or nullptr.
TWinControl* FindControl(HWND hwnd);

}  // namespace velvora::platform
