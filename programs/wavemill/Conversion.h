#pragma once
// The conversion engine: turns sound files into OGG Vorbis, MP3, WAVE or WMA files with their
// tags and cover, one entry per call or a whole list with several jobs at once. It has no user
// interface: the converter window and the command-line converter drive it and show its
// progress events and its report.
//
// Outputs are written under a temporary name in the output folder and renamed over the final
// name only when complete; a failed or cancelled entry leaves no partial file behind. Failures
// come back with their reason, and a run goes on with the next entry.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/EncoderProcess.h"
#include "programs/wavemill/TrackTags.h"

namespace velvora::wavemill {

enum class TOutputFormat { ofOgg = 0, ofMp3 = 1, ofWav = 2, ofWma = 3 };

// "ogg", "mp3", "wav", "wma" in any case; false for anything else.
bool ParseOutputFormat(const std::string& text, TOutputFormat& format);
// Lower-case extension without the dot.
const char* FormatExtension(TOutputFormat format);

// Constant bit rates offered (kbit/s), in list order.
inline constexpr int kBitrates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
bool IsOfferedBitrate(int kbps);

struct TEncoderSettings {
  bool ConstBitrate = false;  // true: Bitrate; false: Quality
  int Bitrate = 128;          // one of kBitrates
  int Quality = 50;           // 0..100
  bool Mp3v2Tag = true;       // false: the MP3 gets an ID3v1 block instead
};

// Naming. A pattern is text with the placeholders %artist, %album, %year and %title (found in
// any case; "%%" is a '%'); '/' in the pattern makes folders below the output folder.
// `CheckNamePattern` refuses an empty pattern and an unknown placeholder ("%foo").
// `ExpandNamePattern` gives the output's path relative to the output folder, with "." and the
// format's extension appended:
// - every value is cleaned first (`CleanNameValue`), so a tag can never add a folder or leave one;
// - within one folder level, a separator (the text between two placeholders) stays only between
//   two values that are there; brackets right around an empty value go with it; text before the
//   first and after the last placeholder stays: "%artist - %album - %title" with only a title
//   gives the title alone;
// - levels that come out empty or "." are dropped, each level is cut to a file name's length;
// - a name with nothing left is the source file's name (without its extension), else "untitled".
bool CheckNamePattern(const std::string& pattern, std::string& error);
// No '/', NUL, or control characters (each becomes '_'), invalid UTF-8 replaced, leading and
// trailing blanks and dots trimmed, a value of only dots is "_", cut to a file name's length at
// a character boundary.
std::string CleanNameValue(const std::string& value);
std::string ExpandNamePattern(const std::string& pattern, const TTrackTags& tags, TOutputFormat format,
                              const std::string& source = {});
inline const char* const kDefaultNamePattern = "%artist - %album - %title";
// `name` with " (n)" before the extension of its last level, cut to fit a file name.
std::string NumberedName(const std::string& name, int n);

// The output folder for a folder text: "/..." as it is; "~" or "~/..." below `home`; anything
// else below `base` (the command line's current directory). Always absolute, "." and ".." folded.
std::string ResolveOutputFolder(const std::string& text, const std::string& base, const std::string& home);
// The folder $HOME names (or the password entry's); the process's current directory ("/" when
// it cannot be told).
std::string HomeFolder();
std::string CurrentFolder();

// Numbers as the encoders get them: shortest form, at most 15 significant digits, '.' always.
std::string FormatNumber(double value);
// The encoder's argument vector (OGG and MP3), for an output `name` relative to the folder the
// encoder runs in; a name starting with '-' is passed as "./-...". Empty for WAV and WMA.
std::vector<std::string> EncoderArguments(TOutputFormat format, const TEncoderSettings& settings,
                                          const std::string& name);
// WMA bit rate in kbit/s: Bitrate, or the offered rate at truncate(13 * Quality / 100).
int WmaBitrate(const TEncoderSettings& settings);

// Whether two paths name the same file: same resolved path, or (when both exist) the same
// device and inode.
bool SameFile(const std::string& a, const std::string& b);

struct TConvertJob {
  std::string Input;         // the source file
  std::string OutputFolder;  // absolute (see ResolveOutputFolder)
  std::string OutputName;    // path relative to the folder (see ExpandNamePattern)
  TOutputFormat Format = TOutputFormat::ofOgg;
  // False: an existing file of the output's name is kept and the output is numbered instead
  // (see NumberedName); true: it is replaced.
  bool Overwrite = false;
};

enum class TConvertStatus { csConverted, csFailed, csCancelled };

struct TConvertResult {
  std::string Input;
  std::string Output;  // full path of the (intended) output
  TConvertStatus Status = TConvertStatus::csFailed;
  std::string Reason;   // why it failed; empty otherwise
  std::string Warning;  // converted, but something short of complete (e.g. tags not written)
  std::string Note;     // why the output's name is numbered; empty when it is not
};

// One entry. The output must lie below the output folder once symbolic links are resolved, else
// the entry fails. It is put in place only when complete: over an existing file only with
// Overwrite, else under the first free numbered name. Run blocks; Cancel may come from any thread and ends Run within a block, or at
// once when the encoder hangs (the encoder is killed). Progress is reported after every block
// with the bytes of 16-bit PCM done and the expected total (0x7FFFFFFF when unknown).
class TConversion {
 public:
  using TProgress = std::function<void(int64_t done, int64_t total)>;
  TConversion(TConvertJob job, TEncoderSettings settings);
  void SetProgress(TProgress progress) { FProgress = std::move(progress); }
  // Largest WAVE data size; by default what 32-bit RIFF sizes can hold.
  void SetWaveDataLimit(uint64_t bytes) { FWaveLimit = bytes; }
  TConvertResult Run();
  void Cancel();
  bool Cancelled() const { return FCancel.load(); }

 private:
  bool WriteWave(const std::string& temp, class TSource& source, const TTrackTags& tags, std::string& reason);
  bool WriteEncoded(const std::string& tempName, const std::string& folder, class TSource& source,
                    std::string& reason);
  bool WriteWma(const std::string& temp, class TSource& source, const TTrackTags& tags, std::string& reason);

  TConvertJob FJob;
  TEncoderSettings FSettings;
  TProgress FProgress;
  uint64_t FWaveLimit;
  std::atomic<bool> FCancel{false};
  platform::TEncoderProcess FEncoder;
};

// What a run did, in entry order.
struct TRunReport {
  std::vector<TConvertResult> Results;
  bool Cancelled = false;
  int Count(TConvertStatus status) const;
  bool AllConverted() const { return !Cancelled && Count(TConvertStatus::csConverted) == static_cast<int>(Results.size()); }
};

// A list of entries converted by up to `jobs` at once (each a decoder and an encoder). The
// outputs are the same as one after the other. Run first gives every entry its output name, in
// entry order: a name an earlier entry has, or (without Overwrite) one that exists, is numbered
// " (2)", " (3)", ...; Jobs() then shows the names given.
class TConverter {
 public:
  enum class TEvent { evStarted, evProgress, evFinished };
  // Called from the job threads (never two at once); `result` only with evFinished. The
  // listener may call Cancel.
  using TListener = std::function<void(TEvent event, size_t index, int64_t done, int64_t total,
                                       const TConvertResult* result)>;

  explicit TConverter(TEncoderSettings settings) : FSettings(settings) {}
  void Add(TConvertJob job) { FJobs.push_back(std::move(job)); }
  const std::vector<TConvertJob>& Jobs() const { return FJobs; }
  void SetListener(TListener listener) { FListener = std::move(listener); }
  void SetWaveDataLimit(uint64_t bytes) { FWaveLimit = bytes; }
  TRunReport Run(int jobs);
  // Stops the run: entries not started are reported cancelled, running ones are cancelled.
  void Cancel();

 private:
  TEncoderSettings FSettings;
  std::vector<TConvertJob> FJobs;
  TListener FListener;
  uint64_t FWaveLimit = 0;
  std::atomic<bool> FCancel{false};
  std::recursive_mutex FLock;  // guards FRunning and serialises the listener
  std::vector<TConversion*> FRunning;
};

}  // namespace velvora::wavemill
