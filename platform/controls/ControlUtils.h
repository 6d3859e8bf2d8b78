#pragma once
// Small helpers the native controls share.

#include "platform/vcl/WinControl.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

// A press on a control focuses it, except inside a window that never takes the activation
// (a drop-down host), where the keyboard stays with the control that opened it.
inline void FocusOnPress(TWinControl* control) {
  if (!control->HandleAllocated() || control->Focused() || !control->CanFocus()) return;
  const HWND root = GetAncestor(control->WindowHandle(), GA_ROOT);
  if (root && (GetWindowLongPtr(root, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) return;
  control->SetFocus();
}

}  // namespace velvora::platform
