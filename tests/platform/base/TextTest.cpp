#include <gtest/gtest.h>

#include "platform/base/IniFile.h"
#include "platform/base/StringList.h"
#include "platform/base/TextCodec.h"

using namespace velvora::platform;

TEST(TextCodec, DecodesByteOrderMarksAndCp1252) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},                  // Windows-1252
      {"\xEF\xBB\xBF" "caf\xC3\xA9", "caf\xC3\xA9"},                 // UTF-8 with BOM
      {std::string("\xFF\xFE" "a\0\xE9\0", 6), "a\xC3\xA9"},         // UTF-16 LE
      {std::string("\xFE\xFF\0a\xD8\x3D\xDE\x00", 8), "a\xF0\x9F\x98\x80"},  // UTF-16 BE pair
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeText(c.bytes), c.text) << c.text;
  EXPECT_EQ(Utf8ToCp1252("caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"), "caf\xE9 \x80 ?");
}

// The system's one UTF-8 decoder: every malformed form reads as U+FFFD and moves one byte on,
// so the bytes after it are read again as their own characters.
TEST(TextCodec, OneUtf8DecoderWithOnePolicy) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<uint32_t> points;
  };
  const Case cases[] = {
      {"ascii and two to four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {'a', 0xE9, 0x20AC, 0x1F600}},
      {"stray continuation byte", "\x80" "a", {0xFFFD, 'a'}},
      {"Latin-1 byte in UTF-8 text", "caf\xE9!", {'c', 'a', 'f', 0xFFFD, '!'}},
      {"truncated at the end", "\xE2\x82", {0xFFFD, 0xFFFD}},
      {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
      {"overlong three bytes", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8CodePoints(c.bytes), c.points) << c.name;
  // Whole characters forwards and backwards.
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\x80";
  EXPECT_EQ(Utf8CharLength(s, 1), 2u);
  EXPECT_EQ(Utf8CharLength(s, 6), 1u);
  EXPECT_EQ(PreviousUtf8Start(s, 6), 3u);
  EXPECT_EQ(PreviousUtf8Start(s, 7), 6u);  // a stray byte is a character of its own
  EXPECT_EQ(PreviousUtf8Start(s, 3), 1u);
  // The encoder round-trips and refuses what is not a character.
  std::string out;
  for (uint32_t cp : {0x41u, 0xE9u, 0x20ACu, 0x1F600u, 0xD800u, 0x110000u}) AppendUtf8(out, cp);
  EXPECT_EQ(Utf8CodePoints(out), (std::vector<uint32_t>{0x41, 0xE9, 0x20AC, 0x1F600, 0xFFFD, 0xFFFD}));
}

TEST(StringList, LinesAndNames) {
  TStringList l;
  l.SetText("a=1\r\nB=2\nc\r\rMSG=x=y");
  ASSERT_EQ(l.Count(), 5);
  EXPECT_EQ(l[3], "");
  EXPECT_EQ(l.Values("b"), "2");
  EXPECT_EQ(l.Values("msg"), "x=y");
  EXPECT_EQ(l.IndexOfName("c"), -1);
  EXPECT_EQ(l.Text(), "a=1\r\nB=2\r\nc\r\n\r\nMSG=x=y\r\n");
}

TEST(IniFile, ReadsLikeSkinDefinitions) {
  TStringList lines;
  lines.SetText(
      "; comment\r\n"
      "ignored=before any section\r\n"
      "[Section]\r\n"
      "  Key  =  value with blanks  \r\n"
      "num=-12\r\n"
      "hex=$FF00000F\r\n"
      "bad=12abc\r\n"
      "; key=hidden\r\n"
      "[other]\r\n"
      "x=1\r\n"
      "[SECTION]\r\n"
      "late=yes\r\n");
  TMemIniFile f;
  f.SetStrings(lines);
  EXPECT_EQ(f.ReadString("section", "KEY", ""), "value with blanks");
  EXPECT_EQ(f.ReadInteger("Section", "num", 0), -12);
  EXPECT_EQ(static_cast<uint32_t>(f.ReadInteger("Section", "hex", 0)), 0xFF00000Fu);
  EXPECT_EQ(f.ReadInteger("Section", "bad", 5), 5);
  EXPECT_EQ(f.ReadString("Section", "key=hidden", "none"), "none");
  EXPECT_EQ(f.ReadString("Section", "late", ""), "yes");
  EXPECT_EQ(f.ReadString("", "ignored", "no"), "no");
  EXPECT_TRUE(f.SectionExists("OTHER"));

  // Order is kept on writing; erasing and rewriting a section moves it to the end.
  f.EraseSection("section");
  f.WriteInteger("Section", "n", 3);
  TStringList out;
  f.GetStrings(out);
  EXPECT_EQ(out.Text(), "[other]\r\nx=1\r\n\r\n[Section]\r\nn=3\r\n\r\n");
}
