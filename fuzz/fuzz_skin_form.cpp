// A fuzzed definition of one of our four skins loaded into TinyDeck's skinned form on the
// headless core, which then paints, plays, resizes and rolls up. The first byte picks the skin
// (Ember, Tidepool, Linen, Graphite); the rest is INI text whose values replace or add to those
// of the skin's own definition (so mutations land on values of a skin that otherwise loads);
// the result is written beside the skin's pictures. A load may refuse the skin (a picture it
// names cannot be read); nothing else may escape, and a value never aborts the load.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/Exception.h"
#include "platform/base/IniFile.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "programs/tinydeck/AboutUnit.h"
#include "programs/tinydeck/player.h"
#include "skins/generator/Skins.h"

using namespace velvora;
using namespace velvora::platform;
namespace fs = std::filesystem;

namespace {

struct Skins {
  fs::path Root;
  fs::path Program;  // TinyDeck's folder (its default skin is Ember)
  fs::path Folders[4];
  TStringList Definitions[4];
  Skins() {
    Root = fs::temp_directory_path() / ("velvora-fuzz-skin-form-" + std::to_string(::getpid()));
    fs::create_directories(Root);
    const auto ember = skins::GeneratePlayerSkin(Root.string(), 0);
    const auto tidepool = skins::GeneratePlayerSkin(Root.string(), 1);
    const auto linen = skins::GenerateWindowSkin(Root.string(), 0);
    const auto graphite = skins::GenerateWindowSkin(Root.string(), 1);
    Program = Root / "TinyDeck";
    int i = 0;
    for (const auto* s : {&ember, &tidepool, &linen, &graphite}) {
      Folders[i] = fs::path(s->Definition).parent_path();
      Definitions[i++].LoadFromFile(s->Definition);
    }
  }
  ~Skins() {
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
};

Skins& TheSkins() {
  static Skins skins;
  return skins;
}

}  // namespace

// The skins are drawn once, before the first input (this takes seconds in a sanitizer build).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheSkins();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Skins& s = TheSkins();
  const int skin = data[0] % 4;
  const fs::path definition = s.Folders[skin] / "fuzzed.ini";
  {
    TMemIniFile ini;
    ini.SetStrings(s.Definitions[skin]);
    TStringList lines;
    lines.SetText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    TMemIniFile overlay;
    overlay.SetStrings(lines);
    TStringList sections, keys;
    overlay.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) {
      overlay.ReadSection(sections[i], keys);
      for (int k = 0; k < keys.Count(); ++k)
        ini.WriteString(sections[i], keys[k], overlay.ReadString(sections[i], keys[k], ""));
    }
    TStringList out;
    ini.GetStrings(out);
    out.SaveToFile(definition.string());
  }

  auto backend = std::make_unique<THeadlessBackend>();
  THeadlessBackend* hb = backend.get();
  InstallWindowBackend(std::move(backend));
  tinydeck::TForm1* form = nullptr;
  Application().CreateForm(form, s.Program.string());
  tinydeck::TAboutForm* about = nullptr;
  Application().CreateForm(about, form);
  form->SetAboutForm(about);
  try {
    form->LoadSkins(definition.string());
  } catch (const EConvertError&) {
    std::abort();  // a value of the definition must give its default
  } catch (const Exception&) {
    // A picture the definition names cannot be read: the skin is refused.
  }
  // Running the queue paints the form into its window; composing the screen as well would only
  // cost time in a sanitizer build.
  form->Show();
  hb->Run();
  form->StartPlaying();
  hb->Advance(450);
  form->SetBounds(form->Left(), form->Top(), 420, 260);
  hb->Run();
  form->SetBounds(form->Left(), form->Top(), 3, 2);
  hb->Run();
  form->VEL()->SetRollUpState(true);
  hb->Run();
  form->VEL()->SetRollUpState(false);
  form->StopPlaying();
  hb->Run();
  Application().DestroyForms();
  ResetWindowCore();
  return 0;
}
