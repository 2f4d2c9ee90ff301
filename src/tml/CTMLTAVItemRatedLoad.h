#pragma once
// The record "RatedLoad": int16, the rated load of the lift, kg.
#include "tml/CTMLTAVItemShortValue.h"

class CTMLTAVItemRatedLoad : public CTMLTAVItemShortValue {
public:
  CTMLTAVItemRatedLoad() : CTMLTAVItemShortValue("RatedLoad") {}
};
