// 200 skinned controls (push buttons, track bars, scroll bars, gauges) with Linen on a form of
// the headless core:
// - the first paint: every control invalidated and painted through the core (WM_PAINT into
//   the window's back buffer) against composing the same pictures alone (each record's picture
//   built at the control's size and drawn onto a canvas of the form's size);
// - a skin switch: every control's skin data set to the other skin (Linen, Graphite) and the
//   form painted, against the same composition of the other skin's pictures.
#include <memory>
#include <vector>

#include "RatioReporter.h"
#include "engine/controls/SkinButton.h"
#include "engine/controls/SkinGauge.h"
#include "engine/controls/SkinScrollBar.h"
#include "engine/controls/SkinTrackBar.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"
#include "skins/generator/Skins.h"

#include <filesystem>
#include <unistd.h>

using namespace velvora::platform;
using namespace velvora::engine;

namespace {

constexpr int kControls = 200;

const std::filesystem::path& SkinsDir() {
  static const std::filesystem::path dir = [] {
    const auto d = std::filesystem::temp_directory_path() / ("velvora-bench-skin-controls-" + std::to_string(::getpid()));
    velvora::skins::GenerateWindowSkin(d.string(), 0);
    velvora::skins::GenerateWindowSkin(d.string(), 1);
    return d;
  }();
  return dir;
}

struct World {
  TForm* form = nullptr;
  TspSkinData* skins[2] = {};
  std::vector<TspSkinCustomControl*> controls;
  World() {
    InstallWindowBackend(std::make_unique<THeadlessBackend>());
    form = new TForm(&Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 1000, 800);
    const char* names[] = {"linen", "graphite"};
    for (int i = 0; i < 2; ++i) {
      skins[i] = new TspSkinData(form);
      skins[i]->LoadFromFile((SkinsDir() / names[i] / "skin.ini").string());
    }
    for (int i = 0; i < kControls; ++i) {
      TspSkinCustomControl* c = nullptr;
      switch (i % 4) {
        case 0: c = new TspSkinButton(form); c->SetCaption("Button"); break;
        case 1: c = new TspSkinTrackBar(form); break;
        case 2: c = new TspSkinScrollBar(form); break;
        default: c = new TspSkinGauge(form); break;
      }
      c->SetParent(form);
      c->SetBounds((i % 5) * 200, (i / 5) * 20, 190, 18);
      c->SetSkinData(skins[0]);
      controls.push_back(c);
    }
    form->Show();
    ProcessMessages();
  }
  ~World() {
    Application().DestroyForms();
    ResetWindowCore();
  }
  void PaintAll() {
    RedrawWindow(form->WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    FlushWindows();
  }
};

// The reference: each control's record picture built at its size and drawn in its place.
void ComposeAlone(const TspSkinData& sd, const std::vector<TspSkinCustomControl*>& controls, TCanvas& canvas) {
  for (TspSkinCustomControl* c : controls) {
    const auto* r = sd.FindControl<TspDataSkinCustomControl>(c->SkinDataName());
    if (!r) continue;
    const TspControlSkinGeometry g(*r, sd.ActivePicture(r->PictureIndex), nullptr);
    const TspSkinFit f = g.FitTo(c->Width(), c->Height());
    TBitmap b(f.Width, f.Height);
    CreateSkinControlImage(g, f.Layout, b, g.Picture(), g.SkinRect(), f.Width, f.Height);
    canvas.Draw(c->Left(), c->Top(), b);
  }
}

void BM_FirstPaint(benchmark::State& state) {
  World world;
  for (auto _ : state) world.PaintAll();
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

void BM_ComposeAlone(benchmark::State& state) {
  World world;
  TBitmap target(1000, 800, TPixelFormat::pf32bit);
  TCanvas canvas(target);
  for (auto _ : state) ComposeAlone(*world.skins[0], world.controls, canvas);
}
BENCHMARK(BM_ComposeAlone)->Unit(benchmark::kMillisecond);

void BM_SkinSwitch(benchmark::State& state) {
  World world;
  int next = 1;
  for (auto _ : state) {
    for (TspSkinCustomControl* c : world.controls) c->SetSkinData(world.skins[next]);
    world.PaintAll();
    next = 1 - next;
  }
}
BENCHMARK(BM_SkinSwitch)->Unit(benchmark::kMillisecond);

void BM_ComposeOtherSkin(benchmark::State& state) {
  World world;
  TBitmap target(1000, 800, TPixelFormat::pf32bit);
  TCanvas canvas(target);
  int next = 1;
  for (auto _ : state) {
    ComposeAlone(*world.skins[next], world.controls, canvas);
    next = 1 - next;
  }
}
BENCHMARK(BM_ComposeOtherSkin)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int code = velvora::bench::RunWithRatios(argc, argv,
                                                 {{"BM_FirstPaint", "BM_ComposeAlone"},
                                                  {"BM_SkinSwitch", "BM_ComposeOtherSkin"}});
  std::error_code ec;
  std::filesystem::remove_all(SkinsDir(), ec);
  return code;
}
