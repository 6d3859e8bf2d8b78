/*
 * Drives TBASSPlayer through open, play, pause, seek, end, close and failed opens, with no audio
 * device and no threads. The fixture writes a two-second mono wave and gives the engine a null
 * output tied to a fake clock. Posted callbacks go into a queue, and Advance moves time in 10 ms
 * steps, pumps the file channel and runs whatever was posted, so end notices and mode changes
 * arrive only inside Advance. The tests count OnPlayEnd calls in ends and record each new mode
 * from OnModeChange in modes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "media/BASSPlayer.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace velvora::media {
namespace {
using namespace velvora::testing;
using namespace velvora::platform;

class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ScratchDir();
    // 2 s mono at 8 kHz: the first second at 1000, the second at 20000.
    WriteWave(dir / "two.wav", 8000, 1, 16000, [](int64_t f, int) { return f < 8000 ? 1000 : -20000; });
    TAudioEngineSetup setup;
    setup.MakeOutput = [this] { return std::make_unique<TNullAudioOutput>(clock); };
    setup.Poster = &poster;
    // With Threaded off, nothing moves unless the test pumps it, so positions are exact multiples
    // of the 10 ms step.
    setup.Threaded = false;
    player = std::make_unique<TBASSPlayer>(nullptr, setup);
    player->OnPlayEnd = [this](TObject*) { ++ends; };
    player->OnModeChange = [this](TObject*, TPlayerMode, TPlayerMode m) { modes.push_back(m); };
  }
  void Advance(int ms) {
    for (int i = 0; i < ms; i += 10) {
      clock.AdvanceMs(10);
      // After Close there is no file channel, so only the clock and the poster advance.
      if (player->FileChannel()) player->FileChannel()->Pump();
      poster.RunPending();
    }
  }
  std::filesystem::path dir;
  TFakeAudioClock clock;
  TQueuedPoster poster;
  std::unique_ptr<TBASSPlayer> player;
  int ends = 0;
  std::vector<TPlayerMode> modes;
};

TEST_F(PlayerFixture, PlaysToTheEndWithPositionsAndLevels) {
  ASSERT_TRUE(player->Open((dir / "two.wav").string()));
  EXPECT_EQ(player->Mode(), plmReady);
  EXPECT_EQ(player->StreamInfo().Duration, 2000);
  EXPECT_EQ(player->StreamInfo().Title, "two.wav");
  EXPECT_EQ(player->GetLengthMs(), 2000);
  ASSERT_TRUE(player->Play());
  Advance(500);
  EXPECT_EQ(player->GetPositionMs(), 500);
  // At 500 ms playback is still in the first second, whose samples are all 1000.
  EXPECT_EQ(player->OutputChannel()->Level().Left, 1000);
  player->Pause(true);
  Advance(300);
  EXPECT_EQ(player->GetPositionMs(), 500);
  player->SetPositionMs(1500);  // moved while paused: resumes from there
  player->Pause(false);
  Advance(100);
  EXPECT_EQ(player->GetPositionMs(), 1600);
  // 1600 ms lies in the second half, written as -20000; the level reads 20000, and the right side
  // equals the left because the file is mono.
  EXPECT_EQ(player->OutputChannel()->Level().Left, 20000);
  EXPECT_EQ(player->OutputChannel()->Level().Right, 20000);
  Advance(500);
  // From 1600 ms, 500 more passes the 2000 ms length, so the end fires once and the player stops.
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(player->Mode(), plmStopped);
  ASSERT_TRUE(player->Play());  // from the start again
  Advance(100);
  EXPECT_EQ(player->GetPositionMs(), 100);
  // Seeking adds no entry; each mode change from the open to the replay is listed once, in order.
  EXPECT_EQ(modes, (std::vector<TPlayerMode>{plmReady, plmPlaying, plmPaused, plmPlaying, plmStopped, plmPlaying}));
}

TEST_F(PlayerFixture, FailuresKeepTheCurrentFile) {
  std::vector<std::string> errors;
  player->OnError = [&](const std::string& m) { errors.push_back(m); };
  ASSERT_TRUE(player->Open((dir / "two.wav").string()));
  ASSERT_TRUE(player->Play());
  Advance(200);
  PutBytes(dir / "junk.mp3", std::vector<uint8_t>(4000, 1));
  EXPECT_FALSE(player->Open((dir / "junk.mp3").string()));
  // notes.txt is never written, so this open fails too and gives the second error.
  EXPECT_FALSE(player->Open((dir / "notes.txt").string()));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Invalid stream file (" + (dir / "junk.mp3").string() + ") !");
  EXPECT_EQ(player->Mode(), plmPlaying);
  Advance(100);
  // The failed opens did not interrupt playback: 200 ms before them plus 100 after.
  EXPECT_EQ(player->GetPositionMs(), 300);
  player->Close();
  EXPECT_EQ(player->Mode(), plmStandby);
  EXPECT_EQ(player->FileChannel(), nullptr);
  Advance(2000);
  EXPECT_EQ(ends, 0);
}

TEST_F(PlayerFixture, AnEndNoticeOfAnEarlierPlayChangesNothing) {
  // The notice of the first play's end is posted, and something happens before it is run.
  struct Case {
    const char* what;
    std::function<void()> between;
    TPlayerMode mode;
  };
  const std::vector<Case> cases = {
      {"closed", [&] { player->Close(); }, plmStandby},
      {"stopped and played again", [&] { player->Stop(); ASSERT_TRUE(player->Play()); }, plmPlaying},
      {"opened again and played",
       [&] {
         ASSERT_TRUE(player->Open((dir / "two.wav").string()));
         ASSERT_TRUE(player->Play());
       },
       plmPlaying},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ends = 0;
    ASSERT_TRUE(player->Open((dir / "two.wav").string()));
    ASSERT_TRUE(player->Play());
    for (int ms = 0; ms < 2500; ms += 10) {  // to the end, leaving what it posts pending
      clock.AdvanceMs(10);
      player->FileChannel()->Pump();
    }
    c.between();
    EXPECT_EQ(poster.RunPending(), 1);  // the notice, run late
    // The stale notice must neither count an end nor overwrite the mode the action left.
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(player->Mode(), c.mode);
    // Closing resets the player, so the next case opens from scratch.
    player->Close();
  }
}

TEST_F(PlayerFixture, FileFilterAndVolume) {
  EXPECT_EQ(player->GetFileFilter(), "*.wav;*.mp1;*.mp2;*.mp3;*.ogg;*.MO3;*.IT;*.XM;*.S3M;*.MTM;*.MOD;*.UMX;*.wma;");
  // Volume is clamped to 0..255: 1000 becomes 255 and -3 becomes 0.
  player->SetVolume(1000);
  EXPECT_EQ(player->Volume(), 255);
  player->SetVolume(-3);
  EXPECT_EQ(player->Volume(), 0);
}

}  // namespace
}  // namespace velvora::media
