#pragma once
// Program time sped up from the moment a state is reached, for a test whose last step is a
// time-out that is meant to run out (a device falling silent): what comes before it runs at
// the test's own speed, so that a loaded machine never lets a device time-out pass that must
// not, and the wanted time-out then passes in a fraction of real time. The state is polled
// on a thread of its own, so the test may be blocked in the code under test meanwhile.
#include <atomic>
#include <functional>
#include <thread>

#include "platform/CClock.h"
#include "support/WaitUntil.h"

namespace testsupport {

class CClockFasterWhen {
public:
  CClockFasterWhen(double speed, std::function<bool()> reached)
      : m_dPrevious(CClock::Get().Speed()), m_watch([this, speed, reached = std::move(reached)] {
          if (WaitUntilWithoutEvents([&] { return m_bEnd.load() || reached(); }) && !m_bEnd.load())
            CClock::Get().SetSpeed(speed);
        }) {}
  // Program time runs at its speed from before again.
  ~CClockFasterWhen() {
    m_bEnd = true;
    m_watch.join();
    CClock::Get().SetSpeed(m_dPrevious);
  }
  CClockFasterWhen(const CClockFasterWhen&) = delete;
  CClockFasterWhen& operator=(const CClockFasterWhen&) = delete;

private:
  const double m_dPrevious;
  std::atomic<bool> m_bEnd{false};
  std::thread m_watch;
};

}  // namespace testsupport
