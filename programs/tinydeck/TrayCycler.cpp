/*
 * Steps a form's tray icon through a picture list on a timer. SetCycleIcons starts or stops the
 * timer, each tick moves to the next picture, and Push sends that picture to the tray icon the
 * target window already has.
 */
#include "programs/tinydeck/TrayCycler.h"

#include <algorithm>
#include <cmath>

#include "platform/win/WinApi.h"

namespace velvora::tinydeck {

using namespace velvora::platform;

TDeckTrayCycler::TDeckTrayCycler(TComponent* owner) : TComponent(owner), FTimer(new TTimer(this)) {
  FTimer->SetEnabled(false);
  FTimer->SetInterval(200);
  FTimer->OnTimer = [this](TObject*) { Tick(); };
}

void TDeckTrayCycler::SetCycleIcons(bool value) {
  if (FCycle == value) return;
  FCycle = value;
  if (value) {
    FIndex = 0;
    Push();
  }
  // Turning cycling on with no pictures leaves the timer off, and it stays off until cycling is
  // switched off and on again.
  FTimer->SetEnabled(value && !FIcons.empty());
}

void TDeckTrayCycler::SetIconIndex(int index) {
  if (FIcons.empty()) return;
  FIndex = std::clamp(index, 0, static_cast<int>(FIcons.size()) - 1);
  Push();
}

void TDeckTrayCycler::Tick() {
  if (FIcons.empty()) return;
  // The index wraps: with four pictures it runs 0, 1, 2, 3, 0.
  FIndex = (FIndex + 1) % static_cast<int>(FIcons.size());
  Push();
}

void TDeckTrayCycler::Push() {
  // Nothing is sent before SetTarget names a live window.
  if (!FWindow || !IsWindow(FWindow) || FIcons.empty()) return;
  NOTIFYICONDATA d;
  d.hWnd = FWindow;
  d.uID = FId;
  d.uFlags = NIF_ICON;
  d.hIcon = &FIcons[static_cast<size_t>(FIndex)];
  // Fails quietly when the form is not in the tray: nothing to change then.
  Shell_NotifyIcon(NIM_MODIFY, d);
}

std::vector<TBitmap> MakeDeckIcons() {
  std::vector<TBitmap> icons;
  const double pi = 3.14159265358979323846;
  for (int f = 0; f < 4; ++f) {
    TBitmap b(16, 16, TPixelFormat::pf32bit);
    // Frames are 45 degrees apart. The bar looks the same after half a turn, so four frames make a
    // full rotation loop.
    const double a = f * pi / 4;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // The +0.5 samples each pixel at its centre; the disc's centre is at (8, 8).
        const double dx = x + 0.5 - 8, dy = y + 0.5 - 8, r = std::hypot(dx, dy);
        uint32_t px = 0;
        if (r <= 7.5) {
          // A disc with a bright bar through its centre at the frame's angle.
          const double across = std::fabs(dx * std::sin(a) - dy * std::cos(a));
          px = across < 1.6 ? 0xFFFFD070u : r < 2.0 ? 0xFF202020u : 0xFFC04818u;
        }
        b.SetPixel(x, y, px);
      }
    icons.push_back(std::move(b));
  }
  return icons;
}

}  // namespace velvora::tinydeck
