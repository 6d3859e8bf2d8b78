#pragma once
// Cycles the tray icon of a skinned form through a list of pictures while the form sits in the
// tray. Stand-in until the skinned tray icon component is in the engine: it changes the icon
// the skinned form added for itself (NIM_MODIFY on the form's window).

#include <vector>

#include "platform/base/Component.h"
#include "platform/graphics/Bitmap.h"
#include "platform/vcl/Timer.h"
#include "platform/win/WinTypes.h"

namespace velvora::tinydeck {

class TDeckTrayCycler : public platform::TComponent {
 public:
  explicit TDeckTrayCycler(platform::TComponent* owner);

  // The window and icon id whose tray icon is cycled.
  void SetTarget(platform::HWND window, platform::UINT id) {
    FWindow = window;
    FId = id;
  }
  std::vector<platform::TBitmap>& Icons() { return FIcons; }
  unsigned AnimateTimerInterval() const { return FTimer->Interval(); }
  void SetAnimateTimerInterval(unsigned ms) { FTimer->SetInterval(ms); }

  bool CycleIcons() const { return FCycle; }
  // On: starts from the first picture. Off: the icon stays on the one shown last.
  void SetCycleIcons(bool value);
  int IconIndex() const { return FIndex; }
  void SetIconIndex(int index);

 private:
  void Tick();
  void Push();
  platform::TTimer* FTimer;
  std::vector<platform::TBitmap> FIcons;
  platform::HWND FWindow{};
  platform::UINT FId = 0;
  bool FCycle = false;
  int FIndex = 0;
};

// Four 16 x 16 pictures of a turning disc, the icons the player cycles through.
std::vector<platform::TBitmap> MakeDeckIcons();

}  // namespace velvora::tinydeck
