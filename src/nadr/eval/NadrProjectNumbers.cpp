#include "nadr/eval/NadrProjectNumbers.h"

#include "projects/ProjectRecord.h"

NADRNUMBER NadrEnteredNumber(double stored) noexcept {
  if (stored > 0.0 || stored < 0.0) return stored;
  return std::nullopt;
}

NADRPROJECTNUMBERS NadrProjectNumbersOf(const PROJECTRECORD& record) noexcept {
  NADRPROJECTNUMBERS numbers;
  numbers.weightCar = NadrEnteredNumber(record.weightCar);
  numbers.weightCW = NadrEnteredNumber(record.weightCW);
  numbers.ratedLoad = NadrEnteredNumber(record.ratedLoad);
  numbers.ratedSpeed = NadrEnteredNumber(record.ratedSpeed);
  numbers.railDistance = NadrEnteredNumber(record.stichmass);
  numbers.ropeCount = NadrEnteredNumber(record.ropeCount);
  numbers.staticPressure = NadrEnteredNumber(record.hyd_static_pressure);
  numbers.measuredStaticPressure = NadrEnteredNumber(record.hyd_static_meas_pressure);
  numbers.pistonArea = NadrEnteredNumber(record.hyd_eff_area_total);
  return numbers;
}
