#include "evaluation/StepsOnThreads.h"

#include <sched.h>

namespace {
// The processors a thread's own steps may spread over; 0: all the process may run on.
thread_local int t_processorShare = 0;
}  // namespace

int AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int all = sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(1, CPU_COUNT(&set))
                                                              : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return t_processorShare > 0 ? std::min(all, t_processorShare) : all;
}

CStepQueue::CStepQueue(int workers) {
  for (int w = 0; w < workers; ++w) {
    try {
      m_workers.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

CStepQueue::~CStepQueue() {
  {
    std::lock_guard lock(m_mutex);
    m_closing = true;
  }
  m_changed.notify_all();
  for (std::thread& t : m_workers) t.join();
}

int CStepQueue::Add(std::function<void()> step) {
  int number = 0;
  {
    std::lock_guard lock(m_mutex);
    number = static_cast<int>(m_steps.size());
    m_steps.push_back(std::move(step));
    m_done.push_back(0);
  }
  m_changed.notify_all();
  return number;
}

void CStepQueue::Wait(int step) {
  std::unique_lock lock(m_mutex);
  // The steps up to this one that no worker took yet run here.
  while (m_next <= static_cast<std::size_t>(step) && RunNext(lock)) {
  }
  m_changed.wait(lock, [&] { return m_done[static_cast<std::size_t>(step)] != 0; });
}

bool CStepQueue::RunNext(std::unique_lock<std::mutex>& lock) {
  if (m_next >= m_steps.size()) return false;
  const std::size_t number = m_next++;
  std::function<void()> step = std::move(m_steps[number]);
  lock.unlock();
  step();
  lock.lock();
  m_done[number] = 1;
  m_changed.notify_all();
  return true;
}

void CStepQueue::Work() {
  // A worker keeps its steps to one processor: the others are the caller's and the other
  // workers'.
  t_processorShare = 1;
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_closing || m_next < m_steps.size(); });
    if (m_closing) return;
    RunNext(lock);
  }
}
