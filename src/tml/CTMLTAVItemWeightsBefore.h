#pragma once
// The record "SingleweightsB": the twelve single rope weights before a rope adjustment.
#include "tml/CTMLTAVItemSingleWeights.h"

class CTMLTAVItemWeightsBefore : public CTMLTAVItemSingleWeights {
public:
  CTMLTAVItemWeightsBefore() : CTMLTAVItemSingleWeights("SingleweightsB") {}
};
