#pragma once
// The result lines of the brake tests (codes 2 and 32) and of the unintended-movement test
// (code 64), shared by the view's result panel and the report sections. Forces are in lbf
// when the profile's distance unit is ft or in., in N otherwise.
#include <QString>

#include "nadr/report/NadrReportLines.h"

class CNadrEval;

// Lines 1..5: the static forces with empty car and rated load, the measured dynamic brake
// force, the measured deceleration upward with its stopping distance, and the estimated
// deceleration downward with 125 % load with its stopping distance. Line 3 red when the force
// fails `standard`, line 5 when the brake cannot hold 125 % load (always for no standard).
// A car that would not stop with 125 % load has no stopping distance: "-" and a note why.
NADRREPORTLINES NadrBrakeLines(const CNadrEval& eval, int standard);

// Line 0 the brake force used, lines 1..7 the measured movement and the speeds and stopping
// distances calculated for rated and 125 % load downward. Lines 2, 5 and 7 red under A17 when
// the distance lies outside 0 .. 1.22 m (always for no standard, never under EN 81 and SS 550).
NADRREPORTLINES NadrUimLines(const CNadrEval& eval, int standard);

// The force unit of these lines: its name and the factor from N.
struct NADRFORCEUNIT {
  QString name;
  double factor = 1.0;
};
NADRFORCEUNIT NadrBrakeForceUnit();
