#include "nadr/eval/NadrLiftParameters.h"

#include <cmath>
#include <limits>

#include "nadr/eval/CNadrEval.h"
#include "projects/ProjectRecord.h"

namespace {
constexpr double kNadrGravity = 9.80665;  // m/s²
constexpr double kNadrTestLoadFactor = 1.25;
}  // namespace

bool ApplyNadrSuspensionDefaults(PROJECTRECORD& record) {
  bool changed = false;
  if (record.SuspOut == 0) {
    record.SuspOut = 1;
    changed = true;
  }
  if (record.SuspIn == 0) {
    record.SuspIn = 1;
    changed = true;
  }
  return changed;
}

NADRLIFTPARAMETERS NadrLiftParametersOf(const PROJECTRECORD& record, int safetyGearType) {
  NADRLIFTPARAMETERS lift;
  lift.safetyGearType = safetyGearType;
  lift.numbers = NadrProjectNumbersOf(record);
  lift.weightTieComp = record.weightTieComp;
  lift.suspIn = record.SuspIn;
  lift.suspOut = record.SuspOut;
  return lift;
}

void ApplyNadrLiftParameters(CNadrEval& eval, const NADRLIFTPARAMETERS& lift) {
  eval.safetyGearType = lift.safetyGearType;
  eval.numbers = lift.numbers;
  eval.weightTieComp = lift.weightTieComp;
  eval.auxValue = 0.0;
  eval.testLoadFactor = kNadrTestLoadFactor;
  eval.suspensionRatio = CNadrEval::SuspensionRatio(lift.suspIn, lift.suspOut);
  eval.paramsSet = true;
}

bool ApplyNadrStaticPressure(PROJECTRECORD& record, double meanPressure) {
  if (record.Elevator_Type == 1) {
    record.SuspIn = 1;
    record.SuspOut = 1;
  }
  if (record.SuspOut <= 0 || record.SuspIn <= 0 || record.hyd_eff_area_total <= 0) return false;
  const double area = record.hyd_eff_area_total / 1000.0;
  const double p = std::trunc(record.ratedLoad * kNadrGravity / area * record.SuspOut / record.SuspIn);
  const double measured = std::trunc(p + meanPressure);
  if (!std::isfinite(measured)) return false;
  const double low = std::numeric_limits<int>::min();
  const double high = std::numeric_limits<int>::max();
  record.hyd_static_meas_pressure = static_cast<int>(std::fmin(std::fmax(measured, low), high));
  return true;
}
