/*
 * Implements a top-level form over the native window API. The constructor sets default bounds and
 * creates the handle at once. CreateParams turns border style, icons, enabled state and form style
 * into window styles, and ApplyStyle puts them on the live window when a setter changes them
 * outside loading. SetVisible places the form on its first show and fires OnShow or OnHide before
 * touching the window, and Close and ShowModal both go through CloseQuery and OnClose. Many paths
 * take an FLife.LocalWatch before running an event and stop if the form was freed during it.
 */
#include "platform/vcl/Form.h"

#include <algorithm>

#include "platform/base/Exception.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

TForm::TForm(TComponent* owner) : TForm(owner, "TForm") {}

TForm::TForm(TComponent* owner, std::string windowClass)
    : TCustomControl(owner), FWindowClass(std::move(windowClass)) {
  // Starts hidden at 100,100 with a size of 320×240; because the handle is created here, later
  // changes to border, style or state reach the window only through ApplyStyle, SetWindowPos or
  // ShowWindow.
  FVisible = false;
  FLeft = 100;
  FTop = 100;
  FWidth = 320;
  FHeight = 240;
  FColor = clBtnFace;
  Screen().EnsureFormDirectory();
  CreateHandle();
}

TForm::~TForm() {
  // Derived parts are gone: OnDestroy must only use what TForm itself holds.
  if (OnDestroy) OnDestroy(this);
  // Only the main form notifies the application; other forms leave it alone.
  if (Application().MainForm() == this) Application().MainFormDestroyed();
}

void TForm::AfterConstruction() {
  // A second call does nothing, so OnCreate runs at most once per form.
  if (FCreated) return;
  FCreated = true;
  if (OnCreate) OnCreate(this);
}

void TForm::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  // Style and ExStyle are replaced rather than combined, so base style bits are dropped while the
  // other fields the base filled in stay.
  p.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  p.ExStyle = WS_EX_CONTROLPARENT;
  // A form placed inside another control is a child window of it (a preview form).
  p.WndParent = FParent && FParent->HandleAllocated() ? FParent->WindowHandle() : nullptr;
  if (p.WndParent) p.Style |= WS_CHILD;
  switch (FBorderStyle) {
    // Without a parent, bsNone becomes a bare popup with no caption or frame; inside a parent it
    // stays a plain child window.
    case bsNone: if (!p.WndParent) p.Style |= WS_POPUP; break;
    case bsSingle: p.Style |= WS_CAPTION; break;
    case bsSizeable: p.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      p.Style |= WS_CAPTION;
      p.ExStyle |= WS_EX_DLGMODALFRAME;
      break;
    case bsToolWindow:
      p.Style |= WS_CAPTION;
      p.ExStyle |= WS_EX_TOOLWINDOW;
      break;
    case bsSizeToolWin:
      p.Style |= WS_CAPTION | WS_THICKFRAME;
      p.ExStyle |= WS_EX_TOOLWINDOW;
      break;
  }
  // With the default icons, bsSizeable gives caption, thick frame, system menu, minimize and
  // maximize boxes; bsDialog with the same icons gets only the system menu, because the boxes are
  // skipped for dialog and tool-window frames.
  if (FBorderStyle != bsNone && (FBorderIcons & biSystemMenu)) {
    p.Style |= WS_SYSMENU;
    if (FBorderStyle != bsDialog && FBorderStyle != bsToolWindow &&
        FBorderStyle != bsSizeToolWin) {
      if (FBorderIcons & biMinimize) p.Style |= WS_MINIMIZEBOX;
      if (FBorderIcons & biMaximize) p.Style |= WS_MAXIMIZEBOX;
    }
  }
  if (!FEnabled) p.Style |= WS_DISABLED;
  // Covers creation only; SetFormStyle changes the topmost state of an existing window.
  if (FFormStyle == fsStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
}

void TForm::ApplyStyle() {
  if (!HandleAllocated()) return;
  TCreateParams p;
  CreateParams(p);
  // These bits reflect the window's run-time state, so they come from the live window instead of
  // being recomputed; a maximized form keeps WS_MAXIMIZE and is not hidden or restored by a
  // restyle.
  const DWORD keep = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED;
  const DWORD old = static_cast<DWORD>(GetWindowLongPtr(FHandle, GWL_STYLE));
  SetWindowLongPtr(FHandle, GWL_STYLE, (p.Style & ~keep) | (old & keep));
  SetWindowLongPtr(FHandle, GWL_EXSTYLE, p.ExStyle);
  // SWP_FRAMECHANGED makes the window recompute its frame for the new styles without moving,
  // resizing or activating it.
  SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  if (style == FBorderStyle) return;
  FBorderStyle = style;
  // While loading only the field changes; the window is not restyled.
  if (!IsLoading()) ApplyStyle();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
  if (icons == FBorderIcons) return;
  FBorderIcons = icons;
  if (!IsLoading()) ApplyStyle();
}

void TForm::SetFormStyle(TFormStyle style) {
  if (style == FFormStyle) return;
  FFormStyle = style;
  // Any style other than fsStayOnTop, such as fsNormal, moves the window out of the topmost band.
  if (HandleAllocated() && !IsLoading())
    SetWindowPos(FHandle, style == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::SetWindowState(TWindowState state) {
  if (state == FWindowState) return;
  FWindowState = state;
  // While loading, hidden or without a window the state is only stored; the first show in
  // SetVisible picks its show command from it.
  if (IsLoading() || !HandleAllocated() || !IsWindowVisible(FHandle)) return;
  ShowWindow(FHandle, state == wsMinimized ? SW_MINIMIZE
                      : state == wsMaximized ? SW_MAXIMIZE
                                             : SW_RESTORE);
}

// Only stores the reference; WM_COMMAND and IsShortCut consult it.
void TForm::SetMenu(TMainMenu* menu) { FMenu = menu; }

void TForm::SetActiveControl(TWinControl* control) {
  if (control == FActiveControl) return;
  // The control is recorded even when the form is inactive; WM_ACTIVATE focuses it later.
  FocusChanged(control);
  if (control && FActive && control->CanFocus()) control->SetFocus();
}

void TForm::FocusChanged(TWinControl* control) {
  TWinControl* old = FActiveControl.Get();
  FActiveControl = control;
  // The CM_CANCELMODE handler may free the form, so nothing after it runs unless the watch is
  // still alive.
  auto alive = FLife.LocalWatch();
  if (old && old != control) {
    // The control losing the focus ends its mode (a dropped-down list closes); the sender
    // tells it who took the focus.
    old->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(control));
    if (!alive) return;
  }
  // Every control of the form hears where the focus went (default buttons follow it).
  Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
}

void TForm::SetClientWidth(int width) { SetClientSize(width, ClientHeight()); }
void TForm::SetClientHeight(int height) { SetClientSize(ClientWidth(), height); }

void TForm::SetClientSize(int width, int height) {
  const TRect c = ClientRect();
  // Adds the current frame size to the requested client size: a 320×240 form with a 304×201 client
  // area has a 16×39 frame, so SetClientSize(400, 300) sets 416×339 and keeps the position.
  SetBounds(FLeft, FTop, width + (FWidth - c.Width()), height + (FHeight - c.Height()));
}

// Reflects the native window's visibility, not FVisible.
bool TForm::Showing() const { return HandleAllocated() && IsWindowVisible(FHandle); }

void TForm::ApplyPosition() {
  if (FParent) return;  // inside another control: placed by its bounds
  TRect area;
  bool keepInside = false;
  MONITORINFO mi;
  // If the monitor cannot be queried, the bounds stay as they are.
  if (!GetMonitorInfo(MonitorFromRect(BoundsRect(), MONITOR_DEFAULTTONEAREST), mi)) return;
  // Only another form that is currently shown counts; a hidden owner or the form itself is
  // skipped.
  auto visibleForm = [this](TComponent* c) -> TForm* {
    auto* f = dynamic_cast<TForm*>(c);
    return f && f != this && f->Showing() ? f : nullptr;
  };
  switch (FPosition) {
    case poScreenCenter: area = mi.rcMonitor; break;
    case poDesktopCenter: area = mi.rcWork; break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      // poOwnerFormCenter tries the owner first and then the main form; poMainFormCenter goes
      // straight to the main form, and with neither shown the whole monitor is used.
      TForm* over = FPosition == poOwnerFormCenter ? visibleForm(Owner()) : nullptr;
      if (!over) over = visibleForm(Application().MainForm());
      if (over) {
        area = over->BoundsRect();
        keepInside = true;
        // Refreshes mi for the monitor under that form, so the clamp below uses its work area.
        GetMonitorInfo(MonitorFromRect(area, MONITOR_DEFAULTTONEAREST), mi);
      } else {
        area = mi.rcMonitor;
      }
      break;
    }
    // Designed and default positions leave the bounds unchanged.
    default: return;
  }
  // Centers in the area: a 320-wide form in an area from 0 to 1920 gets left = 0 + (1920 - 320) /
  // 2 = 800.
  int left = area.Left + (area.Width() - FWidth) / 2;
  int top = area.Top + (area.Height() - FHeight) / 2;
  if (keepInside) {  // over another form: stay on its monitor's work area
    const TRect& w = mi.rcWork;
    // Example: work area right edge 1920, width 320 and centered left 1700 gives min(1700, 1600) =
    // 1600; a form wider than the work area ends at its left edge.
    left = std::max(w.Left, std::min(left, w.Right - FWidth));
    top = std::max(w.Top, std::min(top, w.Bottom - FHeight));
  }
  SetBounds(left, top, FWidth, FHeight);
}

void TForm::SetVisible(bool visible) {
  // Without a window only the flag is kept.
  if (!HandleAllocated()) {
    FVisible = visible;
    return;
  }
  // Returns only when both the flag and the real visibility agree, so a window hidden or shown
  // outside this method is still brought back in line.
  if (visible == FVisible && visible == static_cast<bool>(IsWindowVisible(FHandle))) return;
  FVisible = visible;
  auto alive = FLife.LocalWatch();
  if (visible) {
    int cmd = SW_SHOW;
    // Placement and the state-based show command apply once; later shows use SW_SHOW and keep
    // wherever the form was.
    if (!FShownOnce) {
      FShownOnce = true;
      if (FWindowState == wsNormal) ApplyPosition();
      cmd = FWindowState == wsMaximized   ? SW_SHOWMAXIMIZED
            : FWindowState == wsMinimized ? SW_SHOWMINIMIZED
                                          : SW_SHOWNORMAL;
    }
    if (OnShow) OnShow(this);
    // OnShow may free the form or hide it again through SetVisible(false); then the window is not
    // shown and no CM_VISIBLECHANGED is sent.
    if (!alive || !FVisible) return;
    ShowWindow(FHandle, cmd);
  } else {
    if (OnHide) OnHide(this);
    if (!alive || FVisible) return;
    ShowWindow(FHandle, SW_HIDE);
  }
  // Controls hear of the change only after the native window changed.
  Perform(CM_VISIBLECHANGED, visible, 0);
}

void TForm::SetFocus() {
  // Does nothing without a window, while hidden or while disabled.
  if (!HandleAllocated() || !IsWindowVisible(FHandle) || !FEnabled) return;
  SetActiveWindow(FHandle);
}

void TForm::BringToFront() {
  if (HandleAllocated()) BringWindowToTop(FHandle);
}

bool TForm::CloseQuery() {
  // Closing is allowed unless OnCloseQuery clears the flag.
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TForm::Close() {
  // A modal form's Close only sets mrCancel; the nested loop in ShowModal then asks CloseQuery and
  // OnClose and hides it.
  if (FModal) {
    FModalResult = mrCancel;
    return;
  }
  auto alive = FLife.LocalWatch();
  if (!CloseQuery() || !alive) return;
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (!alive || action == caNone) return;
  // For the main form, any action other than caNone ends the application; caFree and caMinimize
  // are not applied to it.
  if (Application().MainForm() == this) {
    Application().Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}

void TForm::Release() {
  // Repeated calls queue a single delete.
  if (FReleasePending) return;
  FReleasePending = true;
  DeleteLater(this, HandleAllocated() ? FHandle : nullptr);
}

TModalResult TForm::ShowModal() {
  // Throws when already modal, already visible or disabled, and also when the form has no window.
  if (FModal || (HandleAllocated() && IsWindowVisible(FHandle)) || !FEnabled)
    throw Exception("Cannot make a visible window modal");
  if (!HandleAllocated()) throw Exception("A form without a window cannot be shown modally");
  auto alive = FLife.LocalWatch();
  if (GetCapture()) ReleaseCapture();
  // Remembered so activation can go back to it when the modal loop ends.
  HWND activeBefore = GetActiveWindow();
  // Every other enabled, visible top-level window waits for this one.
  std::vector<HWND> disabled;
  // Windows are collected first and only enabled, visible ones are disabled, so restore re-enables
  // exactly these and leaves windows disabled for other reasons alone.
  for (HWND h : GetTopLevelWindows())
    if (h != FHandle && IsWindowVisible(h) && IsWindowEnabled(h)) disabled.push_back(h);
  for (HWND h : disabled) EnableWindow(h, false);
  auto restore = [&] {
    for (HWND h : disabled)
      if (IsWindow(h)) EnableWindow(h, true);
    if (activeBefore && IsWindow(activeBefore) && IsWindowVisible(activeBefore))
      SetActiveWindow(activeBefore);
  };
  // Set before showing, so WM_SHOWWINDOW treats the form as a dialog and Close only sets mrCancel.
  FModal = true;
  FModalResult = mrNone;
  try {
    Show();
    if (alive) SetFocus();
    // The predicate returns true to end the nested loop.
    Application().RunNested([&] {
      // A freed form or a terminating application ends the loop with no result; mrCancel is
      // returned below.
      if (!alive || Application().Terminated()) return true;
      if (FModalResult == mrNone) return false;
      // Closing by a modal result still asks OnCloseQuery and OnClose.
      TCloseAction action = caNone;
      if (CloseQuery() && alive) {
        action = caHide;
        if (OnClose) OnClose(this, action);
      }
      if (!alive) return true;
      // A veto, from OnCloseQuery or OnClose setting caNone, clears the result so the loop keeps
      // running.
      if (action == caNone) FModalResult = mrNone;
      // caFree queues the delete, and the loop still ends with the result set.
      if (action == caFree) Release();
      return FModalResult != mrNone;
    });
  } catch (...) {
    if (alive) {
      FModal = false;
      Hide();
    }
    restore();
    throw;
  }
  // Once the form is freed its members must not be touched, so only the saved windows are
  // restored.
  if (!alive) {
    restore();
    return mrCancel;
  }
  // A loop that ended without a result, such as on application termination, reports mrCancel.
  if (FModalResult == mrNone) FModalResult = mrCancel;
  const TModalResult result = FModalResult;
  restore();  // before hiding, so activation can go back to the form that had it
  Hide();
  FModal = false;
  return result;
}

bool TForm::IsShortCut(uint16_t key, TShiftState shift) {
  auto alive = FLife.LocalWatch();
  if (OnShortCut) {
    // Alt turns the key into a WM_SYSKEYDOWN, as the system would send it.
    TMessage m{(shift & ssAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 0, 0};
    bool handled = false;
    OnShortCut(m, handled);
    // A handler that frees the form also counts as handled, so the caller stops.
    if (handled || !alive) return true;
  }
  if (FMenu && HandleAllocated()) {
    MSG msg;
    msg.hwnd = Handle();
    msg.message = (shift & ssAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    msg.wParam = key;
    if (FMenu->TranslateShortCut(Handle(), msg)) return true;
  }
  return false;
}

void TForm::KeyDown(uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TForm::Activated(bool active) {
  FActive = active;
  // Screen is told only on activation, not on deactivation.
  if (active) Screen().FormActivated(this);
  if (active ? static_cast<bool>(OnActivate) : static_cast<bool>(OnDeactivate))
    (active ? OnActivate : OnDeactivate)(this);
}

void TForm::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_ACTIVATE: {
      // Any activation other than WA_INACTIVE, by click or keyboard, counts as active.
      const bool active = LOWORD(m.WParam) != WA_INACTIVE;
      auto alive = FLife.LocalWatch();
      Activated(active);
      if (!alive) return;
      // Focus goes back to the remembered control unless the form is minimized; default processing
      // is skipped then.
      if (active && FActiveControl && FActiveControl->CanFocus() &&
          !IsIconic(FHandle)) {
        FActiveControl->SetFocus();
        return;
      }
      break;
    }
    // Default processing never sees WM_CLOSE, so the window is not destroyed here; OnClose
    // decides.
    case WM_CLOSE: Close(); return;
    case WM_GETMINMAXINFO:
      // The base fills in the limits first and the constraints only tighten them; zero means no
      // limit, so MinWidth 200 over a system minimum of 136 gives 200.
      TCustomControl::WndProc(m);
      if (auto* mmi = reinterpret_cast<MINMAXINFO*>(m.LParam)) {
        const TSizeConstraints& k = FConstraints;
        if (k.MinWidth > 0) mmi->ptMinTrackSize.X = std::max(mmi->ptMinTrackSize.X, k.MinWidth);
        if (k.MinHeight > 0) mmi->ptMinTrackSize.Y = std::max(mmi->ptMinTrackSize.Y, k.MinHeight);
        if (k.MaxWidth > 0) mmi->ptMaxTrackSize.X = std::min(mmi->ptMaxTrackSize.X, k.MaxWidth);
        if (k.MaxHeight > 0) mmi->ptMaxTrackSize.Y = std::min(mmi->ptMaxTrackSize.Y, k.MaxHeight);
      }
      return;
    case WM_SIZE:
      // Keeps FWindowState in step with user minimize and maximize; a restore-size message while
      // hidden leaves it alone, so a state set before the first show survives.
      if (m.WParam == SIZE_MINIMIZED)
        FWindowState = wsMinimized;
      else if (m.WParam == SIZE_MAXIMIZED)
        FWindowState = wsMaximized;
      else if (IsWindowVisible(FHandle))
        FWindowState = wsNormal;
      break;
    case WM_COMMAND:
      // A zero LParam marks a menu or accelerator command rather than a control notification.
      if (!m.LParam) {
        const uint16_t command = static_cast<uint16_t>(LOWORD(m.WParam));
        auto alive = FLife.LocalWatch();
        if (FMenu && FMenu->DispatchCommand(command)) return;
        if (!alive) return;
        // Iterates a copy, because dispatching a command can create or free menus; only popup
        // menus are tried.
        for (TMenu* menu : std::vector<TMenu*>(TMenu::AllMenus()))
          if (dynamic_cast<TPopupMenu*>(menu) && menu->DispatchCommand(command)) return;
      }
      break;
    case WM_SHOWWINDOW:
      // A dialog (a modal form, a dialog frame, or a form that cannot be minimized on its own)
      // belongs to the main form: window managers keep it above that one.
      if (m.WParam) {
        TForm* main = Application().MainForm();
        // Example: a bsSizeable form whose icons lack biMinimize counts as a dialog.
        const bool dialog = FModal || FBorderStyle == bsDialog || !(FBorderIcons & biMinimize);
        const HWND owner = main && main != this && main->HandleAllocated() ? main->WindowHandle() : nullptr;
        // A zero owner clears any earlier transient link.
        if (const TNativeId self = GetNativeWindow(FHandle))
          WindowBackend().SetTransientFor(self, dialog && owner ? GetNativeWindow(owner) : 0);
      }
      break;
    case WM_DESTROY:
      // Another program destroyed the window under us (its native window went first): a main
      // form without its window ends the program instead of running on with nothing shown.
      if (Application().MainForm() == this && !GetNativeWindow(FHandle) && !IsDestroying())
        Application().Terminate();
      break;
    case CM_DIALOGKEY:
      // With Alt held, keys go to default processing.
      if (!(GetKeyState(VK_MENU) & 0x8000)) {
        const UINT key = static_cast<UINT>(m.WParam);
        if (key == VK_TAB && !(GetKeyState(VK_CONTROL) & 0x8000)) {
          // Tab moves forward and Shift+Tab backward over tab stops; Ctrl+Tab falls through to
          // default processing.
          SelectNext(FActiveControl, !(GetKeyState(VK_SHIFT) & 0x8000), true);
          m.Result = 1;
          return;
        }
        if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
          // The arrows walk the focused control's siblings, tab stops or not.
          if (FActiveControl && FActiveControl->Parent()) {
            FActiveControl->Parent()->SelectNext(FActiveControl, key == VK_RIGHT || key == VK_DOWN,
                                                 false);
            m.Result = 1;
          }
          // Arrows never reach default processing, even when there is no focused control to move
          // from.
          return;
        }
      }
      break;  // Enter, Esc: offered to every control (the default and cancel buttons)
    default: break;
  }
  TCustomControl::WndProc(m);
}

}  // namespace velvora::platform
