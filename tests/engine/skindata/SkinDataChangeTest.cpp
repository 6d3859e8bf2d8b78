// What a skin change tells the open forms, and what a failed load leaves behind.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/skindata/CompressedSkin.h"
#include "engine/skindata/ResourceStrings.h"
#include "engine/skindata/SkinData.h"
#include "platform/base/Exception.h"
#include "platform/base/SysColors.h"
#include "tools/skin/SampleSkin.h"

using namespace velvora;
using namespace velvora::engine;
using platform::OpenForm;

namespace {
const std::string kBefore = std::to_string(WM_BEFORECHANGESKINDATA);
const std::string kChange = std::to_string(WM_CHANGESKINDATA);
const std::string kAfter = std::to_string(WM_AFTERCHANGESKINDATA);

std::vector<std::string> For(const std::string& form, std::initializer_list<std::string> msgs) {
  std::vector<std::string> out;
  for (const auto& m : msgs) out.push_back(form + ":" + m);
  return out;
}
}  // namespace

TEST(SkinDataChange, BroadcastOrderReachesEveryFormButLayerWindows) {
  test::ScratchDir dir;
  const std::string ini = tools::WriteSampleSkin(dir.Path("sample"));
  platform::TComponent mainForm(nullptr), otherForm(nullptr);
  test::FormListener forms({OpenForm{1, "TForm1", &otherForm}, OpenForm{3, "TForm2", &mainForm}});
  auto* sd = new TspSkinData(&mainForm);

  // With layered borders off, the owner form hears first.
  sd->SetShowLayeredBorders(false);
  forms.log.clear();
  sd->LoadFromFile(ini);
  std::vector<std::string> expected = {"3:" + kBefore, "1:" + kBefore, "3:" + kChange, "1:" + kChange,
                                       "3:" + kAfter, "1:" + kAfter};
  EXPECT_EQ(forms.log, expected);
  for (auto sender : forms.senders) EXPECT_EQ(sender, reinterpret_cast<platform::WPARAM>(sd));

  // ClearSkin sends all three after clearing.
  forms.log.clear();
  sd->ClearSkin();
  EXPECT_TRUE(sd->Empty());
  EXPECT_EQ(forms.log.size(), 6u);

  // Build mode is silent.
  forms.log.clear();
  sd->SetBuildMode(true);
  sd->LoadFromFile(ini);
  EXPECT_TRUE(forms.log.empty());
  EXPECT_FALSE(sd->Empty());

  // A file that is not a skin changes nothing and says nothing.
  sd->SetBuildMode(false);
  platform::TStringList notSkin{"[VERSION]", "skinname=x"};
  notSkin.SaveToFile(dir.Path("not.ini"));
  sd->LoadFromFile(dir.Path("not.ini"));
  EXPECT_TRUE(forms.log.empty());
  EXPECT_EQ(sd->Content().SkinName, "Velvora Sample");
}

// A skin that fails to load keeps the previous one loaded and in use (nothing is broadcast, no
// listener is told), and the error names the file that failed.
TEST(SkinDataChange, FailedLoadsKeepThePreviousSkinAndNameTheFile) {
  test::ScratchDir dir;
  const std::string ini = tools::WriteSampleSkin(dir.Path("sample"));
  TspSkinData good(nullptr);
  good.LoadFromFile(ini);
  good.SaveToCompressedFile(dir.Path("good.skn"));

  auto rewrite = [&](const std::string& from, const std::string& to, const std::string& name) {
    platform::TStringList lines;
    lines.LoadFromFile(ini);
    std::string text = lines.Text();
    text.replace(text.find(from), from.size(), to);
    lines.SetText(text);
    lines.SaveToFile(dir.Path("sample/" + name));
    return dir.Path("sample/" + name);
  };
  struct Case {
    std::string name;
    std::string file;
    std::string named;  // in the error message; empty: not checked
  };
  const Case cases[] = {
      {"missing picture", rewrite("0=buttons.bmp", "0=nothere.bmp", "a.ini"), dir.Path("sample/nothere.bmp")},
      {"not a picture", rewrite("picture=picture.bmp", "picture=skin.ini", "c.ini"), dir.Path("sample/skin.ini")},
  };
  for (const auto& c : cases) {
    TspSkinData sd(nullptr);
    platform::TComponent form(nullptr);
    test::FormListener forms({OpenForm{7, "TForm1", &form}});
    sd.LoadFromFile(ini);
    forms.log.clear();
    std::vector<TspSkinChange> told;
    TspSkinDataListening listening = sd.Listen([&](TspSkinChange change) { told.push_back(change); });
    const size_t objects = sd.Content().ObjectList.size(), pictures = sd.Content().ActivePictures.size();
    const TspDataSkinObject* first = sd.Content().ObjectList.empty() ? nullptr : sd.Content().ObjectList.front().get();
    try {
      sd.LoadFromFile(c.file);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const platform::Exception& e) {
      if (!c.named.empty()) {
        EXPECT_NE(e.Message().find(c.named), std::string::npos) << e.Message();
      }
    }
    EXPECT_FALSE(sd.Empty()) << c.name;
    EXPECT_FALSE(sd.ChangeSkinDataProcess()) << c.name;
    EXPECT_EQ(sd.Content().ObjectList.size(), objects) << c.name;
    EXPECT_EQ(sd.Content().ActivePictures.size(), pictures) << c.name;
    EXPECT_EQ(sd.Content().ObjectList.empty() ? nullptr : sd.Content().ObjectList.front().get(), first) << c.name;
    EXPECT_FALSE(sd.Content().Picture.Empty()) << c.name;
    EXPECT_TRUE(forms.log.empty()) << c.name;
    EXPECT_TRUE(told.empty()) << c.name;
    // A good load after it is one change, told before and after.
    sd.LoadFromFile(ini);
    EXPECT_EQ(forms.log, For("7", {kBefore, kChange, kAfter})) << c.name;
    EXPECT_EQ(told, (std::vector<TspSkinChange>{TspSkinChange::scBefore, TspSkinChange::scAfter}))
        << c.name;
  }
}

TEST(SkinDataChange, PropertyBroadcastsAndResourceStrings) {
  platform::TComponent form(nullptr);
  test::FormListener forms({OpenForm{5, "TForm1", &form}});
  auto* sd = new TspSkinData(&form);
  sd->SetSkinnableForm(false);
  sd->SetSkinnableForm(false);  // unchanged: nothing
  sd->SetAeroBlurEnabled(false);
  sd->SetShowLayeredBorders(false);
  auto* strings = new TspResourceStrData(&form);
  sd->SetResourceStrData(strings);
  EXPECT_EQ(forms.log, (std::vector<std::string>{"5:1294", "5:1428", "5:1427", "5:1274"}));
  delete strings;
  EXPECT_EQ(sd->ResourceStrData(), nullptr);

  // While designing or loading from form data, setters only store.
  forms.log.clear();
  sd->BeginLoading();
  sd->SetSkinnableForm(true);
  sd->EndLoading();
  EXPECT_TRUE(forms.log.empty());
}

TEST(SkinDataChange, SystemColoursFollowTheOwningSkin) {
  test::ScratchDir dir;
  const std::string ini = tools::WriteSampleSkin(dir.Path("sample"));
  const auto realHighlight = platform::GetRealSysColor(platform::COLOR_HIGHLIGHT);
  {
    TspSkinData sd(nullptr), other(nullptr);
    sd.SetChangeSystemColors(true);  // no skin yet: nothing installed
    EXPECT_FALSE(platform::SysColorSubstitutionInstalled());
    sd.LoadFromFile(ini);  // the end of the load applies it
    EXPECT_EQ(platform::GetSysColor(platform::COLOR_HIGHLIGHT), 10506272u);
    EXPECT_EQ(platform::GetSysColor(platform::COLOR_WINDOW), platform::GetRealSysColor(platform::COLOR_WINDOW));
    sd.SetSystemColorHooks(spschWindow | spschHighLight);
    EXPECT_EQ(platform::GetSysColor(platform::COLOR_WINDOW), 16777215u);
    // A second skin data cannot take over.
    other.LoadFromFile(ini);
    other.ChangeContent([](TspSkinContent& s) { s.SkinColors.cHighLight = 1; });
    other.SetChangeSystemColors(true);
    EXPECT_EQ(platform::GetSysColor(platform::COLOR_HIGHLIGHT), 10506272u);
    // A skin that names the very system colour it replaces resolves to the real one.
    sd.ChangeContent([](TspSkinContent& s) { s.SkinColors.cHighLight = 0xFF00000D; });
    EXPECT_EQ(platform::GetSysColor(platform::COLOR_HIGHLIGHT), realHighlight);
  }
  // Destroying the owner gives the substitution up.
  EXPECT_FALSE(platform::SysColorSubstitutionInstalled());
  EXPECT_EQ(platform::GetSysColor(platform::COLOR_HIGHLIGHT), realHighlight);
}
