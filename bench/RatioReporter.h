#pragma once
// Benchmarks here come in pairs: our routine and a reference doing the same work. This
// reporter prints, after the usual table, the ratio of each pair's time per iteration. With
// --benchmark_repetitions=N each side's time is the median of its N runs (a shared, busy machine
// gives single runs far apart), and the line says so.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velvora::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Each pair: (our benchmark's name, the reference's name).
  explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        times_[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [ours, reference] : pairs_) {
      if (!times_.count(ours) || !times_.count(reference)) continue;
      const double mine = Median(times_[ours]), theirs = Median(times_[reference]);
      if (theirs <= 0) continue;
      const size_t runs = std::min(times_[ours].size(), times_[reference].size());
      if (runs > 1)
        std::printf("ratio %s / %s = %.3f (medians of %zu runs)\n", ours.c_str(), reference.c_str(), mine / theirs, runs);
      else
        std::printf("ratio %s / %s = %.3f\n", ours.c_str(), reference.c_str(), mine / theirs);
    }
  }

 private:
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  std::vector<std::pair<std::string, std::string>> pairs_;
  std::map<std::string, std::vector<double>> times_;
};

// main() body for a benchmark binary with ratio pairs.
inline int RunWithRatios(int argc, char** argv, std::vector<std::pair<std::string, std::string>> pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace velvora::bench
