#include "programs/wavemill/ConverterCli.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace velvora::wavemill {
namespace {

bool ParseInt(const std::string& text, int& value) {
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

std::string Shorten(const std::string& text, size_t width) {
  // Counted in characters, not bytes; the start is cut, the end (the name) kept.
  size_t chars = 0;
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

std::string Percent(int64_t done, int64_t total) {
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
    if (env.Terminal && ioctl(fileno(env.Out), TIOCGWINSZ, &ws) == 0 && ws.ws_col >= 40) FWidth = ws.ws_col;
  }

  void Event(TConverter::TEvent event, size_t index, int64_t done, int64_t total, const TConvertResult* result) {
    std::lock_guard<std::mutex> lock(FLock);
    // Progress comes after every block (thousands per file): texts are made only for a line.
    auto name = [&] { return fs::path(FJobs[index].Input).filename().string(); };
    auto counter = [&] { return "[" + std::to_string(index + 1) + "/" + std::to_string(FJobs.size()) + "] "; };
    switch (event) {
      case TConverter::TEvent::evStarted:
        FRunning[index] = {0, 0, -1};
        if (!FEnv.Terminal) Line(counter() + name() + " -> " + FJobs[index].OutputName);
        break;
      case TConverter::TEvent::evProgress: {
        auto& job = FRunning[index];
        job.Done = done;
        job.Total = total;
        const int quarter = total > 0 ? static_cast<int>(std::min<int64_t>(4, done * 4 / total)) : 0;
        if (!FEnv.Terminal && quarter > job.Quarter && quarter > 0 && quarter < 4) Line(counter() + name() + " " + Percent(done, total));
        job.Quarter = std::max(job.Quarter, quarter);
        break;
      }
      case TConverter::TEvent::evFinished: {
        FRunning.erase(index);
        std::string text;
        if (result->Status == TConvertStatus::csConverted) {
          text = counter() + "done " + name() + " -> " + result->Output;
          if (!result->Warning.empty()) text += " (" + result->Warning + ")";
        } else if (result->Status == TConvertStatus::csCancelled) {
          text = counter() + "cancelled " + name();
        } else {
          text = counter() + "FAILED " + name() + ": " + result->Reason;
        }
        Line(text);
        break;
      }
    }
    if (FEnv.Terminal) Draw(event != TConverter::TEvent::evProgress);
  }

  void Finish() {
    std::lock_guard<std::mutex> lock(FLock);
    if (FEnv.Terminal) Clear();
    std::fflush(FEnv.Out);
  }

 private:
  struct TRunning {
    int64_t Done, Total;
    int Quarter;
  };

  void Line(const std::string& text) {
    if (FEnv.Terminal) Clear();
    std::fprintf(FEnv.Out, "%s\n", text.c_str());
    if (!FEnv.Terminal) std::fflush(FEnv.Out);
  }

  void Clear() {
    for (int i = 0; i < FDrawn; ++i) std::fputs("\033[1A\r\033[2K", FEnv.Out);
    FDrawn = 0;
  }

  void Draw(bool force) {
    const auto now = std::chrono::steady_clock::now();
    if (!force && FDrawn > 0 && now - FLastDraw < std::chrono::milliseconds(100)) return;
    FLastDraw = now;
    Clear();
    const int barWidth = 24;
    for (const auto& [index, job] : FRunning) {
      const int filled = job.Total > 0 ? static_cast<int>(std::min<int64_t>(barWidth, job.Done * barWidth / job.Total)) : 0;
      std::string line = "[" + std::string(filled, '#') + std::string(barWidth - filled, '.') + "] " +
                         Percent(job.Done, job.Total) + "  ";
      line += Shorten(fs::path(FJobs[index].Input).filename().string(), FWidth - line.size() - 1);
      std::fprintf(FEnv.Out, "%s\n", line.c_str());
      ++FDrawn;
    }
    std::fflush(FEnv.Out);
  }

  const TCliEnvironment& FEnv;
  const std::vector<TConvertJob>& FJobs;
  std::mutex FLock;
  std::map<size_t, TRunning> FRunning;
  int FDrawn = 0;
  size_t FWidth = 80;
  std::chrono::steady_clock::time_point FLastDraw{};
};

}  // namespace

const char* CliUsage() {
  return "usage: wavemill-cli -f ogg|mp3|wav|wma [-q Q | -b KBPS] [-o FOLDER] [-n PATTERN] [-j JOBS] FILES...\n"
         "  -f FORMAT   output format: ogg, mp3, wav or wma\n"
         "  -q Q        quality 0..100 (default 50): OGG quality Q/10, MP3 VBR level 9-Q*9/100,\n"
         "              WMA the offered bit rate at that position\n"
         "  -b KBPS     constant bit rate: 32 40 48 56 64 80 96 112 128 160 192 224 256 320\n"
         "              (OGG takes at least 64)\n"
         "  -o FOLDER   output folder (default \"output\"): /absolute, ~/below home, or below the\n"
         "              program's folder\n"
         "  -n PATTERN  output name from %artist, %album, %year, %title\n"
         "              (default \"%artist - %album - %title\"); the extension is added\n"
         "  -j JOBS     files converted at once (default: the number of cores)\n"
         "Exit status: 0 all converted, 1 some failed, 2 wrong arguments, 130 cancelled.\n";
}

bool ParseCliArguments(const std::vector<std::string>& args, TCliOptions& o, std::string& error) {
  bool haveFormat = false, haveQuality = false, haveBitrate = false;
  size_t i = 0;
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
    if (a == "--") {
      ++i;
      break;
    }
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
      o.Pattern = v;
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
    error = "no files to convert";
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
  const std::string folder = ResolveOutputFolder(o.OutputFolder, env.ProgramFolder, env.Home);
  TConverter converter(o.Settings);
  if (env.WaveDataLimit) converter.SetWaveDataLimit(env.WaveDataLimit);
  for (const auto& file : o.Files) {
    TConvertJob job;
    job.Input = file;
    job.OutputFolder = folder;
    job.Format = o.Format;
    job.OutputName = ExpandNamePattern(o.Pattern, ReadSourceTags(file), o.Format);
    converter.Add(std::move(job));
  }
  const int jobs = o.Jobs > 0 ? o.Jobs : std::max(1, env.Cores);
  TDisplay display(env, converter.Jobs());
  // A cancel request is looked at after every block, and by the waiting thread in between.
  converter.SetListener([&](TConverter::TEvent e, size_t index, int64_t done, int64_t total, const TConvertResult* r) {
    if (env.CancelRequest && env.CancelRequest->load() && e != TConverter::TEvent::evFinished) converter.Cancel();
    display.Event(e, index, done, total, r);
  });
  TRunReport report;
  std::promise<void> finished;
  std::future<void> end = finished.get_future();
  std::thread runner([&] {
    report = converter.Run(jobs);
    finished.set_value();
  });
  bool cancelSent = false;
  // Looks for a cancel request every 20 ms, and goes on as soon as the run ends.
  while (end.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    if (!cancelSent && env.CancelRequest && env.CancelRequest->load()) {
      converter.Cancel();
      cancelSent = true;
    }
  }
  runner.join();
  display.Finish();

  const int converted = report.Count(TConvertStatus::csConverted);
  std::fprintf(env.Out, "Converted %d of %zu file%s to %s in %s.\n", converted, report.Results.size(),
               report.Results.size() == 1 ? "" : "s", FormatExtension(o.Format), folder.c_str());
  if (report.Count(TConvertStatus::csFailed) > 0) {
    std::fprintf(env.Out, "Failed:\n");
    for (const auto& r : report.Results)
      if (r.Status == TConvertStatus::csFailed) std::fprintf(env.Out, "  %s: %s\n", r.Input.c_str(), r.Reason.c_str());
  }
  if (report.Cancelled) {
    std::fprintf(env.Out, "Cancelled: %d file%s not converted.\n", report.Count(TConvertStatus::csCancelled),
                 report.Count(TConvertStatus::csCancelled) == 1 ? "" : "s");
    return kExitCancelled;
  }
  return report.AllConverted() ? kExitConverted : kExitFailed;
}

}  // namespace velvora::wavemill
