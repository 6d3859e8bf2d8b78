#pragma once
// The small top-level window that shows a control's hint near the pointer. The skinned hint
// replaces it through TApplication::HintWindowFactory.

#include <string>

#include "platform/vcl/GraphicControl.h"

namespace velvora::platform {

class THintWindow : public TCustomControl {
 public:
  explicit THintWindow(TComponent* owner);
  // The size the hint needs, at (0, 0), lines broken at maxWidth.
  virtual TRect CalcHintRect(int maxWidth, const std::string& hint);
  // Shows the hint in rect (screen coordinates) without taking the activation.
  virtual void ActivateHint(const TRect& rect, const std::string& hint);
  virtual void ReleaseHint();

 protected:
  std::string WindowClassName() const override { return "THintWindow"; }
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& message) override;
  void Paint() override;
};

}  // namespace velvora::platform
