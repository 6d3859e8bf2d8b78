#pragma once
// The screen as the class library sees it: the forms in z-order (front first), the active
// form, the cursor table by number, the primary monitor's size and work area, and monitors.
// It also installs the form directory the skin-change broadcast walks: the class library's
// forms in z-order, front first.

#include <map>
#include <vector>

#include "platform/vcl/Form.h"

namespace velvora::platform {

struct TMonitor {
  HMONITOR Handle = nullptr;
  TRect BoundsRect;
  TRect WorkareaRect;
  bool Primary = false;
  int Width() const { return BoundsRect.Width(); }
  int Height() const { return BoundsRect.Height(); }
};

class TScreen {
 public:
  // Forms with a window, front to back (topmost ones first).
  std::vector<TForm*> Forms() const;
  int FormCount() const { return static_cast<int>(Forms().size()); }
  TForm* ActiveForm() const;
  TWinControl* ActiveControl() const;

  // The cursor shown everywhere while it is not crDefault.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);
  // The cursor registered under a number (built-in numbers map to the standard cursors;
  // unknown numbers give the arrow).
  HCURSOR Cursors(TCursor index) const;
  void SetCursors(TCursor index, HCURSOR cursor);

  int Width() const;   // primary monitor
  int Height() const;
  TRect WorkAreaRect() const;  // primary monitor
  TRect DesktopRect() const;   // every monitor
  int MonitorCount() const;
  TMonitor MonitorFromWindow(HWND hwnd, DWORD flags = MONITOR_DEFAULTTONEAREST) const;
  TMonitor MonitorFromPoint(TPoint p, DWORD flags = MONITOR_DEFAULTTONEAREST) const;
  TMonitor MonitorFromRect(const TRect& r, DWORD flags = MONITOR_DEFAULTTONEAREST) const;

  // Installs the class library's form directory unless it is in force already.
  void EnsureFormDirectory();
  void FormActivated(TForm* form);

  TNotifyEvent OnActiveFormChange;

 private:
  TCursor FCursor = crDefault;
  std::map<TCursor, HCURSOR> FCursors;
  TForm* FLastActive = nullptr;
};

TScreen& Screen();

}  // namespace velvora::platform
