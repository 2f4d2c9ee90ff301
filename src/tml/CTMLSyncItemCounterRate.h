#pragma once
// The record "CounterRate" of a sync file: the ticks per second of the writing device's
// counter.
#include "tml/CTMLItemRate.h"

class CTMLSyncItemCounterRate : public CTMLItemRate {
public:
  CTMLSyncItemCounterRate() : CTMLItemRate("CounterRate") {}
};
