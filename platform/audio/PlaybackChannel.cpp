/*
 * Plays a decoded file through an output while keeping the file position in frames. Pump decodes
 * up to kLeadMs ahead of what has been heard, keeps the samples in FHistory and writes them, mixed
 * for volume and balance, to the output. HeardFramesLocked turns the output's Played counter into
 * a file frame through FOutputOffset. Pause and Stop flush the output and move FWrittenTo back to
 * the heard frame, so the kept history is written again on resume. FLock guards all state; with
 * `threaded` a feeder thread calls Pump every 10 ms, and the end notice is posted after the lock
 * is released.
 */
#include "platform/audio/PlaybackChannel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace velvora::platform {

TPlaybackChannel::TPlaybackChannel(std::unique_ptr<TAudioDecoder> decoder, std::unique_ptr<TAudioOutput> output,
                                   TMessagePoster* poster, bool threaded)
    : FDecoder(std::move(decoder)), FOutput(std::move(output)), FPoster(poster), FThreaded(threaded) {
  FRate = FDecoder->SampleRate();
  FChannels = FDecoder->Channels();
  // All three counters start at the decoder's current frame, so the history is empty and nothing
  // counts as written yet.
  FDecoded = FWrittenTo = FHistoryStart = FDecoder->PositionFrames();
}

TPlaybackChannel::~TPlaybackChannel() { StopFeeder(); }

int64_t TPlaybackChannel::LengthBytes() {
  std::lock_guard<std::mutex> guard(FLock);
  return FDecoder->LengthBytes();
}

double TPlaybackChannel::BytesToSeconds(int64_t bytes) const {
  const int64_t bpf = static_cast<int64_t>(FChannels) * 2;
  if (bpf <= 0 || FRate <= 0) return 0;
  // A partial frame is dropped first: in stereo at 44100 Hz, 176401 bytes are 44100 frames, which
  // is 1.0 s.
  return static_cast<double>(bytes / bpf) / FRate;
}

int64_t TPlaybackChannel::SecondsToBytes(double seconds) const {
  if (!(seconds > 0)) return 0;
  // Zero, negative and NaN seconds all give 0; 1.5 s at 44100 Hz in stereo rounds to 66150 frames,
  // which is 264600 bytes.
  return static_cast<int64_t>(std::llround(seconds * FRate)) * FChannels * 2;
}

int64_t TPlaybackChannel::HeardFramesLocked() {
  // Before the output starts nothing is audible, so the position is simply what has been written.
  if (!FOutputStarted) return FWrittenTo;
  const int64_t heard = FOutput->Played() - FOutputOffset;
  // The clamp keeps the position from passing what was written or falling below the kept history,
  // even if Played runs ahead of or behind the mapping.
  return std::clamp(heard, std::min(FHistoryStart, FWrittenTo), FWrittenTo);
}

bool TPlaybackChannel::Play(bool restart) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    if (restart || FState == TChannelActivity::caStopped) {
      if (restart) {
        FOutput->Flush();
        FDecoder->SeekFrames(0);
        FHistory.clear();
        FHistoryStart = FDecoded = FWrittenTo = FDecoder->PositionFrames();
        // The offset maps the output's current Written count to the rewound file frame, so Played
        // minus the offset stays a file frame.
        FOutputOffset = FOutput->Written() - FWrittenTo;
      }
    }
    if (!FOutputStarted) {
      if (!FOutput->Start(FRate, FChannels)) return false;
      FOutputStarted = true;
      // The output counts frames from Start, so output frame 0 is file frame FWrittenTo.
      FOutputOffset = -FWrittenTo;
    }
    FOutput->SetPaused(false);
    FState = TChannelActivity::caPlaying;
    FEndPosted = false;
  }
  if (FThreaded) StartFeeder();
  // StartFeeder and Pump are called outside the lock, because Pump takes FLock itself.
  Pump();
  return true;
}

void TPlaybackChannel::Pause() {
  std::lock_guard<std::mutex> guard(FLock);
  if (FState != TChannelActivity::caPlaying) return;
  const int64_t heard = HeardFramesLocked();
  FOutput->SetPaused(true);
  FOutput->Flush();
  // After Flush, Written equals Played, so this offset maps Played back to `heard`. Moving
  // FWrittenTo back to `heard` makes the flushed, unheard frames go out again from history on
  // resume.
  FOutputOffset = FOutput->Written() - heard;
  FWrittenTo = heard;
  FState = TChannelActivity::caPaused;
}

void TPlaybackChannel::Stop() {
  std::lock_guard<std::mutex> guard(FLock);
  if (FState == TChannelActivity::caStopped) return;
  const int64_t heard = HeardFramesLocked();
  FOutput->Flush();
  FOutputOffset = FOutput->Written() - heard;
  FWrittenTo = heard;
  FState = TChannelActivity::caStopped;
}

TChannelActivity TPlaybackChannel::IsActive() {
  std::lock_guard<std::mutex> guard(FLock);
  return FState;
}

int64_t TPlaybackChannel::PositionBytes() {
  std::lock_guard<std::mutex> guard(FLock);
  return HeardFramesLocked() * FChannels * 2;
}

bool TPlaybackChannel::SetPositionBytes(int64_t bytes) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    const int64_t bpf = static_cast<int64_t>(FChannels) * 2;
    if (bytes < 0 || bpf <= 0) return false;
    FOutput->Flush();
    if (!FDecoder->SeekFrames(bytes / bpf)) return false;
    FHistory.clear();
    FHistoryStart = FDecoded = FWrittenTo = FDecoder->PositionFrames();
    FOutputOffset = FOutput->Written() - FWrittenTo;
    FEndPosted = false;
  }
  // A playing channel goes on from the new place at once.
  Pump();
  return true;
}

TChannelLevel TPlaybackChannel::PeakLocked(bool mixed) {
  TChannelLevel level;
  if (FState != TChannelActivity::caPlaying || FChannels <= 0) return level;
  const int64_t heard = HeardFramesLocked();
  // At 44100 Hz, kLevelMs of 20 is 882 frames, so the peak covers at most the last 882 heard
  // frames still held in history.
  const int64_t from = std::max(FHistoryStart, heard - static_cast<int64_t>(FRate) * kLevelMs / 1000);
  // Frames past FDecoded have no samples stored to read.
  const int64_t to = std::min(heard, FDecoded);
  std::vector<int16_t> mixedFrame(static_cast<size_t>(FChannels));
  for (int64_t f = from; f < to; ++f) {
    const int16_t* frame = FHistory.data() + (f - FHistoryStart) * FChannels;
    if (mixed) {
      MixFrameLocked(frame, mixedFrame.data());
      frame = mixedFrame.data();
    }
    level.Left = std::max(level.Left, std::abs(static_cast<int>(frame[0])));
    // A mono file reports its one channel on both sides.
    level.Right = std::max(level.Right, std::abs(static_cast<int>(frame[FChannels > 1 ? 1 : 0])));
  }
  return level;
}

TChannelLevel TPlaybackChannel::Level() {
  std::lock_guard<std::mutex> guard(FLock);
  return PeakLocked(false);
}

TChannelLevel TPlaybackChannel::OutputLevel() {
  std::lock_guard<std::mutex> guard(FLock);
  return PeakLocked(true);
}

void TPlaybackChannel::SetMix(int balance, bool mono) {
  std::lock_guard<std::mutex> guard(FLock);
  FBalance = std::clamp(balance, -100, 100);
  FMono = mono;
}

void TPlaybackChannel::MixFrameLocked(const int16_t* in, int16_t* out) const {
  if (FChannels < 2) {
    // A single-channel file only takes the volume; balance and mono mix do not apply.
    for (int c = 0; c < FChannels; ++c) out[c] = static_cast<int16_t>(in[c] * FVolume / 255);
    return;
  }
  int left = in[0], right = in[1];
  if (FMono) left = right = (left + right) / 2;
  // The side the balance leans away from is turned down; the other keeps its level.
  const int leftGain = FVolume * (100 - std::max(FBalance, 0));
  const int rightGain = FVolume * (100 + std::min(FBalance, 0));
  out[0] = static_cast<int16_t>(left * leftGain / (255 * 100));
  out[1] = static_cast<int16_t>(right * rightGain / (255 * 100));
  for (int c = 2; c < FChannels; ++c) out[c] = static_cast<int16_t>(in[c] * FVolume / 255);
}

void TPlaybackChannel::SetVolume(int volume) {
  std::lock_guard<std::mutex> guard(FLock);
  FVolume = std::clamp(volume, 0, 255);
}

void TPlaybackChannel::SetEndNotice(std::function<void()> notice) {
  std::lock_guard<std::mutex> guard(FLock);
  FEndNotice = std::move(notice);
}

void TPlaybackChannel::WriteLocked(int64_t fromFrame, int64_t toFrame) {
  if (toFrame <= fromFrame) return;
  const size_t begin = static_cast<size_t>(fromFrame - FHistoryStart) * FChannels;
  const size_t count = static_cast<size_t>(toFrame - fromFrame) * FChannels;
  const int16_t* src = FHistory.data() + begin;
  // At full volume with no balance or mono, history is written directly and the scratch copy is
  // skipped.
  if (FVolume != 255 || FBalance != 0 || FMono) {
    FScratch.resize(count);
    for (size_t i = 0; i < count; i += FChannels) MixFrameLocked(src + i, FScratch.data() + i);
    src = FScratch.data();
  }
  // A failed write leaves FWrittenTo where it was, so the same frames are tried again on the next
  // pump.
  if (FOutput->Write(src, toFrame - fromFrame)) FWrittenTo = toFrame;
}

void TPlaybackChannel::Pump() {
  std::function<void()> notice;
  {
    std::lock_guard<std::mutex> guard(FLock);
    if (FState != TChannelActivity::caPlaying || !FOutputStarted) return;
    const int64_t heard = HeardFramesLocked();
    // Keep what the meter still needs and what has not been heard yet.
    const int64_t keepFrom = std::min(FWrittenTo, heard) - static_cast<int64_t>(FRate) * kLevelMs / 1000;
    if (keepFrom > FHistoryStart) {
      // Capped at FDecoded so the erase never reaches past the stored samples.
      const int64_t drop = std::min(keepFrom, FDecoded) - FHistoryStart;
      FHistory.erase(FHistory.begin(), FHistory.begin() + static_cast<ptrdiff_t>(drop * FChannels));
      FHistoryStart += drop;
    }
    // What a pause flushed goes out again first.
    WriteLocked(FWrittenTo, FDecoded);
    const int64_t lead = static_cast<int64_t>(FRate) * kLeadMs / 1000;
    // Decoding continues only once everything decoded has been written, and stops when the output
    // is kLeadMs ahead (4410 frames at 44100 Hz); each read is at most 4096 frames.
    while (FWrittenTo == FDecoded && FWrittenTo - heard < lead && !FDecoder->Ended()) {
      const int64_t want = std::min<int64_t>(lead - (FWrittenTo - heard), 4096);
      const size_t old = FHistory.size();
      FHistory.resize(old + static_cast<size_t>(want) * FChannels);
      // Read takes a byte count; a short read is trimmed back to whole frames, and zero frames
      // ends the loop.
      const size_t got = FDecoder->Read(FHistory.data() + old, static_cast<size_t>(want) * FChannels * 2);
      const int64_t frames = static_cast<int64_t>(got) / (FChannels * 2);
      FHistory.resize(old + static_cast<size_t>(frames) * FChannels);
      if (frames == 0) break;
      FDecoded += frames;
      WriteLocked(FWrittenTo, FDecoded);
    }
    // The end comes only when the decoder is done, everything is written and the output has played
    // it all; FEndPosted limits the notice to one post per play or seek.
    if (FDecoder->Ended() && FWrittenTo == FDecoded && HeardFramesLocked() >= FDecoded) {
      FState = TChannelActivity::caStopped;
      if (!FEndPosted) {
        FEndPosted = true;
        notice = FEndNotice;
      }
    }
  }
  // Posted after the lock is released, so a direct poster that runs the call at once can call back
  // into the channel without deadlocking on FLock.
  if (notice && FPoster) FPoster->Post(std::move(notice));
}

void TPlaybackChannel::StartFeeder() {
  // A running feeder is kept, since Play calls this on every resume.
  if (FFeeder.joinable()) return;
  FFeederStop = false;
  FFeeder = std::thread([this] { FeederLoop(); });
}

void TPlaybackChannel::StopFeeder() {
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Set under the lock so the feeder's wait predicate cannot miss it.
    FFeederStop = true;
  }
  FWake.notify_all();
  if (FFeeder.joinable()) FFeeder.join();
}

void TPlaybackChannel::FeederLoop() {
  std::unique_lock<std::mutex> lock(FLock);
  while (!FFeederStop) {
    // Wakes every 10 ms to pump, or at once when a stop is requested.
    FWake.wait_for(lock, std::chrono::milliseconds(10), [this] { return FFeederStop; });
    if (FFeederStop) break;
    // Pump takes FLock itself, so the loop releases it around the call.
    lock.unlock();
    Pump();
    lock.lock();
  }
}

}  // namespace velvora::platform
