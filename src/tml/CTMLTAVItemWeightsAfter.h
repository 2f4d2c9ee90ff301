#pragma once
// The record "SingleweightsA": the twelve single rope weights after a rope adjustment.
#include "tml/CTMLTAVItemSingleWeights.h"

class CTMLTAVItemWeightsAfter : public CTMLTAVItemSingleWeights {
public:
  CTMLTAVItemWeightsAfter() : CTMLTAVItemSingleWeights("SingleweightsA") {}
};
