#pragma once
// A benchmark timed beside its anchor: each iteration runs the anchor (what the same work
// costs done the plainest way, e.g. reading the file into a buffer) and then the subject,
// and the report shows both medians and the subject's speed relative to the anchor
// (speed_ratio, anchor time / subject time: above 1 the subject is faster), so that the figure carries
// over from one machine to another. The benchmark's own time is the subject's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace benchpaired {

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// `anchor` and `subject` answer false on a failure, which ends the benchmark with an error.
// `bytes` (if not 0) adds the throughput of each, in MB/s.
template <class Anchor, class Subject>
void Run(benchmark::State& state, Anchor&& anchor, Subject&& subject, double bytes = 0.0) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> anchorSeconds;
  std::vector<double> subjectSeconds;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool anchored = anchor();
    const auto t1 = Clock::now();
    const bool done = subject();
    const auto t2 = Clock::now();
    if (!anchored || !done) {
      state.SkipWithError(anchored ? "the subject failed" : "the anchor failed");
      return;
    }
    anchorSeconds.push_back(std::chrono::duration<double>(t1 - t0).count());
    subjectSeconds.push_back(std::chrono::duration<double>(t2 - t1).count());
    state.SetIterationTime(subjectSeconds.back());
  }
  const double a = Median(anchorSeconds);
  const double s = Median(subjectSeconds);
  state.counters["anchor_ms"] = a * 1e3;
  state.counters["subject_ms"] = s * 1e3;
  state.counters["speed_ratio"] = s > 0.0 ? a / s : 0.0;
  if (bytes > 0.0) {
    state.counters["anchor_MBps"] = a > 0.0 ? bytes / a / 1e6 : 0.0;
    state.counters["subject_MBps"] = s > 0.0 ? bytes / s / 1e6 : 0.0;
  }
}

}  // namespace benchpaired
