#pragma once
// Independent steps of an evaluation run side by side on threads of their own. Every step
// writes only its own outputs, so the results are the same as when the steps run one after
// the other; only the time they take changes.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// The processors this process may run on (at least 1); on a worker of a CStepQueue, 1, so that
// a step there does not spread over the processors of the caller.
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

// Steps taken by a few worker threads in the order they were added, while the caller goes on
// with work of its own and waits for a step only where it reads that step's outputs. With one
// worker the steps run one after the other, so the caller's work keeps a processor to itself.
// A step that no worker has taken yet when the caller waits for it runs on the caller's
// thread (as every step does where no thread can be started). The destructor waits for the
// steps under way and drops those not taken, whose outputs nobody waited for.
class CStepQueue {
 public:
  explicit CStepQueue(int workers);
  CStepQueue(const CStepQueue&) = delete;
  CStepQueue& operator=(const CStepQueue&) = delete;
  ~CStepQueue();

  // Queues a step; answers its number for Wait.
  int Add(std::function<void()> step);
  // Returns once the step numbered `step` has run.
  void Wait(int step);

 private:
  // Runs the next queued step, if any, with the lock held on entry and on return; false when
  // none was queued.
  bool RunNext(std::unique_lock<std::mutex>& lock);
  void Work();

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::function<void()>> m_steps;
  std::vector<char> m_done;
  std::size_t m_next = 0;
  bool m_closing = false;
  std::vector<std::thread> m_workers;
};
