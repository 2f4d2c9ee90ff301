#pragma once
// The lift-ride channel "Velocity".
#include "tml/CTMLItemChart.h"

class CTMLItemVelocity : public CTMLItemChart {
public:
  CTMLItemVelocity() : CTMLItemChart("Velocity") {}
};
