/*
 * Tests TID3v1, the 128-byte tag at the end of a file: parsing raw blocks, the genre table, and
 * writing, reading back and stripping on disk. Block builds an in-memory tag in which only bytes
 * 125 and 126 vary. The file tests write scratch files, call WriteTag, LoadTag and StripTag, and
 * compare bytes; one test has mutagen read the result.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "media/ID3v1.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace velvora::media {
namespace {
using namespace velvora::testing;

// The title is space-padded in its field and expected back as "Title"; genre byte 17 must be named
// Rock.
std::vector<uint8_t> Block(uint8_t b125, uint8_t b126) {
  std::vector<uint8_t> b(128, 0);
  std::memcpy(b.data(), "TAG", 3);
  std::memcpy(b.data() + 3, "Title  ", 7);
  std::memcpy(b.data() + 97, "Comment text that is long....", 28);
  b[125] = b125;
  b[126] = b126;
  b[127] = 17;
  return b;
}

TEST(ID3v1, VersionFromTheTrackBytes) {
  struct Case {
    uint8_t B125, B126;
    int Version, Track;
  } cases[] = {{0, 5, 2, 5}, {' ', 'A', 2, 'A'}, {' ', ' ', 1, 0}, {0, 0, 1, 0}, {'x', 'y', 1, 0}};
  for (const auto& c : cases) {
    TID3v1 tag;
    const auto b = Block(c.B125, c.B126);
    ASSERT_TRUE(tag.ParseBlock(b.data()));
    EXPECT_EQ(tag.TagVersion(), c.Version) << int(c.B125) << "," << int(c.B126);
    EXPECT_EQ(tag.Track(), c.Track);
    EXPECT_EQ(tag.Title(), "Title");
    EXPECT_EQ(tag.GenreName(), "Rock");
  }
}

TEST(ID3v1, GenreListEdges) {
  EXPECT_STREQ(TID3v1::Genre(0), "Blues");
  EXPECT_STREQ(TID3v1::Genre(67), "Psychadelic");
  EXPECT_STREQ(TID3v1::Genre(147), "Synthpop");
  // Numbers from 148 up give an empty name.
  EXPECT_STREQ(TID3v1::Genre(148), "");
  EXPECT_STREQ(TID3v1::Genre(255), "");
}

TEST(ID3v1, WritingTwiceLeavesOneBlockAndTheAudio) {
  const auto dir = ScratchDir();
  const auto file = dir / "a.mp3";
  const std::vector<uint8_t> audio(1000, 0xAB);
  PutBytes(file, audio);
  TID3v1 tag;
  tag.SetTitle("Café au lait, a title longer than thirty characters");
  tag.SetArtist("Artist");
  tag.SetYear("19999");
  tag.SetTrack(7);
  tag.SetGenreNumber(13);
  ASSERT_TRUE(tag.WriteTag(file.string()));
  tag.SetArtist("Other");
  ASSERT_TRUE(tag.WriteTag(file.string()));
  const auto bytes = FileBytes(file);
  // 1000 audio bytes plus one 128-byte tag: the second write replaced the first block instead of
  // adding another.
  ASSERT_EQ(bytes.size(), 1128u);
  EXPECT_TRUE(std::equal(audio.begin(), audio.end(), bytes.begin()));
  TID3v1 back;
  ASSERT_TRUE(back.LoadTag(file.string()));
  EXPECT_TRUE(back.TagFound());
  // The title is cut to its 30-character field and the year to 4 characters; genre 13 reads back
  // as Pop.
  EXPECT_EQ(back.Title(), "Café au lait, a title longer t");
  EXPECT_EQ(back.Artist(), "Other");
  EXPECT_EQ(back.Year(), "1999");
  EXPECT_EQ(back.Track(), 7);
  EXPECT_EQ(back.GenreName(), "Pop");
  ASSERT_TRUE(back.StripTag(file.string()));
  EXPECT_EQ(FileBytes(file), audio);
}

TEST(ID3v1, ShortOrUnwritableFiles) {
  const auto dir = ScratchDir();
  PutBytes(dir / "short.mp3", std::vector<uint8_t>(100, 'T'));
  TID3v1 tag;
  // 100 bytes is shorter than a tag, so loading fails; writing a missing file fails without
  // creating it.
  EXPECT_FALSE(tag.LoadTag((dir / "short.mp3").string()));
  EXPECT_FALSE(tag.LoadTag((dir / "missing.mp3").string()));
  EXPECT_FALSE(tag.WriteTag((dir / "missing.mp3").string()));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.mp3"));
}

TEST(ID3v1, PeerMutagenReadsWhatWeWrite) {
  VELVORA_REQUIRE_TOOL("/usr/bin/python3");
  const auto dir = ScratchDir();
  const auto file = dir / "a.mp3";
  PutBytes(file, std::vector<uint8_t>(4000, 0));
  TID3v1 tag;
  tag.SetTitle("Déjà vu");
  tag.SetArtist("Artist");
  tag.SetTrack(3);
  ASSERT_TRUE(tag.WriteTag(file.string()));
  const auto r = RunTool({"/usr/bin/python3", "-c",
                          "import sys\ntry:\n import mutagen.id3 as m\nexcept ImportError:\n print('SKIP'); sys.exit()\n"
                          "t=m.ID3(sys.argv[1]); print(t['TIT2'].text[0], t['TPE1'].text[0], t['TRCK'].text[0], sep='|')",
                          file.string()});
  // mutagen maps the ID3v1 fields onto TIT2, TPE1 and TRCK.
  if (r.Output.rfind("SKIP", 0) == 0) GTEST_SKIP() << "mutagen is not installed";
  EXPECT_EQ(r.Output, "Déjà vu|Artist|3\n");
}

}  // namespace
}  // namespace velvora::media
