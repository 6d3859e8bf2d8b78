// Form skin object and control skin records: every key, defaults, reading rules, alpha images.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

#include "TestSupport.h"
#include "engine/skindata/SkinControlRecords.h"
#include "engine/skindata/SkinData.h"
#include "engine/skindata/SkinObjectRecords.h"
#include "engine/skindata/SkinRecordTypes.h"
#include "platform/base/Exception.h"
#include "platform/base/IniFile.h"
#include "tools/skin/SampleSkin.h"

using namespace velvora;
using namespace velvora::engine;
using platform::TMemIniFile;
using platform::TStringList;

namespace {
// The eighteen type words that the catalogue skin must contain in its form object list; the test
// compares them sorted, so their order here does not matter, and the default test builds one
// record from each.
const std::vector<std::string> kObjectWords = {
    "button", "stdbutton", "mainmenubarbutton", "captionmenubutton", "captiontab", "caption",
    "menuitem", "mainmenuitem", "mainmenubaritem", "trackbar", "gauge", "framegauge",
    "frameregulator", "label", "bitlabel", "animate", "switch", "userobject"};
// The thirty-three type words of control records; some words also appear among the object words
// because objects and controls are made by separate factories with separate record types.
const std::vector<std::string> kControlWords = {
    "slider", "bevel", "panel", "expanel", "menubutton", "button", "checkradio", "gauge",
    "splitter", "trackbar", "label", "stdlabel", "bitlabel", "frameregulator", "framegauge",
    "animate", "updown", "switch", "grid", "tab", "mainmenubar", "controlbar", "memo", "edit",
    "checklistbox", "listbox", "combobox", "scrollbar", "spinedit", "scrollbox", "treeview",
    "listview", "richedit"};

// Turns raw text into an in-memory ini file by way of a string list, so a test can feed a record
// any section text without touching the disk.
TMemIniFile Ini(const std::string& text) {
  TStringList lines;
  lines.SetText(text);
  TMemIniFile f;
  f.SetStrings(lines);
  return f;
}

// name=value lines of one section, in file order.
std::vector<std::string> SectionLines(const TMemIniFile& f, const std::string& section) {
  // ReadSection gives the keys in file order, and each value is read back as a string with an
  // empty default, so two files compare equal only if their keys and order match.
  TStringList keys;
  f.ReadSection(section, keys);
  std::vector<std::string> out;
  for (const std::string& k : keys) out.push_back(k + "=" + f.ReadString(section, k, ""));
  return out;
}

// Saves one record into a fresh ini and keeps only the section named by its IDName, so the
// record's whole output can be compared as one vector.
template <typename Record>
std::vector<std::string> Written(const Record& r) {
  TMemIniFile out;
  r.SaveToFile(out);
  return SectionLines(out, r.IDName);
}

// The type words of a record list, sorted.
std::vector<std::string> Words(const auto& list) {
  // Works for the object list and the control list alike, since both hold pointers to records with
  // TypeWord; sorting makes the result independent of load order.
  std::vector<std::string> out;
  for (const auto& r : list) out.push_back(r->TypeWord());
  std::sort(out.begin(), out.end());
  return out;
}

// Takes the vector by value so that the constant word lists stay as written.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}
}  // namespace

// One record of every type, every key set to a value other than its default: read from a
// definition file, written, packed into a compressed file, read again and written again, every
// section stays what the catalogue says.
TEST(SkinRecords, EveryKeyOfEveryTypeSurvivesFileAndCompressedRoundTrips) {
  test::ScratchDir dir;
  TspSkinData sd(nullptr);
  // Each skin data in this test is put in build mode before it loads, so all three comparisons run
  // on skins loaded that way.
  sd.SetBuildMode(true);
  sd.LoadFromFile(tools::WriteCatalogueSkin(dir.Path("catalogue")));
  ASSERT_FALSE(sd.Empty());
  EXPECT_EQ(Words(sd.Content().ObjectList), Sorted(kObjectWords));
  EXPECT_EQ(Words(sd.Content().CtrlList), Sorted(kControlWords));

  // Only the sections named in the expected catalogue text are compared; any other section the
  // skin writes is not checked here.
  const TMemIniFile expected = Ini(tools::CatalogueRecords());
  auto check = [&](TspSkinData& skin, const char* what) {
    TMemIniFile out;
    skin.SaveToCustomIniFile(out);
    TStringList sections;
    expected.ReadSections(sections);
    for (const std::string& s : sections)
      EXPECT_EQ(SectionLines(out, s), SectionLines(expected, s)) << what << ": [" << s << "]";
  };
  check(sd, "definition file");

  // The same skin is packed into a compressed file and loaded into a second skin data, whose
  // output must still match the catalogue section for section.
  sd.SaveToCompressedFile(dir.Path("catalogue.skn"));
  TspSkinData packed(nullptr);
  packed.SetBuildMode(true);
  packed.LoadFromCompressedFile(dir.Path("catalogue.skn"));
  ASSERT_FALSE(packed.Empty());
  EXPECT_EQ(Words(packed.Content().CtrlList), Sorted(kControlWords));  // checklistbox stays checklistbox, memo memo
  check(packed, "compressed file");

  // The compressed copy is written back as a definition file and loaded a third time, closing the
  // loop from file to package and back to file.
  packed.SaveToFile(dir.Path("catalogue/again.ini"));
  TspSkinData again(nullptr);
  again.SetBuildMode(true);
  again.LoadFromFile(dir.Path("catalogue/again.ini"));
  check(again, "definition written back");
}

// With every key missing, a record reads the values it was constructed with, and those are the
// kind's plain default (zero, -1 for indices, empty, the first word) unless listed here.
TEST(SkinRecords, MissingKeysGiveTheDefaults) {
  // Keys are either plain or qualified as "word:key"; the qualified form wins, so stdlabel's
  // activefontcolor must read 16711680 while that key in any other record must read a plain value.
  const std::map<std::string, std::string> special = {
      {"glowlayeralphablendvalue", "255"}, {"animateinterval", "25"},     {"glowsize", "3"},
      {"transparentcolor", "16711935"},   {"framescount", "1"},          {"timerinterval", "50"},
      {"vscrollbarname", "vscrollbar"},   {"hscrollbarname", "hscrollbar"},
      {"bothhscrollbarname", "bothhscrollbar"}, {"itemoffset1", "3"},   {"itemoffset2", "3"},
      {"stdlabel:activefontcolor", "16711680"}, {"animate:countframes", "1"},
      {"captionmenubutton:leftoffset", "10"}, {"captionmenubutton:rightoffset", "10"},
      {"captiontab:leftoffset", "10"},      {"captiontab:rightoffset", "10"}};
  // The accepted plain defaults for any key without a specific expectation: zero, empty, zero
  // rectangles and points, or the first word of an enumeration.
  const std::set<std::string> plain = {"0", "", "0,0,0,0", "0,0", "mkdefault", "stfull", "tacenter",
                                       "cmdefault", "fphorizontal", "rkround", "gkhorizontal"};
  const TMemIniFile empty;
  auto checkLines = [&](const std::string& word, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      // The line is split at its first '=', so a value that itself holds '=' stays whole.
      const std::string key = line.substr(0, line.find('=')), value = line.substr(line.find('=') + 1);
      std::string want;
      if (special.count(word + ":" + key)) want = special.at(word + ":" + key);
      else if (special.count(key)) want = special.at(key);
      else if (key.ends_with("fontname")) want = "Tahoma";
      else if (key.ends_with("fontheight")) want = "13";
      else if (key.ends_with("pictureindex") || key == "cursorindex" || key == "groupindex") want = "-1";
      // With no specific expectation, any plain value passes; otherwise the value must match
      // exactly, and the line is reported with its record word.
      if (want.empty() ? !plain.count(value) : value != want) ADD_FAILURE() << word << ": " << line;
    }
  };
  for (const std::string& word : kObjectWords) {
    // A record read from an empty file must write the same lines as a freshly constructed one, so
    // LoadFromFile keeps the construction value for each missing key.
    auto read = CreateSkinObjectRecord(word, "r");
    read->LoadFromFile(empty);
    EXPECT_EQ(Written(*read), Written(*CreateSkinObjectRecord(word, "r"))) << word;
    checkLines(word, Written(*read));
  }
  for (const std::string& word : kControlWords) {
    auto read = CreateSkinControlRecord(word, "r");
    read->LoadFromFile(empty);
    EXPECT_EQ(Written(*read), Written(*CreateSkinControlRecord(word, "r"))) << word;
    checkLines(word, Written(*read));
  }
}

TEST(SkinRecords, ReadingRules) {
  auto object = [](const std::string& word, const std::string& keys) {
    auto r = CreateSkinObjectRecord(word, "r");
    r->LoadFromFile(Ini("[r]\n" + keys));
    return r;
  };
  auto control = [](const std::string& word, const std::string& keys) {
    auto r = CreateSkinControlRecord(word, "r");
    r->LoadFromFile(Ini("[r]\n" + keys));
    return r;
  };

  // Restore hints of caption buttons and animations.
  struct HintCase {
    const char* word;
    const char* keys;
    const char* restoreHint;
  };
  // The restore hint follows the hint and the command together: "Maximize" with cmmaximize gives
  // "Restore", a lower-case hint or a hint that does not fit its command gives nothing, and an
  // explicit restorehint overrides both.
  const HintCase hints[] = {
      {"stdbutton", "hint=Maximize\ncommand=cmmaximize\n", "Restore"},
      {"stdbutton", "hint=maximize\ncommand=cmmaximize\n", ""},
      {"stdbutton", "hint=Minimize\ncommand=cmminimize\n", "Restore"},
      {"stdbutton", "hint=Maximize\ncommand=cmminimize\n", ""},
      {"mainmenubarbutton", "hint=Roll Up\ncommand=cmrollup\n", "Restore"},
      {"stdbutton", "hint=RollUp\ncommand=cmrollup\n", "Restore"},
      {"stdbutton", "hint=Maximize\ncommand=cmmaximize\nrestorehint=Back\n", "Back"},
      {"animate", "hint=Minimize\ncommand=cmminimize\n", "Restore"},
  };
  for (const auto& c : hints) {
    auto r = object(c.word, c.keys);
    const std::string got = c.word == std::string("animate") ? dynamic_cast<TspDataSkinAnimate&>(*r).RestoreHint
                                                             : dynamic_cast<TspDataSkinStdButton&>(*r).RestoreHint;
    EXPECT_EQ(got, c.restoreHint) << c.word << " " << c.keys;
  }

  // Command words: a missing key reads as cmDefault, while a word with the wrong case or an
  // unknown word reads as cmMinimizeToTray, the same as the exact cmminimizetotray.
  const std::pair<const char*, TStdCommand> commands[] = {
      {"command=cmMinimize\n", TStdCommand::cmMinimizeToTray}, {"command=cmfoo\n", TStdCommand::cmMinimizeToTray},
      {"command=cmsysmenu\n", TStdCommand::cmSysMenu},        {"", TStdCommand::cmDefault},
      {"command=cmminimizetotray\n", TStdCommand::cmMinimizeToTray}};
  for (const auto& [keys, want] : commands)
    EXPECT_EQ(dynamic_cast<TspDataSkinStdButton&>(*object("stdbutton", keys)).Command, want) << keys;

  // Regulator kinds, read the same way by the object and the control record: missing gives
  // rkRound, and an unknown or wrongly cased word gives rkVertical.
  const std::pair<const char*, TRegulatorKind> kinds[] = {
      {"kind=rkvertical\n", TRegulatorKind::rkVertical}, {"kind=rkfoo\n", TRegulatorKind::rkVertical},
      {"", TRegulatorKind::rkRound}, {"kind=rkhorizontal\n", TRegulatorKind::rkHorizontal},
      {"kind=RKHorizontal\n", TRegulatorKind::rkVertical}};
  for (const auto& [keys, want] : kinds) {
    EXPECT_EQ(dynamic_cast<TspDataSkinFrameRegulatorObject&>(*object("frameregulator", keys)).Kind, want) << keys;
    EXPECT_EQ(dynamic_cast<TspDataSkinFrameRegulator&>(*control("frameregulator", keys)).Kind, want) << keys;
  }
  // For gauges, the mixed-case "gkHorizontal" reads as gkVertical, while a missing key gives
  // gkHorizontal.
  EXPECT_EQ(dynamic_cast<TspDataSkinGauge&>(*object("gauge", "kind=gkHorizontal\n")).Kind, TGaugeKind::gkVertical);
  EXPECT_EQ(dynamic_cast<TspDataSkinGauge&>(*object("gauge", "")).Kind, TGaugeKind::gkHorizontal);

  // Frame counts of frame controls are at least one; other counts are kept as given.
  const std::pair<const char*, int32_t> frames[] = {
      {"framescount=0\n", 1}, {"framescount=-3\n", 1}, {"framescount=5\n", 5}, {"", 1}, {"framescount=x\n", 1}};
  // For the four frame controls, zero, negative, missing or non-numeric counts all read as one;
  // the animate object's CountFrames below keeps -4 unchanged.
  for (const char* word : {"framegauge", "animate", "switch", "frameregulator"})
    for (const auto& [keys, want] : frames)
      EXPECT_EQ(dynamic_cast<TspDataSkinFrameControl&>(*control(word, keys)).FramesCount, want) << word << keys;
  EXPECT_EQ(dynamic_cast<TspDataSkinAnimate&>(*object("animate", "countframes=-4\n")).CountFrames, -4);

  // Morphing is forced off only for bit labels and animations.
  for (const char* word : {"bitlabel", "animate"}) EXPECT_FALSE(object(word, "morphing=1\n")->Morphing) << word;
  EXPECT_TRUE(object("switch", "morphing=1\n")->Morphing);

  // A symbol list whose count promises more lines than the section holds reads what is there.
  const auto bitLabel = object("bitlabel", "symbolslinecount=2000000000\nsymbolsline0=0123\nsymbolwidth=-7\n");
  const auto& bits = dynamic_cast<const TspDataSkinBitLabel&>(*bitLabel);
  ASSERT_GE(bits.Symbols.Count(), 1);
  EXPECT_LE(bits.Symbols.Count(), 3);  // no more lines than the section has keys
  EXPECT_EQ(bits.Symbols[0], "0123");
  EXPECT_EQ(bits.SymbolWidth, -7);
  // The transparent colour was not given, so it reads as the bit label's construction value.
  EXPECT_EQ(bits.TransparentColor, 0xFF00FFu);
  // A negative line count reads as no symbol lines at all.
  EXPECT_EQ(dynamic_cast<TspDataSkinBitLabelControl&>(*control("bitlabel", "symbolslinecount=-2\n")).Symbols.Count(), 0);

  // Type words compare exactly; a bad rectangle reads as the empty one.
  EXPECT_EQ(CreateSkinControlRecord("Button", "r"), nullptr);
  EXPECT_EQ(CreateSkinObjectRecord("StdButton", "r"), nullptr);
  // Fewer than four numbers give the empty rectangle; characters that are not digits, the minus
  // sign included, are skipped, so "-1,2,x3,4" reads as 1,2,3,4.
  EXPECT_EQ(dynamic_cast<TspDataSkinListBox&>(*control("listbox", "itemrect=1,2\n")).SItemRect, TRect{});
  EXPECT_EQ(dynamic_cast<TspDataSkinListBox&>(*control("listbox", "itemrect=-1,2,x3,4\n")).SItemRect,
            (TRect{1, 2, 3, 4}));
}

TEST(SkinRecords, GlobalChangeFontReachesTheRecordsWithFonts) {
  test::ScratchDir dir;
  TspSkinData sd(nullptr);
  sd.SetBuildMode(true);
  sd.LoadFromFile(tools::WriteCatalogueSkin(dir.Path("catalogue")));
  ASSERT_FALSE(sd.Empty());
  TMemIniFile before;
  sd.SaveToCustomIniFile(before);
  // Every font name becomes "Changed" and every font height grows by two in the listed sections,
  // so a height of 13 becomes 15.
  sd.GlobalChangeFont("Changed", 2);
  TMemIniFile after;
  sd.SaveToCustomIniFile(after);

  // Sections of records that take the change, "o" for form objects and "c" for controls; font keys
  // in every other section must stay as they were.
  const std::set<std::string> changed = {
      "ocaptionmenubutton", "ocaptiontab", "olabel", "omenuitem", "omainmenubaritem", "ocaption",
      "ctreeview", "clistview", "crichedit", "ctab", "cgrid", "ccombobox", "clistbox", "cchecklistbox",
      "cspinedit", "cedit", "cmemo", "cstdlabel", "clabel", "cgauge", "cbutton", "cmenubutton",
      "ccheckradio", "cpanel", "cexpanel"};
  TStringList sections;
  before.ReadSections(sections);
  for (const std::string& s : sections) {
    // These three sections are skipped; the hint window is checked through the content right after
    // the loop.
    if (s == "HINTWINDOW" || s == "VERSION" || s == "PICTURES") continue;
    TStringList keys;
    before.ReadSection(s, keys);
    for (const std::string& k : keys) {
      const bool isName = k.ends_with("fontname"), isHeight = k.ends_with("fontheight");
      if (!isName && !isHeight) continue;
      const bool should = changed.count(s) > 0;
      const std::string want = !should ? before.ReadString(s, k, "")
                               : isName ? "Changed"
                                        : std::to_string(before.ReadInteger(s, k, 0) + 2);
      EXPECT_EQ(after.ReadString(s, k, ""), want) << s << ": " << k;
    }
  }
  EXPECT_EQ(sd.Content().HintWindow.FontName, "Changed");

  // Heights from a skin are outside input: a correction never overflows them.
  sd.ChangeContent([](TspSkinContent& s) { s.HintWindow.FontHeight = INT32_MAX; });
  sd.GlobalChangeFont("Changed", 5);
  EXPECT_EQ(sd.Content().HintWindow.FontHeight, INT32_MAX);
}

namespace {
// Picture 0: 8x4, each pixel its own colour. 1: 8x4 mask, grey levels. 2: a 2x2 white mask.
void AddPictures(TspSkinData& sd) {
  // The pixel at (x,y) has red 16x, green 32y, blue 7 and full alpha, so (3,2) has red 48 and
  // green 64.
  auto picture = std::make_unique<TBitmap>(8, 4, platform::TPixelFormat::pf24bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) picture->SetPixel(x, y, 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 32) << 8 | 7);
  auto mask = std::make_unique<TBitmap>(8, 4, platform::TPixelFormat::pf24bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) mask->SetPixel(x, y, 0xFF000000u | uint32_t(x * 10) << 16 | uint32_t(y * 20) << 8 | 1);
  auto small = std::make_unique<TBitmap>(2, 2, platform::TPixelFormat::pf24bit);
  // All white: any alpha taken from this mask is 255.
  small->Fill(0xFFFFFFFF);
  // The skin data starts with no pictures, so these three land at indices 0, 1 and 2.
  sd.ChangeContent([&](TspSkinContent& s) {
    s.ActivePictures.push_back(std::move(picture));
    s.ActivePictures.push_back(std::move(mask));
    s.ActivePictures.push_back(std::move(small));
  });
}

// "WxH" then, per row, the alpha bytes; "none" for no image.
std::string Describe(const TspAlphaImage* image, const TBitmap* picture = nullptr, TPoint origin = {}) {
  // Alpha is the top byte of each pixel; a picture and origin make Describe also check each colour
  // against the picture, and leaving them out skips that check.
  if (!image) return "none";
  std::string out = std::to_string(image->Width()) + "x" + std::to_string(image->Height());
  for (int y = 0; y < image->Height(); ++y) {
    out += " |";
    for (int x = 0; x < image->Width(); ++x) {
      out += " " + std::to_string(image->Pixel(x, y) >> 24);
      if (picture && (image->Pixel(x, y) & 0xFFFFFF) != (picture->Pixel(origin.X + x, origin.Y + y) & 0xFFFFFF))
        out += "!";  // colour not copied from the picture
    }
  }
  return out;
}
}  // namespace

TEST(SkinRecords, AlphaImagesOfButtonsAndTheLayerFrame) {
  TspSkinData sd(nullptr);
  AddPictures(sd);
  const TBitmap* picture = sd.Content().ActivePictures[0].get();
  // Shared setup for both records; the active rectangle is cut to the 8x4 picture, so it becomes
  // 2x2 starting at (6,2).
  auto setUp = [](TspDataSkinButton& b) {
    b.ActivePictureIndex = 0;
    b.SkinRect = {1, 1, 3, 2};
    b.ActiveSkinRect = {6, 2, 20, 30};  // runs past the picture: cut at its edges
    b.DownRect = {0, 0, 4, 4};
    b.InActiveSkinRect = {10, 10, 12, 12};  // wholly outside
    b.AlphaMaskPictureIndex = -1;
    b.AlphaMaskActivePictureIndex = 2;  // smaller than the states it masks
    b.AlphaMaskInActivePictureIndex = 1;
  };
  TspDataSkinStdButton button("b");
  setUp(button);
  button.RestoreRect = {0, 0, 2, 1};
  button.AlphaMaskPictureIndex = 9;  // no such picture: as if there were no mask
  TspDataSkinCaptionTab tab("t");
  setUp(tab);

  // Outside a full-border skin only caption menu buttons and tabs have alpha images.
  button.InitAlphaImages(sd);
  EXPECT_EQ(Describe(button.AlphaNormalImage()), "none");
  EXPECT_EQ(Describe(button.AlphaRestoreNormalImage()), "none");
  tab.InitAlphaImages(sd);
  EXPECT_EQ(Describe(tab.AlphaNormalImage(), picture, {1, 1}), "2x1 | 0 3");  // inactive mask, from its (0,0)
  // The tab's down image is 4x4 with full alpha everywhere, so the small active mask does not
  // limit it.
  EXPECT_EQ(Describe(tab.AlphaDownImage(), picture), "4x4 | 255 255 255 255 | 255 255 255 255 | 255 255 255 255 | 255 255 255 255");
  EXPECT_EQ(Describe(tab.AlphaInActiveImage()), "none");

  // Turning on the full border with a valid picture index lets the standard button build its
  // images as well.
  sd.ChangeContent([](TspSkinContent& s) {
    s.LayerFrame.PictureIndex = 0;
    s.LayerFrame.FullBorder = true;
  });
  button.InitAlphaImages(sd);
  EXPECT_EQ(Describe(button.AlphaNormalImage(), picture, {1, 1}), "2x1 | 255 255");
  EXPECT_TRUE(button.AlphaNormalImage()->AlphaBlend());  // marked even without a mask
  EXPECT_EQ(Describe(button.AlphaActiveImage(), picture, {6, 2}), "2x2 | 255 255 | 255 255");
  // The 2x2 white mask covers only the top-left of the 4x4 down rectangle; outside the mask the
  // alpha is zero.
  EXPECT_EQ(Describe(button.AlphaDownImage(), picture), "4x4 | 255 255 0 0 | 255 255 0 0 | 0 0 0 0 | 0 0 0 0");
  EXPECT_EQ(Describe(button.AlphaInActiveImage()), "none");
  EXPECT_EQ(Describe(button.AlphaRestoreNormalImage(), picture), "2x1 | 255 255");
  EXPECT_EQ(Describe(button.AlphaRestoreActiveImage()), "none");  // empty rectangle

  // The mask's mean of red, green and blue, fraction dropped: (10x + 20y + 1) / 3.
  button.InActiveSkinRect = {0, 0, 3, 2};
  button.InitAlphaImages(sd);
  EXPECT_EQ(Describe(button.AlphaInActiveImage(), picture), "3x2 | 0 3 7 | 7 10 13");

  // There is no picture at index 5, so no normal image is built.
  button.ActivePictureIndex = 5;
  button.InitAlphaImages(sd);
  EXPECT_EQ(Describe(button.AlphaNormalImage()), "none");
  // With the full border turned off again, the images are no longer built.
  sd.ChangeContent([](TspSkinContent& s) { s.LayerFrame.FullBorder = false; });
  button.ActivePictureIndex = 0;
  button.InitAlphaImages(sd);
  EXPECT_EQ(Describe(button.AlphaActiveImage()), "none");

  // The layer frame: the whole picture with the alpha of its mask; pairs with a bad index or a
  // smaller mask; a change of the skin builds them again.
  sd.ChangeContent([](TspSkinContent& s) {
    s.LayerFrame.MaskPictureIndex = 1;
    s.LayerFrame.InActivePictureIndex = 0;
    s.LayerFrame.InActiveMaskPictureIndex = 2;
  });
  // ChangeContent builds the layer frame's source bitmaps, and they are 32-bit.
  ASSERT_NE(sd.Content().LayerFrame.SourceBitmap(), nullptr);
  EXPECT_EQ(sd.Content().LayerFrame.SourceBitmap()->Picture().PixelFormat(), platform::TPixelFormat::pf32bit);
  // Drawn with per-pixel alpha only where some alpha lies between 0 and 255.
  EXPECT_TRUE(sd.Content().LayerFrame.SourceBitmap()->AlphaBlend());
  EXPECT_FALSE(sd.Content().LayerFrame.SourceInActiveBitmap()->AlphaBlend());
  // Each alpha is the mean of the grey mask at that pixel, so the corner (7,3) gives (70+60+1)/3,
  // which is 43, and the colour comes from the picture.
  EXPECT_EQ(Describe(sd.Content().LayerFrame.SourceBitmap(), picture),
            "8x4 | 0 3 7 10 13 17 20 23 | 7 10 13 17 20 23 27 30 | 13 17 20 23 27 30 33 37 | 20 23 27 30 33 37 40 43");
  // The inactive frame uses the 2x2 white mask: alpha is 255 inside it and 0 elsewhere, so no
  // pixel lies between the two and it is not drawn with per-pixel alpha.
  EXPECT_EQ(Describe(sd.Content().LayerFrame.SourceInActiveBitmap()),
            "8x4 | 255 255 0 0 0 0 0 0 | 255 255 0 0 0 0 0 0 | 0 0 0 0 0 0 0 0 | 0 0 0 0 0 0 0 0");
  // There is no picture at index 3, so after this change the frame has no source bitmap.
  sd.ChangeContent([](TspSkinContent& s) { s.LayerFrame.MaskPictureIndex = 3; });
  EXPECT_EQ(sd.Content().LayerFrame.SourceBitmap(), nullptr);
  // ClearObjects also drops the inactive source bitmap.
  sd.ClearObjects();
  EXPECT_EQ(sd.Content().LayerFrame.SourceInActiveBitmap(), nullptr);
}
