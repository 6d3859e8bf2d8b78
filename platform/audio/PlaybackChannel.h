#pragma once
// A file channel that is played: a decoder feeding an output, with position, seek, pause, a
// level meter and an end notice. The feeder either runs on its own thread (real playback) or is
// pumped by the caller (tests with a fake clock).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/MessagePoster.h"

namespace velvora::platform {

struct TChannelLevel {
  int Left = 0;   // 0..32768, peak of the last 20 ms heard
  int Right = 0;  // equal to Left for mono
};

enum class TChannelActivity { caStopped = 0, caPlaying = 1, caPaused = 3 };

class TPlaybackChannel {
 public:
  // `poster` may be null (no end notice). With `threaded`, a feeder thread pumps while playing.
  TPlaybackChannel(std::unique_ptr<TAudioDecoder> decoder, std::unique_ptr<TAudioOutput> output,
                   TMessagePoster* poster, bool threaded);
  ~TPlaybackChannel();
  TPlaybackChannel(const TPlaybackChannel&) = delete;
  TPlaybackChannel& operator=(const TPlaybackChannel&) = delete;

  TAudioDecoder& Decoder() { return *FDecoder; }
  int SampleRate() const { return FRate; }
  int Channels() const { return FChannels; }
  int64_t LengthBytes();
  double BytesToSeconds(int64_t bytes) const;
  int64_t SecondsToBytes(double seconds) const;

  // Playing from the current position (or from the start with `restart`). False when the output
  // cannot be started.
  bool Play(bool restart);
  void Pause();
  void Stop();
  TChannelActivity IsActive();
  // Bytes of decoded sound heard so far (the position in the file).
  int64_t PositionBytes();
  bool SetPositionBytes(int64_t bytes);
  // Peaks of the decoded sound (before volume and mix).
  TChannelLevel Level();
  // Peaks of what the output was given for the same 20 ms: volume, balance and mix applied.
  TChannelLevel OutputLevel();
  // 0..255 applied to what is written to the output.
  void SetVolume(int volume);
  // Balance -100 (left only) .. 100 (right only); `mono` plays the average of both sides on
  // each. Applies to stereo files; a mono file is heard the same on both sides.
  void SetMix(int balance, bool mono);
  // Posted once when everything has been heard.
  void SetEndNotice(std::function<void()> notice);

  // Feeds the output up to its lead; tests call it after moving their clock.
  void Pump();

  static constexpr int kLeadMs = 100;
  static constexpr int kLevelMs = 20;

 private:
  int64_t HeardFramesLocked();
  // One frame as the output gets it.
  void MixFrameLocked(const int16_t* in, int16_t* out) const;
  TChannelLevel PeakLocked(bool mixed);
  void WriteLocked(int64_t fromFrame, int64_t toFrame);
  void StartFeeder();
  void StopFeeder();
  void FeederLoop();

  std::unique_ptr<TAudioDecoder> FDecoder;
  std::unique_ptr<TAudioOutput> FOutput;
  TMessagePoster* FPoster;
  bool FThreaded;
  int FRate = 0;
  int FChannels = 0;

  std::mutex FLock;
  TChannelActivity FState = TChannelActivity::caStopped;
  bool FOutputStarted = false;
  // The output's frame counter that corresponds to file frame 0: file frame = output frame - offset.
  int64_t FOutputOffset = 0;
  // Decoded samples of file frames [FHistoryStart, FDecoded), kept for the meter and for
  // re-writing what a pause flushed.
  std::vector<int16_t> FHistory;
  int64_t FHistoryStart = 0;
  int64_t FDecoded = 0;
  int64_t FWrittenTo = 0;  // file frame up to which the output has been given samples
  int FVolume = 255;
  int FBalance = 0;
  bool FMono = false;
  bool FEndPosted = false;
  std::function<void()> FEndNotice;
  std::vector<int16_t> FScratch;

  std::thread FFeeder;
  std::condition_variable FWake;
  bool FFeederStop = false;
};

}  // namespace velvora::platform
