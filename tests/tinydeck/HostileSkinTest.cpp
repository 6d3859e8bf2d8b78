// TinyDeck's headless run on skins from other people: objects missing, numbers out of range.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/StringList.h"
#include "platform/graphics/Bitmap.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "programs/tinydeck/AboutUnit.h"
#include "programs/tinydeck/HeadlessScript.h"
#include "programs/tinydeck/player.h"
#include "skins/generator/Skins.h"

using namespace velvora;
using namespace velvora::platform;
using namespace velvora::tinydeck;
namespace fs = std::filesystem;

namespace {

class HostileSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("velvora-tinydeck-hostile-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    skins::GeneratePlayerSkin(root.string(), 0);
    program = root / "TinyDeck";
    auto backend = std::make_unique<THeadlessBackend>();
    hb = backend.get();
    InstallWindowBackend(std::move(backend));
    Application().CreateForm(form, program.string());
    Application().CreateForm(about, form);
    form->SetAboutForm(about);
  }
  void TearDown() override {
    Application().DestroyForms();
    ResetWindowCore();
    fs::remove_all(root);
  }
  // A copy of the default skin's definition with `from` replaced by `to`, beside its pictures.
  std::string Edited(const std::string& from, const std::string& to) {
    const fs::path folder = program / "skins" / "default";
    TStringList lines;
    lines.LoadFromFile((folder / "skin.ini").string());
    std::string text = lines.Text();
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    lines.SetText(text);
    const std::string file = (folder / ("edited" + std::to_string(edits++) + ".ini")).string();
    lines.SaveToFile(file);
    return file;
  }
  fs::path root, program;
  int edits = 0;
  THeadlessBackend* hb = nullptr;
  TForm1* form = nullptr;
  TAboutForm* about = nullptr;
};

// The script presses the play button only when the skin has one.
TEST_F(HostileSkin, ScriptWithoutAPlayButtonPressesNothing) {
  form->LoadSkins(Edited("1=PlayButton:button", "1=NotPlay:button"));
  ASSERT_LT(form->VEL()->GetIndex("PlayButton"), 0);
  const std::string png = (root / "shot.png").string();
  const std::string said = RunHeadlessScript(*hb, form, png);
  EXPECT_NE(said.find("no PlayButton"), std::string::npos) << said;
  EXPECT_NE(said.find("playing no"), std::string::npos) << said;
  TBitmap shot;
  LoadPngToBitmap(png, shot);
  EXPECT_FALSE(shot.Empty());
  // With the button the same script plays.
  form->LoadSkins((program / "skins" / "default" / "skin.ini").string());
  EXPECT_NE(RunHeadlessScript(*hb, form, png).find("playing yes"), std::string::npos);
}

// Numbers out of range on objects TinyDeck uses: the form paints, plays, rolls up and back;
// an object whose rectangle does not lie inside its picture draws nothing (or its normal look
// when only an active rectangle is off).
TEST_F(HostileSkin, ObjectRectanglesOutsideTheirPicturesAndHugeSymbols) {
  const std::string fileName = "[FileName]\r\nhint=\r\nrollup=0\r\nactivepictureindex=2\r\n"
                               "activemaskpictureindex=-1\r\nskinrectinapicture=0\r\ncursorindex=-1\r\n"
                               "skinrect=62,44,244,55\r\nactiveskinrect=0,0,182,33";
  auto withFileName = [&](const std::string& rects) {
    std::string to = fileName;
    to.replace(to.find("skinrect=62"), std::string::npos, rects);
    return Edited(fileName, to);
  };
  struct Case {
    const char* Name;
    std::string Definition;
    TRect ObjectRect;  // of FileName after the load
  } cases[] = {
      {"side of 65535", withFileName("skinrect=62,44,65535,65535\r\nactiveskinrect=0,0,182,33"), TRect{}},
      {"active rectangle off the picture", withFileName("skinrect=62,44,244,55\r\nactiveskinrect=0,0,65535,33"),
       TRect{62, 44, 244, 55}},
      {"largest symbol width", Edited("symbolwidth=7", "symbolwidth=2147483647"), TRect{62, 44, 244, 55}},
      {"largest symbol height", Edited("symbolheight=11", "symbolheight=2147483647"), TRect{62, 44, 244, 55}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_NO_THROW(form->LoadSkins(c.Definition));
    const int index = form->VEL()->GetIndex("FileName");
    ASSERT_GE(index, 0);
    EXPECT_EQ(form->VEL()->Object(index)->ObjectRect(), c.ObjectRect);
    ASSERT_NO_THROW({
      form->Show();
      hb->Run();
      form->StartPlaying();
      form->VEL()->BitLabelSetText("FileName", "techno-music.mp3");
      hb->Advance(450);
      form->VEL()->SetRollUpState(true);
      hb->Run();
      form->VEL()->SetRollUpState(false);
      form->StopPlaying();
      hb->Run();
      (void)hb->SnapshotScreen();
    });
  }
}

}  // namespace
