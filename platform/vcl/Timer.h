#pragma once
// A component that raises OnTimer every Interval milliseconds while Enabled, on the core's
// timers (so a virtual clock drives it in tests).

#include <memory>

#include "platform/base/Component.h"
#include "platform/base/Liveness.h"
#include "platform/win/WinTypes.h"

namespace velvora::platform {

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned ms);  // 0 stops the timer
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);

  TNotifyEvent OnTimer;

 protected:
  void Loaded() override { UpdateTimer(); }

 private:
  void UpdateTimer();
  unsigned FInterval = 1000;
  bool FEnabled = true;
  UINT_PTR FId = 0;
  TLiveness FLife;
};

}  // namespace velvora::platform
