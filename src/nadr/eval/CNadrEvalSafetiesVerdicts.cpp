// The verdicts of a safeties test under the three standards.
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrSafetiesTables.h"
#include "tml/NadrCodes.h"

namespace {
// 0.2 g to 1.0 g, both ends passing; not-a-number fails.
bool SafetiesDecelerationWithin(double a) { return a >= 1.96133 && a <= 9.80665; }

// The stopping distance against the table at the rated speed; fails without the speed.
bool SafetiesDistanceA17(double distance, const NADRNUMBER& speed) {
  // The presence check must come first, because *speed may only be read when a value is there.
  return speed && CheckStoppingDistanceA17(distance, *speed);
}
bool SafetiesDistanceSS550(double distance, const NADRNUMBER& speed) {
  return speed && CheckStoppingDistanceSS550(distance, *speed);
}
}  // namespace

// Judges the stopping distance alone, without the rope and level conditions that
// UpdateSafetiesVerdicts adds. A17 looks at types 1, 3 and 4, SS550 at type 0; other types pass,
// EN81 passes every type, and an unknown standard fails.
bool CNadrEval::CheckSafeties(int standard) const {
  const int type = safetyGearType;
  switch (standard) {
    case NADRSTANDARD_A17:
      if (type == 1 || type == 3 || type == 4) return SafetiesDistanceA17(safeties.stoppingDistance, numbers.ratedSpeed);
      return true;
    case NADRSTANDARD_EN81: return true;
    case NADRSTANDARD_SS550:
      if (type == 0) return SafetiesDistanceSS550(safeties.stoppingDistance, numbers.ratedSpeed);
      return true;
    default: return false;
  }
}

void CNadrEval::UpdateSafetiesVerdicts() {
  const NADRSAFETIESRESULT& s = safeties;
  const int type = safetyGearType;
  const bool ropesIntactOk = s.estDecelRopesIntact > 0.0;

  // Each verdict starts as true and can only be turned false, so a type without a condition under
  // a standard passes it.
  bool a17 = true;
  if ((type == 0 || type == 2) && !ropesIntactOk) a17 = false;
  if ((type == 1 || type == 3 || type == 4) && !SafetiesDistanceA17(s.stoppingDistance, numbers.ratedSpeed)) a17 = false;
  if (s.levelValid) {
    if (type == 0 || type == 1 || type == 3 || type == 4) {
      // Written as a negation so that a not-a-number level fails too; exactly 30.0 passes.
      if (!(s.outOfLevel <= 30.0)) a17 = false;
    } else if (s.outOfLevelAtRails > 13.0) {
      a17 = false;
    }
  }

  bool en81 = true;
  if (type == 1 && !ropesIntactOk) en81 = false;
  // Both decelerations must lie within the range: 5.0 measured does not make up for 1.5 in free
  // fall.
  if (type == 0 && (!SafetiesDecelerationWithin(s.estDecelFreeFall) || !SafetiesDecelerationWithin(s.measuredDeceleration)))
    en81 = false;

  bool ss550 = true;
  if (type == 1 && !ropesIntactOk) ss550 = false;
  if (type == 0 && !SafetiesDistanceSS550(s.stoppingDistance, numbers.ratedSpeed)) ss550 = false;

  verdictA17 = a17;
  verdictEN81 = en81;
  verdictSS550 = ss550;
}
