#pragma once
// Shared by the native control tests: a headless world (VclTest), snapshots written where a
// person can open them, and pixel reads in a control's client coordinates.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "tests/support/TestOutput.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace velvora::platform::test {

// Writes the whole headless screen as test-output/snapshots/<name>.png and returns the picture.
inline TBitmap SaveScreen(THeadlessBackend* hb, const std::string& name) {
  TBitmap shot = hb->SnapshotScreen();
  const std::string file = (velvora::test::TestOutputDir("snapshots") / (name + ".png")).string();
  SavePngToFile(shot, file);
  std::printf("snapshot: %s\n", file.c_str());
  return shot;
}

// The 0xRRGGBB of a screen picture at a control's client point.
inline uint32_t PixelAt(const TBitmap& shot, const TControl* control, int x, int y) {
  const TPoint o = control->ClientOrigin();
  return shot.Pixel(o.X + x, o.Y + y) & 0xFFFFFFu;
}

inline uint32_t Rgb(TColor color) { return ColorToPixel(ColorToRGB(color)) & 0xFFFFFFu; }

// Where a native control's test starts: one monitor, a form leaving 20 pixels of it, the
// controls placed on the form, and a look at what the form (or a control) is sent.
class ControlFormTest : public VclTest {
 protected:
  TForm* form = nullptr;

  void StartForm(int screenWidth, int screenHeight) {
    hb->SetMonitors({{{0, 0, screenWidth, screenHeight}, {0, 0, screenWidth, screenHeight}, true}});
    form = NewForm(0, 0, screenWidth - 20, screenHeight - 20);
  }
  template <class C>
  C* Place(int left, int top, int width, int height) {
    auto* control = new C(form);
    control->SetParent(form);
    control->SetBounds(left, top, width, height);
    return control;
  }
  // `look` sees each message before the control handles it.
  static void Watch(TControl* control, std::function<void(TMessage&)> look) {
    TWndMethod handle = control->WindowProc;
    control->WindowProc = [look = std::move(look), handle](TMessage& m) {
      look(m);
      handle(m);
    };
  }
  void ShowForm() {
    form->Show();
    hb->Run();
  }
  // Presses and releases a key with modifiers held.
  void Key(unsigned vk, std::vector<unsigned> modifiers = {}) {
    for (unsigned m : modifiers) hb->KeyDown(m);
    hb->KeyDown(vk);
    hb->KeyUp(vk);
    for (unsigned m : modifiers) hb->KeyUp(m);
    hb->Run();
  }
};

}  // namespace velvora::platform::test
