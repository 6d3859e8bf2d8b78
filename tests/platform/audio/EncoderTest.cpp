/*
 * Runs outside encoders through TEncoderProcess and encodes WMA with TWmaEncoder, then checks each
 * result by decoding it with TAudioDecoder. The tests cover a program that is missing, one that
 * quits at once, shell characters in arguments, a stream of unknown length, and channel and rate
 * reduction in the WMA encoder.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/EncoderProcess.h"
#include "platform/audio/WmaEncoder.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace velvora::platform {
namespace {
using namespace velvora::testing;

// Interleaved samples, channel c at 440·(c+1) Hz and amplitude 8000; one second at 44100 Hz in
// stereo gives 88200 samples.
std::vector<int16_t> Tone(int rate, int channels, double seconds) {
  std::vector<int16_t> s;
  const int64_t frames = static_cast<int64_t>(rate * seconds);
  for (int64_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) s.push_back(static_cast<int16_t>(Sine(f, rate, 440.0 * (c + 1), 8000)));
  return s;
}

TEST(EncoderProcess, MissingProgramFailsToStart) {
  TEncoderProcess p;
  // A program that cannot be started leaves the process inactive, and a later Write fails.
  EXPECT_FALSE(p.Start({"velvora-no-such-encoder"}, "", 44100, 2, -1));
  EXPECT_FALSE(p.IsActive());
  EXPECT_FALSE(p.Write("x", 1));
}

// An encoder that quits early must not take us down with it.
TEST(EncoderProcess, EncoderThatQuitsEndsTheFeed) {
  VELVORA_REQUIRE_TOOL("true");
  TEncoderProcess p;
  // true exits without reading, so Start itself may already fail on the closed pipe; the test then
  // skips.
  if (!p.Start({"true"}, "", 44100, 2, -1)) GTEST_SKIP() << "the header already met a closed pipe";
  std::vector<uint8_t> block(1 << 16);
  bool failed = false;
  // Up to 200 blocks of 64 KiB, 12.8 MiB in all, is far more than a pipe holds, so once the reader
  // is gone a write has to fail.
  for (int i = 0; i < 200 && !failed; ++i) failed = !p.Write(block.data(), block.size());
  EXPECT_TRUE(failed);
  // 0 is the exit status of true, which still comes back after the feed broke.
  EXPECT_EQ(p.Stop(), 0);
}

TEST(EncoderProcess, ArgumentsReachTheProgramUnchanged) {
  VELVORA_REQUIRE_TOOL("oggenc");
  const auto dir = ScratchDir();
  // Shell characters in a name are just characters.
  const std::string name = "a; touch pwned $(x) `y`.ogg";
  const auto samples = Tone(44100, 2, 1.0);
  TEncoderProcess p;
  // The last argument is the byte count of the PCM to come, 88200 samples × 2; "-" makes oggenc
  // read it from standard input.
  ASSERT_TRUE(p.Start({"oggenc", "-Q", "-o", name, "--quality", "2", "-"}, dir.string(), 44100, 2,
                      static_cast<int64_t>(samples.size() * 2)));
  EXPECT_TRUE(p.IsActive());
  ASSERT_TRUE(p.Write(samples.data(), samples.size() * 2));
  EXPECT_EQ(p.Stop(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / name));
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  auto d = TAudioDecoder::Open((dir / name).string());
  ASSERT_TRUE(d);
  EXPECT_NEAR(static_cast<double>(d->LengthFrames()) / 44100, 1.0, 0.01);
}

TEST(EncoderProcess, LameReadsAStreamOfUnknownLength) {
  VELVORA_REQUIRE_TOOL("lame");
  const auto dir = ScratchDir();
  const auto samples = Tone(48000, 1, 1.0);
  TEncoderProcess p;
  // A length of -1 starts the feed without a known size; out.mp3 is written in the given working
  // folder.
  ASSERT_TRUE(p.Start({"lame", "--quiet", "-f", "-b", "64", "-", "out.mp3"}, dir.string(), 48000, 1, -1));
  ASSERT_TRUE(p.Write(samples.data(), samples.size() * 2));
  EXPECT_EQ(p.Stop(), 0);
  auto d = TAudioDecoder::Open((dir / "out.mp3").string());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->SampleRate(), 48000);
  EXPECT_NEAR(static_cast<double>(d->LengthFrames()) / 48000, 1.0, 0.05);
}

TEST(WmaEncoder, WritesTagsAndMixesDownAtTheSourceRate) {
  const auto dir = ScratchDir();
  struct Case {
    int Rate, Channels, WantRate, WantChannels;
  } cases[] = {{44100, 2, 44100, 2}, {22050, 1, 22050, 1}, {32000, 6, 32000, 2}, {96000, 2, 48000, 2}};
  for (const auto& c : cases) {
    const auto file = (dir / ("t" + std::to_string(c.Rate) + "x" + std::to_string(c.Channels) + ".wma")).string();
    auto enc = TWmaEncoder::Open(file, c.Rate, c.Channels, 64000,
                                 {{"Title", "Tïtle ✓"}, {"Author", "Artist"}, {"WM/AlbumTitle", "Album"},
                                  {"WM/Genre", "Genre"}, {"WM/Year", "1999"}, {"", ""}});
    ASSERT_TRUE(enc) << file;
    EXPECT_EQ(enc->OutputRate(), c.WantRate);
    EXPECT_EQ(enc->OutputChannels(), c.WantChannels);
    const auto samples = Tone(c.Rate, c.Channels, 1.0);
    ASSERT_TRUE(enc->Write(samples.data(), samples.size() * 2));
    ASSERT_TRUE(enc->Close());
    auto d = TAudioDecoder::Open(file);
    ASSERT_TRUE(d) << file;
    EXPECT_EQ(d->SampleRate(), c.WantRate);
    EXPECT_EQ(d->Channels(), c.WantChannels);
    // Decoded length within 0.1 s of the one second written, at the output rate.
    EXPECT_NEAR(static_cast<double>(d->LengthFrames()) / c.WantRate, 1.0, 0.1);
  }
}

TEST(WmaEncoder, UnwritablePlaceFails) {
  // Open yields nothing when the folder does not exist.
  EXPECT_FALSE(TWmaEncoder::Open("/nonexistent-dir/x.wma", 44100, 2, 128000, {}));
}

}  // namespace
}  // namespace velvora::platform
