// Our skins: drawn the same way every time, clean for the linter, and holding every object and
// control record the programs look up by name.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "engine/skindata/SkinData.h"
#include "skins/generator/Skins.h"
#include "tools/skin/SkinTool.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;
using namespace velvora;

namespace {

// The process id in the name keeps concurrent test processes apart. Any leftover directory of the
// same name is removed, and the path is returned without creating it.
fs::path TempDir(const std::string& name) {
  const fs::path dir = velvora::test::TestOutputDir() / ("velvora-skins-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

// The whole file in binary mode; a file that cannot be opened yields an empty string.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The skins are generated once per suite and shared by every test. Static raw pointers are
// allocated in SetUpTestSuite and freed in TearDownTestSuite.
class SkinsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(TempDir("a"));
    // The tests below take entries 0 and 1 as the player skins and every later entry as a window
    // skin.
    skins_ = new std::vector<skins::GeneratedSkin>(skins::GenerateAll(dir_->string()));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete skins_;
  }
  static fs::path* dir_;
  static std::vector<skins::GeneratedSkin>* skins_;
};
fs::path* SkinsTest::dir_ = nullptr;
std::vector<skins::GeneratedSkin>* SkinsTest::skins_ = nullptr;

// A second generation into another directory must give, for each regular file of the first by
// relative path, the same bytes. Counting files on both sides also fails the test when the second
// run writes extra files.
TEST_F(SkinsTest, SecondRunWritesTheSameBytes) {
  const fs::path again = TempDir("b");
  skins::GenerateAll(again.string());
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(*dir_)) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), *dir_);
    ASSERT_TRUE(fs::exists(again / rel)) << rel;
    EXPECT_TRUE(Bytes(e.path()) == Bytes(again / rel)) << rel << " differs between two runs";
    ++files;
  }
  size_t filesAgain = 0;
  // Adding the bool counts each regular file as 1.
  for (const auto& e : fs::recursive_directory_iterator(again)) filesAgain += e.is_regular_file();
  EXPECT_EQ(files, filesAgain);
  fs::remove_all(again);
}

// Lints each skin's definition and packed file, then the two player skins as copied into
// TinyDeck's skin folders. On a failure, the tool's output is printed.
TEST_F(SkinsTest, LintFindsNoProblem) {
  std::vector<std::string> files;
  for (const auto& s : *skins_) {
    files.push_back(s.Definition);
    files.push_back(s.Packed);
  }
  for (const char* f : {"default", "tidepool"})
    files.push_back((*dir_ / "TinyDeck" / "skins" / f / "skin.in1").string());
  for (const std::string& f : files) {
    std::ostringstream out, err;
    EXPECT_EQ(tools::RunSkinTool({"lint", f}, out, err), 0) << f << "\n" << out.str() << err.str();
  }
}

// Passes if any .jpg file under the output starts with 0xFF 0xD8, the JPEG start-of-image marker,
// and has more than three bytes.
TEST_F(SkinsTest, OneSkinCarriesAJpegPicture) {
  bool jpeg = false;
  for (const auto& e : fs::recursive_directory_iterator(*dir_)) {
    if (e.path().extension() != ".jpg") continue;
    const std::string b = Bytes(e.path());
    jpeg = jpeg || (b.size() > 3 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8);
  }
  EXPECT_TRUE(jpeg);
}

// The names TinyDeck drives its face by, and the window controls' records.
const char* const kPlayerObjects[] = {
    "PlayButton", "ru_PlayButton", "StopButton", "ru_StopButton", "PauseButton", "ru_PauseButton", "PlayAnimate",
    "Chanel1", "Chanel2", "Chanel3", "Chanel4", "Chanel5", "Chanel6", "Chanel7", "Chanel8", "Chanel9", "Chanel10",
    "Chanel11", "PlayBar", "Secs", "ru_Secs", "VolumeBar", "BalanceBar", "framegauge", "frameregulator", "MenuButton",
    "MonoStereoSwitch", "MonoStereoLabel", "RepeatSwitch", "LoadButton", "LeftButton", "RightButton", "FileName"};

// Objects each window skin must have: caption parts and menu items.
const char* const kWindowObjects[] = {"caption", "closebutton", "maxbutton", "minbutton", "rollupbutton", "sysmenubutton",
                                      "traybutton", "menuitem", "menubaritem", "captiontab", "captionmenubutton"};

// Control records checked in every window skin and in both program skins; the first group is
// shared, and the second is named per program.
const char* const kControls[] = {
    // default names of the controls the programs place
    "button", "resizebutton", "resizetoolbutton", "toolbutton", "editbutton", "combobutton", "header", "label",
    "stdlabel", "menuheader", "panel", "statusbar", "statuspanel", "groupbox", "checkbox", "radiobox", "trackbar",
    "htrackbar", "vscrollbar", "hscrollbar", "bothhscrollbar", "gauge", "vgauge", "slider", "edit", "buttonedit",
    "memo", "spinedit", "hupdown", "vupdown", "listbox", "checklistbox", "combobox", "tab", "listview", "mainmenubar",
    // names the programs choose
    "filelistbox", "listcheckbox", "playbutton", "pausebutton", "stopbutton", "rewindleftbutton", "rewindrightbutton",
    "postrackbar", "vtrackbar", "mainbutton", "startgrabbutton", "stopgrabbutton", "maingauge", "priorbutton",
    "nextbutton", "searchedit", "volumebar", "positionbar", "displaypanel", "topbutton1", "topbutton2", "topbutton3",
    "topbutton4", "listbox2", "panel2", "lvheader", "bottombutton1", "bottombutton2", "bottombutton3",
    "captionlistbox", "captionchecklistbox", "resizetoolpanel"};

// The areas each program links its controls to, and the displays the converter drives by name.
const char* const kMediashelfAreas[] = {
    "mainmenubararea", "playbuttonarea", "priorbuttonarea", "nextbuttonarea", "searcheditarea", "volumebararea",
    "positionbararea", "topclient", "topbuttonarea1", "topbuttonarea2", "topbuttonarea3", "topbuttonarea4",
    "mainclient", "statusbararea"};
// Areas the converter's main skin must define, each with a non-empty rectangle.
const char* const kWavemillAreas[] = {
    "formatboxarea", "clientarea", "playbuttonarea", "pausebuttonarea", "stopbuttonarea", "positionbararea",
    "volumebararea", "refreshbuttonarea", "freedbquerybuttonarea", "selectallbuttonarea", "clearbuttonarea",
    "gradgaugearea", "optionsbuttonarea", "outputdireditarea"};
// Objects the converter's main skin must define, found by GetIndex.
const char* const kWavemillObjects[] = {"min", "sec", "statuslabel", "vollabel", "gauge1", "gauge2"};

// The caller owns the result; the tests wrap it in a unique_ptr at once.
engine::TspSkinData* Load(const std::string& file) {
  auto* sd = new engine::TspSkinData(nullptr);
  sd->SetBuildMode(true);
  sd->LoadFromFile(file);
  return sd;
}

// Entries 0 and 1 are the player skins. Each must be loaded, have every object TinyDeck looks up,
// and carry a mask and roll-up pictures.
TEST_F(SkinsTest, PlayerSkinsHaveEveryObjectTheProgramDrives) {
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<engine::TspSkinData> sd(Load((*skins_)[size_t(i)].Definition));
    ASSERT_FALSE(sd->Empty());
    // GetIndex returns a negative value for a missing name, so this check fails once for each name
    // that is absent.
    for (const char* n : kPlayerObjects) EXPECT_GE(sd->GetIndex(n), 0) << (*skins_)[size_t(i)].Name << " lacks " << n;
    EXPECT_FALSE(sd->Content().Mask.Empty());
    EXPECT_FALSE(sd->Content().RollUpPicture.Empty());
    EXPECT_FALSE(sd->Content().RollUpMask.Empty());
  }
}

// Starts at index 2, past the two player skins.
TEST_F(SkinsTest, WindowSkinsHaveEveryRecordTheProgramsAskFor) {
  for (size_t i = 2; i < skins_->size(); ++i) {
    std::unique_ptr<engine::TspSkinData> sd(Load((*skins_)[i].Definition));
    ASSERT_FALSE(sd->Empty());
    for (const char* n : kWindowObjects) EXPECT_GE(sd->GetIndex(n), 0) << (*skins_)[i].Name << " lacks " << n;
    for (const char* n : kControls) EXPECT_GE(sd->GetControlIndex(n), 0) << (*skins_)[i].Name << " lacks " << n;
    // -1 means no picture is assigned to the popup, hint or layer frame.
    EXPECT_NE(sd->Content().PopupWindow.WindowPictureIndex, -1);
    EXPECT_NE(sd->Content().HintWindow.WindowPictureIndex, -1);
    EXPECT_NE(sd->Content().LayerFrame.PictureIndex, -1);
    EXPECT_FALSE(sd->Content().InActivePicture.Empty());
  }
}

// The first area whose IDName matches exactly; when none does, a default rectangle is returned,
// which the checks expect IsEmpty to flag as missing.
platform::TRect AreaRect(const engine::TspSkinData& sd, const std::string& name) {
  for (const auto& a : sd.Content().AreaList)
    if (a.IDName == name) return a.AreaRect;
  return {};
}

// For each palette, loads the media shelf skin and the converter's main and dialog skins. It
// checks their named areas, objects and control records, and that every area fits the face
// picture.
TEST_F(SkinsTest, ProgramSkinsHaveTheirAreasAndDisplays) {
  for (const char* palette : {"linen", "graphite"}) {
    const fs::path shelf = *dir_ / (std::string(palette) + "-mediashelf") / "skin.ini";
    const fs::path mill = *dir_ / (std::string(palette) + "-wavemill") / "mainwindow.ini";
    const fs::path dialogs = *dir_ / (std::string(palette) + "-wavemill") / "window.ini";
    std::unique_ptr<engine::TspSkinData> s(Load(shelf.string())), m(Load(mill.string())), d(Load(dialogs.string()));
    // One assertion covers all three loads; the palette name tells which round failed.
    ASSERT_FALSE(s->Empty() || m->Empty() || d->Empty()) << palette;
    for (const char* n : kMediashelfAreas) EXPECT_FALSE(AreaRect(*s, n).IsEmpty()) << shelf << " lacks " << n;
    for (const char* n : kWavemillAreas) EXPECT_FALSE(AreaRect(*m, n).IsEmpty()) << mill << " lacks " << n;
    for (const char* n : kWavemillObjects) EXPECT_GE(m->GetIndex(n), 0) << mill << " lacks " << n;
    // Each control name must be present in both the media shelf skin and the converter's main
    // skin.
    for (const char* n : kControls) {
      EXPECT_GE(s->GetControlIndex(n), 0) << shelf << " lacks " << n;
      EXPECT_GE(m->GetControlIndex(n), 0) << mill << " lacks " << n;
    }
    // Every area lies inside the face the form is drawn from.
    for (auto* sd : {s.get(), m.get()})
      for (const auto& a : sd->Content().AreaList)
        EXPECT_TRUE(a.AreaRect.Left >= 0 && a.AreaRect.Top >= 0 && a.AreaRect.Right <= sd->Content().Picture.Width() &&
                    a.AreaRect.Bottom <= sd->Content().Picture.Height())
            << sd->Content().SkinName << ": " << a.IDName;
  }
  // The dialogs' skin beside the converter's main skin is checked by the linter too.
  std::ostringstream out, err;
  // Only the graphite dialogs skin is linted here.
  EXPECT_EQ(tools::RunSkinTool({"lint", (*dir_ / "graphite-wavemill" / "window.ini").string()}, out, err), 0) << out.str();
}

}  // namespace
