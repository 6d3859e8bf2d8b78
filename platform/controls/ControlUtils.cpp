#include "platform/controls/ControlUtils.h"

namespace velvora::platform {

namespace {
const NMHDR* gReflecting = nullptr;  // the notification SendNotify is sending
bool gReflected = false;
}  // namespace

void NotifyReflected(const NMHDR* header) {
  if (header && header == gReflecting) gReflected = true;
}

LRESULT SendNotify(TWinControl* control, NMHDR& header) {
  if (!control || !control->HandleAllocated()) return 0;
  header.hwndFrom = control->WindowHandle();
  header.idFrom = static_cast<UINT_PTR>(GetWindowLongPtr(header.hwndFrom, GWLP_ID));
  const HWND self = header.hwndFrom;
  const NMHDR* outer = gReflecting;
  const bool outerReflected = gReflected;
  gReflecting = &header;
  gReflected = false;
  LRESULT result = 0;
  if (HWND parent = GetParent(self))
    result = SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(header.idFrom),
                         reinterpret_cast<LPARAM>(&header));
  const bool reflected = gReflected;
  gReflecting = outer;
  gReflected = outerReflected;
  // The parent's handler may have destroyed the control: ask the (generation-checked) handle.
  // A parent that answered without reflecting keeps its answer when it gave one (a refusal,
  // drawing flags); the control's own handler decides otherwise.
  if (!reflected && IsWindow(self) && FindControl(self) == control) {
    const LRESULT own = control->Perform(CN_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    if (result == 0) result = own;
  }
  return result;
}

}  // namespace velvora::platform
