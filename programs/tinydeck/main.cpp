// TinyDeck: the main form first, then the About form, then the loop. With the headless
// backend (no display) it plays a short script and writes a snapshot instead.

#include <filesystem>
#include <string>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "programs/tinydeck/AboutUnit.h"
#include "programs/tinydeck/HeadlessScript.h"
#include "programs/tinydeck/player.h"

using namespace velvora;
using namespace velvora::platform;
using namespace velvora::tinydeck;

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
    RunHeadlessScript(*hb, form1, (std::filesystem::temp_directory_path() / "tinydeck.png").string());
  else
    Application().Run();
  Application().DestroyForms();
  return code;
}
