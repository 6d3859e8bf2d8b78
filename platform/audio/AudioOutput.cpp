/*
 * Provides the audio sinks: a PulseAudio stream through the simple API, and a null output that
 * plays nothing but counts frames as heard at the stream's rate against a clock. Both report
 * Written and Played in frames, and Played lags Written by what is still queued.
 * CreateDefaultAudioOutput tries PulseAudio when its library loads and a server accepts a probe
 * stream. Otherwise it falls back to the null output on the shared steady clock.
 */
#include "platform/audio/AudioOutput.h"
#include "platform/audio/LazyLibraries.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <chrono>

namespace velvora::platform {

namespace {
class TSteadyAudioClock final : public TAudioClock {
 public:
  // Uses monotonic microseconds, unaffected by wall-clock changes.
  int64_t NowUs() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};
}  // namespace

// One instance is shared by every caller.
TAudioClock& SystemAudioClock() {
  static TSteadyAudioClock clock;
  return clock;
}

bool TNullAudioOutput::Start(int rate, int channels) {
  std::lock_guard<std::mutex> guard(FLock);
  if (rate <= 0 || channels <= 0) return false;
  FRate = rate;
  FWritten = FAnchorFrames = 0;
  FAnchorUs = FClock.NowUs();
  FPaused = false;
  return true;
}

// Sound "plays" at the rate from the anchor on; when it runs dry, time spent waiting for more
// does not count.
int64_t TNullAudioOutput::PlayedLocked() {
  // FLock must be held. Example: anchored at 0 frames, 500,000 µs later at 44100 Hz gives 22,050
  // frames. Once that reaches FWritten, the anchor moves to now, so time spent starved is not
  // banked.
  if (FPaused || FRate <= 0) return FAnchorFrames;
  const int64_t now = FClock.NowUs();
  const int64_t played = FAnchorFrames + (now - FAnchorUs) * FRate / 1000000;
  if (played >= FWritten) {
    FAnchorUs = now;
    FAnchorFrames = FWritten;
    return FWritten;
  }
  return played;
}

bool TNullAudioOutput::Write(const int16_t*, int64_t frames) {
  std::lock_guard<std::mutex> guard(FLock);
  if (FRate <= 0 || frames < 0) return false;
  const int64_t played = PlayedLocked();
  // After running dry, the new frames start playing now rather than from the old anchor.
  if (played == FWritten) {
    FAnchorUs = FClock.NowUs();
    FAnchorFrames = FWritten;
  }
  FWritten += frames;
  return true;
}

int64_t TNullAudioOutput::Written() {
  std::lock_guard<std::mutex> guard(FLock);
  return FWritten;
}

int64_t TNullAudioOutput::Played() {
  std::lock_guard<std::mutex> guard(FLock);
  return PlayedLocked();
}

void TNullAudioOutput::Flush() {
  std::lock_guard<std::mutex> guard(FLock);
  const int64_t played = PlayedLocked();
  // Unplayed frames are dropped: Written falls back to Played.
  FWritten = FAnchorFrames = played;
  FAnchorUs = FClock.NowUs();
}

void TNullAudioOutput::SetPaused(bool paused) {
  std::lock_guard<std::mutex> guard(FLock);
  if (paused == FPaused) return;
  if (paused) {
    // While paused, the position stays frozen in FAnchorFrames; resuming restarts the clock from
    // it.
    FAnchorFrames = PlayedLocked();
    FPaused = true;
  } else {
    FPaused = false;
    FAnchorUs = FClock.NowUs();
  }
}

namespace {

// pa_simple has no pause: pausing flushes, and the caller writes the unheard part again on resume.
class TPulseAudioOutput final : public TAudioOutput {
 public:
  ~TPulseAudioOutput() override { Close(); }

  bool Start(int rate, int channels) override {
    Close();
    if (rate <= 0 || channels <= 0 || channels > static_cast<int>(PA_CHANNELS_MAX)) return false;
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = static_cast<uint32_t>(rate);
    sampleFormat.channels = static_cast<uint8_t>(channels);
    pa_buffer_attr attr{};
    const uint32_t frameBytes = static_cast<uint32_t>(channels) * 2;
    attr.maxlength = static_cast<uint32_t>(-1);
    // Example: 44100 Hz stereo gives 11025 frames of 4 bytes, 44,100 bytes. The fields set to
    // (uint32_t)-1 take the server's defaults.
    attr.tlength = static_cast<uint32_t>(rate) / 4 * frameBytes;  // 250 ms
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    FStream = VELVORA_PULSE(pa_simple_new)(nullptr, "wavemill", PA_STREAM_PLAYBACK, nullptr, "preview", &sampleFormat, nullptr,
                            &attr, &error);
    FRate = rate;
    FFrameBytes = frameBytes;
    FWritten = 0;
    FPaused = false;
    return FStream != nullptr;
  }

  bool Write(const int16_t* samples, int64_t frames) override {
    if (!FStream || frames < 0) return false;
    int error = 0;
    // pa_simple_write blocks until the server has taken the data.
    if (VELVORA_PULSE(pa_simple_write)(FStream, samples, static_cast<size_t>(frames) * FFrameBytes, &error) < 0) return false;
    FWritten += frames;
    return true;
  }

  int64_t Written() override { return FWritten; }

  int64_t Played() override {
    if (!FStream) return FWritten;
    if (FPaused) return FWritten;
    int error = 0;
    const pa_usec_t latency = VELVORA_PULSE(pa_simple_get_latency)(FStream, &error);
    if (latency == static_cast<pa_usec_t>(-1)) return FWritten;
    const int64_t pending = static_cast<int64_t>(latency) * FRate / 1000000;
    // Frames still inside the server's latency are not heard yet: 100,000 µs at 48,000 Hz is 4,800
    // frames. FFloor keeps the result from dropping below the point of the last flush. If latency
    // cannot be read, everything written counts as played.
    return std::max<int64_t>(FFloor, FWritten - pending);
  }

  void Flush() override {
    if (!FStream) return;
    // Played must be read before the flush empties the server buffer. Afterwards, Written restarts
    // at that point.
    const int64_t played = Played();
    int error = 0;
    VELVORA_PULSE(pa_simple_flush)(FStream, &error);
    FWritten = played;
    FFloor = played;
  }

  void SetPaused(bool paused) override {
    // Pausing drops what the server still holds. Resuming only clears the flag.
    if (paused && !FPaused) Flush();
    FPaused = paused;
  }

  bool IsNull() const override { return false; }

 private:
  void Close() {
    if (FStream) VELVORA_PULSE(pa_simple_free)(FStream);
    FStream = nullptr;
  }

  pa_simple* FStream = nullptr;
  int FRate = 0;
  uint32_t FFrameBytes = 0;
  int64_t FWritten = 0;
  int64_t FFloor = 0;
  bool FPaused = false;
};

// Opening and freeing a throwaway stream tests that a sound server answers.
bool SoundServerAnswers() {
  pa_sample_spec sampleFormat{};
  sampleFormat.format = PA_SAMPLE_S16LE;
  sampleFormat.rate = 44100;
  sampleFormat.channels = 2;
  int error = 0;
  pa_simple* probe =
      VELVORA_PULSE(pa_simple_new)(nullptr, "wavemill", PA_STREAM_PLAYBACK, nullptr, "probe", &sampleFormat, nullptr, nullptr, &error);
  if (!probe) return false;
  VELVORA_PULSE(pa_simple_free)(probe);
  return true;
}

}  // namespace

std::unique_ptr<TAudioOutput> CreatePulseAudioOutput() {
  if (!lazylib::Available(lazylib::TGroup::Pulse)) return nullptr;
  if (!SoundServerAnswers()) return nullptr;
  return std::make_unique<TPulseAudioOutput>();
}

std::unique_ptr<TAudioOutput> CreateDefaultAudioOutput() {
  if (auto pulse = CreatePulseAudioOutput()) return pulse;
  return std::make_unique<TNullAudioOutput>(SystemAudioClock());
}

}  // namespace velvora::platform
