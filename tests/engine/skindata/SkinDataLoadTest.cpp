// Loading and saving whole skins: definition files, compressed files, stored skins.
#include <gtest/gtest.h>

#include <utility>

#include "TestSupport.h"
#include "engine/skindata/CompressedSkin.h"
#include "engine/skindata/SkinData.h"
#include "platform/base/Exception.h"
#include "platform/base/IniFile.h"
#include "tools/skin/SampleSkin.h"

using namespace velvora;
using namespace velvora::engine;
using platform::TMemIniFile;
using platform::TStringList;

namespace {
std::string DefinitionText(TspSkinData& sd) {
  TMemIniFile ini;
  sd.SaveToCustomIniFile(ini);
  TStringList lines;
  ini.GetStrings(lines);
  return lines.Text();
}

void ExpectSamePixels(const TBitmap& a, const TBitmap& b, const std::string& what) {
  ASSERT_EQ(a.Width(), b.Width()) << what;
  ASSERT_EQ(a.Height(), b.Height()) << what;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << what << " at " << x << "," << y;
}
}  // namespace

TEST(SkinDataLoad, DefinitionFileWithPicturesOfSeveralDepths) {
  test::ScratchDir dir;
  const std::string ini = tools::WriteSampleSkin(dir.Path("sample"));
  // One more entry, without a type word.
  TStringList lines;
  lines.LoadFromFile(ini);
  std::string text = lines.Text();
  text.replace(text.find("[SKINOBJECTS]\r\ncount=2"), 22, "[SKINOBJECTS]\r\ncount=3\r\n2=NoType");
  lines.SetText(text);
  lines.SaveToFile(ini);
  TspSkinData sd(nullptr);
  sd.LoadFromFile(ini);
  ASSERT_FALSE(sd.Empty());
  EXPECT_FALSE(sd.ChangeSkinDataProcess());
  EXPECT_EQ(sd.Content().SkinName, "Velvora Sample");
  EXPECT_EQ(sd.Content().Picture.PixelFormat(), platform::TPixelFormat::pf24bit);
  EXPECT_EQ(sd.Content().InActivePicture.PixelFormat(), platform::TPixelFormat::pf8bit);
  EXPECT_EQ(sd.Content().Mask.PixelFormat(), platform::TPixelFormat::pf1bit);
  EXPECT_EQ(sd.Content().RollUpPicture.PixelFormat(), platform::TPixelFormat::pf4bit);
  ASSERT_EQ(sd.Content().ActivePictures.size(), 3u);
  EXPECT_EQ(sd.Content().ActivePictures[1]->PixelFormat(), platform::TPixelFormat::pf32bit);
  EXPECT_EQ(sd.Content().ActivePictures[2]->Width(), 48);  // the JPEG
  EXPECT_EQ(sd.Content().ActivePicturesNames[2], "photo.jpg");

  // FORMINFO corrections: with a mask, an empty mask area becomes the client rectangle and a
  // hit-test point with a zero coordinate takes the corner point.
  EXPECT_EQ(sd.Content().MaskRectArea, sd.Content().ClRect);
  EXPECT_EQ(sd.Content().HitTestLTPoint, sd.Content().LTPoint);
  EXPECT_EQ(sd.Content().HitTestRBPoint, sd.Content().RBPoint);
  EXPECT_EQ(sd.Content().StretchType, TspStretchType::spstHorz);
  EXPECT_EQ(sd.Content().InActiveEffect, TspInActiveEffect::ieDarkness);

  // The entry without a type word creates nothing; lookups are exact.
  ASSERT_EQ(sd.Content().ObjectList.size(), 2u);
  EXPECT_EQ(sd.GetIndex("PowerSwitch"), 0);
  EXPECT_EQ(sd.GetIndex("powerswitch"), -1);
  EXPECT_EQ(sd.GetControlIndex("lamp"), 1);
  // Typed lookups: the record of that kind, else nothing.
  EXPECT_EQ(sd.FindObject<TspDataSkinSwitch>("PowerSwitch"), sd.Content().ObjectList[0].get());
  EXPECT_EQ(sd.FindObject<TspDataUserObject>("PowerSwitch"), nullptr);
  EXPECT_EQ(sd.FindObject<TspDataSkinSwitch>("powerswitch"), nullptr);
  EXPECT_EQ(sd.FindControl<TspDataSkinSwitchControl>("lamp"), sd.Content().CtrlList[1].get());
  EXPECT_EQ(sd.FindControl<TspDataSkinFrameGauge>("lamp"), nullptr);
  EXPECT_EQ(std::as_const(sd).FindControl<TspDataSkinSwitchControl>("PowerSwitch"), nullptr);
  EXPECT_EQ(sd.GetAreaIndex("grip"), 1);
  EXPECT_TRUE(sd.Content().AreaList[1].UseAnchors && sd.Content().AreaList[1].AnchorRight && !sd.Content().AreaList[1].AnchorLeft);
  EXPECT_EQ(sd.Content().HintWindow.FontStyle, platform::fsBold);
  EXPECT_EQ(sd.Content().SkinColors.cHighLight, 10506272u);
}

TEST(SkinDataLoad, CompressedFileRestoresPicturesAndEveryKey) {
  test::ScratchDir dir;
  TspSkinData original(nullptr);
  original.LoadFromFile(tools::WriteSampleSkin(dir.Path("sample")));
  original.SaveToCompressedFile(dir.Path("sample.skn"));

  TspSkinData restored(nullptr);
  restored.LoadFromCompressedFile(dir.Path("sample.skn"));
  ASSERT_FALSE(restored.Empty());
  const std::pair<const TBitmap*, const TBitmap*> whole[] = {
      {&original.Content().Picture, &restored.Content().Picture}, {&original.Content().InActivePicture, &restored.Content().InActivePicture},
      {&original.Content().Mask, &restored.Content().Mask}, {&original.Content().RollUpPicture, &restored.Content().RollUpPicture},
      {&original.Content().RollUpMask, &restored.Content().RollUpMask}};
  for (const auto& [a, b] : whole) {
    ExpectSamePixels(*a, *b, "whole-window picture");
    EXPECT_EQ(a->PixelFormat(), b->PixelFormat());
  }
  ASSERT_EQ(restored.Content().ActivePictures.size(), original.Content().ActivePictures.size());
  for (size_t i = 0; i < original.Content().ActivePictures.size(); ++i)
    ExpectSamePixels(*original.Content().ActivePictures[i], *restored.Content().ActivePictures[i], "list picture");
  EXPECT_EQ(DefinitionText(restored), DefinitionText(original));

  // Written again, the stream is the same, byte for byte.
  restored.SaveToCompressedFile(dir.Path("again.skn"));
  EXPECT_EQ(platform::ReadFileBytes(dir.Path("again.skn")), platform::ReadFileBytes(dir.Path("sample.skn")));
}

TEST(SkinDataLoad, StoreToDiskThenLoadReproducesTheSkin) {
  test::ScratchDir dir;
  TspSkinData original(nullptr);
  original.LoadFromFile(tools::WriteSampleSkin(dir.Path("sample")));
  std::filesystem::create_directories(dir.Path("copy"));
  original.StoreToDisk(dir.Path("copy/skin.ini"));

  // The JPEG picture was stored in BMP format under its JPEG name, and still loads.
  TspSkinData copy(nullptr);
  copy.LoadFromFile(dir.Path("copy/skin.ini"));
  ASSERT_FALSE(copy.Empty());
  EXPECT_EQ(DefinitionText(copy), DefinitionText(original));
  ExpectSamePixels(*original.Content().ActivePictures[2], *copy.Content().ActivePictures[2], "jpeg picture");

  // A picture name that leaves the folder is refused before anything is written.
  original.ChangeContent([](TspSkinContent& s) { s.ActivePicturesNames[0] = "../escaped.bmp"; });
  EXPECT_THROW(original.StoreToDisk(dir.Path("copy/other.ini")), platform::EStreamError);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("escaped.bmp")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("copy/other.ini")));
}

TEST(SkinDataLoad, StoredSkinAndSkinList) {
  test::ScratchDir dir;
  const std::string ini = tools::WriteSampleSkin(dir.Path("sample"));
  platform::TComponent form(nullptr);
  auto* list = new TspCompressedSkinList(&form);
  list->Add().Skin().LoadFromIniFile(ini);
  list->Add().Skin().LoadFromIniFile(ini);
  EXPECT_EQ(list->Items(1).Name(), "spSkin1");
  // The compressed data is a zlib stream at the maximum level.
  const auto& data = list->Items(0).Skin().CompressedStream();
  ASSERT_GE(data.Size(), 2);
  EXPECT_EQ(data.Memory()[0], 0x78);
  EXPECT_EQ(data.Memory()[1], 0xDA);

  auto* sd = new TspSkinData(&form);
  int loads = 0;
  sd->OnLoadData = [&](platform::TObject*) { ++loads; };
  sd->SetSkinIndex(1);  // no list yet: only stored
  EXPECT_EQ(loads, 0);
  sd->SetSkinList(list);
  EXPECT_EQ(loads, 1);
  for (int bad : {-1, 2}) {
    sd->SetSkinIndex(bad);
    EXPECT_EQ(sd->SkinIndex(), 1);
  }
  sd->SetSkinIndex(0);
  EXPECT_EQ(loads, 2);
  sd->SetSkinIndex(0);  // the same value again does nothing
  EXPECT_EQ(loads, 2);

  // A freed list is forgotten by the skin data.
  delete list;
  EXPECT_EQ(sd->SkinList(), nullptr);

  // A definition lacking SKINCONTROLS packs nothing and leaves the stored skin as it was.
  TspCompressedStoredSkin stored(nullptr);
  stored.LoadFromIniFile(ini);
  const auto before = stored.CompressedStream().Bytes();
  TStringList lines;
  lines.LoadFromFile(ini);
  lines.SetText(lines.Text().substr(0, lines.Text().find("[SKINCONTROLS]")));
  lines.SaveToFile(dir.Path("sample/broken.ini"));
  stored.LoadFromIniFile(dir.Path("sample/broken.ini"));
  EXPECT_EQ(stored.CompressedStream().Bytes(), before);

  // An empty stored skin writes no file.
  TspCompressedStoredSkin empty(nullptr);
  empty.SaveToCompressFile(dir.Path("empty.skn"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("empty.skn")));
}
