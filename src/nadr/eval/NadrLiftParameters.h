#pragma once
// The lift data every evaluation object of a view gets, taken from the project record on
// the user-interface thread and handed to the loader by value.
#include <cstdint>

#include "nadr/eval/NadrProjectNumbers.h"

struct PROJECTRECORD;
class CNadrEval;

struct NADRLIFTPARAMETERS {
  int safetyGearType = -1;
  NADRPROJECTNUMBERS numbers;   // through NadrProjectNumbersOf: empty where never entered
  double weightTieComp = 0.0;   // kg
  int suspIn = 1;
  int suspOut = 1;
};

// Sets a suspension ratio of 0 (in or out) to 1 in the record, as every evaluation takes it;
// true when the record changed.
bool ApplyNadrSuspensionDefaults(PROJECTRECORD& record);

// The lift data of the record (after ApplyNadrSuspensionDefaults) and the unit's gear type.
NADRLIFTPARAMETERS NadrLiftParametersOf(const PROJECTRECORD& record, int safetyGearType);

// Copies the lift data into an evaluation object: no auxiliary value, test load factor
// 1.25, suspension ratio SuspIn / SuspOut as an integer division.
void ApplyNadrLiftParameters(CNadrEval& eval, const NADRLIFTPARAMETERS& lift);
