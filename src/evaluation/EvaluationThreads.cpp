#include "evaluation/EvaluationThreads.h"

EVALTHREADPROC EvaluationThreadFor(int nMode) {
  switch (nMode) {
    // The ride evaluation (modes 1/2) and the ISO weighting evaluation (modes 3/4) are not
    // part of this library yet: no mode has a body, and StartEvaluation starts nothing.
    default: return nullptr;
  }
}
