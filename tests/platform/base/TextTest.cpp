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
