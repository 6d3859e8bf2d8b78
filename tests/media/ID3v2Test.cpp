/*
 * Tests parsing and writing in TID3v2. Frame3, Tag3 and Text build version-2.3 tags byte by byte,
 * and ParseTag reads them from memory to check text encodings, numeric fields and malformed sizes.
 * The ID3v2Write fixture puts a tag, or nothing, before 3000 bytes of patterned audio on disk. It
 * checks how WriteTag sizes the tag area, keeps unknown frames and user texts, fails without
 * damage and keeps permissions. Peer tests cross-check with lame, ffprobe and mutagen in both
 * directions.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "media/ID3v2.h"
#include "media/MPEGaudio.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace velvora::media {
namespace {
using namespace velvora::testing;

// Builds one version-2.3 frame: a 4-byte id, a plain big-endian 32-bit size, two zero flag bytes,
// then the data; a 2-byte payload gives a 12-byte frame.
std::vector<uint8_t> Frame3(const std::string& id, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> f(id.begin(), id.end());
  const uint32_t n = static_cast<uint32_t>(data.size());
  f.insert(f.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 0, 0});
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

// Wraps the frames and zero padding in a tag header: "ID3", version 3.0, no flags, and the body
// size as four 7-bit bytes; a 600-byte body, 600 = 4 × 128 + 88, is stored as 0, 0, 4, 88.
std::vector<uint8_t> Tag3(const std::vector<std::vector<uint8_t>>& frames, uint32_t padding = 0) {
  std::vector<uint8_t> body;
  for (const auto& f : frames) body.insert(body.end(), f.begin(), f.end());
  body.resize(body.size() + padding, 0);
  const uint32_t n = static_cast<uint32_t>(body.size());
  std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0, uint8_t((n >> 21) & 127), uint8_t((n >> 14) & 127),
                              uint8_t((n >> 7) & 127), uint8_t(n & 127)};
  tag.insert(tag.end(), body.begin(), body.end());
  return tag;
}

std::vector<uint8_t> Text(uint8_t enc, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> d{enc};
  d.insert(d.end(), bytes.begin(), bytes.end());
  return d;
}

TEST(ID3v2, DecodesEveryTextEncoding) {
  // Encoding 0 is Latin-1, 1 is UTF-16 with a byte-order mark, 2 is UTF-16 big-endian and 3 is
  // UTF-8; trailing spaces and terminating zeros are dropped, and an odd last byte of UTF-16 is
  // ignored.
  struct Case {
    const char* Name;
    std::vector<uint8_t> Data;
    const char* Want;
  } cases[] = {
      {"latin1", Text(0, {'C', 'a', 'f', 0xE9, ' '}), "Café"},
      {"utf16 le bom", Text(1, {0xFF, 0xFE, 'H', 0, 'i', 0, 0xAC, 0x20}), "Hi€"},
      {"utf16 be bom", Text(1, {0xFE, 0xFF, 0, 'H', 0, 'i'}), "Hi"},
      {"utf16be", Text(2, {0x20, 0xAC, 0, '1'}), "€1"},
      {"utf8", Text(3, {0xE2, 0x82, 0xAC, 'x', 0}), "€x"},
      {"truncated pair", Text(1, {0xFF, 0xFE, 'A', 0, 'B'}), "A"},
  };
  for (const auto& c : cases) {
    const auto tag = Tag3({Frame3("TIT2", c.Data)});
    TID3v2 t;
    // ParseTag takes the buffer, how many of its bytes may be read, and the size the tag is
    // checked against as the whole file.
    ASSERT_TRUE(t.ParseTag(tag.data(), tag.size(), tag.size()));
    EXPECT_EQ(t.Title(), c.Want) << c.Name;
  }
}

TEST(ID3v2, TrackYearGenreAndComment) {
  const auto tag = Tag3({Frame3("TRCK", Text(0, {'4', '/', '1', '2'})), Frame3("TDRC", Text(0, {'2', '0', '0', '1', '-', '0', '5'})),
                         Frame3("TCON", Text(0, {'(', '1', '7', ')'})),
                         Frame3("COMM", Text(0, {'e', 'n', 'g', 'i', 'T', 'u', 'n', 0, 'x'})),
                         Frame3("COMM", Text(0, {'e', 'n', 'g', 0, 'h', 'e', 'l', 'l', 'o'}))});
  TID3v2 t;
  ASSERT_TRUE(t.ParseTag(tag.data(), tag.size(), tag.size()));
  // "4/12" gives track 4 while TrackText keeps the whole string; TDRC "2001-05" gives the year
  // 2001; "(17)" is a genre number, 17 being Rock.
  EXPECT_EQ(t.Track(), 4);
  EXPECT_EQ(t.TrackText(), "4/12");
  EXPECT_EQ(t.Year(), "2001");
  EXPECT_EQ(t.Genre(), "Rock");
  // Each COMM holds a 3-byte language, a zero-terminated description and the text; the frame with
  // the empty description is returned, not the earlier one described "iTun".
  EXPECT_EQ(t.Comment(), "hello");
  const auto bad = Tag3({Frame3("TRCK", Text(0, {'x', '1'}))});
  ASSERT_TRUE(t.ParseTag(bad.data(), bad.size(), bad.size()));
  EXPECT_EQ(t.Track(), 0);
}

TEST(ID3v2, MalformedTagsGiveEmptyFields) {
  const auto good = Tag3({Frame3("TIT2", Text(0, {'A'})), Frame3("APIC", std::vector<uint8_t>(600, 7))});
  // Every 7th cut point truncates the tag mid-header or mid-frame; the call only has to return
  // without reading beyond the cut.
  for (size_t cut = 0; cut < good.size(); cut += 7) {
    TID3v2 t;
    t.ParseTag(good.data(), cut, good.size());  // must not read past `cut`
  }
  auto huge = good;
  // Byte 14 is the first size byte of the first frame, after the 10-byte tag header and the 4-byte
  // id, so that frame's size jumps past 0x7F000000 and no title is read.
  huge[10 + 4] = 0x7F;  // frame size far beyond the tag
  TID3v2 t;
  ASSERT_TRUE(t.ParseTag(huge.data(), huge.size(), huge.size()));
  EXPECT_EQ(t.Title(), "");
  auto tooBig = good;
  // Byte 6 is the top byte of the tag size, so the tag claims over 127 × 2^21 bytes and TagSize
  // comes back as 0.
  tooBig[6] = 0x7F;  // tag larger than the file
  ASSERT_TRUE(t.ParseTag(tooBig.data(), tooBig.size(), tooBig.size()));
  EXPECT_EQ(t.TagSize(), 0u);
}

class ID3v2Write : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ScratchDir();
    file = dir / "song.mp3";
    // The audio bytes follow i × 7 mod 256, so a shifted or damaged copy shows up in the
    // comparisons.
    for (int i = 0; i < 3000; ++i) audio.push_back(static_cast<uint8_t>(i * 7));
  }
  std::filesystem::path dir, file;
  std::vector<uint8_t> audio;
};

TEST_F(ID3v2Write, UntaggedFileGetsA4096ByteArea) {
  PutBytes(file, audio);
  TID3v2 t;
  t.SetTitle("Plain");
  t.SetArtist("Ĳsbrand ✓");
  t.SetTrack(9);
  ASSERT_TRUE(t.WriteTag(file.string()));
  const auto bytes = FileBytes(file);
  // The new tag and its padding take exactly 4096 bytes, and the audio follows unchanged.
  ASSERT_EQ(bytes.size(), 4096 + audio.size());
  EXPECT_TRUE(std::equal(audio.begin(), audio.end(), bytes.begin() + 4096));
  TID3v2 back;
  ASSERT_TRUE(back.LoadTag(file.string()));
  EXPECT_EQ(back.TagSize(), 4096u);
  EXPECT_EQ(back.Title(), "Plain");
  EXPECT_EQ(back.Artist(), "Ĳsbrand ✓");
  EXPECT_EQ(back.Track(), 9);
  // Latin-1 where it fits, UTF-16 with a byte-order mark where it does not.
  for (const auto& f : back.Frames()) {
    if (f.Id == "TIT2") {
      EXPECT_EQ(f.Data[0], 0);
    }
    if (f.Id == "TPE1") {
      EXPECT_EQ(f.Data[0], 1);
      EXPECT_EQ(f.Data[1], 0xFF);
    }
  }
}

TEST_F(ID3v2Write, ExactFitIsOverwrittenInPlaceAndUnknownFramesStay) {
  std::vector<uint8_t> picture = {0, 'i', 'm', 'a', 'g', 'e', '/', 'p', 'n', 'g', 0, 3, 0};
  picture.resize(300, 0x5A);
  const auto lyrics = Text(0, {'e', 'n', 'g', 0, 'l', 'a', ' ', 'l', 'a'});
  // Room for exactly: TIT2 "Ab" (13), TPE1 "Cd" (13), APIC, USLT.
  const auto tag = Tag3({Frame3("TIT2", Text(0, {'x'})), Frame3("APIC", picture), Frame3("USLT", lyrics)},
                        13 + 13 - 11);
  // The padding leaves the old area just enough room for the new frames, so WriteTag overwrites it
  // in place: the file and tag sizes stay the same and the audio does not move.
  std::vector<uint8_t> bytes = tag;
  bytes.insert(bytes.end(), audio.begin(), audio.end());
  PutBytes(file, bytes);
  TID3v2 t;
  t.SetTitle("Ab");
  t.SetArtist("Cd");
  ASSERT_TRUE(t.WriteTag(file.string()));
  const auto after = FileBytes(file);
  ASSERT_EQ(after.size(), bytes.size());
  EXPECT_TRUE(std::equal(audio.begin(), audio.end(), after.begin() + static_cast<long>(tag.size())));
  TID3v2 back;
  ASSERT_TRUE(back.LoadTag(file.string()));
  EXPECT_EQ(back.TagSize(), tag.size());
  EXPECT_EQ(back.Title(), "Ab");
  EXPECT_EQ(back.Artist(), "Cd");
  int kept = 0;
  for (const auto& f : back.Frames()) {
    // APIC and USLT are not set through TID3v2, so they must survive the rewrite byte for byte.
    if (f.Id == "APIC") kept += f.Data == picture;
    if (f.Id == "USLT") kept += f.Data == lyrics;
  }
  EXPECT_EQ(kept, 2);
}

// TXXX frames: read in every encoding (the first of each description), written again with
// those of the old tag whose descriptions were not set (descriptions compared in any case).
TEST_F(ID3v2Write, UserTextsReplaceTheirOwnDescriptionsOnly) {
  const auto tag = Tag3({Frame3("TXXX", Text(0, {'M', 'O', 'O', 'D', 0, 'o', 'l', 'd'})),
                         Frame3("TXXX", Text(1, {0xFF, 0xFE, 'K', 0, 0, 0, 0xFF, 0xFE, 'v', 0})),
                         Frame3("TXXX", Text(3, {'m', 'o', 'o', 'd', 0, 'x'})),
                         Frame3("TXXX", Text(0, {'n', 'o', 'v', 'a', 'l', 'u', 'e'}))});
  std::vector<uint8_t> bytes = tag;
  bytes.insert(bytes.end(), audio.begin(), audio.end());
  PutBytes(file, bytes);
  TID3v2 read;
  ASSERT_TRUE(read.LoadTag(file.string()));
  // MOOD comes first, and the UTF-8 "mood" is dropped as a duplicate; the UTF-16 frame reads as
  // K=v; a description with no terminator gets an empty value.
  const TID3v2::TUserTexts found = {{"MOOD", "old"}, {"K", "v"}, {"novalue", ""}};
  EXPECT_EQ(read.UserTexts(), found);

  TID3v2 t;
  t.SetTitle("T");
  t.SetUserTexts({{"mood", "calm ✓"}, {"REPLAYGAIN_TRACK_GAIN", "-6.50 dB"}});
  ASSERT_TRUE(t.WriteTag(file.string()));
  TID3v2 back;
  ASSERT_TRUE(back.LoadTag(file.string()));
  // The texts that were set come first; mood replaces MOOD regardless of case, and the old K and
  // novalue follow.
  const TID3v2::TUserTexts written = {{"mood", "calm ✓"}, {"REPLAYGAIN_TRACK_GAIN", "-6.50 dB"}, {"K", "v"}, {"novalue", ""}};
  EXPECT_EQ(back.UserTexts(), written);
  EXPECT_EQ(back.Title(), "T");
}

TEST_F(ID3v2Write, FailedWriteLeavesTheFileAlone) {
  PutBytes(file, audio);
  // The directory and the file are made read-only, so WriteTag can change neither.
  chmod(dir.c_str(), 0555);
  chmod(file.c_str(), 0444);
  TID3v2 t;
  t.SetTitle("x");
  const bool wrote = t.WriteTag(file.string());
  // Permissions are restored before any check can end the test early.
  chmod(dir.c_str(), 0755);
  // root ignores these permission bits, so the failure cannot be forced.
  if (getuid() == 0) GTEST_SKIP() << "root writes anyway";
  EXPECT_FALSE(wrote);
  EXPECT_EQ(FileBytes(file), audio);
}

TEST_F(ID3v2Write, RewriteKeepsPermissions) {
  PutBytes(file, audio);
  chmod(file.c_str(), 0640);
  TID3v2 t;
  t.SetTitle("x");
  ASSERT_TRUE(t.WriteTag(file.string()));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // Adding a tag moves the audio, and the file must still have mode 0640 afterwards.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Peers: what we write is read back the same by ffprobe and mutagen.
TEST_F(ID3v2Write, PeerToolsReadOurTags) {
  VELVORA_REQUIRE_TOOL("lame");
  VELVORA_REQUIRE_TOOL("ffprobe");
  WriteWave(dir / "in.wav", 44100, 2, 44100, [](int64_t f, int) { return Sine(f, 44100, 440, 5000); });
  ASSERT_EQ(RunTool({"lame", "--quiet", "-b", "128", (dir / "in.wav").string(), file.string()}).Exit, 0);
  TID3v2 t;
  t.SetTitle("Título");
  t.SetArtist("Артист");
  t.SetAlbum("Album");
  t.SetYear("2004");
  t.SetGenre("Jazz");
  ASSERT_TRUE(t.WriteTag(file.string()));
  EXPECT_EQ(ProbeTag(file, "title"), "Título");
  EXPECT_EQ(ProbeTag(file, "artist"), "Артист");
  EXPECT_EQ(ProbeTag(file, "album"), "Album");
  EXPECT_EQ(ProbeTag(file, "genre"), "Jazz");
  EXPECT_EQ(ProbeTag(file, "date"), "2004");
  // The year may come back as TYER or as TDRC, so the script accepts either.
  const auto r = RunTool({"/usr/bin/python3", "-c",
                          "import sys\ntry:\n import mutagen.id3 as m\nexcept ImportError:\n print('SKIP'); sys.exit()\n"
                          "t=m.ID3(sys.argv[1]); print(*[t[k].text[0] for k in ('TIT2','TPE1','TALB','TCON')], "
                          "str(t['TYER'].text[0] if 'TYER' in t else t['TDRC'].text[0]), sep='|')",
                          file.string()});
  if (r.Output.rfind("SKIP", 0) != 0) {
    EXPECT_EQ(r.Output, "Título|Артист|Album|Jazz|2004\n");
  }
  TMPEGaudio mpeg;
  ASSERT_TRUE(mpeg.ReadFileInfo(file.string()));
  EXPECT_TRUE(mpeg.IsValid());
  // The MPEG reader sees the new tag and still finds valid audio after it.
  EXPECT_EQ(mpeg.ID3v2().Title(), "Título");
}

// Tags written by mutagen (2.4, UTF-8) read back.
TEST_F(ID3v2Write, PeerReadsMutagenTags) {
  PutBytes(file, audio);
  const auto r = RunTool({"/usr/bin/python3", "-c",
                          "import sys\ntry:\n import mutagen.id3 as m\nexcept ImportError:\n print('SKIP'); sys.exit()\n"
                          "t=m.ID3(); t.add(m.TIT2(encoding=3,text='Ünïcode ✓')); t.add(m.TRCK(encoding=3,text='2/9'));"
                          "t.add(m.TDRC(encoding=3,text='1987-03')); t.add(m.APIC(encoding=0,mime='image/png',type=3,desc='',data=b'x'*300));"
                          "t.save(sys.argv[1], v2_version=4)",
                          file.string()});
  if (r.Output.rfind("SKIP", 0) == 0 || !HaveTool("/usr/bin/python3")) GTEST_SKIP() << "mutagen is not installed";
  ASSERT_EQ(r.Exit, 0) << r.Output;
  TID3v2 t;
  ASSERT_TRUE(t.LoadTag(file.string()));
  // mutagen saved version 2.4 with UTF-8 text; TDRC "1987-03" gives the year 1987 and TRCK "2/9"
  // gives track 2.
  EXPECT_EQ(t.TagVersion(), 4);
  EXPECT_EQ(t.Title(), "Ünïcode ✓");
  EXPECT_EQ(t.Track(), 2);
  EXPECT_EQ(t.Year(), "1987");
  // Writing a 2.4 tag back keeps it 2.4 and keeps the picture.
  t.SetArtist("New");
  ASSERT_TRUE(t.WriteTag(file.string()));
  const auto check = RunTool({"/usr/bin/python3", "-c",
                              "import sys, mutagen.id3 as m\nt=m.ID3(sys.argv[1]); print(t.version[1], t['TIT2'].text[0], "
                              "t['TPE1'].text[0], len(t.getall('APIC')[0].data), sep='|')",
                              file.string()});
  // Version 4, the title, the new artist and the 300-byte picture all come back.
  EXPECT_EQ(check.Output, "4|Ünïcode ✓|New|300\n");
}

}  // namespace
}  // namespace velvora::media
