#pragma once
// The lift-ride channel "XAcceleration".
#include "tml/CTMLItemChart.h"

class CTMLItemXAcceleration : public CTMLItemChart {
public:
  CTMLItemXAcceleration() : CTMLItemChart("XAcceleration") {}
};
