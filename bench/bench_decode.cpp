// Decoding a few minutes of MP3 and Ogg Vorbis to 16-bit PCM with our decoding channel, against
// the ffmpeg command doing the same decode (to a null sink) on the same file in the same run.
// The counter "speed_vs_ffmpeg" is our speed relative to the command (above 1: faster).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/RunQuiet.h"
#include "platform/audio/AudioDecoder.h"

namespace {

using velvora::bench::RunQuiet;

const std::filesystem::path& Dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("velvora-bench-decode-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// Three minutes of a chord with noise, so the encoders have something to do.
std::string Fixture(const std::string& name, const std::vector<std::string>& codec) {
  const auto file = (Dir() / name).string();
  if (!std::filesystem::exists(file)) {
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "aevalsrc=0.3*sin(2*PI*220*t)+0.2*sin(2*PI*331*t)+0.05*(random(0)-0.5):s=44100:d=180",
                                     "-ac", "2"};
    argv.insert(argv.end(), codec.begin(), codec.end());
    argv.push_back(file);
    RunQuiet(argv);
  }
  return file;
}

double DecodeOurs(const std::string& file) {
  const auto start = std::chrono::steady_clock::now();
  auto d = velvora::platform::TAudioDecoder::Open(file);
  std::vector<uint8_t> buf(90000);
  int64_t total = 0;
  if (d)
    while (size_t n = d->Read(buf.data(), buf.size())) total += static_cast<int64_t>(n);
  benchmark::DoNotOptimize(total);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double DecodeCommand(const std::string& file) {
  const auto start = std::chrono::steady_clock::now();
  RunQuiet({"ffmpeg", "-v", "error", "-threads", "1", "-i", file, "-f", "null", "-c:a", "pcm_s16le", "-"});
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Compare(benchmark::State& state, const std::string& file) {
  if (!std::filesystem::exists(file)) {
    state.SkipWithError("ffmpeg could not make the fixture");
    return;
  }
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += DecodeOurs(file);
    theirs += DecodeCommand(file);
  }
  state.counters["ours_s"] = ours / static_cast<double>(state.iterations());
  state.counters["ffmpeg_s"] = theirs / static_cast<double>(state.iterations());
  state.counters["speed_vs_ffmpeg"] = ours > 0 ? theirs / ours : 0;
}

void BM_DecodeMp3(benchmark::State& state) { Compare(state, Fixture("three.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"})); }
void BM_DecodeOgg(benchmark::State& state) { Compare(state, Fixture("three.ogg", {"-c:a", "libvorbis", "-q:a", "5"})); }

BENCHMARK(BM_DecodeMp3)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOgg)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(Dir(), ec);
  return 0;
}
