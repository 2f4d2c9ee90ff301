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

// The slow clock for a step whose program pauses are all fixed waits a real device needs
// (a written setting settling) and none a look at a queue: such a pause moves program time on
// at once instead of lasting fifty times its span, while answers are awaited on the slow clock.
class CAnsweredClockWithoutPausesScope : public CAnsweredClockScope {
public:
  CAnsweredClockWithoutPausesScope() { CClock::Get().SetPausesPassAtOnce(true); }
  ~CAnsweredClockWithoutPausesScope() { CClock::Get().SetPausesPassAtOnce(false); }
};

}  // namespace testsupport

namespace testsupport {

// Program time for a read that always waits out its whole time-out (it takes whatever comes
// until then) and must get its reply within it, over a link that carries the reply on a
// thread of its own: the wait lasts two seconds of real time, ample for a loaded machine to
// carry a reply, where the answered clock would make every such wait last minutes.
inline constexpr int kFullWaitRealMs = 2000;
inline constexpr double FullWaitSpeed(int waitMs) { return double(waitMs) / kFullWaitRealMs; }

}  // namespace testsupport
