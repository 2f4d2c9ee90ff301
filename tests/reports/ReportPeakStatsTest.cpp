// Combining the peak statistics of two axes, or copying one, into a slot of a report's block.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "reports/ReportPeakStats.h"

namespace {

// A block with a pattern in every slot: values ±(slot + 0.25 · n), integers slot · 10 + n.
std::unique_ptr<VIBRATIONRESULT> PatternBlock(double sign) {
  auto block = std::make_unique<VIBRATIONRESULT>();
  for (int slot = 0; slot < kMaxTravels; ++slot) {
    // The added 1 to 4 keep the integers nonzero even in slot 0, so a cleared index always differs
    // from the pattern. The fractions are quarters, which a double holds exactly, so the checks
    // can compare with plain EXPECT_EQ.
    block->nPkPkCount[slot] = slot * 10 + 1;
    block->dMaxPkPk[slot] = sign * (slot + 0.25);
    block->nMaxPkPkMin[slot] = slot * 10 + 2;
    block->nMaxPkPkMax[slot] = slot * 10 + 3;
    block->dMax0Pk[slot] = sign * (slot + 0.5);
    block->nMax0Pk[slot] = slot * 10 + 4;
    block->dA95PkPk[slot] = sign * (slot + 0.75);
  }
  return block;
}

// Expects the pattern of PatternBlock(1.0); a block built with -1.0 fails here on its negative
// values.
void ExpectSlotUnchanged(const VIBRATIONRESULT& block, int slot) {
  EXPECT_EQ(block.nPkPkCount[slot], slot * 10 + 1);
  EXPECT_EQ(block.dMaxPkPk[slot], slot + 0.25);
  EXPECT_EQ(block.nMax0Pk[slot], slot * 10 + 4);
  EXPECT_EQ(block.dA95PkPk[slot], slot + 0.75);
}

void ExpectIndicesCleared(const VIBRATIONRESULT& block, int slot) {
  EXPECT_EQ(block.nPkPkCount[slot], 0);
  EXPECT_EQ(block.nMaxPkPkMin[slot], 0);
  EXPECT_EQ(block.nMaxPkPkMax[slot], 0);
  EXPECT_EQ(block.nMax0Pk[slot], 0);
}

TEST(ReportPeakStats, MergeKeepsTheLargerMagnitudePerValueInOneSlotOnly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto target = PatternBlock(1.0);
  auto a = PatternBlock(1.0);
  auto b = PatternBlock(1.0);
  a->dMaxPkPk[5] = -3.0;  // a larger by magnitude
  b->dMaxPkPk[5] = 2.0;
  a->dMax0Pk[5] = 1.0;    // b larger
  b->dMax0Pk[5] = -4.0;
  a->dA95PkPk[5] = nan;   // a not a number: b's
  b->dA95PkPk[5] = -0.5;
  // The larger magnitude wins and loses its sign: 3 against 2 gives 3.0, 1 against 4 gives 4.0.
  // With a NaN in a, the magnitude of b's -0.5 remains.
  MergeAxisResultsMax(*target, 5, *a, *b);
  EXPECT_EQ(target->dMaxPkPk[5], 3.0);
  EXPECT_EQ(target->dMax0Pk[5], 4.0);
  EXPECT_EQ(target->dA95PkPk[5], 0.5);
  ExpectIndicesCleared(*target, 5);
  // The neighbours on both sides would show a write that is off by one slot.
  ExpectSlotUnchanged(*target, 4);
  ExpectSlotUnchanged(*target, 6);

  // NaN is not skipped on both sides alike: with it in b the result is NaN, although a holds 7.0.
  // Swapping the operands of the comparison would change this.
  b->dA95PkPk[5] = nan;  // b not a number: b's
  a->dA95PkPk[5] = 7.0;
  MergeAxisResultsMax(*target, 5, *a, *b);
  EXPECT_TRUE(std::isnan(target->dA95PkPk[5]));
}

TEST(ReportPeakStats, CopyTakesMagnitudesAndClearsTheIndices) {
  auto target = PatternBlock(1.0);
  // The source is negative, so slot 99 holds -99.25 there and has to arrive as 99.25.
  auto a = PatternBlock(-1.0);
  CopyAxisResultsAbs(*target, 99, *a);
  EXPECT_EQ(target->dMaxPkPk[99], 99.25);
  EXPECT_EQ(target->dMax0Pk[99], 99.5);
  EXPECT_EQ(target->dA95PkPk[99], 99.75);
  ExpectIndicesCleared(*target, 99);
  ExpectSlotUnchanged(*target, 98);
}

TEST(ReportPeakStats, ASlotOutsideTheBlockChangesNothing) {
  auto target = PatternBlock(1.0);
  auto other = PatternBlock(-1.0);
  // These are the nearest indices outside the valid range 0 to kMaxTravels - 1. A stray write
  // would show in the check of all slots below, as the source values are negative.
  for (int slot : {-1, kMaxTravels}) {
    MergeAxisResultsMax(*target, slot, *other, *other);
    CopyAxisResultsAbs(*target, slot, *other);
  }
  for (int slot = 0; slot < kMaxTravels; ++slot) ExpectSlotUnchanged(*target, slot);
}

}  // namespace
