/*
 * Checks TAudioDecoder against a WAVE ramp, against input it must refuse, and against compressed
 * files that ffmpeg makes. ReadAll drains a decoder, checks that each read holds whole frames, and
 * returns the frame count.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace velvora::platform {
namespace {
using namespace velvora::testing;

int64_t ReadAll(TAudioDecoder& d, std::vector<int16_t>* samples = nullptr) {
  // With 4-byte stereo frames, a read into 7777 bytes can return at most 7776, so the decoder must
  // cut at a frame edge itself.
  std::vector<uint8_t> buf(7777);  // not a multiple of anything on purpose
  int64_t bytes = 0;
  // A read of 0 bytes is taken as the end of the stream.
  while (size_t n = d.Read(buf.data(), buf.size())) {
    EXPECT_EQ(n % d.BytesPerFrame(), 0u);
    if (samples) {
      const auto* s = reinterpret_cast<const int16_t*>(buf.data());
      samples->insert(samples->end(), s, s + n / 2);
    }
    bytes += static_cast<int64_t>(n);
  }
  return bytes / d.BytesPerFrame();
}

TEST(AudioDecoder, WaveDeliversTheSamplesExactly) {
  const auto dir = ScratchDir();
  const auto file = dir / "ramp.wav";
  // The left channel carries the frame index, so any read sample shows where it came from; below
  // 30000 it fits in 16 bits.
  WriteWave(file, 22050, 2, 30000, [](int64_t f, int c) { return c == 0 ? static_cast<int>(f % 30000) : -1000; });
  auto d = TAudioDecoder::Open(file.string());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->SampleRate(), 22050);
  EXPECT_EQ(d->Channels(), 2);
  EXPECT_EQ(d->LengthFrames(), 30000);
  std::vector<int16_t> samples;
  EXPECT_EQ(ReadAll(*d, &samples), 30000);
  ASSERT_EQ(samples.size(), 60000u);
  // Frame 12345 starts at interleaved index 24690.
  EXPECT_EQ(samples[2 * 12345], 12345);
  EXPECT_EQ(samples[2 * 12345 + 1], -1000);
  EXPECT_TRUE(d->Ended());

  // Seeking still works after the stream has ended.
  ASSERT_TRUE(d->SeekFrames(20000));
  EXPECT_EQ(d->PositionFrames(), 20000);
  int16_t frame[2];
  ASSERT_EQ(d->Read(frame, sizeof frame), sizeof frame);
  EXPECT_EQ(frame[0], 20000);
  ASSERT_TRUE(d->SeekFrames(10));
  ASSERT_EQ(d->Read(frame, sizeof frame), sizeof frame);
  EXPECT_EQ(frame[0], 10);
}

TEST(AudioDecoder, NotSoundIsRefused) {
  const auto dir = ScratchDir();
  PutBytes(dir / "text.mp3", std::vector<uint8_t>(5000, 'x'));
  // Bytes of text under an .mp3 name are refused, and so is a file that does not exist.
  EXPECT_FALSE(TAudioDecoder::Open((dir / "text.mp3").string()));
  EXPECT_FALSE(TAudioDecoder::Open((dir / "missing.wav").string()));
}

// Encoder delay and padding make container estimates wrong; the length must equal what is read.
TEST(AudioDecoder, CompressedLengthIsWhatReadDelivers) {
  VELVORA_REQUIRE_TOOL("ffmpeg");
  const auto dir = ScratchDir();
  struct Case {
    const char* Name;
    std::vector<std::string> Codec;
  } cases[] = {{"a.mp3", {"-c:a", "libmp3lame", "-b:a", "96k"}},
               {"a.ogg", {"-c:a", "libvorbis", "-q:a", "2"}},
               {"a.wma", {"-c:a", "wmav2", "-b:a", "64k"}}};
  for (const auto& c : cases) {
    // A 2.3 s sine from ffmpeg's lavfi source, made stereo.
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=330:d=2.3:r=44100",
                                     "-ac", "2"};
    argv.insert(argv.end(), c.Codec.begin(), c.Codec.end());
    argv.push_back((dir / c.Name).string());
    const auto r = RunTool(argv);
    // A failed encode is recorded and the loop goes on to the next codec.
    if (r.Exit != 0) {
      ADD_FAILURE() << c.Name << ": " << r.Output;
      continue;
    }
    auto d = TAudioDecoder::Open((dir / c.Name).string());
    ASSERT_TRUE(d) << c.Name;
    const int64_t length = d->LengthFrames();
    // The reported length must equal the frames actually read; only the duration gets a 0.1 s
    // tolerance.
    EXPECT_EQ(ReadAll(*d), length) << c.Name;
    EXPECT_NEAR(static_cast<double>(length) / d->SampleRate(), 2.3, 0.1) << c.Name;
  }
}

}  // namespace
}  // namespace velvora::platform
