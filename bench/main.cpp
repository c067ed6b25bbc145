// The benchmark runner: Google Benchmark's console output, then each frame's
// cost as a ratio to its lower bound, from the medians of the runs made.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colour codes go only to a terminal; output sent to a file or pipe stays plain.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // A failed run has no usable time and would distort the median.
      if (run.error_occurred) continue;
      // Each repetition adds one time under the benchmark's name, for Median to sort later.
      if (run.run_type == Run::RT_Iteration) times_[run.run_name.str()].push_back(run.GetAdjustedRealTime());
      // With --benchmark_report_aggregates_only the runs come as aggregates only.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[run.run_name.str()] = run.GetAdjustedRealTime();
      }
    }
    // The base class prints the usual table; without this call the runs would be collected but not
    // shown.
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* style : {"StyleA", "StyleB"}) {
      // The name must match the one registered in frame_bench.cpp. If a filter left that benchmark
      // out, Median gives 0 and the style gets no ratio line.
      const double frame = Median("BM_Frame/" + std::string(style));
      const double bound = Median("BM_LowerBound/" + std::string(style));
      if (frame <= 0 || bound <= 0) continue;
      // The times are in the unit each benchmark was registered with, so "us" holds only while
      // both use kMicrosecond.
      std::printf("frame %s: median %.2f us, lower bound %.2f us, ratio %.2f\n", style, frame, bound,
                  frame / bound);
    }
  }

 private:
  // Prefers the median the library reported and otherwise works it out from the single runs; 0
  // means no time is known.
  double Median(const std::string& name) {
    if (auto m = medians_.find(name); m != medians_.end()) return m->second;
    auto it = times_.find(name);
    if (it == times_.end() || it->second.empty()) return 0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // An even count averages the middle two: 10, 12, 14, 20 give 13.
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken out the flags it knows, so whatever is left is an error and stops
  // the program before any benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
