#pragma once
// The result lines of a traction test, shared by the view's result panel and the report
// section: static and dynamic traction as headings (blue), each with its traction force
// factor and the payload it carries in the profile's load unit; the value lines of a half
// red when its check fails under `standard`.
#include "nadr/report/NadrReportLines.h"

class CNadrEval;

NADRREPORTLINES NadrTractionLines(const CNadrEval& eval, int standard);
