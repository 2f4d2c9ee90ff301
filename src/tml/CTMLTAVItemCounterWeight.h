#pragma once
// The record "CounterWeight": int16, the weight of the counterweight, kg.
#include "tml/CTMLTAVItemShortValue.h"

class CTMLTAVItemCounterWeight : public CTMLTAVItemShortValue {
public:
  CTMLTAVItemCounterWeight() : CTMLTAVItemShortValue("CounterWeight") {}
};
