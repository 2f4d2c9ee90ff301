#pragma once
// The balancing factor as both the load report and the inspection report print it: one
// computation, one rounding, one text.
#include <QString>

// (counterweight - car) / rated load x 100, computed in double from the weights in kg and
// written as printf's "%.0f" does, with the UI language's figures; "-" when the car weight,
// the counterweight or the rated load is 0 (the factor then means nothing), and "0" for a
// factor that rounds to zero from below (never "-0"). Without the percent sign.
QString BalancingPercentText(double car, double counterweight, double rated);
