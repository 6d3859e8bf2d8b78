// How single values of a skin definition read, and the smaller pieces of skin data.
#include <gtest/gtest.h>

#include "engine/skindata/ResourceStrings.h"
#include "engine/skindata/SkinColors.h"
#include "engine/skindata/SkinIniValues.h"
#include "engine/skindata/SkinRecordTypes.h"
#include "engine/skindata/spzlibcompress.h"
#include "platform/base/Exception.h"

using namespace velvora;
using namespace velvora::engine;
using platform::TMemIniFile;

namespace {
// Builds an in-memory INI file from text by splitting it into lines.
TMemIniFile Ini(const std::string& text) {
  platform::TStringList lines;
  lines.SetText(text);
  TMemIniFile f;
  f.SetStrings(lines);
  return f;
}
}  // namespace

TEST(ValueSyntax, ReadingRules) {
  const TMemIniFile f = Ini(
      "[s]\nrect=10,-5,30,40\npoint=-5,3\nmk1=mkGradient\nmk2=mkpush\nfs1=fsbold,fsitalic\n"
      "fs2=xfsboldx\nfs3=FSBOLD\nie1=nothing\nst1=nothing\nst2=stvert\nal1=taleftjustify\n"
      "al2=whatever\nb1=1\nb2=2\nb3=yes\nshort=1,2,3\nempty=\nwide=1,2,2147483648,4\n"
      "edge=0,0,2147483647,-5\nwide2=0,0,0,-2147483648\nint1=2147483648\nint2=-2147483649\nint3=\nint4=12x\n");
  // The minus sign of a rectangle or point field is dropped, so -5 reads as 5.
  EXPECT_EQ(ReadRect(f, "s", "rect"), (TRect{10, 5, 30, 40}));
  EXPECT_EQ(ReadPoint(f, "s", "point"), (TPoint{5, 3}));
  EXPECT_EQ(ReadRect(f, "s", "missing"), TRect{});
  EXPECT_EQ(ReadMorphKind(f, "s", "mk1"), TMorphKind::mkDefault);
  EXPECT_EQ(ReadMorphKind(f, "s", "mk2"), TMorphKind::mkPush);
  // Font styles are found as case-sensitive substrings: xfsboldx still contains fsbold, FSBOLD
  // matches nothing, and a comma list may name several styles.
  EXPECT_EQ(ReadFontStyles(f, "s", "fs1"), platform::fsBold | platform::fsItalic);
  EXPECT_EQ(ReadFontStyles(f, "s", "fs2"), platform::fsBold);
  EXPECT_EQ(ReadFontStyles(f, "s", "fs3"), 0);
  // A value that is present but unknown gives a different result from a missing key: nothing reads
  // as ieGrayScale, a missing key as ieBrightness; stretch types and alignments below follow the
  // same pattern.
  EXPECT_EQ(ReadInActiveEffect(f, "s", "ie1"), TspInActiveEffect::ieGrayScale);
  EXPECT_EQ(ReadInActiveEffect(f, "s", "missing"), TspInActiveEffect::ieBrightness);
  EXPECT_EQ(ReadStretchType(f, "s", "st1"), TspStretchType::spstHorz);
  EXPECT_EQ(ReadStretchType(f, "s", "st2"), TspStretchType::spstVert);
  EXPECT_EQ(ReadStretchType(f, "s", "missing"), TspStretchType::spstFull);
  EXPECT_EQ(ReadAlignment(f, "s", "al1"), platform::TAlignment::taLeftJustify);
  EXPECT_EQ(ReadAlignment(f, "s", "al2"), platform::TAlignment::taRightJustify);
  EXPECT_EQ(ReadAlignment(f, "s", "missing"), platform::TAlignment::taCenter);
  // Only the value 1 counts as true; 2 and yes both read false.
  EXPECT_TRUE(ReadBoolean(f, "s", "b1"));
  EXPECT_FALSE(ReadBoolean(f, "s", "b2"));
  EXPECT_FALSE(ReadBoolean(f, "s", "b3"));
  // A value that is not an integer, or lies beyond 32 bits, gives the default; for rectangles
  // and points a single such field makes the whole value the default.
  EXPECT_EQ(ReadRect(f, "s", "short"), TRect{});
  EXPECT_EQ(ReadPoint(f, "s", "empty"), TPoint{});
  // wide fails because 2147483648 is one past the largest 32-bit int, while edge holds exactly
  // 2147483647 and is kept.
  EXPECT_EQ(ReadRect(f, "s", "wide"), TRect{});
  EXPECT_EQ(ReadRect(f, "s", "edge"), (TRect{0, 0, 2147483647, 5}));
  EXPECT_EQ(ReadRect(f, "s", "wide2"), TRect{});  // -2147483648 reads as 2147483648
  // The plain integer reader falls back the same way on overflow in either direction, on an empty
  // value and on characters trailing the digits.
  for (const char* key : {"int1", "int2", "int3", "int4"}) EXPECT_EQ(f.ReadInteger("s", key, -7), -7) << key;
}

TEST(ValueSyntax, ListsRoundTripAndHugeCountsStopAtTheKeysPresent) {
  TMemIniFile f;
  platform::TStringList lines{"first", "", "third=x"};
  // The list holds an empty line and a line containing '=' so both writers are shown to keep them.
  WriteLineStrings(f, "s", "text", lines);
  WriteIndexedStrings(f, "t", "names", lines);
  platform::TStringList back;
  ReadLineStrings(f, "s", "text", back);
  EXPECT_EQ(back, lines);
  ReadIndexedStrings(f, "t", "names", back);
  EXPECT_EQ(back, lines);

  // The section has two keys, namescount and 0, so a count of two billion yields only two entries.
  const TMemIniFile hostile = Ini("[s]\nnamescount=2000000000\n0=a\n");
  ReadIndexedStrings(hostile, "s", "names", back);
  EXPECT_EQ(back.Count(), 2);  // no more entries than the section has keys
  const TMemIniFile negative = Ini("[s]\nnamescount=-4\n");
  // A negative count leaves the list empty, and back loses the two entries the previous read left
  // in it.
  ReadIndexedStrings(negative, "s", "names", back);
  EXPECT_EQ(back.Count(), 0);
}

TEST(ValueSyntax, AreaEntries) {
  struct Case {
    std::string entry;
    std::string name;
    TRect rect;
    std::array<bool, 5> flags;
  };
  // An entry is a name, a colon, four rectangle fields, then optionally a semicolon and anchor
  // flags; two flags leave all five false, five set UseAnchors and the four sides in order, and
  // the name may hold a colon since the rectangle follows the last one.
  const Case cases[] = {
      {"a:1,2,3,4;1,1", "a", {1, 2, 3, 4}, {false, false, false, false, false}},
      {"a:1,2,3,4;1,0,1,0,1", "a", {1, 2, 3, 4}, {true, false, true, false, true}},
      {"a:b:1,2,3,4", "a:b", {1, 2, 3, 4}, {false, false, false, false, false}},
      {"c:5,6,7,8;0,1,0,1,0", "c", {5, 6, 7, 8}, {false, true, false, true, false}},
  };
  for (const auto& c : cases) {
    const TspDataSkinArea a = ParseAreaEntry(c.entry);
    EXPECT_EQ(a.IDName, c.name) << c.entry;
    EXPECT_EQ(a.AreaRect, c.rect) << c.entry;
    const std::array<bool, 5> flags = {a.UseAnchors, a.AnchorLeft, a.AnchorTop, a.AnchorRight, a.AnchorBottom};
    EXPECT_EQ(flags, c.flags) << c.entry;
  }
  TspDataSkinArea area{"client", {10, 20, 30, 40}, true, false, true, false, true};
  // Every flag is written as 0 or 1, so the text parses back to the same area.
  EXPECT_EQ(FormatAreaEntry(area), "client:10,20,30,40;1,0,1,0,1");
}

TEST(ValueSyntax, RecordsWriteWhatTheyRead) {
  const TMemIniFile f = Ini(
      "[Knob]\nhint=Volume\nrollup=1\nactivepictureindex=3\nskinrect=1,2,3,4\nmorphing=1\n"
      "morphkind=mkpush\nglowlayeralphablendvalue=100\n[User]\nhint=ignored\nskinrect=5,6,7,8\n"
      "cursorindex=4\n[meter]\npictureindex=2\nframescount=6\nframesplacement=fpsideways\n");
  // Record kinds are looked up by lowercase name; the section name given is where LoadFromFile
  // reads and SaveToFile writes.
  auto knob = CreateSkinObjectRecord("switch", "Knob");
  auto user = CreateSkinObjectRecord("userobject", "User");
  auto meter = CreateSkinControlRecord("framegauge", "meter");
  ASSERT_TRUE(knob && user && meter);
  // The capitalised kind name finds nothing, so the lookup is case-sensitive.
  EXPECT_EQ(CreateSkinObjectRecord("Switch", "x"), nullptr);
  knob->LoadFromFile(f);
  user->LoadFromFile(f);
  meter->LoadFromFile(f);
  EXPECT_EQ(knob->Hint, "Volume");
  EXPECT_EQ(knob->MorphKind, TMorphKind::mkPush);
  EXPECT_EQ(knob->GlowLayerAlphaBlendValue, 100);
  EXPECT_EQ(user->Hint, "");  // a user object reads three keys only
  EXPECT_EQ(user->CursorIndex, 4);
  // fpsideways is not a known placement, so the reader falls back to fpVertical.
  EXPECT_EQ(static_cast<TspDataSkinFrameControl&>(*meter).FramesPlacement, TFramesPlacement::fpVertical);

  TMemIniFile out;
  // All three write into one file, their sections in the order of these calls.
  knob->SaveToFile(out);
  user->SaveToFile(out);
  meter->SaveToFile(out);
  platform::TStringList text;
  out.GetStrings(text);
  // Each record writes every key it knows, filling keys the file lacked with defaults (-1 for
  // picture and cursor indices, 0,0,0,0 for rectangles); lines end in CRLF and a blank line closes
  // each section.
  EXPECT_EQ(text.Text(),
            "[Knob]\r\nhint=Volume\r\nrollup=1\r\nactivepictureindex=3\r\nactivemaskpictureindex=-1\r\n"
            "skinrectinapicture=0\r\ncursorindex=-1\r\nskinrect=1,2,3,4\r\nactiveskinrect=0,0,0,0\r\n"
            "inactiveskinrect=0,0,0,0\r\nmorphing=1\r\nmorphkind=mkpush\r\nglowlayerpictureindex=-1\r\n"
            "glowlayermaskpictureindex=-1\r\nglowlayeroffsetx=0\r\nglowlayeroffsety=0\r\n"
            "glowlayeralphablendvalue=100\r\n\r\n"
            "[User]\r\nrollup=0\r\nskinrect=5,6,7,8\r\ncursorindex=4\r\n\r\n"
            "[meter]\r\npictureindex=2\r\nmaskpictureindex=-1\r\ncursorindex=-1\r\nskinrect=0,0,0,0\r\n"
            "framescount=6\r\nframesplacement=fpvertical\r\n\r\n");
}

TEST(ResourceStrings, LookupRules) {
  TspResourceStrData strings(nullptr);
  // A fresh table holds the 136 built-in strings; lookups ignore case, and an unknown name gives
  // the empty string.
  EXPECT_EQ(strings.ResStrings().Count(), 136);
  EXPECT_EQ(strings.GetResStr("mi_closecaption"), "&Close");
  EXPECT_EQ(strings.GetResStr("MSG_BTN_NOTOALL"), "N&oToAll");
  EXPECT_EQ(strings.GetResStr("NO_SUCH_NAME"), "");
  // Each line splits at its first '=', and when a name repeats the first line wins, so MSG_BTN_OK
  // stays empty.
  platform::TStringList lines{"MSG_BTN_OK=", "TITLE=a=b", "MSG_BTN_OK=second"};
  strings.SetResStrings(lines);
  EXPECT_EQ(strings.GetResStr("MSG_BTN_OK"), "");
  EXPECT_EQ(strings.GetResStr("TITLE"), "a=b");
  EXPECT_EQ(strings.GetResStr("MI_CLOSECAPTION"), "");  // removed by the program: no English
  // DefaultResStr still reads the built-in text, whatever SetResStrings installed.
  EXPECT_EQ(DefaultResStr("MI_CLOSECAPTION"), "&Close");
}

TEST(ZlibStreams, OperationsAndErrors) {
  platform::TMemoryStream dest;
  std::string data(50000, 'a');
  // Every seventh byte takes a letter from its position, so the data varies yet stays repetitive
  // enough to compress well.
  for (size_t i = 0; i < data.size(); i += 7) data[i] = static_cast<char>('a' + i % 26);
  {
    // The block ends the compression stream before dest is rewound and read back.
    TCompressionStream c(TCompressionLevel::clMax, dest);
    c.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    // Position counts uncompressed bytes written, not bytes in dest.
    EXPECT_EQ(c.Position(), static_cast<int64_t>(data.size()));
    char b;
    // A compression stream only writes: reading and seeking both throw ECompressionError.
    EXPECT_THROW(c.Read(&b, 1), ECompressionError);
    EXPECT_THROW(c.Seek(1, platform::TSeekOrigin::soBeginning), ECompressionError);
    c.Finish();
    // The repetitive data must reach a compression rate above 50.
    EXPECT_GT(c.GetCompressionRate(), 50.0);
  }
  dest.SetPosition(0);
  TDecompressionStream d(dest);
  std::string out(100, '\0');
  d.ReadBuffer(out.data(), 100);
  EXPECT_EQ(out, data.substr(0, 100));
  d.Seek(1000, platform::TSeekOrigin::soCurrent);  // forward seeks read and discard
  d.ReadBuffer(out.data(), 100);
  // After 100 bytes read and 1000 skipped the stream stands at 1100.
  EXPECT_EQ(out, data.substr(1100, 100));
  // Seeking backward from the current position is refused.
  EXPECT_THROW(d.Seek(-1, platform::TSeekOrigin::soCurrent), EDecompressionError);
  EXPECT_EQ(d.Seek(0, platform::TSeekOrigin::soBeginning), 0);  // restarts
  d.ReadBuffer(out.data(), 100);
  EXPECT_EQ(out, data.substr(0, 100));
  // A decompression stream cannot be written.
  EXPECT_THROW(d.Write("x", 1), EDecompressionError);
  // The same error is caught through the EZlibError base, whose message is checked.
  try {
    d.Write("x", 1);
  } catch (const EZlibError& e) {
    EXPECT_EQ(e.Message(), "Invalid stream operation");
  }
}
