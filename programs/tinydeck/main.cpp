// TinyDeck: the main form, then the loop; the About form is made when first shown. With the
// headless backend (no display) it plays a short script and writes a snapshot instead.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "platform/win/WindowPoster.h"
#include "programs/tinydeck/DeckInstance.h"
#include "programs/tinydeck/HeadlessScript.h"
#include "programs/tinydeck/player.h"

using namespace velvora;
using namespace velvora::platform;
using namespace velvora::tinydeck;

namespace {

const char* const kUsage =
    "Usage: tinydeck [--play] [FILE...]\n"
    "Plays the sound files given as a play list (none: the player demo). When TinyDeck\n"
    "already runs, the files go to that one, which comes to the front.\n"
    "  --play         start playing at once\n"
    "  --help         show this text and end\n"
    "  --version      show the version and end\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  bool play = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts("tinydeck " VELVORA_TINYDECK_VERSION);
      return 0;
    }
    if (arg == "--play") {
      play = true;
    } else if (arg == "--write-icons" || (arg.size() > 2 && arg.rfind("--", 0) == 0)) {
      if (arg != "--write-icons" || argc != 3) {
        std::fprintf(stderr, "tinydeck: unknown option %s\n%s", arg.c_str(), kUsage);
        return 2;
      }
    } else {
      files.push_back(arg);
    }
  }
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
  const bool headless = dynamic_cast<THeadlessBackend*>(&WindowBackend()) != nullptr;
  // One TinyDeck per user: a second start hands its files to the running one and ends.
  std::unique_ptr<TDeckInstance> instance;
  if (!headless) {
    instance = std::make_unique<TDeckInstance>(InstanceFolder());
    if (instance->Claim(files) == TDeckInstance::TRole::HandedOver) return 0;
  }
  Application().SetTitle("TinyDeck");
  // The class before any window; the icon, drawn at every size, once the loop runs (after the
  // window is mapped): window managers take it up when it comes.
  Application().SetIdentity("TinyDeck", {});
  PostCall([] { Application().SetIdentity("TinyDeck", ProgramIcons()); });
  TForm1* form1 = nullptr;
  Application().CreateForm(form1);
  // The last run's skin and volume come back; its play list too (paused where it was) unless
  // files are given, which play at once. --play starts the demo (used by the screenshot run).
  const std::string settingsFile = DeckSettingsFile();
  if (!headless) {
    TDeckSettings kept = LoadDeckSettings(settingsFile);
    if (!files.empty() || play) kept.PlayList.clear();
    form1->RestoreSettings(kept);
  }
  if (!form1->OpenFiles(files) && play) form1->StartPlaying();
  TWindowPoster poster;
  if (instance) instance->Listen(poster, [form1](std::vector<std::string> handed) { form1->TakeHandedOverFiles(handed); });
  int code = 0;
  if (auto* hb = dynamic_cast<THeadlessBackend*>(&WindowBackend()))
    RunHeadlessScript(*hb, form1, (std::filesystem::temp_directory_path() / "tinydeck.png").string());
  else
    Application().Run();
  instance.reset();
  if (!headless && !SaveDeckSettings(settingsFile, form1->CurrentSettings()))
    std::fprintf(stderr, "tinydeck: could not write %s\n", settingsFile.c_str());
  Application().DestroyForms();
  return code;
}
