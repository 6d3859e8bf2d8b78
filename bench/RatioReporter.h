#pragma once
// Benchmarks here come in pairs: our routine and a reference doing the same work. This
// reporter prints, after the usual table, the ratio of each pair's time per iteration.

#include <benchmark/benchmark.h>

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
      if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [ours, reference] : pairs_) {
      if (!times_.count(ours) || !times_.count(reference) || times_[reference] <= 0) continue;
      std::printf("ratio %s / %s = %.3f\n", ours.c_str(), reference.c_str(), times_[ours] / times_[reference]);
    }
  }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::map<std::string, double> times_;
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
