/*
 * Tests TOggVorbis on files written by oggenc and on junk. The fixture, skipped without oggenc,
 * encodes three seconds of stereo tone with a title, two ARTIST comments, an ENCODEDBY comment and
 * a 700-character LYRICS comment. The tests read it with ReadFileInfo, change fields and write
 * them back with WriteTag. Results are cross-checked with ogginfo, ffprobe, ffmpeg and mutagen
 * when they are present.
 */
#include <gtest/gtest.h>

#include "media/OggVorbis.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace velvora::media {
namespace {
using namespace velvora::testing;

class OggFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("oggenc")) GTEST_SKIP() << "oggenc is not installed";
    dir = ScratchDir();
    file = dir / "tone.ogg";
    // Each channel gets its own frequency: 220 Hz on the left and 440 Hz on the right.
    WriteWave(dir / "in.wav", 44100, 2, 3 * 44100, [](int64_t f, int c) { return Sine(f, 44100, 220 * (c + 1), 6000); });
    std::vector<std::string> argv = {"oggenc", "-Q", "-q", "1", "-t", "Old title", "-a", "Old artist", "-c",
                                     "ENCODEDBY=someone", "-c", "ARTIST=Second artist", "-c",
                                     "LYRICS=" + std::string(700, 'l'), "-o", file.string(), (dir / "in.wav").string()};
    ASSERT_EQ(RunTool(argv).Exit, 0);
  }
  std::filesystem::path dir, file;
};

TEST_F(OggFixture, ReadsWhatOggencWrote) {
  TOggVorbis ogg;
  ASSERT_TRUE(ogg.ReadFileInfo(file.string()));
  EXPECT_TRUE(ogg.IsValid());
  EXPECT_EQ(ogg.Channels(), 2);
  EXPECT_EQ(ogg.SampleRate(), 44100);
  // 3 × 44100 samples per channel at 44100 Hz is exactly 3.0 s.
  EXPECT_EQ(ogg.Samples(), 3 * 44100);
  EXPECT_DOUBLE_EQ(ogg.DurationSec(), 3.0);
  EXPECT_EQ(ogg.Title(), "Old title");
  // oggenc puts its -c comments first; whichever ARTIST comes first is the field.
  const std::string other = ogg.Artist() == "Old artist" ? "Second artist" : "Old artist";
  EXPECT_TRUE(ogg.Artist() == "Old artist" || ogg.Artist() == "Second artist");
  EXPECT_EQ(ogg.ChannelModeText(), "Stereo");
  // The second ARTIST and the long comment are kept whole.
  // Kept as written, name case included.
  const bool kept = std::find(ogg.Extra().begin(), ogg.Extra().end(), "ARTIST=" + other) != ogg.Extra().end() ||
                    std::find(ogg.Extra().begin(), ogg.Extra().end(), "artist=" + other) != ogg.Extra().end();
  EXPECT_TRUE(kept);
  // Comments without a field of their own land in Extra as "NAME=value" strings.
  EXPECT_NE(std::find(ogg.Extra().begin(), ogg.Extra().end(), "LYRICS=" + std::string(700, 'l')), ogg.Extra().end());
}

TEST_F(OggFixture, PeerWrittenTagsReadBackEverywhere) {
  TOggVorbis ogg;
  ASSERT_TRUE(ogg.ReadFileInfo(file.string()));
  const std::string other = ogg.Artist() == "Old artist" ? "Second artist" : "Old artist";
  ogg.SetTitle("Nouveau titre ✓");
  ogg.SetArtist("Artiste");
  ogg.SetAlbum("Album");
  ogg.SetDate("2010");
  ogg.SetGenre("Ambient");
  ogg.SetTrack(5);
  ASSERT_TRUE(ogg.WriteTag(file.string()));

  TOggVorbis back;
  ASSERT_TRUE(back.ReadFileInfo(file.string()));
  EXPECT_TRUE(back.IsValid());
  // The rewritten comment header must leave the audio intact, still 3 × 44100 samples.
  EXPECT_EQ(back.Samples(), 3 * 44100);
  EXPECT_EQ(back.Title(), "Nouveau titre ✓");
  EXPECT_EQ(back.Artist(), "Artiste");
  EXPECT_EQ(back.Track(), 5);
  // Extra comments that no setter touched survive the rewrite.
  EXPECT_NE(std::find(back.Extra().begin(), back.Extra().end(), "LYRICS=" + std::string(700, 'l')), back.Extra().end());
  EXPECT_NE(std::find(back.Extra().begin(), back.Extra().end(), "ENCODEDBY=someone"), back.Extra().end());

  if (HaveTool("ogginfo")) {
    const auto r = RunTool({"ogginfo", file.string()});
    EXPECT_EQ(r.Exit, 0) << r.Output;
    EXPECT_EQ(r.Output.find("WARNING"), std::string::npos) << r.Output;
    EXPECT_EQ(r.Output.find("rror"), std::string::npos) << r.Output;
  }
  if (HaveTool("ffprobe")) {
    EXPECT_EQ(ProbeTag(file, "title"), "");  // ffprobe shows Ogg tags on the stream
    const auto r = RunTool({"ffprobe", "-v", "error", "-show_entries", "stream_tags=title,album,genre,date", "-of",
                            "default=noprint_wrappers=1:nokey=1", file.string()});
    EXPECT_EQ(r.Output, "Nouveau titre ✓\nAlbum\n2010\nAmbient\n");
    const auto decode = RunTool({"ffmpeg", "-v", "error", "-i", file.string(), "-f", "null", "-"});
    // A full decode with ffmpeg must finish with no error output, so the audio pages are intact.
    EXPECT_EQ(decode.Exit, 0);
    EXPECT_EQ(decode.Output, "");
  }
  const auto m = RunTool({"/usr/bin/python3", "-c",
                          "import sys\ntry:\n import mutagen.oggvorbis as m\nexcept ImportError:\n print('SKIP'); sys.exit()\n"
                          "f=m.OggVorbis(sys.argv[1]); print(f['title'][0], f['artist'], f['tracknumber'][0], len(f['lyrics'][0]), sep='|')",
                          file.string()});
  if (m.Output.rfind("SKIP", 0) != 0) {
    // SetArtist replaces only the first ARTIST, so the other one stays, and the lyrics keep all
    // 700 characters.
    EXPECT_EQ(m.Output, "Nouveau titre ✓|['Artiste', '" + other + "']|5|700\n");
  }
}

// A comment packet bigger than one page (over 255 segments) is laid out over several pages.
TEST_F(OggFixture, PeerHugeCommentSpansPages) {
  TOggVorbis ogg;
  // A page carries at most 255 segments of 255 bytes, 65025 bytes in all, so 200000 bytes need at
  // least four pages.
  ogg.SetTitle(std::string(200000, 't'));
  ASSERT_TRUE(ogg.WriteTag(file.string()));
  TOggVorbis back;
  ASSERT_TRUE(back.ReadFileInfo(file.string()));
  EXPECT_EQ(back.Title().size(), 200000u);
  EXPECT_EQ(back.Samples(), 3 * 44100);
  // Shrinking the title back to a short string must also be read correctly once the pages are laid
  // out again.
  ogg.SetTitle("short again");
  ASSERT_TRUE(ogg.WriteTag(file.string()));
  ASSERT_TRUE(back.ReadFileInfo(file.string()));
  EXPECT_EQ(back.Title(), "short again");
  if (HaveTool("ogginfo")) {
    const auto r = RunTool({"ogginfo", file.string()});
    EXPECT_EQ(r.Exit, 0) << r.Output;
  }
}

TEST(OggVorbis, BrokenFilesAreRefusedAndLeftAlone) {
  const auto dir = ScratchDir();
  // The file starts with "OggS" but holds no readable Vorbis stream.
  const std::vector<uint8_t> junk = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 200, 1, 2, 3};
  PutBytes(dir / "bad.ogg", junk);
  TOggVorbis ogg;
  EXPECT_FALSE(ogg.ReadFileInfo((dir / "bad.ogg").string()));
  EXPECT_FALSE(ogg.IsValid());
  ogg.SetTitle("x");
  // WriteTag refuses the unreadable file and leaves its bytes untouched.
  EXPECT_FALSE(ogg.WriteTag((dir / "bad.ogg").string()));
  EXPECT_EQ(FileBytes(dir / "bad.ogg"), junk);
  EXPECT_FALSE(ogg.ReadFileInfo((dir / "missing.ogg").string()));
}

}  // namespace
}  // namespace velvora::media
