#pragma once
// Combining the peak statistics of one travel slot for a report: the per-travel
// VIBRATIONRESULT blocks of the evaluator hold, per slot, the largest peak-to-peak value, the
// largest 0-peak value and the A95 with the count and sample indices behind them. A combined
// slot keeps only the three values (as magnitudes); its count and indices are 0, since they
// no longer point at one signal.
#include "evaluation/RideResultStore.h"

// In target's slot: each of the three values becomes the larger magnitude of a's and b's
// (b's when they are equal or either is not a number); count and indices become 0. The other
// slots of target are left as they are. A slot outside 0..kMaxTravels-1 changes nothing.
void MergeAxisResultsMax(VIBRATIONRESULT& target, int slot, const VIBRATIONRESULT& a, const VIBRATIONRESULT& b);

// In target's slot: the three values become the magnitudes of a's; count and indices 0.
void CopyAxisResultsAbs(VIBRATIONRESULT& target, int slot, const VIBRATIONRESULT& a);
