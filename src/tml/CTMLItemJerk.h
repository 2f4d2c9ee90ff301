#pragma once
// The lift-ride channel "Jerk".
#include "tml/CTMLItemChart.h"

class CTMLItemJerk : public CTMLItemChart {
public:
  CTMLItemJerk() : CTMLItemChart("Jerk") {}
};
