/*
 * Checks that the WAV, MPEG audio and WMA header readers get format, duration and tags right, from
 * files made by external encoders and from byte buffers built by hand. Each reader is filled
 * either by ReadFileInfo on a path or by ReadFromStream on a TReadOnlyMemoryStream, and is then
 * queried. Checks that need sox, ffmpeg, lame, ffprobe, mutagen or mediainfo run only when that
 * tool is present. The malformed-header cases always run and require only that nothing divides by
 * zero.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/audio/WmaEncoder.h"
#include "media/MPEGaudio.h"
#include "media/WAVfile.h"
#include "media/WMAfile.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace velvora::media {
namespace {
using namespace velvora::testing;
using platform::TReadOnlyMemoryStream;

TEST(WAVfile, RatesAbove65535AndChunksBeforeData) {
  const auto dir = ScratchDir();
  // 96000 Hz does not fit in 16 bits; 9600 stereo frames at that rate last 9600 / 96000 = 0.1 s.
  WriteWave(dir / "hi.wav", 96000, 2, 9600, [](int64_t, int) { return 0; });
  TWAVfile wav;
  ASSERT_TRUE(wav.ReadFileInfo((dir / "hi.wav").string()));
  EXPECT_TRUE(wav.IsValid());
  EXPECT_EQ(wav.SampleRate(), 96000u);
  EXPECT_EQ(wav.BitsPerSample(), 16);
  EXPECT_DOUBLE_EQ(wav.DurationSec(), 0.1);
  if (HaveTool("sox")) {
    // sox writes a 0.5 s mono sine at 48 kHz, which is read back into the same TWAVfile object.
    ASSERT_EQ(RunTool({"sox", "-n", "-r", "48000", "-c", "1", (dir / "sox.wav").string(), "synth", "0.5", "sine", "440"}).Exit, 0);
    ASSERT_TRUE(wav.ReadFileInfo((dir / "sox.wav").string()));
    EXPECT_EQ(wav.Channels(), 1);
    EXPECT_NEAR(wav.DurationSec(), 0.5, 1e-9);
  }
  if (HaveTool("ffmpeg")) {  // ffmpeg puts a LIST chunk before the data
    ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=d=0.25", "-metadata", "title=x",
                       (dir / "ff.wav").string()}).Exit, 0);
    ASSERT_TRUE(wav.ReadFileInfo((dir / "ff.wav").string()));
    EXPECT_NEAR(wav.DurationSec(), 0.25, 1e-9);
  }
}

TEST(WAVfile, ZeroFieldsDoNotDivide) {
  auto header = platform::MakeWaveHeader(0, 0, 0, 100);
  std::vector<uint8_t> bytes(header.begin(), header.end());
  TReadOnlyMemoryStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
  TWAVfile wav;
  // A header with zeroed format fields still parses, but it is marked invalid and reports a
  // duration of 0.
  EXPECT_TRUE(wav.ReadFromStream(s));
  EXPECT_FALSE(wav.IsValid());
  EXPECT_EQ(wav.DurationSec(), 0);
}

TEST(MPEGaudio, VbrAndCbrFromLame) {
  VELVORA_REQUIRE_TOOL("lame");
  const auto dir = ScratchDir();
  WriteWave(dir / "in.wav", 44100, 2, 5 * 44100, [](int64_t f, int) { return Sine(f, 44100, 440, 8000); });
  // lame -V 4 makes a VBR file, which the reader recognizes by its Xing header.
  ASSERT_EQ(RunTool({"lame", "--quiet", "-V", "4", (dir / "in.wav").string(), (dir / "vbr.mp3").string()}).Exit, 0);
  // -m m forces mono at a constant 128 kbit/s.
  ASSERT_EQ(RunTool({"lame", "--quiet", "-b", "128", "-m", "m", (dir / "in.wav").string(), (dir / "cbr.mp3").string()}).Exit, 0);
  TMPEGaudio mp3;
  ASSERT_TRUE(mp3.ReadFileInfo((dir / "vbr.mp3").string()));
  EXPECT_TRUE(mp3.IsValid());
  EXPECT_TRUE(mp3.VBR().Found);
  EXPECT_EQ(mp3.VBR().ID, "Xing");
  EXPECT_EQ(mp3.Encoder().rfind("LAME", 0), 0u) << mp3.Encoder();
  EXPECT_EQ(mp3.SampleRateHz(), 44100);
  EXPECT_NEAR(mp3.DurationSec(), 5.0, 0.1);
  ASSERT_TRUE(mp3.ReadFileInfo((dir / "cbr.mp3").string()));
  EXPECT_TRUE(mp3.IsValid());
  EXPECT_EQ(mp3.BitRateKbps(), 128);
  EXPECT_EQ(mp3.ChannelModeText(), "Mono");
  EXPECT_NEAR(mp3.DurationSec(), 5.0, 0.1);
}

TEST(MPEGaudio, HeadersThatLieDoNotDivideByZero) {
  // A frame pair whose Xing header claims zero frames and zero bytes.
  std::vector<uint8_t> bytes(2 * 417 + 4, 0);
  const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x00};  // MPEG 1 Layer III 128 kbit/s 44100 stereo
  // Frames start 417 bytes apart, the length of an unpadded MPEG-1 Layer III frame at 128 kbit/s
  // and 44100 Hz (144 × 128000 / 44100 = 417).
  std::memcpy(bytes.data(), header, 4);
  std::memcpy(bytes.data() + 417, header, 4);
  std::memcpy(bytes.data() + 417 * 2, header, 4);
  // The Xing tag sits 36 bytes in: the 4-byte header plus 32 bytes of stereo side information.
  std::memcpy(bytes.data() + 36, "Xing\0\0\0\3\0\0\0\0\0\0\0\0", 16);
  TReadOnlyMemoryStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
  TMPEGaudio mp3;
  ASSERT_TRUE(mp3.ReadFromStream(s));
  EXPECT_TRUE(mp3.Frame().Found);
  EXPECT_TRUE(mp3.VBR().Found);
  EXPECT_GE(mp3.DurationSec(), 0);
  // With the Xing counts at zero, the bit rate still comes out as the frame header's 128 kbit/s.
  EXPECT_EQ(mp3.BitRateKbps(), 128);
  // A buffer made only of 0xFF bytes reads without error but yields no valid frame.
  std::vector<uint8_t> none(5000, 0xFF);
  TReadOnlyMemoryStream n(none.data(), static_cast<int64_t>(none.size()));
  ASSERT_TRUE(mp3.ReadFromStream(n));
  EXPECT_FALSE(mp3.IsValid());
  EXPECT_EQ(mp3.FrameCount(), 0);
}

TEST(WMAfile, PeerEncoderOutputReads) {
  const auto dir = ScratchDir();
  const auto file = (dir / "out.wma").string();
  auto enc = platform::TWmaEncoder::Open(file, 44100, 2, 128000,
                                         {{"Title", "Título"}, {"Author", "Artist"}, {"WM/AlbumTitle", "Album"},
                                          {"WM/Genre", "Genre"}, {"WM/Year", "2002"}});
  ASSERT_TRUE(enc);
  // Two seconds of stereo is 2 × 44100 frames × 2 channels; i / 2 gives the frame index, so both
  // channels carry the same sample.
  std::vector<int16_t> samples(2 * 44100 * 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(Sine(static_cast<int64_t>(i / 2), 44100, 440, 9000));
  // Write takes a byte count, at two bytes per int16_t sample.
  ASSERT_TRUE(enc->Write(samples.data(), samples.size() * 2));
  ASSERT_TRUE(enc->Close());
  TWMAfile wma;
  ASSERT_TRUE(wma.ReadFileInfo(file));
  EXPECT_TRUE(wma.IsValid());
  EXPECT_EQ(wma.Channels(), 2);
  EXPECT_EQ(wma.SampleRate(), 44100);
  EXPECT_NEAR(wma.DurationSec(), 2.0, 0.2);
  EXPECT_EQ(wma.Title(), "Título");
  EXPECT_EQ(wma.Artist(), "Artist");
  EXPECT_EQ(wma.Album(), "Album");
  EXPECT_EQ(wma.Genre(), "Genre");
  EXPECT_EQ(wma.Year(), "2002");
  // The same tags are checked again with ffprobe, mutagen and mediainfo where each is installed;
  // the mutagen script prints SKIP when the module is missing.
  if (HaveTool("ffprobe")) {
    EXPECT_EQ(ProbeTag(file, "title"), "Título");
    EXPECT_EQ(ProbeTag(file, "artist"), "Artist");
    EXPECT_EQ(ProbeTag(file, "album"), "Album");
    EXPECT_EQ(ProbeTag(file, "genre"), "Genre");
    EXPECT_EQ(ProbeTag(file, "WM/Year"), "2002");
  }
  const auto m = RunTool({"/usr/bin/python3", "-c",
                          "import sys\ntry:\n import mutagen.asf as m\nexcept ImportError:\n print('SKIP'); sys.exit()\n"
                          "f=m.ASF(sys.argv[1]); print(*[str(f[k][0]) for k in ('Title','Author','WM/AlbumTitle','WM/Genre','WM/Year')], sep='|')",
                          file});
  if (m.Output.rfind("SKIP", 0) != 0) {
    EXPECT_EQ(m.Output, "Título|Artist|Album|Genre|2002\n");
  }
  if (HaveTool("mediainfo")) {
    const auto r = RunTool({"mediainfo", "--Inform=General;%Title%|%Performer%|%Album%", file});
    EXPECT_EQ(r.Output, "Título|Artist|Album\n");
  }
}

}  // namespace
}  // namespace velvora::media
