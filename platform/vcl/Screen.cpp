/*
 * Keeps the library's view of the screen: Screen() returns one process-wide TScreen that finds
 * forms by mapping top-level windows back to their components, maps cursor numbers to handles over
 * the built-in set, and answers monitor questions through Describe. EnsureFormDirectory puts its
 * own form list in force and hooks skin cursor loading into the same cursor map.
 */
#include "platform/vcl/Screen.h"

#include "platform/graphics/CursorFile.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

namespace {

class TFormListDirectory final : public IFormDirectory {
 public:
  // Each entry carries the window handle as an integer, its class name and the form, in the order
  // GetTopLevelWindows gives.
  std::vector<OpenForm> OpenForms() const override {
    std::vector<OpenForm> out;
    for (HWND h : GetTopLevelWindows())
      if (auto* form = dynamic_cast<TForm*>(GetWindowComponent(h)))
        out.push_back({reinterpret_cast<uintptr_t>(h), GetClassName(h), form});
    return out;
  }
  LRESULT SendMessage(uintptr_t handle, uint32_t msg, WPARAM wParam, LPARAM lParam) override {
    return platform::SendMessage(reinterpret_cast<HWND>(handle), msg, wParam, lParam);
  }
};
TFormListDirectory gDirectory;

// crNone maps to 0; crDefault, crArrow and any number not listed fall to the arrow.
int StandardCursor(TCursor c) {
  switch (c) {
    case crNone: return 0;
    case crCross: return IDC_CROSS;
    case crIBeam: return IDC_IBEAM;
    case crSizeNESW: return IDC_SIZENESW;
    case crSizeNS: return IDC_SIZENS;
    case crSizeNWSE: return IDC_SIZENWSE;
    case crSizeWE: return IDC_SIZEWE;
    case crUpArrow: return IDC_UPARROW;
    case crHourGlass: return IDC_WAIT;
    case crNo: return IDC_NO;
    case crHandPoint: return IDC_HAND;
    case crSizeAll: return IDC_SIZEALL;
    default: return IDC_ARROW;
  }
}

// A null monitor or a failed lookup gives a default TMonitor with a null Handle.
TMonitor Describe(HMONITOR m) {
  TMonitor out;
  MONITORINFO mi;
  if (!m || !GetMonitorInfo(m, mi)) return out;
  out.Handle = m;
  out.BoundsRect = mi.rcMonitor;
  out.WorkareaRect = mi.rcWork;
  out.Primary = (mi.dwFlags & MONITORINFOF_PRIMARY) != 0;
  return out;
}

}  // namespace

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

void TScreen::EnsureFormDirectory() {
  WindowBackend();  // the core installs its own directory with the backend: ours goes on top
  if (&FormDirectory() != &gDirectory) SetFormDirectory(&gDirectory);
  // Skins install their cursors through the graphics layer's hook: it lands in our table.
  static const bool installer = [] {
    SetCursorInstaller([](int number, const TCursorPicture& cursor) {
      // A skin loaded again replaces its cursors: the pictures it put there before are freed
      // (DestroyCursor leaves standard cursors alone).
      const auto it = Screen().FCursors.find(number);
      if (it != Screen().FCursors.end() && it->second) DestroyCursor(it->second);
      Screen().SetCursors(number, CreatePictureCursor(cursor.Picture, cursor.HotSpot));
    });
    return true;
  }();
  (void)installer;
}

std::vector<TForm*> TScreen::Forms() const {
  std::vector<TForm*> out;
  for (HWND h : GetTopLevelWindows())
    if (auto* form = dynamic_cast<TForm*>(GetWindowComponent(h))) out.push_back(form);
  return out;
}

TForm* TScreen::ActiveForm() const {
  // Walks from the active window up through its parents to the first one that belongs to a form.
  for (HWND h = GetActiveWindow(); h; h = GetParent(h))
    if (auto* form = dynamic_cast<TForm*>(GetWindowComponent(h))) return form;
  return nullptr;
}

TWinControl* TScreen::ActiveControl() const { return FindControl(GetFocus()); }

void TScreen::FormActivated(TForm* form) {
  // Repeated activations of the same form raise nothing; the handler gets a null sender.
  if (form == FLastActive) return;
  FLastActive = form;
  if (OnActiveFormChange) OnActiveFormChange(nullptr);
}

void TScreen::SetCursor(TCursor cursor) {
  FCursor = cursor;
  // Any cursor but crDefault is set directly; crDefault asks the window under the pointer to pick
  // its own cursor by sending it WM_SETCURSOR as for a client-area mouse move.
  if (cursor != crDefault) {
    platform::SetCursor(Cursors(cursor));
  } else {
    TPoint p;
    if (GetCursorPos(p))
      if (HWND h = WindowFromPoint(p))
        SendMessage(h, WM_SETCURSOR, HandleToWParam(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
}

HCURSOR TScreen::Cursors(TCursor index) const {
  auto it = FCursors.find(index);
  // A registered handle wins over the standard cursor, so a skin can replace built-in numbers too.
  if (it != FCursors.end()) return it->second;
  return LoadCursor(StandardCursor(index));
}

void TScreen::SetCursors(TCursor index, HCURSOR cursor) { FCursors[index] = cursor; }

int TScreen::MonitorCount() const { return GetMonitorCount(); }
int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

TRect TScreen::WorkAreaRect() const {
  TRect r;
  SystemParametersInfo(SPI_GETWORKAREA, &r);
  return r;
}

TRect TScreen::DesktopRect() const {
  // The virtual screen can start at negative coordinates when a monitor lies left of or above the
  // primary one.
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

TMonitor TScreen::MonitorFromWindow(HWND hwnd, DWORD flags) const {
  return Describe(platform::MonitorFromWindow(hwnd, flags));
}

TMonitor TScreen::MonitorFromPoint(TPoint p, DWORD flags) const {
  return Describe(platform::MonitorFromPoint(p, flags));
}

TMonitor TScreen::MonitorFromRect(const TRect& r, DWORD flags) const {
  return Describe(platform::MonitorFromRect(r, flags));
}

}  // namespace velvora::platform
