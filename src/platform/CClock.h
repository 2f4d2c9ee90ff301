#pragma once
// The one clock that device and network code take their time-outs and pauses from.
// Program time normally runs at wall-clock speed; tests speed it up so that the same
// code, with the same millisecond time-outs, finishes in a fraction of the real time.
#include <chrono>
#include <cstdint>
#include <mutex>

class CClock {
public:
  // The clock every caller shares.
  static CClock& Get();

  // Milliseconds of program time since an arbitrary start; never goes backwards.
  int64_t TickMs() const;
  // Pauses the calling thread for `ms` milliseconds of program time.
  void SleepMs(int64_t ms) const;
  // A span of program time as real time, for waits handed to the system (poll, hidapi).
  // Rounded up so that such a wait never ends before the program-time span has passed.
  std::chrono::microseconds RealDuration(int64_t ms) const;
  int RealMs(int64_t ms) const;

  // How many times faster than real time program time runs (1 = real time).
  void SetSpeed(double speed);
  double Speed() const;

  // Manual time (fuzzing, with replies from memory and no real device): program time stands
  // still but for SleepMs, which moves it on at once instead of pausing, and Advance; a span
  // handed to the system as real time is the span itself. Only for code whose every wait
  // ends in SleepMs or in a fake link that calls Advance for the time it was asked to wait.
  void SetManual(bool manual);
  bool IsManual() const;
  void Advance(int64_t ms) const;

  // Pauses that pass at once (tests whose device answers every request and whose pauses are
  // fixed waits for a real device, not looks at a queue): SleepMs moves program time on by
  // its span without pausing, while time otherwise runs at its speed.
  void SetPausesPassAtOnce(bool atOnce);

private:
  CClock();
  double TickLocked(std::chrono::steady_clock::time_point now) const;

  mutable std::mutex m_lock;
  double m_dSpeed = 1.0;
  bool m_bManual = false;
  bool m_bPausesAtOnce = false;
  std::chrono::steady_clock::time_point m_realBase;
  mutable double m_dTickBase = 0.0;  // moved by Advance in manual time
};

// Runs program time `speed` times faster while the object lives (tests).
class CClockSpeedScope {
public:
  explicit CClockSpeedScope(double speed);
  ~CClockSpeedScope();
  CClockSpeedScope(const CClockSpeedScope&) = delete;
  CClockSpeedScope& operator=(const CClockSpeedScope&) = delete;

private:
  double m_dPrevious;
};
