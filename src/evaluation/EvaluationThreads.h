#pragma once
// Which worker body an evaluation mode runs.
#include "evaluation/CRideEvaluator.h"

// The worker body of a mode: modes 1/2 the ride evaluation, modes 3/4 the ISO weighting
// evaluation; null for a mode without a body.
EVALTHREADPROC EvaluationThreadFor(int nMode);
