#include <gtest/gtest.h>

#include <string>
#include <vector>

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

namespace {

// What the one decoder says: the text has no malformed sequence.
bool DecoderAccepts(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t at = i;
    if (DecodeUtf8(s, i) == 0xFFFD && i - at == 1) return false;
  }
  return true;
}

// The edit's rule, written out plainly: valid UTF-8, no C0 (but "\n" and "\t" with lines), no
// DEL, no C1; and then where the lines start and which one is the longest.
bool PlainReference(std::string_view s, bool lines, TPlainTextLines& out) {
  out.Starts.assign(1, 0);
  out.Longest = 0;
  if (!DecoderAccepts(s)) return false;
  size_t longest = 0;
  for (size_t i = 0; i < s.size();) {
    const uint32_t c = DecodeUtf8(s, i);
    if ((c < 0x20 && !(lines && (c == '\n' || c == '\t'))) || (c >= 0x7F && c < 0xA0)) return false;
    if (c != '\n') continue;
    const size_t length = i - 1 - out.Starts.back();
    if (length > longest) longest = length, out.Longest = out.Starts.size() - 1;
    out.Starts.push_back(i);
  }
  if (s.size() - out.Starts.back() > longest) out.Longest = out.Starts.size() - 1;
  return true;
}

// Runs a check on every path the processor can take: AVX-512, AVX2, the plain loop.
template <class F>
void EveryPath(F check) {
  for (int level : {2, 1, 0}) {
    SCOPED_TRACE("vector level " + std::to_string(level));
    LimitVectorTextChecks(level);
    check();
  }
  LimitVectorTextChecks(2);
}

}  // namespace

// The fast check against the decoder: every sequence of one to three bytes made of the values
// where UTF-8's rules change (and four-byte ones after the leads with rules of their own), put
// where the 32-byte blocks meet, at the start and at the end of the text.
TEST(TextCodec, FastUtf8CheckAgreesWithTheDecoder) {
  // Each kind of byte once: ASCII, the continuation ranges' ends, the leads with rules of their
  // own (C0 C1 E0 ED F0 F4), one plain lead of each length, and bytes never in UTF-8.
  const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xFF};
  std::vector<std::string> sequences;
  for (unsigned char a : edges) {
    sequences.push_back(std::string(1, static_cast<char>(a)));
    for (unsigned char b : edges) {
      sequences.push_back({static_cast<char>(a), static_cast<char>(b)});
      for (unsigned char c : edges) sequences.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
    }
  }
  // Leads of four bytes with every edge after them.
  std::vector<std::string> four;
  for (unsigned char a : {0xF0, 0xF3, 0xF4})
    for (unsigned char b : edges)
      for (unsigned char c : edges)
        for (unsigned char d : edges) four.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)});
  EveryPath([&] {
    int mismatches = 0;
    auto check = [&](const std::string& text) {
      if (IsValidUtf8(text) != DecoderAccepts(text) && ++mismatches <= 5)
        ADD_FAILURE() << "disagree on " << testing::PrintToString(text);
    };
    // At the start, across the first block's end, in the last block; texts under 128 bytes take
    // the plain loop, longer ones (after 130, before 159) the vector pass.
    for (size_t before : {0, 31, 63, 159})
      for (size_t after : {0, 40, 130})
        for (const std::string& seq : sequences) check(std::string(before, 'a') + seq + std::string(after, 'b'));
    for (const std::string& seq : four) {
      check(std::string(30, 'a') + seq + "b");
      check(std::string(30, 'a') + seq + std::string(130, 'b'));
    }
    // Past the first chunk of the vector pass, and over ValidUtf8's repair.
    for (size_t at : {4095, 4127, 4128, 4129, 8223, 70000}) {
      std::string text(at + 50, 'x');
      text.replace(at, 2, "\xC3\x28");
      check(text);
      EXPECT_EQ(ValidUtf8(text).substr(at, 4), "\xEF\xBF\xBD(") << at;
    }
  });
}

// The editor's one pass: which texts can be kept as they are, and their line starts.
TEST(TextCodec, ScanPlainTextFindsLinesAndRefusesWhatNeedsCleaning) {
  struct Case {
    const char* name;
    std::string text;
    bool lines;
    bool plain;
    std::vector<size_t> starts;  // when plain
    size_t longest;
  };
  const std::vector<Case> cases = {
      {"empty", "", true, true, {0}, 0},
      {"lines, the longest in the middle", "ab\ncde\n\nf", true, true, {0, 3, 7, 8}, 1},
      {"the first of equally long lines", "ab\ncd", true, true, {0, 3}, 0},
      {"a final break starts an empty last line", "a\n", true, true, {0, 2}, 0},
      {"tabs and accents", "\xC3\xA9t\xC3\xA9\tx\n\xE2\x82\xAC", true, true, {0, 8}, 0},
      {"no-break space is no control", "a\xC2\xA0" "b", false, true, {0}, 0},
      {"a line break in a single line", "a\nb", false, false, {}, 0},
      {"a tab in a single line", "a\tb", false, false, {}, 0},
      {"carriage return", "a\r\nb", true, false, {}, 0},
      {"NUL", std::string("a\0b", 3), true, false, {}, 0},
      {"other C0", "a\x01", true, false, {}, 0},
      {"DEL", "a\x7F", true, false, {}, 0},
      {"C1 (NEL)", "a\xC2\x85", true, false, {}, 0},
      {"malformed UTF-8", "a\xE0\x80\x80", true, false, {}, 0},
      {"cut short at the end", "a\xE2\x82", true, false, {}, 0},
  };
  EveryPath([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      TPlainTextLines out;
      ASSERT_EQ(ScanPlainText(c.text, c.lines, out), c.plain);
      if (!c.plain) continue;
      EXPECT_EQ(out.Starts, c.starts);
      EXPECT_EQ(out.Longest, c.longest);
    }
    // Texts of words, accents, breaks, tabs and now and then a control or a bad byte, long
    // enough to cross the vector pass's chunks, against the plain reference.
    const char* pieces[] = {"alpha ", "d\xC3\xA9lta ", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\n", "\n\n", "\t", "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm"};
    const char* spoilers[] = {"\r", "\x7F", "\xC2\x9F", "\xFF", "\xE2\x82"};
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 60; ++round) {
      std::string text;
      const size_t length = next() % 9000;
      while (text.size() < length) text += pieces[next() % 8];
      if (round % 3 == 0) text.insert(next() % (text.size() + 1), round % 2 ? spoilers[next() % 5] : std::string(1, '\0'));
      for (bool lines : {true, false}) {
        TPlainTextLines got, want;
        const bool plain = PlainReference(text, lines, want);
        ASSERT_EQ(ScanPlainText(text, lines, got), plain) << "round " << round;
        if (!plain) continue;
        ASSERT_EQ(got.Starts, want.Starts) << "round " << round;
        ASSERT_EQ(got.Longest, want.Longest) << "round " << round;
      }
    }
  });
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
