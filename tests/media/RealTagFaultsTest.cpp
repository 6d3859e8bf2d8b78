// Tags as real taggers write them: extended-header flags without a header, 2.2 tags, free-text
// genres, bare numeric genres and multi-valued 2.4 frames, read and written back.
#include <gtest/gtest.h>

#include <cstring>

#include "media/ID3v2.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace velvora::media {
namespace {
using namespace velvora::testing;
using Bytes = std::vector<uint8_t>;

Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One frame of a tag of the given major version (2: 3-byte names and sizes; 4: syncsafe size).
Bytes Frame(int version, const std::string& id, const Bytes& data, uint16_t flags = 0) {
  Bytes f = Str(id);
  const uint32_t n = static_cast<uint32_t>(data.size());
  if (version == 2) {
    f.insert(f.end(), {uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
  } else if (version == 4) {
    f.insert(f.end(), {uint8_t((n >> 21) & 127), uint8_t((n >> 14) & 127), uint8_t((n >> 7) & 127), uint8_t(n & 127)});
  } else {
    f.insert(f.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
  }
  if (version != 2) f.insert(f.end(), {uint8_t(flags >> 8), uint8_t(flags)});
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

Bytes Tag(int version, uint8_t flags, const std::vector<Bytes>& frames, uint32_t padding = 64) {
  Bytes body;
  for (const auto& f : frames) body.insert(body.end(), f.begin(), f.end());
  body.resize(body.size() + padding, 0);
  const uint32_t n = static_cast<uint32_t>(body.size());
  const Bytes header = {'I', 'D', '3', uint8_t(version), 0, flags, uint8_t((n >> 21) & 127), uint8_t((n >> 14) & 127),
                        uint8_t((n >> 7) & 127), uint8_t(n & 127)};
  return Cat({header, body});
}

Bytes Latin(const std::string& s) { return Cat({{0}, Str(s)}); }

std::string Mutagen(const std::string& code, const std::filesystem::path& file) {
  const auto r = RunTool({"/usr/bin/python3", "-c",
                          "import sys\ntry:\n import mutagen.id3 as m\nexcept ImportError:\n print('SKIP'); sys.exit()\n" + code,
                          file.string()});
  return r.Output;
}

class TagFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ScratchDir();
    file = dir / "song.mp3";
    audio.assign(2000, 0x55);
  }
  void Put(const Bytes& tag) { PutBytes(file, Cat({tag, audio})); }
  std::filesystem::path dir, file;
  Bytes audio;
};

// The extended-header flag is set but the frames follow the header at once; a real extended
// header is still skipped.
TEST_F(TagFaults, ExtendedHeaderFlagWithoutExtendedHeader) {
  // A genuine 2.4 extended header of 6 bytes (size, flag byte count, flags) before the frames.
  const Bytes realBody = Cat({{0, 0, 0, 6, 1, 0}, Frame(4, "TIT2", Latin("Real")), Bytes(32, 0)});
  const Bytes real = Cat({{'I', 'D', '3', 4, 0, 0x40, 0, 0, uint8_t(realBody.size() >> 7), uint8_t(realBody.size() & 127)},
                          realBody});
  struct Case {
    const char* Name;
    Bytes Tag;
    const char* Title;
  } cases[] = {
      {"2.4 flag, no header", Tag(4, 0x40, {Frame(4, "TIT2", Latin("Flagged")), Frame(4, "TPE1", Latin("Band"))}),
       "Flagged"},
      {"2.3 flag, no header", Tag(3, 0x40, {Frame(3, "TIT2", Latin("Flagged")), Frame(3, "TPE1", Latin("Band"))}),
       "Flagged"},
      {"2.4 real header", real, "Real"},
  };
  for (const auto& c : cases) {
    Put(c.Tag);
    TID3v2 t;
    ASSERT_TRUE(t.LoadTag(file.string())) << c.Name;
    EXPECT_EQ(t.Title(), c.Title) << c.Name;
    // Writing another field keeps what was read.
    t.SetAlbum("Later");
    ASSERT_TRUE(t.WriteTag(file.string())) << c.Name;
    TID3v2 back;
    ASSERT_TRUE(back.LoadTag(file.string()));
    EXPECT_EQ(back.Title(), c.Title) << c.Name;
    EXPECT_EQ(back.Album(), "Later") << c.Name;
  }
}

TEST_F(TagFaults, PeerExtendedHeaderFlagReadsLikeMutagen) {
  Put(Tag(4, 0x40, {Frame(4, "TIT2", Latin("Flagged")), Frame(4, "TPE1", Latin("Band"))}));
  const auto peer = Mutagen("t=m.ID3(sys.argv[1]); print(t['TIT2'].text[0], t['TPE1'].text[0], sep='|')", file);
  if (peer.rfind("SKIP", 0) == 0) GTEST_SKIP() << "mutagen is not installed";
  TID3v2 t;
  ASSERT_TRUE(t.LoadTag(file.string()));
  EXPECT_EQ(peer, t.Title() + "|" + t.Artist() + "\n");
}

// Genre texts: only leading "(n)" references are stripped; a bare number names a genre.
TEST_F(TagFaults, GenreReferencesAndFreeText) {
  struct Case {
    const char* Stored;
    const char* Want;
  } cases[] = {
      {"Relaxation..? :)", "Relaxation..? :)"},  // free text with a ')' stays whole
      {"Synth (Dark)", "Synth (Dark)"},
      {"(17)", "Rock"},                 // a reference alone
      {"(17)Rock & Roll", "Rock & Roll"},  // a refinement wins over the reference
      {"(4)(17)", "Disco"},             // the first of several references
      {"(RX)", "Remix"},
      {"((Live) Set", "(Live) Set"},    // "((" escapes a literal parenthesis
      {"35", "House"},                  // 2.4 bare number
      {"255", "255"},                   // not in the list: kept as text
      {"(255)", ""},                    // an unknown reference names nothing
      {"2Pac", "2Pac"},
  };
  for (const auto& c : cases) {
    const auto tag = Tag(4, 0, {Frame(4, "TCON", Latin(c.Stored))});
    TID3v2 t;
    ASSERT_TRUE(t.ParseTag(tag.data(), tag.size(), tag.size()));
    EXPECT_EQ(t.Genre(), c.Want) << c.Stored;
  }
  // A free-text genre with ')' survives writing another field.
  Put(Tag(3, 0, {Frame(3, "TCON", Latin("Relaxation..? :)"))}));
  TID3v2 t;
  ASSERT_TRUE(t.LoadTag(file.string()));
  t.SetTitle("New");
  ASSERT_TRUE(t.WriteTag(file.string()));
  TID3v2 back;
  ASSERT_TRUE(back.LoadTag(file.string()));
  EXPECT_EQ(back.Genre(), "Relaxation..? :)");
  EXPECT_EQ(back.Title(), "New");
}

// 2.4 frames with several values keep all of them when another field is written; a changed
// field is replaced.
TEST_F(TagFaults, PeerMultiValuedFramesSurviveWrites) {
  Put(Tag(4, 0,
          {Frame(4, "TCON", Cat({{3}, Str("Rock"), {0}, Str("Pop")})),
           Frame(4, "TCOM", Cat({{3}, Str("Ann"), {0}, Str("Bob")})), Frame(4, "TPE1", Cat({{3}, Str("X"), {0}, Str("Y")})),
           Frame(4, "TDRC", Latin("2001-05-03"))}));
  TID3v2 t;
  ASSERT_TRUE(t.LoadTag(file.string()));
  EXPECT_EQ(t.Genre(), "Rock");
  EXPECT_EQ(t.Composer(), "Ann");
  EXPECT_EQ(t.Year(), "2001");
  t.SetTitle("Fresh");
  t.SetArtist("Solo");
  ASSERT_TRUE(t.WriteTag(file.string()));
  const auto peer = Mutagen(
      "t=m.ID3(sys.argv[1]); print('/'.join(t['TCON'].text), '/'.join(t['TCOM'].text), '/'.join(t['TPE1'].text), "
      "t['TIT2'].text[0], str(t['TDRC'].text[0]), sep='|')",
      file);
  TID3v2 back;
  ASSERT_TRUE(back.LoadTag(file.string()));
  EXPECT_EQ(back.Title(), "Fresh");
  EXPECT_EQ(back.Genre(), "Rock");
  if (peer.rfind("SKIP", 0) == 0) GTEST_SKIP() << "mutagen is not installed";
  EXPECT_EQ(peer, "Rock/Pop|Ann/Bob|Solo|Fresh|2001-05-03\n");
}

// Writing into a 2.2 tag writes 2.3 and keeps every frame 2.3 has a name for.
TEST_F(TagFaults, PeerVersion22FramesAreKeptAsVersion23) {
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 0xFF, 0xD9};
  Put(Tag(2, 0,
          {Frame(2, "TT2", Latin("Old title")), Frame(2, "TP1", Latin("Artist")), Frame(2, "TP2", Latin("Album artist")),
           Frame(2, "TT1", Latin("Grouping")), Frame(2, "TPA", Latin("1/2")), Frame(2, "TBP", Latin("120")),
           Frame(2, "TCP", Latin("1")), Frame(2, "ULT", Cat({{0}, Str("eng"), {0}, Str("la la")})),
           Frame(2, "COM", Cat({{0}, Str("eng"), Str("desc"), {0}, Str("described")})),
           Frame(2, "PIC", Cat({{0}, Str("JPG"), {3}, Str("cover"), {0}, jpeg})), Frame(2, "CRM", Latin("dropped"))}));
  TID3v2 t;
  ASSERT_TRUE(t.LoadTag(file.string()));
  EXPECT_EQ(t.TagVersion(), 2);
  EXPECT_EQ(t.Title(), "Old title");
  t.SetTitle("New title");
  ASSERT_TRUE(t.WriteTag(file.string()));
  TID3v2 back;
  ASSERT_TRUE(back.LoadTag(file.string()));
  EXPECT_EQ(back.TagVersion(), 3);
  EXPECT_EQ(back.Title(), "New title");
  EXPECT_EQ(back.Artist(), "Artist");
  std::string ids;
  for (const auto& f : back.Frames()) ids += f.Id + " ";
  EXPECT_EQ(ids, "TIT2 TPE1 TPE2 TIT1 TPOS TBPM TCMP USLT COMM APIC ");
  const auto peer = Mutagen(
      "t=m.ID3(sys.argv[1]); a=t.getall('APIC')[0]; "
      "print(t.version[1], t['TPE2'].text[0], t['TIT1'].text[0], t['TPOS'].text[0], t['TBPM'].text[0], "
      "t['TCMP'].text[0], t.getall('USLT')[0].text, t.getall('COMM')[0].desc, a.mime, int(a.type), a.desc, a.data.hex(), "
      "sep='|')",
      file);
  if (peer.rfind("SKIP", 0) == 0) GTEST_SKIP() << "mutagen is not installed";
  EXPECT_EQ(peer, "3|Album artist|Grouping|1/2|120|1|la la|desc|image/jpeg|3|cover|ffd8ffe001020304ffd9\n");
}

}  // namespace
}  // namespace velvora::media
