/*
 * Reads the stored columns of a project record into optionals, so that code further on has to
 * handle an absent number instead of computing with 0.
 */
#include "nadr/eval/NadrProjectNumbers.h"

#include "projects/ProjectRecord.h"

NADRNUMBER NadrEnteredNumber(double stored) noexcept {
  // Both comparisons are false for NaN as well as for 0; a negative value counts as entered.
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
  numbers.pistonArea = NadrEnteredNumber(record.hyd_eff_area_total);
  // A direct hydraulic lift carries its car on the piston itself, whatever ratio is stored.
  const bool direct = record.Elevator_Type == 1;
  // With both set to 1, a direct lift never reports its suspension as missing.
  numbers.suspensionIn = direct ? NADRNUMBER{1.0} : NadrEnteredNumber(record.SuspIn);
  numbers.suspensionOut = direct ? NADRNUMBER{1.0} : NadrEnteredNumber(record.SuspOut);
  return numbers;
}
