/*
 * Fills one slot of a result block with bare magnitudes from one or two other blocks and clears
 * what described the original signal. The slot is checked before any array is touched. Each value
 * is read before the same element is written, so target may be the same object as a or b.
 */
#include "reports/ReportPeakStats.h"

#include <cmath>

namespace {

bool ValidSlot(int slot) { return slot >= 0 && slot < kMaxTravels; }

// The larger magnitude; b's when they are equal or one of them is not a number.
double LargerMagnitude(double a, double b) {
  const double fa = std::fabs(a);
  const double fb = std::fabs(b);
  // A comparison with NaN is false, which selects fb.
  return fa > fb ? fa : fb;
}

void ClearIndices(VIBRATIONRESULT& target, int slot) {
  target.nPkPkCount[slot] = 0;
  target.nMaxPkPkMin[slot] = 0;
  target.nMaxPkPkMax[slot] = 0;
  target.nMax0Pk[slot] = 0;
}

}  // namespace

void MergeAxisResultsMax(VIBRATIONRESULT& target, int slot, const VIBRATIONRESULT& a, const VIBRATIONRESULT& b) {
  if (!ValidSlot(slot)) return;
  target.dMaxPkPk[slot] = LargerMagnitude(a.dMaxPkPk[slot], b.dMaxPkPk[slot]);
  target.dMax0Pk[slot] = LargerMagnitude(a.dMax0Pk[slot], b.dMax0Pk[slot]);
  target.dA95PkPk[slot] = LargerMagnitude(a.dA95PkPk[slot], b.dA95PkPk[slot]);
  ClearIndices(target, slot);
}

void CopyAxisResultsAbs(VIBRATIONRESULT& target, int slot, const VIBRATIONRESULT& a) {
  if (!ValidSlot(slot)) return;
  target.dMaxPkPk[slot] = std::fabs(a.dMaxPkPk[slot]);
  target.dMax0Pk[slot] = std::fabs(a.dMax0Pk[slot]);
  target.dA95PkPk[slot] = std::fabs(a.dA95PkPk[slot]);
  ClearIndices(target, slot);
}
