/*
 * Keeps at most one core timer per TTimer, recreated by UpdateTimer whenever Interval or Enabled
 * changes or loading ends, and never while loading or designing.
 */
#include "platform/vcl/Timer.h"

#include "platform/win/WinApi.h"

namespace velvora::platform {

TTimer::TTimer(TComponent* owner) : TComponent(owner) { UpdateTimer(); }

TTimer::~TTimer() {
  // Killing the liveness first makes a callback that still arrives see alive false and do nothing.
  FLife.Kill();
  if (FId) KillTimer(nullptr, FId);
}

void TTimer::SetInterval(unsigned ms) {
  if (ms == FInterval) return;
  FInterval = ms;
  UpdateTimer();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (FId) KillTimer(nullptr, FId);
  FId = 0;
  if (!FEnabled || FInterval == 0 || IsLoading() || IsDesigning()) return;
  FId = SetTimer(nullptr, 0, FInterval, [this, alive = FLife.Watch()](HWND, UINT, UINT_PTR, DWORD) {
    if (!alive || !OnTimer) return;
    TNotifyEvent handler = OnTimer;  // the handler may free the timer
    handler(this);
  });
}

}  // namespace velvora::platform
