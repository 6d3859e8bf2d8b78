#pragma once
// Windowless controls (painted by their parent, fed the mouse by it) and the windowed control
// that paints itself on a canvas.

#include "platform/vcl/WinControl.h"

namespace velvora::platform {

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner);
  // Valid inside Paint; outside it, a canvas on the parent's window clipped to the control.
  TCanvas& Canvas();

 protected:
  virtual void Paint() {}
  void WndProc(TMessage& message) override;
  TCanvas* FCanvas = nullptr;
};

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner);
  // Valid inside Paint; outside it, a canvas on the control's window.
  TCanvas& Canvas();

 protected:
  virtual void Paint() {}
  void PaintWindow(TCanvas& canvas) override;
  TCanvas* FCanvas = nullptr;
};

// A windowless control that leaves its painting to OnPaint.
class TPaintBox : public TGraphicControl {
 public:
  explicit TPaintBox(TComponent* owner) : TGraphicControl(owner) {
    FWidth = 105;
    FHeight = 105;
  }
  TNotifyEvent OnPaint;

 protected:
  void Paint() override {
    if (OnPaint) OnPaint(this);
  }
};

// Canvases handed out outside painting go back to the core here (the application does it
// after every message; a destroyed control's canvas goes at once).
void FreeDeviceContexts();

}  // namespace velvora::platform
