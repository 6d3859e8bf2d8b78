#pragma once
// Small helpers the native controls share.

#include "platform/controls/ControlMessages.h"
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

// Sends WM_NOTIFY (lParam: the NMHDR, hwndFrom and idFrom filled in) to control's parent
// window and returns the answer. A control's CN_NOTIFY handler calls NotifyReflected(header);
// when the parent did not reflect the notification to the control (a parent without
// reflection), SendNotify performs CN_NOTIFY on the control itself, so the control hears its
// own notification exactly once either way. A non-zero answer of a parent that did not
// reflect stands; otherwise the control's own CN_NOTIFY answer is returned.
LRESULT SendNotify(TWinControl* control, NMHDR& header);
void NotifyReflected(const NMHDR* header);

}  // namespace velvora::platform
