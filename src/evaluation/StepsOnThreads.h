#pragma once
// Independent steps of an evaluation run side by side on threads of their own. Every step
// writes only its own outputs, so the results are the same as when the steps run one after
// the other; only the time they take changes.
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// The processors this process may run on (at least 1).
int AvailableProcessors();

// Steps started on threads of their own; Join (or the destructor) waits for all of them.
// Where no thread can be started, the step runs at once on the caller's thread.
class CStepsOnThreads {
 public:
  CStepsOnThreads() = default;
  CStepsOnThreads(const CStepsOnThreads&) = delete;
  CStepsOnThreads& operator=(const CStepsOnThreads&) = delete;
  ~CStepsOnThreads() { Join(); }

  template <class Step>
  void Start(Step&& step) {
    try {
      m_threads.emplace_back(step);
    } catch (const std::system_error&) {
      step();
    }
  }
  void Join() {
    for (std::thread& t : m_threads) t.join();
    m_threads.clear();
  }

 private:
  std::vector<std::thread> m_threads;
};

// Calls body(worker, i) once for every i in 0 .. count−1 on at most `workers` threads (the
// caller's among them), each thread taking the next index when done with one; worker
// (0 .. workers−1) names the thread, for buffers of its own.
template <class Body>
void ForEachOnThreads(int count, int workers, Body&& body) {
  workers = std::clamp(workers, 1, std::max(count, 1));
  std::atomic<int> next{0};
  auto run = [&](int worker) {
    for (int i = next++; i < count; i = next++) body(worker, i);
  };
  CStepsOnThreads threads;
  for (int w = 1; w < workers; ++w) threads.Start([&run, w] { run(w); });
  run(0);
}
