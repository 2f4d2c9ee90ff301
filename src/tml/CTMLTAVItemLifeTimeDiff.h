#pragma once
// The record "LifeTimeDiff": int16, the change of the ropes' service life through a rope
// adjustment, in tenths.
#include "tml/CTMLTAVItemShortValue.h"

class CTMLTAVItemLifeTimeDiff : public CTMLTAVItemShortValue {
public:
  CTMLTAVItemLifeTimeDiff() : CTMLTAVItemShortValue("LifeTimeDiff") {}

  double GetDiff() const noexcept { return m_nValue / 10.0; }
};
