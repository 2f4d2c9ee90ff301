#pragma once
// The result lines of a buffer test, shared by the view's result panel and the report
// section: the impact speed in the profile's speed unit, the mean retardation (g or m/s²) and
// the longest stretch above 2.5 g in ms; the last two red when they exceed 1 g and 40 ms or
// when `standard` is none of the three.
#include "nadr/report/NadrReportLines.h"

class CNadrEval;

NADRREPORTLINES NadrBufferLines(const CNadrEval& eval, int standard);
