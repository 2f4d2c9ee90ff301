#pragma once
// Fitting a channel cut from a unit's continuous recording to its test's duration on the
// test-control unit's clock. The units' counters drift against each other, so a window
// holds a few samples more or fewer than duration × rate; those are spread evenly over the
// channel, doubling (or dropping) the sample at each position.
//
// Only clock drift is corrected: a channel whose shortfall or excess exceeds 1 % of its
// samples (a window cut at the recording's end, say) keeps its samples as read, and so does
// a channel of fewer than two samples.
#include <cstdint>
#include <vector>

// The samples missing (> 0) or in excess (< 0) of n against `duration` s at `rate`:
// floor(rate × (duration − n ÷ rate) + 0.5); for the sensor unit's fast channel cut toward
// zero to a multiple of 6 (one counter tick).
long long NadrMissingSamples(double rate, double duration, std::size_t n, bool fastChannel);

// Inserts k copies (k > 0) or removes |k| samples (k < 0) at the positions i × step,
// step = max(1, n ÷ (|k| + 1)): insertions for i = 1..k in the growing array, each doubling
// the sample there; removals for i = |k|..1, from the back.
void NadrStretchChannel(std::vector<std::int16_t>& samples, long long k);

struct NADRCHANNELFIT {
  long long k = 0;         // the samples missing (> 0) or in excess (< 0)
  bool corrected = false;  // the channel now spans the duration
};
// Corrects `samples` when 2 ≤ n and |k| ≤ 1 % of n; otherwise leaves them.
NADRCHANNELFIT NadrFitChannel(std::vector<std::int16_t>& samples, double rate, double duration, bool fastChannel);

// Bytes of one sample record of the load device's recording for its firmware version:
// 7 from 3.34, 24 above 0.41 and below 3.139, else 29; 0 when the version is unknown
// (negative), so that no record size is guessed.
int NadrLoadRecordSize(float version);
