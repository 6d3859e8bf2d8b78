// TinyDeck: the main form first, then the About form, then the loop. With the headless
// backend (no display) it plays a short script and writes a snapshot instead.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "programs/tinydeck/AboutUnit.h"
#include "programs/tinydeck/player.h"

using namespace velvora;
using namespace velvora::platform;
using namespace velvora::tinydeck;

namespace {

// Press play, let it run for three seconds, and write what the screen shows.
int RunScripted(THeadlessBackend& hb, TForm1* form) {
  form->Show();
  hb.Run();
  // Without its skin (it failed to load, and the program said why) there is no button to press.
  if (const auto* button = form->VEL->Object(form->VEL->GetIndex("PlayButton"))) {
    const TRect play = button->ObjectRect;
    const TPoint p = form->ClientToScreen({(play.Left + play.Right) / 2, (play.Top + play.Bottom) / 2});
    hb.MouseMove(p.X, p.Y);
    hb.QueueAdvance(100);
    hb.MouseDown();
    hb.MouseUp();
  }
  hb.QueueAdvance(3000);
  hb.Run();
  const std::string file = (std::filesystem::temp_directory_path() / "tinydeck.png").string();
  SavePngToFile(hb.SnapshotScreen(), file);
  std::printf("tinydeck: play bar %d, playing %s\n", form->VEL->TrackBarGetValue("PlayBar"),
              form->Timer1->Enabled() ? "yes" : "no");
  std::printf("snapshot: %s\n", file.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Application().Initialize();
  Application().SetTitle("TinyDeck");
  TForm1* form1 = nullptr;
  Application().CreateForm(form1);
  TAboutForm* about = nullptr;
  Application().CreateForm(about, form1);
  form1->AboutForm = about;
  // --play starts playing at once (used by the screenshot run).
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--play") form1->StartPlaying();
  int code = 0;
  if (auto* hb = dynamic_cast<THeadlessBackend*>(&WindowBackend()))
    code = RunScripted(*hb, form1);
  else
    Application().Run();
  Application().DestroyForms();
  return code;
}
