#pragma once
// Where played sound goes: a sound-server output, or a null output that keeps time by a clock
// (used when no sound server answers, and by tests with a fake clock).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace velvora::platform {

class TAudioClock {
 public:
  virtual ~TAudioClock() = default;
  virtual int64_t NowUs() = 0;
};

// The monotonic clock of the machine.
TAudioClock& SystemAudioClock();

// Time moves only when a test says so.
class TFakeAudioClock : public TAudioClock {
 public:
  int64_t NowUs() override { return FNow.load(); }
  void AdvanceMs(int64_t ms) { FNow += ms * 1000; }

 private:
  std::atomic<int64_t> FNow{0};
};

// Frames written and frames heard are counted from Start; Flush drops what was written but not
// heard yet, so that Written() == Played() afterwards.
class TAudioOutput {
 public:
  virtual ~TAudioOutput() = default;
  virtual bool Start(int rate, int channels) = 0;
  virtual bool Write(const int16_t* samples, int64_t frames) = 0;
  virtual int64_t Written() = 0;
  virtual int64_t Played() = 0;
  virtual void Flush() = 0;
  virtual void SetPaused(bool paused) = 0;
  virtual bool IsNull() const = 0;
};

class TNullAudioOutput final : public TAudioOutput {
 public:
  explicit TNullAudioOutput(TAudioClock& clock) : FClock(clock) {}
  bool Start(int rate, int channels) override;
  bool Write(const int16_t* samples, int64_t frames) override;
  int64_t Written() override;
  int64_t Played() override;
  void Flush() override;
  void SetPaused(bool paused) override;
  bool IsNull() const override { return true; }

 private:
  int64_t PlayedLocked();

  TAudioClock& FClock;
  std::mutex FLock;
  int FRate = 0;
  int64_t FWritten = 0;
  int64_t FAnchorFrames = 0;
  int64_t FAnchorUs = 0;
  bool FPaused = false;
};

// A PulseAudio output when a sound server answers, else a null output on the system clock.
std::unique_ptr<TAudioOutput> CreateDefaultAudioOutput();
// Null when no sound server answers.
std::unique_ptr<TAudioOutput> CreatePulseAudioOutput();

}  // namespace velvora::platform
