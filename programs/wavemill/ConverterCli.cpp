/*
 * Drives the conversion engine from the command line. It parses the arguments into options and
 * expands folders into their sound files, then builds one job per file with its output name. A
 * TConverter runs those jobs on a separate thread while the calling thread polls a cancel flag
 * every 20 ms. Job events pass through the listener to TDisplay, which, under its own mutex,
 * either redraws progress bars on a terminal or prints milestone lines to a pipe or file. After
 * the run it prints a summary and the failures, and derives the exit status from the report and
 * the cancel signal number.
 */
#include "programs/wavemill/ConverterCli.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace velvora::wavemill {
namespace {

// Accepts only ASCII digits, no sign, at most nine of them, so value * 10 cannot overflow an int
// (the largest is 999,999,999). On failure `value` may hold a partly built number, so callers must
// not use it.
bool ParseInt(const std::string& text, int& value) {
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Width below 4 leaves no room for "..." plus a character, so such text comes back whole. Example:
// "abcdefghij" at width 8 has 10 characters, skip is 10 - 8 + 3 = 5, and the result is "...fghij",
// exactly 8 characters.
std::string Shorten(const std::string& text, size_t width) {
  // Counted in characters, not bytes; the start is cut, the end (the name) kept.
  size_t chars = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), i.e. one per character
  // start.
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  if (chars <= width || width < 4) return text;
  size_t skip = chars - width + 3, i = 0;
  while (i < text.size() && skip > 0) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    --skip;
  }
  return "..." + text.substr(i);
}

// Only the last path element is shown, escaped by PrintableText so a file name cannot inject
// terminal control bytes.
std::string Name(const std::string& path) { return PrintableText(fs::path(path).filename().string()); }

std::string Percent(int64_t done, int64_t total) {
  // Clamped to 100 and 0 when the total is not positive. Example: 50 of 200 gives 25, printed as "
  // 25%", always four characters wide.
  const int p = total > 0 ? static_cast<int>(std::min<int64_t>(100, done * 100 / total)) : 0;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%3d%%", p);
  return buf;
}

// What the terminal shows: finished files scroll above, one bar per running job below.
class TDisplay {
 public:
  TDisplay(const TCliEnvironment& env, const std::vector<TConvertJob>& jobs) : FEnv(env), FJobs(jobs) {
    FWidth = 80;
    winsize ws{};
    // The terminal's width is used only when the output is a terminal and it reports at least 40
    // columns; otherwise lines are shaped for 80.
    if (env.Terminal && ioctl(fileno(env.Out), TIOCGWINSZ, &ws) == 0 && ws.ws_col >= 40) FWidth = ws.ws_col;
  }

  void Event(TConverter::TEvent event, size_t index, int64_t done, int64_t total, const TConvertResult* result) {
    // Finish takes the same mutex, so the final clear cannot interleave with a redraw from a job
    // thread.
    std::lock_guard<std::mutex> lock(FLock);
    // Progress comes after every block (thousands per file): texts are made only for a line.
    auto name = [&] { return Name(FJobs[index].Input); };
    auto counter = [&] { return "[" + std::to_string(index + 1) + "/" + std::to_string(FJobs.size()) + "] "; };
    switch (event) {
      case TConverter::TEvent::evStarted:
        // Quarter starts at -1 so that the first quarter crossed is always above it.
        FRunning[index] = {0, 0, -1};
        if (!FEnv.Terminal) Line(counter() + name() + " -> " + PrintableText(FJobs[index].OutputName));
        break;
      case TConverter::TEvent::evProgress: {
        auto& job = FRunning[index];
        job.Done = done;
        job.Total = total;
        // Quarters give milestone lines for non-terminal output: only 25%, 50% and 75% are
        // printed, once each. Example: done 300 of 1000 gives quarter 1, printed once; 400 of 1000
        // is still 1 and prints nothing. 100% is left to the finished line.
        const int quarter = total > 0 ? static_cast<int>(std::min<int64_t>(4, done * 4 / total)) : 0;
        if (!FEnv.Terminal && quarter > job.Quarter && quarter > 0 && quarter < 4) Line(counter() + name() + " " + Percent(done, total));
        job.Quarter = std::max(job.Quarter, quarter);
        break;
      }
      case TConverter::TEvent::evFinished: {
        // The bar disappears before the result line is printed, so the redraw below shows only
        // jobs still running.
        FRunning.erase(index);
        std::string text;
        if (result->Status == TConvertStatus::csConverted) {
          text = counter() + "done " + name() + " -> " + PrintableText(result->Output);
          if (!result->Note.empty()) text += " (numbered: " + PrintableText(result->Note) + ")";
          // The warning is appended as it is, without PrintableText.
          if (!result->Warning.empty()) text += " (" + result->Warning + ")";
        } else if (result->Status == TConvertStatus::csCancelled) {
          text = counter() + "cancelled " + name();
        } else {
          text = counter() + "FAILED " + name() + ": " + PrintableText(result->Reason);
        }
        Line(text);
        break;
      }
    }
    // Starts and finishes redraw at once; progress redraws are throttled inside Draw.
    if (FEnv.Terminal) Draw(event != TConverter::TEvent::evProgress);
  }

  void Finish() {
    std::lock_guard<std::mutex> lock(FLock);
    // Erases the bars so the summary that follows starts below the finished lines.
    if (FEnv.Terminal) Clear();
    std::fflush(FEnv.Out);
  }

 private:
  // Quarter is the highest quarter seen so far, -1 before any progress.
  struct TRunning {
    int64_t Done, Total;
    int Quarter;
  };

  // On a terminal the bars are erased first, so the line lands above where they were and the next
  // Draw puts them back below it. Without a terminal each line is flushed at once so a reader of
  // the pipe sees it immediately.
  void Line(const std::string& text) {
    if (FEnv.Terminal) Clear();
    std::fprintf(FEnv.Out, "%s\n", text.c_str());
    if (!FEnv.Terminal) std::fflush(FEnv.Out);
  }

  void Clear() {
    // For each drawn bar: cursor up one line, back to column 0, erase the line. This depends on
    // every bar taking exactly one screen line, which Shorten keeps by fitting the name to FWidth.
    for (int i = 0; i < FDrawn; ++i) std::fputs("\033[1A\r\033[2K", FEnv.Out);
    FDrawn = 0;
  }

  void Draw(bool force) {
    const auto now = std::chrono::steady_clock::now();
    // Progress redraws happen at most every 100 ms; force, or nothing yet drawn, skips the wait.
    if (!force && FDrawn > 0 && now - FLastDraw < std::chrono::milliseconds(100)) return;
    FLastDraw = now;
    Clear();
    const int barWidth = 24;
    // Bars appear in entry index order because FRunning is an ordered map.
    for (const auto& [index, job] : FRunning) {
      // Example: 500 of 1000 bytes fills 12 of the 24 cells.
      const int filled = job.Total > 0 ? static_cast<int>(std::min<int64_t>(barWidth, job.Done * barWidth / job.Total)) : 0;
      std::string line = "[" + std::string(filled, '#') + std::string(barWidth - filled, '.') + "] " +
                         Percent(job.Done, job.Total) + "  ";
      // The fixed part is 33 characters and FWidth is at least 40, so the width passed stays
      // positive.
      line += Shorten(Name(FJobs[index].Input), FWidth - line.size() - 1);
      std::fprintf(FEnv.Out, "%s\n", line.c_str());
      ++FDrawn;
    }
    std::fflush(FEnv.Out);
  }

  const TCliEnvironment& FEnv;
  // A reference to TConverter::Jobs(), so evStarted shows the output names Run has given, numbered
  // ones included.
  const std::vector<TConvertJob>& FJobs;
  std::mutex FLock;
  std::map<size_t, TRunning> FRunning;
  int FDrawn = 0;
  size_t FWidth = 80;
  std::chrono::steady_clock::time_point FLastDraw{};
};

}  // namespace

// The exit statuses listed match RunConverterCli: 130 is 128 + SIGINT and 143 is 128 + SIGTERM.
const char* CliUsage() {
  return "usage: wavemill-cli -f ogg|mp3|wav|wma [-q Q | -b KBPS] [-o FOLDER] [-n PATTERN] [-j JOBS]\n"
         "                    [--overwrite] FILES-OR-FOLDERS...\n"
         "  -f FORMAT    output format: ogg, mp3, wav or wma\n"
         "  -q Q         quality 0..100 (default 50): OGG quality Q/10, MP3 VBR level 9-Q*9/100,\n"
         "               WMA the offered bit rate at that position\n"
         "  -b KBPS      constant bit rate: 32 40 48 56 64 80 96 112 128 160 192 224 256 320\n"
         "               (OGG takes at least 64)\n"
         "  -o FOLDER    where the outputs go (default: the current directory); a relative\n"
         "               FOLDER is taken from the current directory, ~/... from your home\n"
         "  -n PATTERN   output name from %artist, %album, %year, %title (%% for a '%')\n"
         "               (default \"%artist - %album - %title\"); the extension is added.\n"
         "               A '/' makes subfolders. Separators around missing values are dropped;\n"
         "               a name with nothing left is the source's file name. Names never\n"
         "               leave FOLDER.\n"
         "  -j JOBS      files converted at once (default: the number of cores)\n"
         "  --overwrite  replace existing outputs (default: a new name such as \"x (2).ogg\")\n"
         "A folder stands for its sound files, found recursively, in name order.\n"
         "Exit status: 0 all converted, 1 some failed, 2 wrong arguments, 130 interrupted,\n"
         "143 terminated.\n";
}

std::string PrintableText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  auto hex = [&](uint8_t c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
    out += buf;
  };
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    // C0 controls and DEL become readable escapes, so a tag or file name cannot move the cursor or
    // clear lines.
    if (c < 0x20 || c == 0x7F) {
      if (c == '\n') out += "\\n";
      else if (c == '\t') out += "\\t";
      else if (c == '\r') out += "\\r";
      else hex(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // A whole, shortest UTF-8 sequence is copied; U+0080..U+009F (controls) and stray bytes are escaped.
    const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    bool whole = len > 0 && c < 0xF5 && i + len <= text.size();
    for (size_t k = 1; whole && k < len; ++k) whole = (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80;
    if (whole && len == 3) {
      const auto c1 = static_cast<uint8_t>(text[i + 1]);
      // E0 followed by a byte below A0 is an overlong form; ED followed by A0 or more encodes a
      // UTF-16 surrogate.
      whole = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
    }
    if (whole && len == 4) {
      const auto c1 = static_cast<uint8_t>(text[i + 1]);
      // F0 followed by a byte below 90 is overlong; F4 followed by 90 or more lies above U+10FFFF.
      whole = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
    }
    // C2 80..9F are the C1 control characters. Example: "\xC2\x85" is printed as the text
    // \xC2\x85, the second byte escaped on its own loop turn.
    if (whole && len == 2 && c == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0) whole = false;
    if (!whole) {
      // Only the lead byte is consumed, so the bytes after it are judged again as starts of their
      // own.
      hex(c);
      ++i;
      continue;
    }
    out.append(text, i, len);
    i += len;
  }
  return out;
}

bool SoundFilesIn(const std::string& folder, std::vector<std::string>& files, std::string& error) {
  // Extensions are compared in lower case without the dot.
  static const char* const kExtensions[] = {"wav", "wave", "w64", "flac", "mp3", "mp2", "ogg", "oga", "opus", "spx",
                                            "wma", "m4a", "aac", "aif", "aiff", "aifc", "ape", "wv", "mpc", "ac3",
                                            "mka", "tta", "au", "caf", "dsf", "dff"};
  std::error_code ec;
  // Unreadable subfolders are skipped instead of failing the walk. Without
  // follow_directory_symlink, links to folders are not descended.
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) {
    error = "cannot read the folder: " + ec.message();
    return false;
  }
  std::vector<fs::path> found;
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) {
      error = "cannot read the folder: " + ec.message();
      return false;
    }
    const fs::path& p = it->path();
    // Names starting with '.' are skipped, and hidden folders are not entered at all.
    if (p.filename().string().rfind('.', 0) == 0) {
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    std::string ext = p.extension().string();
    if (ext.empty()) continue;
    for (char& c : ext)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const char* known : kExtensions)
      if (ext.substr(1) == known) {
        found.push_back(p);
        break;
      }
  }
  // std::filesystem::path compares element by element, which gives the level-by-level order. Files
  // are appended only here, after the walk succeeded, so a failed folder adds nothing to `files`.
  std::sort(found.begin(), found.end());  // level by level, names in byte order
  for (const auto& p : found) files.push_back(p.string());
  return true;
}

bool ParseCliArguments(const std::vector<std::string>& args, TCliOptions& o, std::string& error) {
  bool haveFormat = false, haveQuality = false, haveBitrate = false;
  size_t i = 0;
  // On success `i` has moved onto the value, so the loop's increment goes past it.
  auto value = [&](const std::string& opt, std::string& out) {
    if (i + 1 >= args.size()) {
      error = "option " + opt + " needs a value";
      return false;
    }
    out = args[++i];
    return true;
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Everything after "--" is a file, even if it starts with '-'.
    if (a == "--") {
      ++i;
      break;
    }
    // A lone "-" is taken as a file, not an option.
    if (a.size() < 2 || a[0] != '-') {
      o.Files.push_back(a);
      continue;
    }
    std::string v;
    if (a == "-h" || a == "--help") {
      o.Help = true;
    } else if (a == "-f") {
      if (!value(a, v)) return false;
      if (!ParseOutputFormat(v, o.Format)) {
        error = "unknown format '" + v + "' (ogg, mp3, wav or wma)";
        return false;
      }
      haveFormat = true;
    } else if (a == "-q") {
      if (!value(a, v)) return false;
      int q = 0;
      if (!ParseInt(v, q) || q > 100) {
        error = "quality must be a whole number from 0 to 100, not '" + v + "'";
        return false;
      }
      o.Settings.Quality = q;
      o.Settings.ConstBitrate = false;
      haveQuality = true;
    } else if (a == "-b") {
      if (!value(a, v)) return false;
      int b = 0;
      if (!ParseInt(v, b) || !IsOfferedBitrate(b)) {
        error = "bit rate must be one of 32 40 48 56 64 80 96 112 128 160 192 224 256 320, not '" + v + "'";
        return false;
      }
      o.Settings.Bitrate = b;
      o.Settings.ConstBitrate = true;
      haveBitrate = true;
    } else if (a == "-o") {
      if (!value(a, v)) return false;
      if (v.empty()) {
        error = "the output folder is empty";
        return false;
      }
      o.OutputFolder = v;
    } else if (a == "-n") {
      if (!value(a, v)) return false;
      if (!CheckNamePattern(v, error)) return false;
      o.Pattern = v;
    } else if (a == "--overwrite") {
      o.Overwrite = true;
    } else if (a == "-j") {
      if (!value(a, v)) return false;
      if (!ParseInt(v, o.Jobs) || o.Jobs < 1 || o.Jobs > 256) {
        error = "jobs must be a number from 1 to 256, not '" + v + "'";
        return false;
      }
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  for (; i < args.size(); ++i) o.Files.push_back(args[i]);
  // With help asked for, the missing format and files are not errors.
  if (o.Help) return true;
  if (!haveFormat) {
    error = "no output format given (-f ogg|mp3|wav|wma)";
    return false;
  }
  if (haveQuality && haveBitrate) {
    error = "-q and -b exclude each other";
    return false;
  }
  if (o.Files.empty()) {
    error = "no files or folders to convert";
    return false;
  }
  return true;
}

int RunConverterCli(const std::vector<std::string>& args, const TCliEnvironment& env) {
  TCliOptions o;
  std::string error;
  if (!ParseCliArguments(args, o, error)) {
    std::fprintf(env.Err, "wavemill-cli: %s\n%s", error.c_str(), CliUsage());
    return kExitUsage;
  }
  if (o.Help) {
    std::fputs(CliUsage(), env.Out);
    return kExitConverted;
  }
  const std::string folder = ResolveOutputFolder(o.OutputFolder, env.CurrentFolder, env.Home);
  // Said once for the run, not once per file.
  std::error_code ec;
  // The folder is made once for the whole run, so a failure here ends the run before any file is
  // touched.
  fs::create_directories(folder, ec);
  // When the path exists as a file, ec may stay clear; the fallback error then reports it as not a
  // directory.
  if (ec || !fs::is_directory(folder)) {
    std::fprintf(env.Err, "wavemill-cli: cannot create the output folder %s: %s\n", PrintableText(folder).c_str(),
                 (ec ? ec : std::make_error_code(std::errc::not_a_directory)).message().c_str());
    return kExitFailed;
  }
  // Folders stand for their sound files; a folder without any is a failure of its own.
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> unusable;
  for (const auto& arg : o.Files) {
    // A path that does not exist is not a folder, so it becomes a job and fails with its own
    // reason.
    if (!fs::is_directory(arg, ec)) {
      files.push_back(arg);
      continue;
    }
    std::string why;
    const size_t before = files.size();
    // Unusable folders are not jobs; they are reported with the failures and make the exit status
    // a failure.
    if (!SoundFilesIn(arg, files, why)) unusable.emplace_back(arg, why);
    else if (files.size() == before) unusable.emplace_back(arg, "no sound files in the folder");
  }
  TConverter converter(o.Settings);
  if (env.WaveDataLimit) converter.SetWaveDataLimit(env.WaveDataLimit);
  for (const auto& file : files) {
    TConvertJob job;
    job.Input = file;
    job.OutputFolder = folder;
    job.Format = o.Format;
    // Tags are read here, before the run. Run may still number the name when it clashes with an
    // earlier entry or an existing file.
    job.OutputName = ExpandNamePattern(o.Pattern, ReadSourceTags(file), o.Format, file);
    job.Overwrite = o.Overwrite;
    converter.Add(std::move(job));
  }
  const int jobs = o.Jobs > 0 ? o.Jobs : std::max(1, env.Cores);
  TDisplay display(env, converter.Jobs());
  // A cancel request is looked at after every block, and by the waiting thread in between.
  converter.SetListener([&](TConverter::TEvent e, size_t index, int64_t done, int64_t total, const TConvertResult* r) {
    // Checking on every event notices a signal within one block, without waiting for the polling
    // loop.
    if (env.CancelRequest && env.CancelRequest->load() != 0 && e != TConverter::TEvent::evFinished) converter.Cancel();
    display.Event(e, index, done, total, r);
  });
  TRunReport report;
  std::promise<void> finished;
  std::future<void> end = finished.get_future();
  // The run has its own thread so this thread can keep reading the cancel flag, which is polled
  // rather than waited on.
  std::thread runner([&] {
    report = converter.Run(jobs);
    finished.set_value();
  });
  bool cancelSent = false;
  // Looks for a cancel request every 20 ms, and goes on as soon as the run ends.
  while (end.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    if (!cancelSent && env.CancelRequest && env.CancelRequest->load() != 0) {
      converter.Cancel();
      // Cancel is sent once; later turns only wait for the run to end.
      cancelSent = true;
    }
  }
  // report is written before set_value, so reading it after the wait and join is ordered.
  runner.join();
  display.Finish();

  const int converted = report.Count(TConvertStatus::csConverted);
  std::fprintf(env.Out, "Converted %d of %zu file%s to %s in %s.\n", converted, report.Results.size(),
               report.Results.size() == 1 ? "" : "s", FormatExtension(o.Format), PrintableText(folder).c_str());
  if (report.Count(TConvertStatus::csFailed) > 0 || !unusable.empty()) {
    std::fprintf(env.Out, "Failed:\n");
    for (const auto& [input, why] : unusable)
      std::fprintf(env.Out, "  %s: %s\n", PrintableText(input).c_str(), PrintableText(why).c_str());
    for (const auto& r : report.Results)
      if (r.Status == TConvertStatus::csFailed)
        std::fprintf(env.Out, "  %s: %s\n", PrintableText(r.Input).c_str(), PrintableText(r.Reason).c_str());
  }
  if (report.Cancelled) {
    std::fprintf(env.Out, "Cancelled: %d file%s not converted.\n", report.Count(TConvertStatus::csCancelled),
                 report.Count(TConvertStatus::csCancelled) == 1 ? "" : "s");
    const int signal = env.CancelRequest ? env.CancelRequest->load() : 0;
    // The exit status is 128 plus the signal number stored in CancelRequest. Example: 15 gives
    // 143. A value outside 1..63 falls back to SIGINT, giving 130.
    return 128 + (signal > 0 && signal < 64 ? signal : SIGINT);
  }
  // Success needs every entry converted and no unusable folder.
  return report.AllConverted() && unusable.empty() ? kExitConverted : kExitFailed;
}

}  // namespace velvora::wavemill
