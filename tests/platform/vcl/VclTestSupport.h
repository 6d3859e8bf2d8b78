#pragma once
// A fresh headless world per test; the application's forms are freed afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/Screen.h"
#include "platform/win/WinApi.h"
#include "tests/support/HeadlessWorld.h"

namespace velvora::platform::test {

// A windowed control that paints a colour and reports clicks.
class TColorBox : public TCustomControl {
 public:
  explicit TColorBox(TComponent* owner, TColor color = clSilver) : TCustomControl(owner) {
    FColor = color;
    FWidth = 50;
    FHeight = 30;
  }

 protected:
  void Paint() override {
    Canvas().Brush().SetColor(ColorToRGB(FColor));
    Canvas().FillRect(ClientRect());
  }
};

class VclTest : public velvora::test::HeadlessWorld {
 protected:
  // A plain form owned by the application, client area at a known place.
  TForm* NewForm(int left, int top, int clientWidth, int clientHeight,
                 TFormBorderStyle style = bsNone) {
    auto* f = new TForm(&Application());
    f->SetBorderStyle(style);
    f->SetBounds(left, top, 10, 10);
    f->SetClientSize(clientWidth, clientHeight);
    return f;
  }
};

}  // namespace velvora::platform::test
