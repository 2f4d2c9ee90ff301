#pragma once
// The verdict of one travel of a batch row against the project's limit set.
#include "evaluation/CRideEvaluator.h"
#include "projects/ProjectRecord.h"

// Verdicts of CheckBatchTravelLimits.
enum BATCHVERDICT : int { BATCHVERDICT_NONE = -1, BATCHVERDICT_NG = 0, BATCHVERDICT_OK = 1 };

// Judges travel `travel` (0-based) of `evaluator` against `project`'s limit set and rated
// speed: NONE when the project has no limit set (limitID < 0), NG as soon as one checked value
// is greater than its limit (or its speed lies outside 92 .. 105 % of the rated speed), else
// OK. A limit (or rated speed) of 0 skips its check. A value that is not finite fails every
// check it takes part in, so a broken result is never passed. `use10HzSource` picks the
// 10 Hz FIR blocks instead of the acceleration blocks as the unweighted X, Y, Z values.
// Values and limits are compared as stored (SI units), without any unit conversion.
int CheckBatchTravelLimits(const CRideEvaluator& evaluator, int travel, const PROJECTRECORD& project,
                           bool use10HzSource);

// "OK", "NG" or "-" for a verdict.
const char* BatchVerdictText(int verdict);
