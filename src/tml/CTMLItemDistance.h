#pragma once
// The lift-ride channel "Distance".
#include "tml/CTMLItemChart.h"

class CTMLItemDistance : public CTMLItemChart {
public:
  CTMLItemDistance() : CTMLItemChart("Distance") {}
};
