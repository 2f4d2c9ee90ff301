#pragma once
// Program time that moves on only by SleepMs and by Advance while the object lives: a wait's
// bounds are met exactly, however slowly a loaded machine runs the test.
#include "platform/CClock.h"

namespace testsupport {

class CManualClockScope {
public:
  CManualClockScope() { CClock::Get().SetManual(true); }
  ~CManualClockScope() { CClock::Get().SetManual(false); }
  CManualClockScope(const CManualClockScope&) = delete;
  CManualClockScope& operator=(const CManualClockScope&) = delete;
};

}  // namespace testsupport
