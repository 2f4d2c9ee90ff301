#pragma once
// The lift-ride channel "ZAcceleration".
#include "tml/CTMLItemChart.h"

class CTMLItemZAcceleration : public CTMLItemChart {
public:
  CTMLItemZAcceleration() : CTMLItemChart("ZAcceleration") {}
};
