// A Google Benchmark reporter that keeps each benchmark's time per iteration,
// so that a benchmark program can print the ratios of its runs at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) per_iteration_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The time per iteration of the named run, 0 when it did not run.
  double get(const std::string& name) const {
    auto it = per_iteration_.find(name);
    return it == per_iteration_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> per_iteration_;
};

}  // namespace bench
