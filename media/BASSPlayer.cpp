/*
 * Plays one sound file at a time through a playback channel built from a decoder and an audio
 * output, and reads the file's details first. Open fills the stream details with the tag reader
 * that matches the extension (FillInfo), then builds a new channel after Close has dropped the old
 * one. Play, Pause, Stop and the position calls act on that channel and move FMode, and each
 * change is reported through OnModeChange. Each start renews FPlay and gives the channel an end
 * notice bound to it, so EndReached and OnPlayEnd hear only from the current play. Failures go
 * through Error, which keeps the text and calls OnError.
 */
#include "media/BASSPlayer.h"

#include <cmath>
#include <filesystem>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/CdAudio.h"
#include "media/TagText.h"

namespace velvora::media {
using namespace velvora::platform;

namespace {
// Upper-case extensions, because Open upper-cases the file's extension before FillInfo compares it
// with these.
const char* const kTrackerExts[] = {".MO3", ".IT", ".XM", ".S3M", ".MTM", ".MOD", ".UMX"};

std::string BaseName(const std::string& file) { return std::filesystem::path(file).filename().string(); }

// Module title stored at a fixed place of the file.
std::string ModuleTitle(const std::string& file, int64_t offset, size_t size) {
  // Any failure to open or read the file gives an empty title, which FillInfo then replaces with
  // the file's base name.
  try {
    TFileStream s(file, fmOpenRead);
    const auto bytes = ReadAt(s, offset, size);
    size_t n = 0;
    while (n < bytes.size() && bytes[n]) ++n;
    // The title field is zero-padded, so the text stops at the first zero byte, is read as Latin-1
    // and loses its trailing blanks.
    return TrimRight(Latin1ToUtf8(bytes.data(), n));
  } catch (const std::exception&) {
    return {};
  }
}
}  // namespace

TBASSPlayer::TBASSPlayer(TComponent* owner, TAudioEngineSetup setup) : TComponent(owner), FSetup(std::move(setup)) {
  // Without a supplied factory, every Open asks CreateDefaultAudioOutput for a new output.
  if (!FSetup.MakeOutput) FSetup.MakeOutput = [] { return CreateDefaultAudioOutput(); };
}

TBASSPlayer::~TBASSPlayer() {
  FPlay.Kill();
  FChannel.reset();
}

void TBASSPlayer::Error(const std::string& message) {
  FLastError = message;
  if (OnError) OnError(message);
}

void TBASSPlayer::SetMode(TPlayerMode mode) {
  // Setting the same mode again is silent, so OnModeChange fires only on a real change.
  if (mode == FMode) return;
  const TPlayerMode old = FMode;
  FMode = mode;
  if (OnModeChange) OnModeChange(this, old, mode);
}

void TBASSPlayer::SetSingleChannel(bool value) {
  // Only single-channel mode exists, so asking to leave it reports an error and changes nothing;
  // passing true is accepted silently.
  if (!value) Error("Cannot support dual channel mode. (Failed to get buffer)");
}

std::string TBASSPlayer::GetFileFilter() const {
  // No CD drives are offered; WMA is always there.
  std::string filter = "*.wav;*.mp1;*.mp2;*.mp3;*.ogg;*.MO3;*.IT;*.XM;*.S3M;*.MTM;*.MOD;*.UMX;";
  if (CdDriveDescription(0)) filter += "*.cda;";
  filter += "*.wma;";
  return filter;
}

// Fills a TStreamInfo from the reader picked by the upper-case extension and stores it in
// FStreamInfo only on success. kind becomes 1 for stream formats, 3 for WMA and 4 for tracker
// modules, the values that ChannelKind reports.
bool TBASSPlayer::FillInfo(const std::string& file, const std::string& ext, int& kind) {
  TStreamInfo info;
  info.FileName = file;
  bool ok = false;
  kind = 1;
  if (ext == ".WAV") {
    ok = FWAV.ReadFileInfo(file) && FWAV.IsValid();
    if (ok) {
      info.FileSize = FWAV.FileSize();
      info.SampleRate = static_cast<int>(FWAV.SampleRate());
      info.BitsPerSample = FWAV.BitsPerSample();
      info.Channels = FWAV.Channels();
      info.Duration = static_cast<int>(std::lround(FWAV.DurationSec() * 1000));
      // Bit rate in kbit/s comes from the PCM format: e.g. 44100 Hz × 16 bits × 2 channels / 1000
      // = 1411. The 64-bit product keeps the multiplication from overflowing int.
      info.BitRate = static_cast<int>(static_cast<int64_t>(info.SampleRate) * info.BitsPerSample * info.Channels / 1000);
    }
  } else if (ext == ".MP1" || ext == ".MP2" || ext == ".MP3") {
    ok = FMPEG.ReadFileInfo(file) && FMPEG.IsValid();
    if (ok) {
      info.FileSize = FMPEG.FileSize();
      info.SampleRate = FMPEG.SampleRateHz();
      info.BitRate = FMPEG.BitRateKbps();
      info.Channels = FMPEG.Channels();
      info.Duration = static_cast<int>(std::lround(FMPEG.DurationSec() * 1000));
      auto& v1 = FMPEG.ID3v1();
      auto& v2 = FMPEG.ID3v2();
      // ID3v2 is used only when it is found and has a title; otherwise every text field comes from
      // ID3v1, while the genre number always does.
      const bool useV2 = v2.TagFound() && !v2.Title().empty();
      info.Title = useV2 ? v2.Title() : v1.Title();
      info.Artist = useV2 ? v2.Artist() : v1.Artist();
      info.Album = useV2 ? v2.Album() : v1.Album();
      info.Year = useV2 ? v2.Year() : v1.Year();
      info.Genre = useV2 ? v2.Genre() : v1.GenreName();
      info.GenreNum = v1.GenreNumber();
      info.Track = useV2 ? v2.Track() : v1.Track();
      info.Comment = useV2 ? v2.Comment() : v1.Comment();
    }
  } else if (ext == ".OGG") {
    ok = FOgg.ReadFileInfo(file) && FOgg.IsValid();
    if (ok) {
      info.FileSize = FOgg.FileSize();
      info.SampleRate = FOgg.SampleRate();
      info.BitRate = FOgg.BitRateKbps();
      info.Channels = FOgg.Channels();
      info.Duration = static_cast<int>(std::lround(FOgg.DurationSec() * 1000));
      info.Title = FOgg.Title();
      info.Artist = FOgg.Artist();
      info.Album = FOgg.Album();
      info.Year = FOgg.Date();
      info.Genre = FOgg.Genre();
      info.Track = FOgg.Track();
      info.Comment = FOgg.Comment();
    }
  } else if (ext == ".WMA") {
    kind = 3;
    ok = FWMA.ReadFileInfo(file) && FWMA.IsValid();
    if (ok) {
      info.FileSize = FWMA.FileSize();
      info.SampleRate = FWMA.SampleRate();
      info.BitRate = FWMA.BitRateKbps();
      info.Channels = FWMA.Channels();
      info.Duration = static_cast<int>(std::lround(FWMA.DurationSec() * 1000));
      info.Title = FWMA.Title();
      info.Artist = FWMA.Artist();
      info.Album = FWMA.Album();
      info.Year = FWMA.Year();
      info.Genre = FWMA.Genre();
      info.Track = FWMA.Track();
      info.Comment = FWMA.Comment();
    }
  } else {
    // Tracker modules have no header reader here: a known extension alone makes the file accepted,
    // with fixed output figures.
    for (const char* t : kTrackerExts)
      if (ext == t) ok = true;
    if (ok) {
      kind = 4;
      info.SampleRate = 44100;
      info.BitRate = 1408;
      info.Channels = 2;
      std::error_code ec;
      // A size that cannot be read sets ec instead of throwing; file_size then returns its error
      // value, which this cast turns into -1.
      info.FileSize = static_cast<int64_t>(std::filesystem::file_size(file, ec));
      // Each module format keeps its title at its own offset and width, which ModuleTitle reads.
      if (ext == ".MOD") info.Title = ModuleTitle(file, 0, 20);
      else if (ext == ".IT" || ext == ".MTM") info.Title = ModuleTitle(file, 4, 20);
      else if (ext == ".XM") info.Title = ModuleTitle(file, 17, 20);
      else if (ext == ".S3M") info.Title = ModuleTitle(file, 0, 28);
    }
  }
  if (!ok) return false;
  // A file without a title is listed under its file name, extension included.
  if (info.Title.empty()) info.Title = BaseName(file);
  FStreamInfo = info;
  return true;
}

bool TBASSPlayer::Open(const std::string& file) {
  // The extension keeps its dot, so only two- or three-letter extensions such as ".IT" or ".MP3"
  // survive. Anything else is cleared and matches no format in FillInfo.
  std::string ext = UpperAscii(std::filesystem::path(file).extension().string());
  if (ext.size() < 3 || ext.size() > 4) ext.clear();
  // FillInfo overwrites FStreamInfo, so the old details are saved and put back. The details shown
  // stay those of the open file until the new channel actually replaces it.
  const TStreamInfo previousInfo = FStreamInfo;
  int kind = 0;
  if (!FillInfo(file, ext, kind)) {
    FStreamInfo = previousInfo;
    Error("Invalid stream file (" + file + ") !");
    return false;
  }
  const TStreamInfo info = FStreamInfo;
  FStreamInfo = previousInfo;
  if (info.Channels > 8) {
    Error("Channel count exceeds8 (" + file + ") !");
    return false;
  }
  const bool wasPlaying = FMode == plmPlaying;
  // A playing channel is paused while the new file is tried and resumed if that fails, so a failed
  // Open leaves the old file playing.
  if (wasPlaying && FChannel) FChannel->Pause();
  auto decoder = TAudioDecoder::Open(file);
  auto output = decoder ? FSetup.MakeOutput() : nullptr;
  // The decoder's own channel count is checked as well, not only the header figure read above.
  if (!decoder || !output || decoder->Channels() > 8) {
    Error("Can't play the specified stream file : " + file);
    if (wasPlaying && FChannel) FChannel->Play(false);
    return false;
  }
  // Close drops the old channel, renews FPlay and passes through plmStandby before the new channel
  // makes the player plmReady.
  Close();
  // Without a poster from the setup, the channel's calls are delivered through FDirect.
  FChannel = std::make_unique<TPlaybackChannel>(std::move(decoder), std::move(output),
                                                FSetup.Poster ? FSetup.Poster : &FDirect, FSetup.Threaded);
  // The new channel starts at the player's volume, so the volume carries over from one file to the
  // next.
  FChannel->SetVolume(FVolume);
  FChannelKind = kind;
  FStreamInfo = info;
  SetMode(plmReady);
  return true;
}

bool TBASSPlayer::Play() {
  if (!FChannel) return false;
  switch (FMode) {
    case plmPaused:
      if (!FChannel->Play(false)) return false;
      SetMode(plmPlaying);
      return true;
    case plmStopped:
      // A stopped file is moved back to its beginning and then started like a fresh one.
      SetPositionMs(0);
      [[fallthrough]];
    case plmReady: {
      // A new play: the end notice of an earlier one finds its watch false.
      FPlay.Renew();
      FChannel->SetEndNotice([this, alive = FPlay.Watch()] {
        if (alive) EndReached();
      });
      // If the start fails, the mode stays at plmReady or plmStopped.
      if (!FChannel->Play(true)) return false;
      SetMode(plmPlaying);
      return true;
    }
    // While the file is playing, Play does nothing and returns false.
    default:
      return false;
  }
}

void TBASSPlayer::EndReached() {
  // Only a player still in plmPlaying turns stopped and fires OnPlayEnd, so a notice that arrives
  // after a pause or stop is dropped.
  if (FMode != plmPlaying) return;
  // The notice comes once the last sound has been heard.
  SetMode(plmStopped);
  if (OnPlayEnd) OnPlayEnd(this);
}

void TBASSPlayer::Pause(bool pause) {
  if (!FChannel) return;
  // Pausing acts only on a playing file and resuming only on a paused one; every other combination
  // is ignored.
  if (pause && FMode == plmPlaying) {
    FChannel->Pause();
    SetMode(plmPaused);
  } else if (!pause && FMode == plmPaused) {
    FChannel->Play(false);
    SetMode(plmPlaying);
  }
}

void TBASSPlayer::Stop() {
  // Only a playing file is stopped; a paused one stays paused.
  if (FMode != plmPlaying || !FChannel) return;
  FChannel->Stop();
  SetMode(plmStopped);
}

void TBASSPlayer::Close() {
  FPlay.Renew();
  FChannel.reset();
  FChannelKind = 0;
  FStreamInfo = TStreamInfo{};
  SetMode(plmStandby);
}

void TBASSPlayer::SetVolume(int volume) {
  // The volume range is 0 to 255: e.g. 300 is stored as 255 and -5 as 0.
  FVolume = std::clamp(volume, 0, 255);
  if (FChannel) FChannel->SetVolume(FVolume);
}

int TBASSPlayer::GetLengthMs() {
  if (!FChannel) return 0;
  // The length in ms comes from the channel's byte length, e.g. 2.5 s gives 2500.
  return static_cast<int>(std::lround(FChannel->BytesToSeconds(FChannel->LengthBytes()) * 1000));
}

int TBASSPlayer::GetPositionMs() {
  if (!FChannel) return 0;
  return static_cast<int>(std::lround(FChannel->BytesToSeconds(FChannel->PositionBytes()) * 1000));
}

void TBASSPlayer::SetPositionMs(int ms) {
  // Positions below zero or beyond the length are ignored rather than clamped.
  if (!FChannel || ms < 0 || ms > GetLengthMs()) return;
  FChannel->SetPositionBytes(FChannel->SecondsToBytes(ms / 1000.0));
}

}  // namespace velvora::media
