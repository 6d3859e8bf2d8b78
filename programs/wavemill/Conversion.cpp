/*
 * Converts sound files into OGG, MP3, WAVE or WMA files whose names come from a pattern filled
 * with the source's tags. TConverter::Run numbers clashing output names in entry order, then hands
 * entries out to worker threads. Each worker runs one TConversion, which decodes the source
 * through TSource. The samples go to a WAVE writer, to an external encoder process (oggenc or
 * lame), or to the WMA encoder. The result is written under a temporary name in the output folder,
 * tagged, and then renamed into place. Cancel reaches every running conversion through the
 * converter's shared list and lock.
 */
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
#include <set>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/WaveHeader.h"
#include "platform/audio/WmaEncoder.h"
#include "media/TagText.h"

namespace fs = std::filesystem;

namespace velvora::wavemill {
using namespace velvora::media;

namespace {

// Used as the expected byte total when the decoder gives no length estimate.
constexpr int64_t kUnknownLength = 0x7FFFFFFF;
// Progress and cancel go by blocks of this many bytes of samples (the converter's gauge step).
constexpr size_t kWaveBlock = 10240;
// A WAVE output reaches the file system in writes of about this size: one system call per
// block made the kernel's side of writing cost a fifth of the decoding.
constexpr size_t kWaveWrite = 256 * 1024;
// Bytes read from the decoder per step when feeding the OGG/MP3 encoder process or the WMA
// encoder.
constexpr size_t kEncoderBlock = 90000;
// RIFF sizes are 32-bit: the data chunk and everything after the RIFF size field must fit.
constexpr uint64_t kRiffLimit = 0xFFFFFFFFull;

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string ErrnoText(int e) { return std::strerror(e); }

// The process id plus a process-wide counter keeps temporary names apart between concurrent
// conversions and between running copies of the program.
std::string TempName() {
  static std::atomic<unsigned> counter{0};
  return ".wavemill-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".part";
}

// Cuts a UTF-8 text to at most `bytes` bytes without splitting a character.
std::string CutUtf8(const std::string& s, size_t bytes) {
  if (s.size() <= bytes) return s;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands on a character start;
  // e.g. "é" (two bytes) cut to 1 byte steps back to 0 and gives "".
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
  // Loops because write may take fewer bytes than asked; EINTR is retried, and a zero-byte write
  // is reported as EIO so the caller always finds errno set.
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
  // Like Write, but at a fixed offset without moving the file position; used to rewrite the WAVE
  // header at offset 0 after the samples.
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
  // Clears the descriptor first so the destructor never closes it a second time, even when close
  // fails.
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
  // Waits for the buffer in flight, then wakes Loop with FQuit so the thread returns and can be
  // joined.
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
    // Only one buffer is in flight at a time; this wait is what makes the caller's double
    // buffering work.
    FWake.wait(lock, [this] { return FData == nullptr; });
    // After a failed write no more buffers are taken; the stored errno is handed back on this
    // thread, since errno belongs to each thread.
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
  // Copies the writer thread's saved errno into the calling thread's errno.
  bool Failed() const {
    errno = FErrno;
    return false;
  }
  void Loop() {
    std::unique_lock<std::mutex> lock(FLock);
    while (true) {
      FWake.wait(lock, [this] { return FData != nullptr || FQuit; });
      // Reached only with FQuit set and nothing pending, so a buffer handed over before quitting
      // is still written.
      if (FData == nullptr) return;
      const uint8_t* data = FData;
      const size_t bytes = FBytes;
      lock.unlock();
      // The lock is dropped during the write so that Hand and Finish can wait on it. Once a write
      // has failed, later buffers are skipped but still marked done, so waiters are not blocked.
      const bool ok = FFailed || FFile.Write(data, bytes);
      // errno is saved right after Write, before relocking, so the failure's cause is kept.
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
  // Members are constructed in declaration order, so the thread starts only after the lock, the
  // condition and the flags exist.
  std::thread FThread;  // last: starts when everything above is ready
};

}  // namespace

// The decoding side of one entry: the decoder, where it is, and how far it is expected to go.
class TSource {
 public:
  // The total in bytes is frames times bytes per frame; with no estimate it falls back to
  // kUnknownLength.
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
  // Never less than what has been read, so progress never passes its total when the estimate was
  // too low.
  int64_t Total() const { return std::max(FTotal, FDone); }

 private:
  std::unique_ptr<platform::TAudioDecoder> FDecoder;
  int64_t FTotal = kUnknownLength;
  int64_t FDone = 0;
};

// Case-insensitive: "OGG" and "ogg" both match. On false, `format` is left as it was.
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

namespace {

// A pattern as folder levels, each a list of literal texts and placeholders.
struct TPatternToken {
  int Placeholder = -1;  // index into kPlaceholders, or -1 for literal text
  std::string Text;
};
using TPatternLevel = std::vector<TPatternToken>;
const char* const kPlaceholders[] = {"artist", "album", "year", "title"};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// False with `error` for an unknown placeholder.
bool ParsePattern(const std::string& pattern, std::vector<TPatternLevel>& levels, std::string& error) {
  // Always starts with one level, so a pattern with no '/' yields a single level and ExpandLevel
  // always has one to work on.
  levels.assign(1, {});
  // Merges consecutive literal characters into one token; a new literal token starts only after a
  // placeholder.
  auto literal = [&](const std::string& text) {
    auto& level = levels.back();
    if (level.empty() || level.back().Placeholder >= 0) level.push_back({});
    level.back().Text += text;
  };
  const std::string lower = LowerAscii(pattern);
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '/') {
      levels.emplace_back();
      ++i;
    } else if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
      literal("%");
      i += 2;
    } else if (c == '%' && i + 1 < pattern.size() && IsAsciiLetter(pattern[i + 1])) {
      int found = -1;
      // Matches by prefix, case-insensitively: "%Artists" is the artist placeholder followed by
      // the literal "s". "%al" matches none and is rejected with "%al" named in the error.
      for (int k = 0; k < 4 && found < 0; ++k)
        if (lower.compare(i + 1, std::strlen(kPlaceholders[k]), kPlaceholders[k]) == 0) found = k;
      if (found < 0) {
        size_t end = i + 1;
        while (end < pattern.size() && IsAsciiLetter(pattern[end])) ++end;
        error = "unknown placeholder '" + pattern.substr(i, end - i) + "' (known: %artist, %album, %year, %title)";
        return false;
      }
      levels.back().push_back({found, {}});
      i += 1 + std::strlen(kPlaceholders[found]);
    } else {
      literal(std::string(1, c));
      ++i;
    }
  }
  return true;
}

bool IsBlankOrDot(char c) { return c == ' ' || c == '.'; }

std::string TrimBlanks(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// One folder level: separators only between values that are there (see ExpandNamePattern).
std::string ExpandLevel(TPatternLevel level, const std::string (&values)[4]) {
  // Literal texts L0 P1 L1 ... Pn Ln, with empty literals where two placeholders touch.
  std::vector<std::string> lit;
  std::vector<std::string> val;
  bool lastWasLiteral = false;
  for (const auto& t : level) {
    if (t.Placeholder < 0) {
      lit.push_back(t.Text);
      lastWasLiteral = true;
    } else {
      if (!lastWasLiteral) lit.emplace_back();
      val.push_back(values[t.Placeholder]);
      lastWasLiteral = false;
    }
  }
  // A level that ends with a placeholder, or has no tokens at all, gets a trailing empty literal;
  // an empty level thus expands to "".
  if (!lastWasLiteral) lit.emplace_back();
  const size_t n = val.size();
  if (n == 0) return TrimBlanks(lit[0]);
  static const char* const kPairs[] = {"()", "[]", "{}"};
  // An empty value that sits directly inside (), [] or {} takes the brackets with it, so "(%year)"
  // leaves no "()" behind.
  for (size_t i = 0; i < n; ++i) {
    if (!val[i].empty()) continue;
    std::string& before = lit[i];
    std::string& after = lit[i + 1];
    for (const char* pair : kPairs)
      if (!before.empty() && before.back() == pair[0] && !after.empty() && after.front() == pair[1]) {
        before.pop_back();
        after.erase(0, 1);
        break;
      }
  }
  // Text before the first placeholder is always kept, and lit[i] for the first present value is
  // skipped. With artist empty, "%artist - %album" gives just the album.
  std::string out = lit[0];
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    if (val[i].empty()) continue;
    if (any) out += lit[i];  // the separator right before this value
    out += val[i];
    any = true;
  }
  out += lit[n];
  return TrimBlanks(out);
}

}  // namespace

// Only checks the syntax; an empty pattern is refused here, though ExpandNamePattern itself would
// fall back to the source's name.
bool CheckNamePattern(const std::string& pattern, std::string& error) {
  if (pattern.empty()) {
    error = "the name pattern is empty";
    return false;
  }
  std::vector<TPatternLevel> levels;
  return ParsePattern(pattern, levels, error);
}

std::string CleanNameValue(const std::string& value) {
  const std::string valid = SanitizeUtf8(reinterpret_cast<const uint8_t*>(value.data()), value.size());
  std::string out;
  out.reserve(valid.size());
  for (size_t i = 0; i < valid.size(); ++i) {
    const auto c = static_cast<uint8_t>(valid[i]);
    // '/' would split a folder level, and control characters (below 0x20 and DEL) are kept out of
    // file names; each becomes '_'.
    if (c == '/' || c < 0x20 || c == 0x7F) {
      out += '_';
    } else if (c == 0xC2 && i + 1 < valid.size() && static_cast<uint8_t>(valid[i + 1]) < 0xA0) {
      out += '_';  // U+0080..U+009F, the second set of control characters
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  // Leading and trailing spaces and dots are trimmed.
  size_t a = 0, b = out.size();
  while (a < b && IsBlankOrDot(out[a])) ++a;
  while (b > a && IsBlankOrDot(out[b - 1])) --b;
  // A value made only of dots and spaces, such as "." or "..", becomes "_", so it can never name
  // the current or parent folder. One of only spaces becomes empty.
  if (a == b) return out.find('.') != std::string::npos ? "_" : "";
  // Trimmed to the system's name length limit in bytes, without splitting a character.
  return CutUtf8(out.substr(a, b - a), NAME_MAX);
}

std::string ExpandNamePattern(const std::string& pattern, const TTrackTags& tags, TOutputFormat format,
                              const std::string& source) {
  const std::string ext = std::string(".") + FormatExtension(format);
  std::vector<TPatternLevel> levels;
  std::string error;
  // An invalid pattern gives no levels, so the name falls back to the source file's stem below.
  if (!ParsePattern(pattern, levels, error)) levels.clear();
  const std::string values[4] = {CleanNameValue(tags.Artist), CleanNameValue(tags.Album), CleanNameValue(tags.Date),
                                 CleanNameValue(tags.Title)};
  std::vector<std::string> parts;
  for (const auto& level : levels) {
    const std::string part = ExpandLevel(level, values);
    // Levels that expand to nothing or to "." add no folder. For example, "%artist/%title" with no
    // artist gives just the title.
    if (!part.empty() && part != ".") parts.push_back(CutUtf8(part, NAME_MAX));
  }
  if (parts.empty()) {
    std::string stem = CleanNameValue(fs::path(source).stem().string());
    parts.push_back(stem.empty() ? "untitled" : stem);
  }
  // Only the last part gets the extension, and it is cut first so that name plus extension still
  // fits in NAME_MAX.
  parts.back() = CutUtf8(parts.back(), NAME_MAX - ext.size()) + ext;
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// Inserts " (n)" before the extension of the last path part. "a/b.mp3" with n=2 gives "a/b
// (2).mp3". A leading dot is not an extension: ".cfg" gives ".cfg (2)".
std::string NumberedName(const std::string& name, int n) {
  const size_t slash = name.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot <= start) dot = name.size();
  const std::string mark = " (" + std::to_string(n) + ")";
  const std::string ext = name.substr(dot);
  std::string stem = name.substr(start, dot - start);
  // Shortens only the stem, so the mark and the extension always survive.
  if (stem.size() + mark.size() + ext.size() > NAME_MAX) stem = CutUtf8(stem, NAME_MAX - mark.size() - ext.size());
  return name.substr(0, start) + stem + mark + ext;
}

// An absolute path is used as is. "~" and "~/x" are taken from `home`, and anything else is taken
// relative to `base`. The result is lexically normalized, with trailing slashes dropped except for
// a lone "/".
std::string ResolveOutputFolder(const std::string& text, const std::string& base, const std::string& home) {
  fs::path p;
  if (!text.empty() && text[0] == '/') p = text;
  else if (text == "~") p = home;
  else if (text.rfind("~/", 0) == 0) p = fs::path(home) / text.substr(2);
  else p = fs::path(base) / text;
  p = p.lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// HOME when set and non-empty, else the password database entry, else "/".
std::string HomeFolder() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string CurrentFolder() {
  std::error_code ec;
  const fs::path p = fs::current_path(ec);
  return ec ? "/" : p.string();
}

std::string FormatNumber(double value) {
  char buf[64];
  // %.15g keeps the value exact enough while dropping trailing zeros; e.g. 0.7 prints as "0.7".
  std::snprintf(buf, sizeof buf, "%.15g", value);
  // The C library may follow a locale with another decimal point.
  for (char* p = buf; *p; ++p)
    if (*p == ',') *p = '.';
  return buf;
}

std::vector<std::string> EncoderArguments(TOutputFormat format, const TEncoderSettings& s, const std::string& name) {
  // A name starting with '-' gets "./" so the encoder does not take it for an option.
  const std::string out = !name.empty() && name[0] == '-' ? "./" + name : name;
  const int quality = std::clamp(s.Quality, 0, 100);
  if (format == TOutputFormat::ofOgg) {
    if (s.ConstBitrate) return {"oggenc", "-o", out, "--bitrate", std::to_string(std::max(s.Bitrate, 64)), "-"};
    // Quality 0..100 maps onto oggenc's 0..10 scale; e.g. 75 gives "--quality 7.5".
    return {"oggenc", "-o", out, "--quality", FormatNumber(quality / 10.0), "-"};
  }
  if (format == TOutputFormat::ofMp3) {
    if (s.ConstBitrate) return {"lame", "-f", "-b", std::to_string(s.Bitrate), "-", out};
    // lame's -V runs the other way (0 is best). Quality 100 gives 0, quality 0 gives 9, and
    // quality 50 gives 4.5.
    return {"lame", "-f", "-V", FormatNumber(9 - quality / 100.0 * 9), "-", out};
  }
  // WAVE and WMA use no external encoder, so they get no arguments.
  return {};
}

int WmaBitrate(const TEncoderSettings& s) {
  if (s.ConstBitrate) return s.Bitrate;
  const int count = static_cast<int>(std::size(kBitrates));
  // Without a constant bitrate, quality picks an offered rate by index. With 5 rates and quality
  // 60, the index is 4*60/100 = 2, so the third rate is used.
  return kBitrates[(count - 1) * std::clamp(s.Quality, 0, 100) / 100];
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const fs::path pa = fs::weakly_canonical(a, ec);
  const fs::path pb = fs::weakly_canonical(b, ec);
  // Equal canonical paths decide at once. Otherwise, the same device and inode also count, which
  // catches hard links and paths that could not be resolved.
  if (!pa.empty() && pa == pb) return true;
  struct stat sa{}, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

TConversion::TConversion(TConvertJob job, TEncoderSettings settings)
    : FJob(std::move(job)), FSettings(settings), FWaveLimit(kRiffLimit) {}

// May be called from another thread while Run works; the flag is polled between blocks, and the
// encoder process is told to Kill so a blocked write returns.
void TConversion::Cancel() {
  FCancel = true;
  FEncoder.Kill();
}

namespace {

// Whether `path` lies below `folder` (both already resolved).
bool Below(const fs::path& path, const fs::path& folder) {
  const fs::path rel = path.lexically_relative(folder);
  // The folder itself ("." relative) does not count as below, nor does anything reached through
  // "..".
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// Puts the finished `temp` in place as `name` inside `folder`, or under the first free
// numbered name when `overwrite` is false; `name` becomes the name taken. False with errno set.
bool PutInPlace(const std::string& temp, const fs::path& folder, std::string& name, bool overwrite) {
  // With overwrite, rename replaces any existing file at the name.
  if (overwrite) return std::rename(temp.c_str(), (folder / name).c_str()) == 0;
  const std::string wanted = name;
  // Tries the wanted name, then "name (2)", "name (3)" and so on. A name already taken moves on to
  // the next number.
  for (int n = 1; n < 10000; ++n) {
    name = n == 1 ? wanted : NumberedName(wanted, n);
    const std::string target = (folder / name).string();
    // Atomic where the file system offers it, so that no file that appears meanwhile is replaced.
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    // Only file systems without RENAME_NOREPLACE fall back; any other error is final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    // link fails with EEXIST when the target exists, so this step also never replaces a file; the
    // temporary name is dropped afterwards.
    if (::link(temp.c_str(), target.c_str()) == 0) {
      ::unlink(temp.c_str());
      return true;
    }
    if (errno == EEXIST) continue;
    // No hard links either (e.g. FAT): the best that is left is to look first.
    struct stat st{};
    if (::lstat(target.c_str(), &st) == 0) continue;
    return std::rename(temp.c_str(), target.c_str()) == 0;
  }
  // All 9999 names were taken.
  errno = EEXIST;
  return false;
}

}  // namespace

TConvertResult TConversion::Run() {
  TConvertResult r;
  r.Input = FJob.Input;
  r.Output = (fs::path(FJob.OutputFolder) / FJob.OutputName).string();
  // A cancel overrides any other reason, so a conversion cut short always reports "cancelled".
  auto fail = [&](std::string reason) {
    r.Status = FCancel ? TConvertStatus::csCancelled : TConvertStatus::csFailed;
    r.Reason = FCancel ? "cancelled" : std::move(reason);
    return r;
  };
  if (FCancel) return fail("");
  // The output folder must be absolute, since it is resolved and compared as a path from the root.
  if (FJob.OutputName.empty() || FJob.OutputFolder.empty() || FJob.OutputFolder[0] != '/')
    return fail("no output name or folder");
  std::error_code ec;
  if (!fs::exists(FJob.Input, ec)) return fail("no such file");
  // The output stays below the output folder, also through symbolic links met on the way.
  const fs::path base = fs::weakly_canonical(FJob.OutputFolder, ec);
  // weakly_canonical resolves symbolic links in the existing part, so an output name with ".." or
  // a link leading elsewhere is caught by Below.
  const fs::path wanted = fs::weakly_canonical(fs::path(FJob.OutputFolder) / FJob.OutputName, ec);
  const std::string outside = "the output name '" + FJob.OutputName + "' leads outside the output folder";
  if (base.empty() || wanted.empty() || !Below(wanted, base)) return fail(outside);
  const fs::path folder = wanted.parent_path();
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) return fail("cannot create the output folder " + folder.string() + ": " + ec.message());
  // Checked again after creating the folders: canonical now resolves the whole folder, including
  // any link met along the way.
  if (!Below(fs::canonical(folder, ec) / wanted.filename(), base)) return fail(outside);
  std::string finalName = wanted.filename().string();
  r.Output = (folder / finalName).string();
  // Refuses when the output would be the input itself, since writing it would destroy the source.
  if (SameFile(FJob.Input, r.Output)) return fail("Can't convert same file.");

  const TTrackTags tags = ReadSourceTags(FJob.Input);
  auto decoder = platform::TAudioDecoder::Open(FJob.Input);
  if (!decoder) return fail("cannot decode the source (not a sound file, or damaged)");
  TSource source(std::move(decoder));
  // Reports a zero start with the expected total before any decoding.
  if (FProgress) FProgress(0, source.Total());

  // The temporary file lies in the final folder, so putting it in place is a rename within one
  // file system.
  const std::string tempName = TempName();
  const std::string temp = (folder / tempName).string();
  std::string reason;
  bool ok = false;
  switch (FJob.Format) {
    case TOutputFormat::ofWav: ok = WriteWave(temp, source, tags, reason); break;
    case TOutputFormat::ofOgg:
    // The encoder process gets the bare temporary name and the folder, not the full path.
    case TOutputFormat::ofMp3: ok = WriteEncoded(tempName, folder.string(), source, reason); break;
    case TOutputFormat::ofWma: ok = WriteWma(temp, source, tags, reason); break;
  }
  if (ok && !FCancel) {
    bool tagged = true;
    // Tags are written only after the whole sound, and failing to write them is a warning, not a
    // failure.
    if (FJob.Format == TOutputFormat::ofOgg) tagged = WriteOggTags(temp, tags);
    if (FJob.Format == TOutputFormat::ofMp3) tagged = WriteMp3Tags(temp, tags, FSettings.Mp3v2Tag);
    if (!tagged) r.Warning = "the tags could not be written";
    if (FJob.Format == TOutputFormat::ofWma && !FinishWmaHeader(temp, tags.Cover)) r.Warning = "the tags could not be written";
    const std::string first = finalName;
    if (!PutInPlace(temp, folder, finalName, FJob.Overwrite)) {
      ok = false;
      reason = "cannot rename the finished output: " + ErrnoText(errno);
    } else if (finalName != first) {
      r.Note = "'" + first + "' exists";
    }
    r.Output = (folder / finalName).string();
  }
  if (!ok || FCancel) {
    std::remove(temp.c_str());
    // A cancel that came just after the rename also removes the finished output, so a cancelled
    // entry leaves no file.
    if (ok) std::remove(r.Output.c_str());  // put in place just as the cancel came: not wanted
    return fail(reason);
  }
  r.Status = TConvertStatus::csConverted;
  return r;
}

bool TConversion::WriteWave(const std::string& temp, TSource& source, const TTrackTags& tags, std::string& reason) {
  auto& d = source.Decoder();
  std::vector<uint8_t> id3;
  if (!BuildId3v2Tag(tags, id3)) id3.clear();
  // The id3 chunk is 8 bytes of header plus the tag, plus a pad byte when the tag's size is odd,
  // as RIFF chunks are word-aligned.
  const uint64_t chunk = id3.empty() ? 0 : 8 + id3.size() + (id3.size() & 1);
  // The RIFF size counts 36 header bytes, the data, its pad byte and the tag chunk, and all of it
  // must fit in 32 bits.
  const uint64_t limit = std::min<uint64_t>(FWaveLimit, kRiffLimit - 36 - chunk);
  TOutputFile f;
  if (!f.Create(temp)) {
    reason = "cannot create the output: " + ErrnoText(errno);
    return false;
  }
  // The header is written with a data size of 0 at first; the real sizes are put in at offset 0
  // once the length is known.
  auto header = platform::MakeWaveHeader(d.SampleRate(), d.Channels(), 16, 0);
  // The samples are decoded straight into one of two buffers, a block at a time (progress and
  // cancel go by blocks); a full buffer goes to the writer thread while the other one fills.
  std::vector<uint8_t> buffers[2] = {std::vector<uint8_t>(kWaveWrite + kWaveBlock),
                                     std::vector<uint8_t>(kWaveWrite + kWaveBlock)};
  // Each buffer has room for kWaveWrite bytes plus one more block, so a read always fits while
  // fewer than kWaveWrite bytes are filled. The first buffer starts with the header.
  uint8_t* buf = buffers[0].data();
  std::memcpy(buf, header.data(), header.size());
  size_t filled = header.size();
  bool ok = true;
  uint64_t data = 0;
  {
    // The buffers are declared before the writer, so they outlive it: its destructor waits for the
    // buffer in flight even on an early return.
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
      // A full buffer goes to the writer thread and decoding switches to the other one; the next
      // Hand waits until this one is written.
      if (filled >= kWaveWrite) {
        ok = writer.Hand(buf, filled);
        current = 1 - current;
        buf = buffers[current].data();
        filled = 0;
      }
      if (FProgress) FProgress(source.Done(), source.Total());
    }
    if (FCancel) return false;
    // Odd data gets a pad byte. There is always room, since after the loop fewer than kWaveWrite
    // bytes are filled.
    if (ok && (data & 1)) buf[filled++] = 0;
    if (ok) ok = writer.Hand(buf, filled);
    if (ok) ok = writer.Finish();
    if (!ok) {
      reason = "cannot write the output: " + ErrnoText(errno);
      return false;
    }
  }
  // Written after the writer's scope ends, which joins its thread, so this plain write always
  // follows all the sample data.
  if (!id3.empty()) {
    uint8_t h[8] = {'i', 'd', '3', ' '};
    const uint32_t size = static_cast<uint32_t>(id3.size());
    for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    ok = f.Write(h, 8) && f.Write(id3.data(), id3.size()) && ((id3.size() & 1) == 0 || f.Write("", 1));
  }
  if (ok) {
    // The RIFF size is stored little-endian at bytes 4..7 and counts the pad byte and the id3
    // chunk. For 1000 data bytes and no tag, it is 1036.
    const uint64_t riff = 36 + data + (data & 1) + chunk;
    header = platform::MakeWaveHeader(d.SampleRate(), d.Channels(), 16, static_cast<int64_t>(data));
    for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    ok = f.WriteAt(0, header.data(), header.size());
  }
  if (ok) ok = f.Close();
  if (!ok) reason = "cannot write the output: " + ErrnoText(errno);
  return ok;
}

bool TConversion::WriteEncoded(const std::string& tempName, const std::string& folder, TSource& source,
                               std::string& reason) {
  auto& d = source.Decoder();
  // The front of the argument list is the program name, used in every message below.
  const auto argv = EncoderArguments(FJob.Format, FSettings, tempName);
  const std::string program = argv.front();
  if (FCancel) return false;
  if (!FEncoder.Start(argv, folder, d.SampleRate(), d.Channels(), -1)) {
    const int e = FEncoder.SpawnError();
    // A spawn error of ENOENT means the program was not found on the PATH. No error at all, with a
    // failed start, means the process ended at once.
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
    // A failed write means the encoder stopped taking input. The loop ends, and Stop below still
    // collects its exit status.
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
  // A negative code is reported as an ending by a signal. The exit status is checked before
  // `gone`, so an encoder that failed is reported by its status rather than as having stopped
  // reading.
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
  // Exit status 0 is not enough: the encoder must also have created the file under the temporary
  // name.
  if (!fs::exists(fs::path(folder) / tempName, ec)) {
    reason = "the encoder '" + program + "' wrote no output";
    return false;
  }
  return true;
}

bool TConversion::WriteWma(const std::string& temp, TSource& source, const TTrackTags& tags, std::string& reason) {
  auto& d = source.Decoder();
  // The bitrate is given in kbps and the encoder takes bits per second. Tags go in at open, and
  // Run later finishes the header with the cover.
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
  // Each result whose status matches adds 1.
  for (const auto& r : Results) n += r.Status == status;
  return n;
}

// The flag is set before taking the lock. A worker that registers afterwards sees it and cancels
// itself, and those already listed are cancelled here.
void TConverter::Cancel() {
  FCancel = true;
  std::lock_guard<std::recursive_mutex> lock(FLock);
  for (auto* c : FRunning) c->Cancel();
}

TRunReport TConverter::Run(int jobs) {
  FCancel = false;
  TRunReport report;
  report.Results.resize(FJobs.size());
  // Output names in entry order: one an earlier entry has, or one that exists, is numbered.
  std::vector<std::string> notes(FJobs.size());
  std::set<std::string> given;
  for (size_t i = 0; i < FJobs.size(); ++i) {
    TConvertJob& job = FJobs[i];
    const std::string wanted = job.OutputName;
    auto full = [&](const std::string& name) { return (fs::path(job.OutputFolder) / name).lexically_normal().string(); };
    std::error_code ec;
    // Without overwrite, an existing file also moves the name on. Names are compared after lexical
    // normalization, so "a/../x" and "x" clash.
    for (int n = 2; given.count(full(job.OutputName)) || (!job.Overwrite && fs::exists(full(job.OutputName), ec)); ++n) {
      // Only the first clash is noted, naming the originally wanted file and why it was moved.
      if (notes[i].empty())
        notes[i] = "'" + fs::path(wanted).filename().string() + "' " +
                   (given.count(full(job.OutputName)) ? "is the output of an earlier file" : "exists");
      job.OutputName = NumberedName(wanted, n);
    }
    given.insert(full(job.OutputName));
  }
  std::atomic<size_t> next{0};
  auto worker = [&] {
    while (true) {
      // The atomic counter hands each entry to exactly one worker. Each result slot is written
      // only by that worker, so results need no lock.
      const size_t i = next++;
      if (i >= FJobs.size()) return;
      TConvertResult& r = report.Results[i];
      const TConvertJob& job = FJobs[i];
      if (FCancel) {
        r.Input = job.Input;
        r.Output = (fs::path(job.OutputFolder) / job.OutputName).string();
        r.Status = TConvertStatus::csCancelled;
        r.Reason = "cancelled";
      } else {
        TConversion c(job, FSettings);
        if (FWaveLimit) c.SetWaveDataLimit(FWaveLimit);
        // Listener calls happen under the converter's lock, so they never run at the same time
        // from two workers.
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
        // A note from PutInPlace (the name appeared meanwhile) takes precedence over the note from
        // the naming pass.
        if (r.Note.empty()) r.Note = notes[i];
        std::lock_guard<std::recursive_mutex> lock(FLock);
        // Removed from the list before `c` goes out of scope, so Cancel never reaches a finished
        // conversion.
        FRunning.erase(std::find(FRunning.begin(), FRunning.end(), &c));
      }
      std::lock_guard<std::recursive_mutex> lock(FLock);
      if (FListener) FListener(TEvent::evFinished, i, 0, 0, &r);
    }
  };
  // The thread count is capped by the number of entries and is at least 1; jobs 4 with 2 entries
  // uses 2. The calling thread is one of the workers.
  const int n = std::max(1, std::min<int>(jobs, static_cast<int>(FJobs.size())));
  std::vector<std::thread> threads;
  for (int t = 1; t < n; ++t) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();
  report.Cancelled = FCancel;
  return report;
}

}  // namespace velvora::wavemill
