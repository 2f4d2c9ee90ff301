#pragma once
// The record "CarWeight": int16, the weight of the empty car, kg.
#include "tml/CTMLTAVItemShortValue.h"

class CTMLTAVItemCarWeight : public CTMLTAVItemShortValue {
public:
  CTMLTAVItemCarWeight() : CTMLTAVItemShortValue("CarWeight") {}
};
