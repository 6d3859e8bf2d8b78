// The conversion engine against the work it cannot avoid, on three-minute files made with
// ffmpeg at start:
//   - converting to OGG and to MP3 against the same decoding fed straight into the same encoder
//     with the same arguments, in one plain loop (the engine adds reading the tags, writing
//     them into the output, and the temporary name and rename);
//   - the same conversions against the encoder alone, fed the decoded PCM from memory: how much
//     the decoding costs beside the encoder (nothing when a core is free, its whole CPU time
//     when the machine is busy);
//   - converting to WAV against decoding alone;
//   - eight files to OGG with two jobs against one job.
// Memory per job: the converting process's peak and the encoder's, printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "bench/RunQuiet.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/EncoderProcess.h"
#include "programs/wavemill/Conversion.h"

namespace {
namespace fs = std::filesystem;
using namespace velvora::wavemill;

using velvora::bench::RunQuiet;

const fs::path& Dir() {
  static const fs::path dir = [] {
    auto d = fs::temp_directory_path() / ("velvora-bench-convert-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Three minutes of a chord with some noise, tagged.
std::string Fixture(const std::string& name, int seed, const std::vector<std::string>& codec) {
  const auto file = (Dir() / name).string();
  if (!fs::exists(file)) {
    const std::string f1 = std::to_string(200 + 7 * seed), f2 = std::to_string(301 + 5 * seed);
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "aevalsrc=0.3*sin(2*PI*" + f1 + "*t)+0.2*sin(2*PI*" + f2 +
                                         "*t)+0.05*(random(" + std::to_string(seed) + ")-0.5):s=44100:d=180",
                                     "-ac", "2", "-metadata", "title=Bench " + std::to_string(seed), "-metadata",
                                     "artist=Velvora", "-metadata", "album=Bench"};
    argv.insert(argv.end(), codec.begin(), codec.end());
    argv.push_back(file);
    RunQuiet(argv);
  }
  return file;
}

std::string Mp3Source() { return Fixture("three.mp3", 0, {"-c:a", "libmp3lame", "-b:a", "192k"}); }

std::vector<uint8_t> DecodeAll(const std::string& file, int& rate, int& channels) {
  auto d = velvora::platform::TAudioDecoder::Open(file);
  std::vector<uint8_t> pcm;
  if (!d) return pcm;
  rate = d->SampleRate();
  channels = d->Channels();
  std::vector<uint8_t> buf(90000);
  while (size_t n = d->Read(buf.data(), buf.size())) pcm.insert(pcm.end(), buf.begin(), buf.begin() + n);
  return pcm;
}

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void Engine(benchmark::State& state, TOutputFormat format) {
  const std::string src = Mp3Source();
  if (!fs::exists(src)) return state.SkipWithError("ffmpeg could not make the fixture");
  TEncoderSettings settings;  // quality 50: OGG quality 5, MP3 VBR 4.5
  long peak = 0;
  for (auto _ : state) {
    // The previous output goes before the clock runs: freeing its blocks is not the work measured.
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(Dir() / "engine", ec);
    state.ResumeTiming();
    const long base = ResidentKiB();
    TConversion c({src, (Dir() / "engine").string(), std::string("out.") + FormatExtension(format), format}, settings);
    int blocks = 0;
    c.SetProgress([&](int64_t, int64_t) {
      if (++blocks % 64 == 0) peak = std::max(peak, ResidentKiB() - base);
    });
    if (c.Run().Status != TConvertStatus::csConverted) return state.SkipWithError("conversion failed");
  }
  state.counters["engine_growth_MiB"] = static_cast<double>(peak) / 1024;
}

// Memory of one job, measured in a fresh process that converts one file: its own peak (the
// whole converting process: libraries, decoder, buffers) and its one child's, the encoder.
void PrintMemoryPerJob(TOutputFormat format) {
  const std::string src = Mp3Source();
  int fds[2];
  if (pipe(fds) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    TConversion c({src, (Dir() / "memory").string(), std::string("out.") + FormatExtension(format), format}, {});
    // The encoder's own high-water mark, read while it runs (its rusage would count ours too:
    // a spawned child shares our memory until it execs).
    long encoderKiB = 0;
    int blocks = 0;
    c.SetProgress([&](int64_t, int64_t) {
      if (++blocks % 16) return;
      std::ifstream children("/proc/self/task/" + std::to_string(gettid()) + "/children");
      long child = 0;
      while (children >> child) {
        std::ifstream status("/proc/" + std::to_string(child) + "/status");
        std::string key;
        long value = 0;
        while (status >> key)
          if (key == "VmHWM:" && status >> value) encoderKiB = std::max(encoderKiB, value);
      }
    });
    const bool ok = c.Run().Status == TConvertStatus::csConverted;
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const long values[3] = {ok ? 1L : 0L, self.ru_maxrss, encoderKiB};
    if (write(fds[1], values, sizeof values) != sizeof values) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  long values[3] = {};
  const bool got = read(fds[0], values, sizeof values) == sizeof values;
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  if (got && values[0])
    std::printf("memory per job (%s): converting process peak %.1f MiB, encoder peak %.1f MiB\n",
                FormatExtension(format), values[1] / 1024.0, values[2] / 1024.0);
}

void Encoder(benchmark::State& state, TOutputFormat format) {
  int rate = 0, channels = 0;
  const auto pcm = DecodeAll(Mp3Source(), rate, channels);
  if (pcm.empty()) return state.SkipWithError("no fixture");
  fs::create_directories(Dir() / "direct");
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(Dir() / "direct", ec);
    fs::create_directories(Dir() / "direct");
    state.ResumeTiming();
    velvora::platform::TEncoderProcess p;
    const auto argv = EncoderArguments(format, {}, std::string("out.") + FormatExtension(format));
    if (!p.Start(argv, (Dir() / "direct").string(), rate, channels, -1)) return state.SkipWithError("no encoder");
    for (size_t at = 0; at < pcm.size(); at += 90000) p.Write(pcm.data() + at, std::min<size_t>(90000, pcm.size() - at));
    p.Stop();
  }
}

// Decoding into the encoder, as plainly as it can be written: the same decoder, blocks and
// arguments as the engine's, no tags, no renaming.
void DecodeIntoEncoder(benchmark::State& state, TOutputFormat format) {
  const std::string src = Mp3Source();
  if (!fs::exists(src)) return state.SkipWithError("ffmpeg could not make the fixture");
  std::vector<uint8_t> buf(90000);
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(Dir() / "plain", ec);
    fs::create_directories(Dir() / "plain");
    state.ResumeTiming();
    auto d = velvora::platform::TAudioDecoder::Open(src);
    if (!d) return state.SkipWithError("no fixture");
    velvora::platform::TEncoderProcess p;
    const auto argv = EncoderArguments(format, {}, std::string("out.") + FormatExtension(format));
    if (!p.Start(argv, (Dir() / "plain").string(), d->SampleRate(), d->Channels(), -1))
      return state.SkipWithError("no encoder");
    while (size_t n = d->Read(buf.data(), buf.size()))
      if (!p.Write(buf.data(), n)) break;
    if (p.Stop() != 0) return state.SkipWithError("the encoder failed");
  }
}

void BM_EngineToOgg(benchmark::State& s) { Engine(s, TOutputFormat::ofOgg); }
void BM_DecodeIntoOggEncoder(benchmark::State& s) { DecodeIntoEncoder(s, TOutputFormat::ofOgg); }
void BM_EncoderOggDirect(benchmark::State& s) { Encoder(s, TOutputFormat::ofOgg); }
void BM_EngineToMp3(benchmark::State& s) { Engine(s, TOutputFormat::ofMp3); }
void BM_DecodeIntoMp3Encoder(benchmark::State& s) { DecodeIntoEncoder(s, TOutputFormat::ofMp3); }
void BM_EncoderMp3Direct(benchmark::State& s) { Encoder(s, TOutputFormat::ofMp3); }
void BM_EngineToWav(benchmark::State& s) { Engine(s, TOutputFormat::ofWav); }
void BM_DecodeOnly(benchmark::State& state) {
  const std::string src = Mp3Source();
  for (auto _ : state) {
    int rate = 0, channels = 0;
    auto d = velvora::platform::TAudioDecoder::Open(src);
    if (!d) return state.SkipWithError("no fixture");
    std::vector<uint8_t> buf(10240);
    int64_t total = 0;
    while (size_t n = d->Read(buf.data(), buf.size())) total += static_cast<int64_t>(n);
    benchmark::DoNotOptimize(total + rate + channels);
  }
}

void Batch(benchmark::State& state, int jobs) {
  std::vector<std::string> files;
  for (int i = 1; i <= 8; ++i) files.push_back(Fixture("batch" + std::to_string(i) + ".wav", i, {"-c:a", "pcm_s16le"}));
  for (auto _ : state) {
    TConverter converter({});
    const fs::path out = Dir() / ("batch-j" + std::to_string(jobs));
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(out, ec);
    state.ResumeTiming();
    for (const auto& f : files)
      converter.Add({f, out.string(), fs::path(f).stem().string() + ".ogg", TOutputFormat::ofOgg});
    if (converter.Run(jobs).Count(TConvertStatus::csConverted) != 8) return state.SkipWithError("a conversion failed");
  }
}
void BM_EightFilesJobs2(benchmark::State& s) { Batch(s, 2); }
void BM_EightFilesJobs1(benchmark::State& s) { Batch(s, 1); }

BENCHMARK(BM_EngineToOgg)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeIntoOggEncoder)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncoderOggDirect)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineToMp3)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeIntoMp3Encoder)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncoderMp3Direct)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineToWav)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeOnly)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EightFilesJobs2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EightFilesJobs1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const int rc = velvora::bench::RunWithRatios(argc, argv,
                                               {{"BM_EngineToOgg/iterations:2/real_time", "BM_DecodeIntoOggEncoder/iterations:2/real_time"},
                                                {"BM_EngineToMp3/iterations:2/real_time", "BM_DecodeIntoMp3Encoder/iterations:2/real_time"},
                                                {"BM_EngineToOgg/iterations:2/real_time", "BM_EncoderOggDirect/iterations:2/real_time"},
                                                {"BM_EngineToMp3/iterations:2/real_time", "BM_EncoderMp3Direct/iterations:2/real_time"},
                                                {"BM_EngineToWav/iterations:3/real_time", "BM_DecodeOnly/iterations:3/real_time"},
                                                {"BM_EightFilesJobs2/iterations:1/real_time", "BM_EightFilesJobs1/iterations:1/real_time"}});
  for (auto format : {TOutputFormat::ofOgg, TOutputFormat::ofMp3, TOutputFormat::ofWav, TOutputFormat::ofWma})
    PrintMemoryPerJob(format);
  std::error_code ec;
  fs::remove_all(Dir(), ec);
  return rc;
}
