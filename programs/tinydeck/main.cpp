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
  // --write-icons DIR: the program's icon into DIR/NxN/apps/tinydeck.png (the build does this
  // for the install's icon theme), no window.
  if (argc == 3 && std::string(argv[1]) == "--write-icons") {
    const std::vector<TBitmap> icons = ProgramIcons();
    for (const TBitmap& icon : icons) {
      const std::string size = std::to_string(icon.Width()) + "x" + std::to_string(icon.Height());
      const std::filesystem::path dir = std::filesystem::path(argv[2]) / size / "apps";
      std::filesystem::create_directories(dir);
      SavePngToFile(icon, (dir / "tinydeck.png").string());
    }
    return 0;
  }
  Application().Initialize();
  Application().SetTitle("TinyDeck");
  Application().SetIdentity("TinyDeck", ProgramIcons());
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
