/*
 * Computes program time as a base plus the real time since m_realBase multiplied by the speed; in
 * manual mode the base alone is the time. Changes of speed or mode first fold the elapsed time
 * into the base. One non-recursive mutex guards this state, so methods that hold it call
 * TickLocked, not TickMs.
 */
#include "platform/CClock.h"

#include <cmath>
#include <thread>

CClock& CClock::Get() {
  static CClock clock;
  return clock;
}

CClock::CClock() : m_realBase(std::chrono::steady_clock::now()) {}

double CClock::TickLocked(std::chrono::steady_clock::time_point now) const {
  if (m_bManual) return m_dTickBase;
  const double realMs = std::chrono::duration<double, std::milli>(now - m_realBase).count();
  // With a base of 1000 ms and speed 10, 20 real ms later the tick is 1200.
  return m_dTickBase + realMs * m_dSpeed;
}

int64_t CClock::TickMs() const {
  std::lock_guard lock(m_lock);
  return static_cast<int64_t>(std::floor(TickLocked(std::chrono::steady_clock::now())));
}

void CClock::SleepMs(int64_t ms) const {
  if (ms <= 0) return;
  {
    std::lock_guard lock(m_lock);
    if (m_bManual || m_bPausesAtOnce) {
      m_dTickBase += double(ms);
      return;
    }
  }
  // Reached only after the lock is released: RealDuration takes it again, and other threads must
  // be able to read the clock during the pause.
  std::this_thread::sleep_for(RealDuration(ms));
}

std::chrono::microseconds CClock::RealDuration(int64_t ms) const {
  if (ms <= 0) return std::chrono::microseconds(0);
  std::lock_guard lock(m_lock);
  if (m_bManual) return std::chrono::milliseconds(ms);
  // 5 ms at speed 3 becomes 1667 microseconds, which RealMs rounds up again to 2 ms.
  return std::chrono::microseconds(static_cast<int64_t>(std::ceil(double(ms) * 1000.0 / m_dSpeed)));
}

int CClock::RealMs(int64_t ms) const {
  const int64_t us = RealDuration(ms).count();
  const int64_t realMs = (us + 999) / 1000;
  return realMs > INT32_MAX ? INT32_MAX : static_cast<int>(realMs);
}

void CClock::SetSpeed(double speed) {
  // Written as a negation so that NaN is rejected as well as zero and negative speeds.
  if (!(speed > 0.0)) return;
  std::lock_guard lock(m_lock);
  // Rebase so that program time continues from where it is, without a jump.
  const auto now = std::chrono::steady_clock::now();
  m_dTickBase = TickLocked(now);
  m_realBase = now;
  m_dSpeed = speed;
}

void CClock::SetManual(bool manual) {
  std::lock_guard lock(m_lock);
  const auto now = std::chrono::steady_clock::now();
  // TickLocked depends on m_bManual, so the base is taken before the flag changes.
  m_dTickBase = TickLocked(now);  // either way, time goes on from where it is
  m_realBase = now;
  m_bManual = manual;
}

void CClock::SetPausesPassAtOnce(bool atOnce) {
  std::lock_guard lock(m_lock);
  m_bPausesAtOnce = atOnce;
}

bool CClock::IsManual() const {
  std::lock_guard lock(m_lock);
  return m_bManual;
}

void CClock::Advance(int64_t ms) const {
  if (ms <= 0) return;
  std::lock_guard lock(m_lock);
  if (m_bManual) m_dTickBase += double(ms);
}

double CClock::Speed() const {
  std::lock_guard lock(m_lock);
  return m_dSpeed;
}

CClockSpeedScope::CClockSpeedScope(double speed) : m_dPrevious(CClock::Get().Speed()) {
  CClock::Get().SetSpeed(speed);
}

CClockSpeedScope::~CClockSpeedScope() { CClock::Get().SetSpeed(m_dPrevious); }
