#pragma once
// The headless world of the skinned-control tests: a borderless form, our generated window
// skins, the pointer moved over a control, a pixel of the screen and a snapshot of the form.

#include <filesystem>
#include <string>

#include "engine/skindata/SkinData.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/TestOutput.h"

namespace velvora::test {

class ControlsWorld : public HeadlessWorld {
 protected:
  // A borderless form at (100, 80) of the given size; snapshots are named prefix-NAME.png.
  void MakeForm(int w, int h, std::string shotPrefix) {
    form = new platform::TForm(&platform::Application());
    form->SetBorderStyle(platform::bsNone);
    form->SetBounds(100, 80, w, h);
    prefix = std::move(shotPrefix);
  }
  static std::string SkinFile(const char* name) {
    return (GeneratedSkinsDir() / name / "skin.ini").string();
  }
  // A skin data of the form holding one of the window skins ("linen", "graphite").
  engine::TspSkinData* LoadSkin(const char* name) {
    auto* sd = new engine::TspSkinData(form);
    sd->LoadFromFile(SkinFile(name));
    return sd;
  }
  void Show() {
    form->Show();
    hb->Run();
  }
  void MoveTo(platform::TControl* c, platform::TPoint p) {
    const platform::TPoint s = c->ClientToScreen(p);
    hb->MouseMove(s.X, s.Y);
    hb->Run();
  }
  platform::TColor ScreenPixel(platform::TControl* c, platform::TPoint p) {
    hb->Run();
    platform::FlushWindows();
    const platform::TBitmap shot = hb->SnapshotScreen();
    const platform::TPoint s = c->ClientToScreen(p);
    return platform::PixelToColor(shot.Pixel(s.X, s.Y));
  }
  void Shot(const std::string& name) {
    hb->Run();
    platform::SavePngToFile(hb->SnapshotWindow(platform::GetNativeWindow(form->WindowHandle())),
                            (TestOutputDir() / (prefix + "-" + name + ".png")).string());
  }

  platform::TForm* form = nullptr;
  std::string prefix;
};

}  // namespace velvora::test
