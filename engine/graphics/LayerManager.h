#pragma once
// Glow frames laid over the screen: a borderless, click-through top-level window with per-pixel
// alpha that fades in on a 25 ms timer. A manager shows one layer at a time; callers that need
// two glows at once own two managers. Part of the skin graphics, in its own file so that code
// using only the pictures does not pull in the window core.

#include <memory>

#include "engine/graphics/speffbmp.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/Timer.h"

namespace velvora::engine {

// Whether the window system shows per-pixel alpha on top-level windows; callers skip their
// glow when it does not.
bool IsLayeredWindowsAvailable();

// The window a layer is shown in: a tool popup that never takes the activation and lets the
// mouse through to what is below.
class TspLayerWindow : public platform::TCustomControl {
 public:
  explicit TspLayerWindow(platform::TComponent* owner);

 protected:
  std::string WindowClassName() const override { return "TspLayerWindow"; }
  void CreateParams(platform::TCreateParams& params) override;
  void WndProc(platform::TMessage& message) override;
};

class TspLayerManager : public platform::TComponent {
 public:
  static constexpr unsigned kFadeInterval = 25;  // ms per fade step

  explicit TspLayerManager(platform::TComponent* owner);
  ~TspLayerManager() override;

  // Shows image, with mask's grey level as its alpha, its top-left at the screen point (x, y),
  // fading in to alphaBlendValue (0..255) in ten steps. Replaces a layer already shown.
  void Show(int x, int y, const TBitmap& image, const TBitmap& mask, int alphaBlendValue);
  // Removes the layer at once.
  void Hide();
  // Puts a shown layer back above its owner after the owner moved or changed its z-order.
  void Update();
  void StartTimer();  // the fade from opacity 0
  void StopTimer();

  bool IsVisible() const { return FIsVisible; }
  bool TopMostMode() const { return FTopMostMode; }
  void SetTopMostMode(bool value) { FTopMostMode = value; }

  // --- State, for the owner and for tests
  TspLayerWindow* LayerWindow() const { return FLayerWindow.Get(); }
  // The picture shown, straight alpha; empty while hidden.
  const TspBitmap* Bmp() const { return FBmp.get(); }
  int EndAlphaBlendValue() const { return FEndAlphaBlendValue; }
  int BeginAlphaBlendValue() const { return FBeginAlphaBlendValue; }
  int StepAlphaBlendValue() const { return FStepAlphaBlendValue; }
  bool Fading() const { return FTimer->Enabled(); }

 protected:

 private:
  void FadeTick();
  void UpdateLayer(int alpha);
  platform::HWND InsertAfter() const;

  platform::TComponentRef<TspLayerWindow> FLayerWindow;  // owned (component owner)
  std::unique_ptr<TspBitmap> FBmp;
  bool FPictureSent = false;  // the window holds FBmp already; later steps change opacity only
  platform::TComponentRef<platform::TTimer> FTimer;  // owned (component owner)
  int FEndAlphaBlendValue = 0;
  int FBeginAlphaBlendValue = 0;
  int FStepAlphaBlendValue = 0;
  bool FIsVisible = false;
  bool FTopMostMode = true;
};

}  // namespace velvora::engine
