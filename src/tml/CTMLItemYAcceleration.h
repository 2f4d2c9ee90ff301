#pragma once
// The lift-ride channel "YAcceleration".
#include "tml/CTMLItemChart.h"

class CTMLItemYAcceleration : public CTMLItemChart {
public:
  CTMLItemYAcceleration() : CTMLItemChart("YAcceleration") {}
};
