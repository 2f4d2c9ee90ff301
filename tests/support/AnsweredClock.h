#pragma once
// Program time for a test step in which the simulated devices answer every request: it runs
// fifty times slower than real time, so that a reply time-out of 200 ms lasts 10 s of real
// time and only a hang reaches it, however loaded the machine. Only for steps without a wait
// that is meant to run out, and for code that waits by deadlines, not by fixed pauses.
#include "platform/CClock.h"

namespace testsupport {

inline constexpr double kAnsweredSpeed = 0.02;

class CAnsweredClockScope : public CClockSpeedScope {
public:
  CAnsweredClockScope() : CClockSpeedScope(kAnsweredSpeed) {}
};

}  // namespace testsupport
