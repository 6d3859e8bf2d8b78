/*
 * Show copies the image with the mask as alpha and converts it to straight alpha. It then makes a
 * layer window of the image's size, sends the picture at opacity 0 and shows the window. Timer
 * ticks raise the opacity by a tenth of the target until they reach it. Hide stops the fade, drops
 * the picture, and hides and deletes the window. Update only restores a shown layer's z-order.
 */
#include "engine/graphics/LayerManager.h"

#include <algorithm>

#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

bool IsLayeredWindowsAvailable() {
  return WindowCapabilityAvailable(TWindowCapability::LayeredWindows);
}

// --- TspLayerWindow

TspLayerWindow::TspLayerWindow(TComponent* owner) : TCustomControl(owner) { FVisible = false; }

// A parentless popup is top-level. The transparent extended style, together with HTTRANSPARENT in
// WndProc, lets the mouse reach the windows below.
void TspLayerWindow::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  p.Style = WS_POPUP;
  // NOACTIVATE as well: the backends keep such popups out of the window manager's hands.
  p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_LAYERED;
  p.WndParent = nullptr;
  p.WindowClassStyle |= CS_SAVEBITS;
  p.WindowKind = TNativeWindowKind::Decoration;
}

void TspLayerWindow::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_MOUSEACTIVATE: m.Result = MA_NOACTIVATE; return;
    case WM_NCHITTEST: m.Result = HTTRANSPARENT; return;
    case WM_ERASEBKGND: m.Result = 1; return;  // the layered picture is the content
    default: TCustomControl::WndProc(m);
  }
}

// --- TspLayerManager

namespace {

// The layer picture as the window core takes it (straight alpha). Glow pictures are made for a
// premultiplied blend: the colour is lowered to the mask's alpha (CheckRGBA) and the screen
// shows colour / alpha. The same division here gives the same pixels on screen.
void ToStraightAlpha(TspBitmap& b) {
  for (int y = 0; y < b.Height(); ++y) {
    uint32_t* row = b.GetScanLine(y);
    for (int x = 0; x < b.Width(); ++x) {
      const uint32_t p = row[x], a = p >> 24;
      if (a == 0) {
        row[x] = 0;
        continue;
      }
      // Each channel is capped at the alpha, then scaled by 255 / a with rounding. With a 128 and
      // c 64, (16320 + 64) / 128 gives 128; the cap keeps results within 255.
      auto ch = [&](int shift) {
        const uint32_t c = std::min((p >> shift) & 0xFFu, a);
        return ((c * 255 + a / 2) / a) << shift;
      };
      row[x] = (a << 24) | ch(16) | ch(8) | ch(0);
    }
  }
}

}  // namespace

// The timer belongs to this component and stays off until Show starts a fade.
TspLayerManager::TspLayerManager(TComponent* owner) : TComponent(owner) {
  FTimer = new TTimer(this);
  FTimer->SetEnabled(false);
  FTimer->SetInterval(kFadeInterval);
  FTimer->OnTimer = [this](TObject*) { FadeTick(); };
}

TspLayerManager::~TspLayerManager() {
  if (FTimer) FTimer->SetEnabled(false);
  delete FLayerWindow.Get();  // its reference becomes null by itself
  FBmp.reset();
}

HWND TspLayerManager::InsertAfter() const { return FTopMostMode ? HWND_TOPMOST : HWND_NOTOPMOST; }

// Returns without effect when there is no window handle or no picture. The opacity is clamped to
// 0..255.
void TspLayerManager::UpdateLayer(int alpha) {
  if (!FLayerWindow || !FLayerWindow->HandleAllocated() || !FBmp) return;
  const HWND h = FLayerWindow->WindowHandle();
  const TPoint pos{FLayerWindow->Left(), FLayerWindow->Top()};
  const TSize size{FBmp->Width(), FBmp->Height()};
  const TPoint src{0, 0};
  BLENDFUNCTION blend;
  blend.BlendOp = AC_SRC_OVER;
  blend.BlendFlags = 0;
  blend.SourceConstantAlpha = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  blend.AlphaFormat = AC_SRC_ALPHA;
  // The core keeps the picture; after the first call only the opacity changes.
  const TBitmap* picture = FPictureSent ? nullptr : &FBmp->Picture();
  // FPictureSent is set only on success, so after a failed call the next one sends the picture
  // again.
  if (UpdateLayeredWindow(h, &pos, &size, picture, &src, blend, ULW_ALPHA)) FPictureSent = true;
}

void TspLayerManager::Show(int x, int y, const TBitmap& image, const TBitmap& mask,
                           int alphaBlendValue) {
  if (!IsLayeredWindowsAvailable()) return;
  // An existing layer is removed first, so a manager holds one window.
  if (FLayerWindow) Hide();
  alphaBlendValue = std::clamp(alphaBlendValue, 0, 255);

  FIsVisible = true;
  FLayerWindow = new TspLayerWindow(this);
  FLayerWindow->SetBounds(x, y, image.Width(), image.Height());
  FLayerWindow->HandleNeeded();

  auto bmp = std::make_unique<TspBitmap>();
  bmp->Assign(image);
  TspBitmap maskBmp;
  maskBmp.Assign(mask);
  SetAlphaFromMask(*bmp, maskBmp);
  bmp->CheckRGBA();
  ToStraightAlpha(*bmp);
  FBmp = std::move(bmp);
  FPictureSent = false;

  // The picture goes in at opacity 0 before SetWindowPos shows the window, so the first visible
  // frame is fully transparent.
  UpdateLayer(0);
  if (FLayerWindow && FLayerWindow->HandleAllocated()) {
    SetWindowPos(FLayerWindow->WindowHandle(), InsertAfter(), x, y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  FEndAlphaBlendValue = alphaBlendValue;
  // The step is a tenth of the target, truncated. A target of 255 steps by 25, reaches 250 after
  // ten ticks and the capped 255 on the eleventh; a target of 0 stops on the first tick.
  FStepAlphaBlendValue = alphaBlendValue / 10;
  StartTimer();
}

void TspLayerManager::FadeTick() {
  if (!FBmp || !FLayerWindow) return;
  FBeginAlphaBlendValue =
      std::min(FBeginAlphaBlendValue + FStepAlphaBlendValue, FEndAlphaBlendValue);
  UpdateLayer(FBeginAlphaBlendValue);
  if (FBeginAlphaBlendValue == FEndAlphaBlendValue) StopTimer();
}

void TspLayerManager::Hide() {
  if (!IsLayeredWindowsAvailable()) return;
  StopTimer();
  FBmp.reset();
  FPictureSent = false;
  FIsVisible = false;
  if (FLayerWindow) {
    if (FLayerWindow->HandleAllocated())
      SetWindowPos(FLayerWindow->WindowHandle(), nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    TspLayerWindow* w = FLayerWindow;
    FLayerWindow = nullptr;
    delete w;
  }
}

void TspLayerManager::Update() {
  // Re-applies the z-order at the window's current position and size; a hidden layer is left
  // alone.
  if (!FIsVisible || !FLayerWindow || !FLayerWindow->HandleAllocated()) return;
  SetWindowPos(FLayerWindow->WindowHandle(), InsertAfter(), FLayerWindow->Left(),
               FLayerWindow->Top(), 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TspLayerManager::StartTimer() {
  // Each fade starts again from opacity 0.
  FBeginAlphaBlendValue = 0;
  if (FTimer) FTimer->SetEnabled(true);
}

void TspLayerManager::StopTimer() {
  if (FTimer) FTimer->SetEnabled(false);
}

}  // namespace velvora::engine
