/*
 * Drives TNullAudioOutput and TPlaybackChannel with a fake clock that moves only when told, so
 * played time, position and levels are exact. The fixture decodes an 8000 Hz stereo file and calls
 * Pump after every 10 ms step; end notices go to a TQueuedPoster and run only in RunPending. A
 * frame is 4 bytes, so bytes/4 gives frames and frames·1000/8000 gives milliseconds. The last test
 * instead runs the channel on its own thread against the system clock.
 */
#include <gtest/gtest.h>

#include "platform/audio/PlaybackChannel.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace velvora::platform {
namespace {
using namespace velvora::testing;

TEST(NullAudioOutput, KeepsTimeAndWaitsWhenDry) {
  TFakeAudioClock clock;
  TNullAudioOutput out(clock);
  // At 1000 frames per second one millisecond is one frame, so played counts equal milliseconds
  // here.
  ASSERT_TRUE(out.Start(1000, 1));
  int16_t samples[500] = {};
  out.Write(samples, 500);
  clock.AdvanceMs(200);
  EXPECT_EQ(out.Played(), 200);
  clock.AdvanceMs(1000);
  // Played stops at what was written: 1200 ms passed but only 500 frames existed.
  EXPECT_EQ(out.Played(), 500);  // ran dry at 500
  out.Write(samples, 100);
  clock.AdvanceMs(50);
  // Time spent dry is not charged: 100 more frames and 50 ms give 500 + 50.
  EXPECT_EQ(out.Played(), 550);  // the dry spell did not count
  out.SetPaused(true);
  clock.AdvanceMs(500);
  EXPECT_EQ(out.Played(), 550);
  out.SetPaused(false);
  out.Flush();
  // Flush leaves the count of frames written at 550.
  EXPECT_EQ(out.Written(), 550);
}

// One second: silence for 0.5 s, then a square wave of 16000 left and 8000 right.
class PlaybackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ScratchDir();
    file = dir / "steps.wav";
    WriteWave(file, 8000, 2, 8000, [](int64_t f, int c) {
      // The first 4000 frames, half a second, are silent; after that the wave flips sign every 10
      // frames.
      if (f < 4000) return 0;
      const int a = c == 0 ? 16000 : 8000;
      return (f / 10) % 2 ? a : -a;
    });
    auto decoder = TAudioDecoder::Open(file.string());
    ASSERT_TRUE(decoder);
    // The final false means no feeder thread; the tests drive the channel by calling Pump.
    channel = std::make_unique<TPlaybackChannel>(std::move(decoder), std::make_unique<TNullAudioOutput>(clock),
                                                 &poster, false);
    channel->SetEndNotice([this] { ++ends; });
  }
  void Advance(int ms) {
    // Steps of 10 ms round up: Advance(15) moves 20 ms.
    for (int i = 0; i < ms; i += 10) {
      clock.AdvanceMs(10);
      channel->Pump();
    }
  }
  // 19200 bytes are 4800 frames, which is 600 ms.
  int64_t PositionMs() { return channel->PositionBytes() / 4 * 1000 / 8000; }

  std::filesystem::path dir, file;
  TFakeAudioClock clock;
  TQueuedPoster poster;
  std::unique_ptr<TPlaybackChannel> channel;
  int ends = 0;
};

TEST_F(PlaybackFixture, PositionAndLevelsFollowWhatWasHeard) {
  ASSERT_TRUE(channel->Play(true));
  EXPECT_EQ(channel->IsActive(), TChannelActivity::caPlaying);
  Advance(300);
  EXPECT_EQ(PositionMs(), 300);
  // At 300 ms the channel is still in the silence.
  EXPECT_EQ(channel->Level().Left, 0);
  Advance(300);
  EXPECT_EQ(PositionMs(), 600);
  EXPECT_EQ(channel->Level().Left, 16000);
  EXPECT_EQ(channel->Level().Right, 8000);
  // No end notice has been posted before the end.
  EXPECT_EQ(poster.RunPending(), 0);
  Advance(500);
  // Position stops at the file's 1000 ms even though 1100 ms have passed.
  EXPECT_EQ(PositionMs(), 1000);
  EXPECT_EQ(channel->IsActive(), TChannelActivity::caStopped);
  // The end notice is queued on the poster and not run inside Pump.
  EXPECT_EQ(ends, 0);  // posted, not run on the feeder
  EXPECT_EQ(poster.RunPending(), 1);
  EXPECT_EQ(ends, 1);
  Advance(100);
  // The end is posted once; further pumping adds nothing.
  EXPECT_EQ(poster.RunPending(), 0);
}

TEST_F(PlaybackFixture, LevelWindowIsTheLast20ms) {
  ASSERT_TRUE(channel->Play(true));
  // At 510 ms the 20 ms window holds 10 ms of the wave, enough for the full peak.
  Advance(510);  // 10 ms of sound within the window
  EXPECT_EQ(channel->Level().Left, 16000);
  // 200 ms × 8 frames × 4 bytes = 6400 bytes, frame 1600.
  ASSERT_TRUE(channel->SetPositionBytes(200 * 8 * 4));  // back into the silence
  Advance(30);
  EXPECT_EQ(PositionMs(), 230);
  // The window now covers 210–230 ms, all silence.
  EXPECT_EQ(channel->Level().Left, 0);
}

// What the output is given, and what the output meter reads, for volume, balance and mix.
TEST(PlaybackMix, VolumeBalanceAndMonoReachTheOutput) {
  // Passes every call on to a null output and records the largest magnitude per channel, reading
  // the samples as two interleaved channels.
  struct TCapture final : TAudioOutput {
    explicit TCapture(TAudioClock& c) : null(c) {}
    bool Start(int rate, int channels) override { return null.Start(rate, channels); }
    bool Write(const int16_t* s, int64_t frames) override {
      for (int64_t f = 0; f < frames; ++f) {
        peakL = std::max(peakL, std::abs(static_cast<int>(s[2 * f])));
        peakR = std::max(peakR, std::abs(static_cast<int>(s[2 * f + 1])));
      }
      return null.Write(s, frames);
    }
    int64_t Written() override { return null.Written(); }
    int64_t Played() override { return null.Played(); }
    void Flush() override { null.Flush(); }
    void SetPaused(bool p) override { null.SetPaused(p); }
    bool IsNull() const override { return true; }
    TNullAudioOutput null;
    int peakL = 0, peakR = 0;
  };
  struct TCase {
    int volume, balance;
    bool mono;
    int left, right;
  };
  // Volume scales from 255: 51 gives 16000·51/255 = 3200. Mono averages (16000 + 8000)/2 = 12000.
  // Balance 50 halves the left side, ±100 silence the other side, and 999 gives the same result as
  // +100.
  const TCase cases[] = {
      {255, 0, false, 16000, 8000},   {255, 0, true, 12000, 12000}, {255, 50, false, 8000, 8000},
      {255, -100, false, 16000, 0},   {255, 100, true, 0, 12000},   {51, 0, false, 3200, 1600},
      {0, 0, false, 0, 0},            {255, 999, false, 0, 8000},
  };
  const auto dir = ScratchDir();
  // Each frame's sign alternates, so the peak is the full 16000 left and 8000 right, with both
  // sides sharing a sign for the mono average.
  WriteWave(dir / "sides.wav", 8000, 2, 800, [](int64_t f, int c) { return (f % 2 ? 1 : -1) * (c == 0 ? 16000 : 8000); });
  for (const TCase& t : cases) {
    SCOPED_TRACE(::testing::Message() << "volume " << t.volume << " balance " << t.balance << " mono " << t.mono);
    TFakeAudioClock clock;
    auto capture = std::make_unique<TCapture>(clock);
    TCapture* out = capture.get();
    TPlaybackChannel channel(TAudioDecoder::Open((dir / "sides.wav").string()), std::move(capture), nullptr, false);
    channel.SetVolume(t.volume);
    channel.SetMix(t.balance, t.mono);
    ASSERT_TRUE(channel.Play(true));
    clock.AdvanceMs(50);
    channel.Pump();
    EXPECT_EQ(out->peakL, t.left);
    EXPECT_EQ(out->peakR, t.right);
    EXPECT_EQ(channel.OutputLevel().Left, t.left);
    EXPECT_EQ(channel.OutputLevel().Right, t.right);
    // Level measures the decoded source before volume and mix; OutputLevel measures what the
    // output was given.
    EXPECT_EQ(channel.Level().Left, 16000);  // the file's own level stays
  }
}

TEST_F(PlaybackFixture, PauseHoldsThePositionAndResumes) {
  ASSERT_TRUE(channel->Play(true));
  Advance(200);
  channel->Pause();
  EXPECT_EQ(channel->IsActive(), TChannelActivity::caPaused);
  Advance(500);
  EXPECT_EQ(PositionMs(), 200);
  // A paused channel reports no level.
  EXPECT_EQ(channel->Level().Left, 0);
  // Play(false) resumes at 200 ms, so 400 ms later the position is 600.
  ASSERT_TRUE(channel->Play(false));
  Advance(400);
  EXPECT_EQ(PositionMs(), 600);
  EXPECT_EQ(channel->Level().Right, 8000);
  channel->Stop();
  Advance(200);
  // After Stop the position stays where it was, and Play(true) starts again from zero.
  EXPECT_EQ(PositionMs(), 600);
  ASSERT_TRUE(channel->Play(true));
  Advance(100);
  EXPECT_EQ(PositionMs(), 100);
}

TEST_F(PlaybackFixture, SeekPastTheEndEndsAtOnce) {
  ASSERT_TRUE(channel->Play(true));
  // 10 s × 8000 × 4 = 320000 bytes, far past the file's 32000.
  ASSERT_TRUE(channel->SetPositionBytes(int64_t{10} * 8000 * 4));
  Advance(20);
  EXPECT_EQ(channel->IsActive(), TChannelActivity::caStopped);
  EXPECT_EQ(poster.RunPending(), 1);
}

TEST(PlaybackChannel, ThreadedOnTheSystemClockReachesTheEnd) {
  const auto dir = ScratchDir();
  WriteWave(dir / "short.wav", 8000, 1, 800, [](int64_t, int) { return 100; });
  TQueuedPoster poster;
  TPlaybackChannel channel(TAudioDecoder::Open((dir / "short.wav").string()),
                           std::make_unique<TNullAudioOutput>(SystemAudioClock()), &poster, true);
  bool ended = false;
  channel.SetEndNotice([&] { ended = true; });
  ASSERT_TRUE(channel.Play(true));
  for (int i = 0; i < 500 && !ended; ++i) {
    usleep(10000);
    poster.RunPending();
  }
  EXPECT_TRUE(ended);
  // 800 mono frames of 2 bytes give 1600 bytes.
  EXPECT_EQ(channel.PositionBytes(), 1600);
}

}  // namespace
}  // namespace velvora::platform
