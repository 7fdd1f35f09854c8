#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// For benchmarks that end with ratios of their runs' times (a piece of work against its floor).
namespace bench {

/// Prints as the console reporter does and keeps each run's time, by the benchmark's name.
class RunTimes : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        m_seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }
  /// The time of the benchmark `name`; 0 when it did not run.
  double Time(const std::string& name) const {
    const auto found = m_seconds.find(name);
    return found == m_seconds.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> m_seconds;
};

}  // namespace bench
