/*
 * Carries lift data from a project record into an evaluation object by way of a plain value, so
 * the evaluation object never touches the record. The suspension defaults have to be applied to
 * the record before its data is taken.
 */
#include "nadr/eval/NadrLiftParameters.h"

#include "nadr/eval/CNadrEval.h"
#include "projects/ProjectRecord.h"

namespace {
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
  // Copied raw, unlike lift.numbers, which holds 1:1 for a direct lift; a stored 0 passes through
  // here.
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
