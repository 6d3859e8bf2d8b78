#pragma once
// The preview player: opens one sound file at a time, plays, pauses, stops and seeks it, and
// tells its owner when the file has been heard to the end.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/MessagePoster.h"
#include "platform/audio/PlaybackChannel.h"
#include "platform/base/Component.h"
#include "platform/base/Liveness.h"
#include "media/MPEGaudio.h"
#include "media/OggVorbis.h"
#include "media/WAVfile.h"
#include "media/WMAfile.h"

namespace velvora::media {

enum TPlayerMode { plmStandby, plmReady, plmStopped, plmPlaying, plmPaused };

struct TStreamInfo {
  std::string FileName;
  int64_t FileSize = 0;
  int SampleRate = 0;
  int BitRate = 0;  // kbit/s
  int BitsPerSample = 16;
  int Duration = 0;  // ms
  int Channels = 0;
  std::string Title, Artist, Album, Year, Genre;
  int GenreNum = 255;
  int Track = 0;
  std::string Comment;
};

// What the player plays through. The window supplies a poster that runs calls on the UI thread;
// tests supply a null output on a fake clock and pump the channel themselves.
struct TAudioEngineSetup {
  std::function<std::unique_ptr<platform::TAudioOutput>()> MakeOutput;  // default: sound server or null
  platform::TMessagePoster* Poster = nullptr;
  bool Threaded = true;
};

class TBASSPlayer : public platform::TComponent {
 public:
  explicit TBASSPlayer(platform::TComponent* owner, TAudioEngineSetup setup = {});
  ~TBASSPlayer() override;

  std::string Version() const { return "1.80"; }
  std::string BASSDLLVer() const { return "2.1"; }
  bool DX8EffectReady() const { return false; }
  // Only the file channel itself is played; dual-channel mode is refused.
  bool SingleChannel() const { return true; }
  void SetSingleChannel(bool value);

  bool Open(const std::string& file);
  bool Play();
  void Pause(bool pause);
  void Stop();
  void Close();
  void SetVolume(int volume);
  int Volume() const { return FVolume; }
  int GetLengthMs();
  void SetPositionMs(int ms);
  std::string GetFileFilter() const;

  TPlayerMode Mode() const { return FMode; }
  int ChannelKind() const { return FChannelKind; }  // 0 none, 1 stream, 3 WMA, 4 tracker module
  platform::TPlaybackChannel* FileChannel() const { return FChannel.get(); }
  platform::TPlaybackChannel* OutputChannel() const { return FChannel.get(); }
  const TStreamInfo& StreamInfo() const { return FStreamInfo; }
  const std::string& FileName() const { return FStreamInfo.FileName; }
  // Positions of the playing file (ms) for the window's clock.
  int GetPositionMs();

  platform::TNotifyEvent OnPlayEnd;
  std::function<void(platform::TObject* sender, TPlayerMode oldMode, TPlayerMode newMode)> OnModeChange;
  // Failures are shown by the owner in its "Error" box; without a handler the text is kept.
  std::function<void(const std::string& message)> OnError;
  const std::string& LastError() const { return FLastError; }

 private:
  void Error(const std::string& message);
  void SetMode(TPlayerMode mode);
  void EndReached();
  bool FillInfo(const std::string& file, const std::string& ext, int& kind);

  TAudioEngineSetup FSetup;
  platform::TDirectPoster FDirect;
  std::unique_ptr<platform::TPlaybackChannel> FChannel;
  TPlayerMode FMode = plmStandby;
  int FChannelKind = 0;
  int FVolume = 255;
  TStreamInfo FStreamInfo;
  std::string FLastError;
  // The current play from its start: renewed by each start and by Close, so only the end
  // notice of the play going on reaches EndReached.
  platform::TLiveness FPlay;
  TMPEGaudio FMPEG;
  TOggVorbis FOgg;
  TWMAfile FWMA;
  TWAVfile FWAV;
};

}  // namespace velvora::media
