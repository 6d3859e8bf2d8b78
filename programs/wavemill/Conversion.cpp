#include "programs/wavemill/Conversion.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/WaveHeader.h"
#include "platform/audio/WmaEncoder.h"
#include "programs/wavemill/TagText.h"

namespace fs = std::filesystem;

namespace velvora::wavemill {

namespace {

constexpr int64_t kUnknownLength = 0x7FFFFFFF;
// Progress and cancel go by blocks of this many bytes of samples (the converter's gauge step).
constexpr size_t kWaveBlock = 10240;
// A WAVE output reaches the file system in writes of about this size: one system call per
// block made the kernel's side of writing cost a fifth of the decoding.
constexpr size_t kWaveWrite = 256 * 1024;
constexpr size_t kEncoderBlock = 90000;
// RIFF sizes are 32-bit: the data chunk and everything after the RIFF size field must fit.
constexpr uint64_t kRiffLimit = 0xFFFFFFFFull;

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string ErrnoText(int e) { return std::strerror(e); }

std::string TempName() {
  static std::atomic<unsigned> counter{0};
  return ".wavemill-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".part";
}

// Cuts a UTF-8 text to at most `bytes` bytes without splitting a character.
std::string CutUtf8(const std::string& s, size_t bytes) {
  if (s.size() <= bytes) return s;
  size_t n = bytes;
  while (n > 0 && (static_cast<uint8_t>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

// A file written with plain system calls (no stdio buffer between our buffer and the kernel);
// closed by the destructor when Close was not reached. errno tells why a call failed.
class TOutputFile {
 public:
  TOutputFile() = default;
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;
  ~TOutputFile() {
    if (FFd >= 0) ::close(FFd);
  }
  bool Create(const std::string& path) {
    FFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return FFd >= 0;
  }
  bool Write(const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
      const ssize_t n = ::write(FFd, p, bytes);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = EIO;
        return false;
      }
      p += n;
      bytes -= static_cast<size_t>(n);
    }
    return true;
  }
  bool WriteAt(int64_t offset, const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
      const ssize_t n = ::pwrite(FFd, p, bytes, offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = EIO;
        return false;
      }
      p += n;
      offset += n;
      bytes -= static_cast<size_t>(n);
    }
    return true;
  }
  bool Close() {
    const int fd = FFd;
    FFd = -1;
    return ::close(fd) == 0;
  }

 private:
  int FFd = -1;
};

// Writes buffers to a file on a thread of its own, so that decoding the next buffer goes on
// while the file system takes this one: with a core free, writing the output costs no time.
// Buffers are written in the order handed over, each whole.
class TBackgroundWriter {
 public:
  explicit TBackgroundWriter(TOutputFile& file) : FFile(file), FThread([this] { Loop(); }) {}
  TBackgroundWriter(const TBackgroundWriter&) = delete;
  TBackgroundWriter& operator=(const TBackgroundWriter&) = delete;
  ~TBackgroundWriter() {
    Finish();
    {
      std::lock_guard<std::mutex> lock(FLock);
      FQuit = true;
    }
    FWake.notify_all();
    FThread.join();
  }
  // Waits until the buffer handed over before is written, then hands over this one, which must
  // stay untouched until the next Hand or Finish returns. False (errno set) when a write failed.
  bool Hand(const uint8_t* data, size_t bytes) {
    std::unique_lock<std::mutex> lock(FLock);
    FWake.wait(lock, [this] { return FData == nullptr; });
    if (FFailed) return Failed();
    FData = data;
    FBytes = bytes;
    lock.unlock();
    FWake.notify_all();
    return true;
  }
  // Waits until everything handed over is written; false (errno set) when a write failed.
  bool Finish() {
    std::unique_lock<std::mutex> lock(FLock);
    FWake.wait(lock, [this] { return FData == nullptr; });
    return FFailed ? Failed() : true;
  }

 private:
  bool Failed() const {
    errno = FErrno;
    return false;
  }
  void Loop() {
    std::unique_lock<std::mutex> lock(FLock);
    while (true) {
      FWake.wait(lock, [this] { return FData != nullptr || FQuit; });
      if (FData == nullptr) return;
      const uint8_t* data = FData;
      const size_t bytes = FBytes;
      lock.unlock();
      const bool ok = FFailed || FFile.Write(data, bytes);
      const int error = errno;
      lock.lock();
      if (!ok && !FFailed) {
        FFailed = true;
        FErrno = error;
      }
      FData = nullptr;
      FWake.notify_all();
    }
  }

  TOutputFile& FFile;
  std::mutex FLock;
  std::condition_variable FWake;
  const uint8_t* FData = nullptr;  // the buffer being written, or nullptr when idle
  size_t FBytes = 0;
  bool FFailed = false;
  int FErrno = 0;
  bool FQuit = false;
  std::thread FThread;  // last: starts when everything above is ready
};

}  // namespace

// The decoding side of one entry: the decoder, where it is, and how far it is expected to go.
class TSource {
 public:
  explicit TSource(std::unique_ptr<platform::TAudioDecoder> d) : FDecoder(std::move(d)) {
    const int64_t frames = FDecoder->EstimatedLengthFrames();
    FTotal = frames > 0 ? frames * FDecoder->BytesPerFrame() : kUnknownLength;
  }
  platform::TAudioDecoder& Decoder() { return *FDecoder; }
  size_t Read(uint8_t* buf, size_t bytes) {
    const size_t n = FDecoder->Read(buf, bytes);
    FDone += static_cast<int64_t>(n);
    return n;
  }
  int64_t Done() const { return FDone; }
  int64_t Total() const { return std::max(FTotal, FDone); }

 private:
  std::unique_ptr<platform::TAudioDecoder> FDecoder;
  int64_t FTotal = kUnknownLength;
  int64_t FDone = 0;
};

bool ParseOutputFormat(const std::string& text, TOutputFormat& format) {
  const std::string t = LowerAscii(text);
  if (t == "ogg") format = TOutputFormat::ofOgg;
  else if (t == "mp3") format = TOutputFormat::ofMp3;
  else if (t == "wav") format = TOutputFormat::ofWav;
  else if (t == "wma") format = TOutputFormat::ofWma;
  else return false;
  return true;
}

const char* FormatExtension(TOutputFormat format) {
  switch (format) {
    case TOutputFormat::ofOgg: return "ogg";
    case TOutputFormat::ofMp3: return "mp3";
    case TOutputFormat::ofWav: return "wav";
    case TOutputFormat::ofWma: return "wma";
  }
  return "";
}

bool IsOfferedBitrate(int kbps) {
  for (int b : kBitrates)
    if (b == kbps) return true;
  return false;
}

std::string ReplacePlaceholder(const std::string& pattern, const std::string& name, const std::string& value) {
  const std::string key = "%" + LowerAscii(name);
  const std::string lower = LowerAscii(pattern);
  std::string out;
  size_t pos = 0;
  while (pos < pattern.size()) {
    const size_t hit = key.size() > 1 ? lower.find(key, pos) : std::string::npos;
    if (hit == std::string::npos) {
      out.append(pattern, pos, std::string::npos);
      break;
    }
    out.append(pattern, pos, hit - pos);
    out += value;
    pos = hit + key.size();
  }
  return out;
}

std::string SanitizeNameValue(const std::string& value) {
  std::string out = value;
  for (char& c : out)
    if (c == '/' || static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = '_';
  return out;
}

std::string ExpandNamePattern(const std::string& pattern, const TTrackTags& tags, TOutputFormat format) {
  // One pass per placeholder, in the converter's order; the text a placeholder inserts is
  // shielded from the later passes by standing in as private-use characters until the end.
  struct TPart {
    const char* Name;
    std::string Value;
  };
  const TPart parts[] = {{"artist", tags.Artist}, {"album", tags.Album}, {"year", tags.Date}, {"title", tags.Title}};
  std::string text = pattern;
  std::vector<std::string> inserted;
  for (const auto& part : parts) {
    const std::string marker = "\xEE\x80" + std::string(1, static_cast<char>(0x80 + inserted.size()));
    const std::string next = ReplacePlaceholder(text, part.Name, marker);
    if (next != text) inserted.push_back(SanitizeNameValue(part.Value));
    else continue;
    text = next;
  }
  for (size_t i = 0; i < inserted.size(); ++i) {
    const std::string marker = "\xEE\x80" + std::string(1, static_cast<char>(0x80 + i));
    size_t pos = 0;
    while ((pos = text.find(marker, pos)) != std::string::npos) {
      text.replace(pos, marker.size(), inserted[i]);
      pos += inserted[i].size();
    }
  }
  if (Trim(text).empty()) text = SanitizeNameValue(tags.Title);
  if (Trim(text).empty()) text = "untitled";
  const std::string ext = std::string(".") + FormatExtension(format);
  // The last component must fit a file name (255 bytes with the extension).
  const size_t slash = text.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : text.substr(0, slash + 1);
  const std::string stem = CutUtf8(text.substr(dir.size()), NAME_MAX - ext.size());
  return dir + stem + ext;
}

std::string ResolveOutputFolder(const std::string& text, const std::string& programFolder, const std::string& home) {
  fs::path p;
  if (!text.empty() && text[0] == '/') p = text;
  else if (text == "~") p = home;
  else if (text.rfind("~/", 0) == 0) p = fs::path(home) / text.substr(2);
  else p = fs::path(programFolder) / text;
  p = p.lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec).string();
  return exe.parent_path().string();
}

std::string HomeFolder() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string FormatNumber(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  // The C library may follow a locale with another decimal point.
  for (char* p = buf; *p; ++p)
    if (*p == ',') *p = '.';
  return buf;
}

std::vector<std::string> EncoderArguments(TOutputFormat format, const TEncoderSettings& s, const std::string& name) {
  const std::string out = !name.empty() && name[0] == '-' ? "./" + name : name;
  const int quality = std::clamp(s.Quality, 0, 100);
  if (format == TOutputFormat::ofOgg) {
    if (s.ConstBitrate) return {"oggenc", "-o", out, "--bitrate", std::to_string(std::max(s.Bitrate, 64)), "-"};
    return {"oggenc", "-o", out, "--quality", FormatNumber(quality / 10.0), "-"};
  }
  if (format == TOutputFormat::ofMp3) {
    if (s.ConstBitrate) return {"lame", "-f", "-b", std::to_string(s.Bitrate), "-", out};
    return {"lame", "-f", "-V", FormatNumber(9 - quality / 100.0 * 9), "-", out};
  }
  return {};
}

int WmaBitrate(const TEncoderSettings& s) {
  if (s.ConstBitrate) return s.Bitrate;
  const int count = static_cast<int>(std::size(kBitrates));
  return kBitrates[(count - 1) * std::clamp(s.Quality, 0, 100) / 100];
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const fs::path pa = fs::weakly_canonical(a, ec);
  const fs::path pb = fs::weakly_canonical(b, ec);
  if (!pa.empty() && pa == pb) return true;
  struct stat sa{}, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

TConversion::TConversion(TConvertJob job, TEncoderSettings settings)
    : FJob(std::move(job)), FSettings(settings), FWaveLimit(kRiffLimit) {}

void TConversion::Cancel() {
  FCancel = true;
  FEncoder.Kill();
}

TConvertResult TConversion::Run() {
  TConvertResult r;
  r.Input = FJob.Input;
  const fs::path output = fs::path(FJob.OutputFolder) / FJob.OutputName;
  r.Output = output.string();
  auto fail = [&](std::string reason) {
    r.Status = FCancel ? TConvertStatus::csCancelled : TConvertStatus::csFailed;
    r.Reason = FCancel ? "cancelled" : std::move(reason);
    return r;
  };
  if (FCancel) return fail("");
  if (FJob.OutputName.empty() || FJob.OutputFolder.empty() || FJob.OutputFolder[0] != '/')
    return fail("no output name or folder");
  std::error_code ec;
  if (!fs::exists(FJob.Input, ec)) return fail("no such file");
  const fs::path folder = output.parent_path();
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) return fail("cannot create the output folder " + folder.string() + ": " + ec.message());
  if (SameFile(FJob.Input, r.Output)) return fail("Can't convert same file.");

  const TTrackTags tags = ReadSourceTags(FJob.Input);
  auto decoder = platform::TAudioDecoder::Open(FJob.Input);
  if (!decoder) return fail("cannot decode the source (not a sound file, or damaged)");
  TSource source(std::move(decoder));
  if (FProgress) FProgress(0, source.Total());

  const std::string tempName = TempName();
  const std::string temp = (folder / tempName).string();
  std::string reason;
  bool ok = false;
  switch (FJob.Format) {
    case TOutputFormat::ofWav: ok = WriteWave(temp, source, tags, reason); break;
    case TOutputFormat::ofOgg:
    case TOutputFormat::ofMp3: ok = WriteEncoded(tempName, source, reason); break;
    case TOutputFormat::ofWma: ok = WriteWma(temp, source, tags, reason); break;
  }
  if (ok && !FCancel) {
    bool tagged = true;
    if (FJob.Format == TOutputFormat::ofOgg) tagged = WriteOggTags(temp, tags);
    if (FJob.Format == TOutputFormat::ofMp3) tagged = WriteMp3Tags(temp, tags, FSettings.Mp3v2Tag);
    if (!tagged) r.Warning = "the tags could not be written";
    if (FJob.Format == TOutputFormat::ofWma && !AddWmaCover(temp, tags.Cover)) r.Warning = "the cover could not be written";
    if (std::rename(temp.c_str(), r.Output.c_str()) != 0) {
      ok = false;
      reason = "cannot rename the finished output: " + ErrnoText(errno);
    }
  }
  if (!ok || FCancel) {
    std::remove(temp.c_str());
    if (ok) std::remove(r.Output.c_str());  // renamed just as the cancel came: not wanted
    return fail(reason);
  }
  r.Status = TConvertStatus::csConverted;
  return r;
}

bool TConversion::WriteWave(const std::string& temp, TSource& source, const TTrackTags& tags, std::string& reason) {
  auto& d = source.Decoder();
  std::vector<uint8_t> id3;
  if (!BuildId3v2Tag(tags, id3)) id3.clear();
  const uint64_t chunk = id3.empty() ? 0 : 8 + id3.size() + (id3.size() & 1);
  const uint64_t limit = std::min<uint64_t>(FWaveLimit, kRiffLimit - 36 - chunk);
  TOutputFile f;
  if (!f.Create(temp)) {
    reason = "cannot create the output: " + ErrnoText(errno);
    return false;
  }
  auto header = platform::MakeWaveHeader(d.SampleRate(), d.Channels(), 16, 0);
  // The samples are decoded straight into one of two buffers, a block at a time (progress and
  // cancel go by blocks); a full buffer goes to the writer thread while the other one fills.
  std::vector<uint8_t> buffers[2] = {std::vector<uint8_t>(kWaveWrite + kWaveBlock),
                                     std::vector<uint8_t>(kWaveWrite + kWaveBlock)};
  uint8_t* buf = buffers[0].data();
  std::memcpy(buf, header.data(), header.size());
  size_t filled = header.size();
  bool ok = true;
  uint64_t data = 0;
  {
    TBackgroundWriter writer(f);
    int current = 0;
    while (ok && !FCancel) {
      const size_t n = source.Read(buf + filled, kWaveBlock);
      if (n == 0) break;
      if (data + n > limit) {
        reason = "the WAVE output would pass 4 GiB, more than its 32-bit sizes can hold";
        return false;
      }
      filled += n;
      data += n;
      if (filled >= kWaveWrite) {
        ok = writer.Hand(buf, filled);
        current = 1 - current;
        buf = buffers[current].data();
        filled = 0;
      }
      if (FProgress) FProgress(source.Done(), source.Total());
    }
    if (FCancel) return false;
    if (ok && (data & 1)) buf[filled++] = 0;
    if (ok) ok = writer.Hand(buf, filled);
    if (ok) ok = writer.Finish();
    if (!ok) {
      reason = "cannot write the output: " + ErrnoText(errno);
      return false;
    }
  }
  if (!id3.empty()) {
    uint8_t h[8] = {'i', 'd', '3', ' '};
    const uint32_t size = static_cast<uint32_t>(id3.size());
    for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    ok = f.Write(h, 8) && f.Write(id3.data(), id3.size()) && ((id3.size() & 1) == 0 || f.Write("", 1));
  }
  if (ok) {
    const uint64_t riff = 36 + data + (data & 1) + chunk;
    header = platform::MakeWaveHeader(d.SampleRate(), d.Channels(), 16, static_cast<int64_t>(data));
    for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    ok = f.WriteAt(0, header.data(), header.size());
  }
  if (ok) ok = f.Close();
  if (!ok) reason = "cannot write the output: " + ErrnoText(errno);
  return ok;
}

bool TConversion::WriteEncoded(const std::string& tempName, TSource& source, std::string& reason) {
  auto& d = source.Decoder();
  const auto argv = EncoderArguments(FJob.Format, FSettings, tempName);
  const std::string program = argv.front();
  const std::string folder = fs::path(FJob.OutputFolder).append(FJob.OutputName).parent_path().string();
  if (FCancel) return false;
  if (!FEncoder.Start(argv, folder, d.SampleRate(), d.Channels(), -1)) {
    const int e = FEncoder.SpawnError();
    if (e == ENOENT) reason = "the encoder '" + program + "' is not on the PATH";
    else if (e != 0) reason = "cannot start the encoder '" + program + "': " + ErrnoText(e);
    else reason = "the encoder '" + program + "' quit at once";
    return false;
  }
  std::vector<uint8_t> buf(kEncoderBlock);
  bool gone = false;
  while (!FCancel) {
    const size_t n = source.Read(buf.data(), kEncoderBlock);
    if (n == 0) break;
    if (!FEncoder.Write(buf.data(), n)) {
      gone = true;
      break;
    }
    if (FProgress) FProgress(source.Done(), source.Total());
  }
  if (FCancel) {
    FEncoder.Abort();
    return false;
  }
  const int code = FEncoder.Stop();
  if (FCancel) return false;
  if (code != 0) {
    reason = code < 0 ? "the encoder '" + program + "' was ended by a signal"
                      : "the encoder '" + program + "' failed with exit status " + std::to_string(code);
    return false;
  }
  if (gone) {
    reason = "the encoder '" + program + "' stopped reading before the end of the sound";
    return false;
  }
  std::error_code ec;
  if (!fs::exists(fs::path(folder) / tempName, ec)) {
    reason = "the encoder '" + program + "' wrote no output";
    return false;
  }
  return true;
}

bool TConversion::WriteWma(const std::string& temp, TSource& source, const TTrackTags& tags, std::string& reason) {
  auto& d = source.Decoder();
  auto encoder = platform::TWmaEncoder::Open(temp, d.SampleRate(), d.Channels(), WmaBitrate(FSettings) * 1000,
                                             WmaTagList(tags));
  if (!encoder) {
    reason = "the WMA writer could not open the output";
    return false;
  }
  std::vector<uint8_t> buf(kEncoderBlock);
  while (!FCancel) {
    const size_t n = source.Read(buf.data(), kEncoderBlock);
    if (n == 0) break;
    if (!encoder->Write(buf.data(), n)) {
      reason = "the WMA writer failed";
      return false;
    }
    if (FProgress) FProgress(source.Done(), source.Total());
  }
  if (FCancel) return false;
  if (!encoder->Close()) {
    reason = "the WMA writer could not finish the file";
    return false;
  }
  return true;
}

int TRunReport::Count(TConvertStatus status) const {
  int n = 0;
  for (const auto& r : Results) n += r.Status == status;
  return n;
}

void TConverter::Cancel() {
  FCancel = true;
  std::lock_guard<std::recursive_mutex> lock(FLock);
  for (auto* c : FRunning) c->Cancel();
}

TRunReport TConverter::Run(int jobs) {
  FCancel = false;
  TRunReport report;
  report.Results.resize(FJobs.size());
  // Outputs named twice: the first entry keeps the name.
  std::vector<std::string> duplicateOf(FJobs.size());
  std::map<std::string, size_t> seen;
  for (size_t i = 0; i < FJobs.size(); ++i) {
    const std::string out = (fs::path(FJobs[i].OutputFolder) / FJobs[i].OutputName).lexically_normal().string();
    auto [it, added] = seen.emplace(out, i);
    if (!added) duplicateOf[i] = FJobs[it->second].Input;
  }
  std::atomic<size_t> next{0};
  auto worker = [&] {
    while (true) {
      const size_t i = next++;
      if (i >= FJobs.size()) return;
      TConvertResult& r = report.Results[i];
      const TConvertJob& job = FJobs[i];
      if (FCancel || !duplicateOf[i].empty()) {
        r.Input = job.Input;
        r.Output = (fs::path(job.OutputFolder) / job.OutputName).string();
        r.Status = FCancel ? TConvertStatus::csCancelled : TConvertStatus::csFailed;
        r.Reason = FCancel ? "cancelled" : "the same output name as " + duplicateOf[i];
      } else {
        TConversion c(job, FSettings);
        if (FWaveLimit) c.SetWaveDataLimit(FWaveLimit);
        c.SetProgress([&](int64_t done, int64_t total) {
          std::lock_guard<std::recursive_mutex> lock(FLock);
          if (FListener) FListener(TEvent::evProgress, i, done, total, nullptr);
        });
        {
          std::lock_guard<std::recursive_mutex> lock(FLock);
          FRunning.push_back(&c);
          if (FCancel) c.Cancel();
          if (FListener) FListener(TEvent::evStarted, i, 0, 0, nullptr);
        }
        r = c.Run();
        std::lock_guard<std::recursive_mutex> lock(FLock);
        FRunning.erase(std::find(FRunning.begin(), FRunning.end(), &c));
      }
      std::lock_guard<std::recursive_mutex> lock(FLock);
      if (FListener) FListener(TEvent::evFinished, i, 0, 0, &r);
    }
  };
  const int n = std::max(1, std::min<int>(jobs, static_cast<int>(FJobs.size())));
  std::vector<std::thread> threads;
  for (int t = 1; t < n; ++t) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();
  report.Cancelled = FCancel;
  return report;
}

}  // namespace velvora::wavemill
