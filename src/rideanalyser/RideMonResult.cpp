// The travel result of an evaluated slot and the trend monitors it feeds.
#include "rideanalyser/RideMonResult.h"

#include <algorithm>
#include <cmath>

#include "rideanalyser/RideMonTravel.h"

namespace {

// A range [begin, end) of window indices limited to the evaluated window.
struct RIDEMONRANGE {
  int begin, end;
};

// Both ends are clamped on their own, so a segment reaching outside the window keeps its inner
// part and one wholly outside becomes empty. With count 100, [-5, 30) becomes [0, 30) and [120,
// 150) becomes [100, 100). A reversed range is not swapped; the loops that use it then run zero
// times.
RIDEMONRANGE RideMonResultRange(int begin, int end, int count) {
  return {std::clamp(begin, 0, count), std::clamp(end, 0, count)};
}

double RideMonResultMean(const double* values, RIDEMONRANGE r) {
  // A missing series or an empty range gives 0 here, which also keeps the division below from
  // dividing by zero.
  if (values == nullptr || r.end <= r.begin) return 0.0;
  double sum = 0.0;
  for (int i = r.begin; i < r.end; ++i) sum += values[i];
  return sum / (r.end - r.begin);
}

// The largest value over the range, starting from 0.
double RideMonResultLargest(const double* values, RIDEMONRANGE r) {
  double largest = 0.0;
  if (values == nullptr) return largest;
  for (int i = r.begin; i < r.end; ++i) largest = std::max(largest, values[i]);
  return largest;
}

void RideMonResultDeviations(const RIDEMONSLOT& slot, RIDEMONRANGE r, double out[3]) {
  out[0] = RideMonResultMean(slot.deviationX, r);
  out[1] = RideMonResultMean(slot.deviationY, r);
  out[2] = RideMonResultMean(slot.deviationZ, r);
}

// Feeds the six trend monitors from the result; their values are taken by magnitude.
void RideMonFeedTrends(const RIDEMONRESULT& r) {
  RIDEMONRUNSTATE& s = RideMonRun();
  const double values[RIDEMON_TRENDS] = {r.accelDeviation[2], r.peakJerkAccel, r.a95ZStart,
                                         r.decelDeviation[2], r.peakJerkDecel, r.a95ZStop};
  // The mask is rebuilt on each call, so it tells only which monitors fired for the latest result.
  s.firedTrends = 0;
  for (int k = 0; k < RIDEMON_TRENDS; ++k) {
    const double value = std::fabs(values[k]);
    // An empty segment yields exactly 0, so such a travel is left out of this monitor's mean
    // instead of pulling it down.
    if (value == 0.0) continue;
    if (RideMonUpdateTrend(k, value)) {
      s.firedTrends |= s.trends[k].mask;
      s.trends[k].status = 255;
    }
  }
}

}  // namespace

RIDEMONRESULT* RideMonGetTravelResult(int slot, RIDEMONRESULT& buffer) {
  if (slot < 0 || slot >= RIDEMON_SLOTS) return nullptr;
  const RIDEMONEVALSTATE& e = RideMonEval();
  const RIDEMONSLOT& record = e.evalSlots[slot];
  const RIDEMONTRAVELEVAL& ev = e.travelEval[slot];
  // The result is built in a local and copied out at the end, so a rejected slot number leaves the
  // caller's buffer untouched.
  RIDEMONRESULT r{};
  std::copy(ev.phases[0], ev.phases[0] + 6, r.phases);
  std::copy(ev.speedRanges[0], ev.speedRanges[0] + 4, r.ranges);
  std::copy(ev.floorMarks[0], ev.floorMarks[0] + 4, r.marks);
  std::copy(ev.spare[0], ev.spare[0] + 2, r.reserved);
  std::copy(ev.stopPoints[0], ev.stopPoints[0] + 2, r.indexPair);
  r.decelEnd = r.phases[4];

  // The evaluation's arrays start at the window; segments of the record are moved into it.
  int offset = 0, count = 0;
  // This has to run before any range is built: count bounds them all, and offset ties window
  // indices to record positions.
  RideMonEvaluationWindow(record, offset, count);
  const int* p = r.phases;
  // The jerk series and the vectors further down are handed out as pointers, not copied, so they
  // show whatever the slot's arrays hold when they are read.
  r.jerk = record.jerk10;
  r.peakJerkAccel = RideMonResultLargest(record.jerk10, RideMonResultRange(p[1], p[2], count));
  r.peakJerkDecel = RideMonResultLargest(record.jerk10, RideMonResultRange(p[3], p[4], count));

  r.a95XStart = ev.a95XStart[0];
  r.a95XStop = ev.a95XStop[0];
  r.a95YStart = ev.a95YStart[0];
  r.a95YStop = ev.a95YStop[0];
  r.a95ZStart = ev.a95ZStart[0];
  r.a95ZStop = ev.a95ZStop[0];
  r.maxSpeed = ev.maxSpeed[0];
  r.a95Speed = ev.a95Speed[0] == 0.0 ? ev.maxSpeed[0] : ev.a95Speed[0];
  r.distance = ev.travelDistance[0];
  for (int axis = 0; axis < 3; ++axis) {
    r.leadInA95[axis] = ev.a95LeadIn[axis][0];
    r.runOutA95[axis] = ev.a95RunOut[axis][0];
  }

  // These flags compare record positions before clipping to the window. A flag can therefore be 1
  // while the segment's figures are 0, when the segment lies outside the evaluated window.
  r.leadInNotEmpty = r.leadInNotEmptyAgain = record.doorsClosed > record.recordStart ? 1 : 0;
  r.runOutNotEmpty = r.runOutNotEmptyAgain = record.recordEnd > record.doorOpening ? 1 : 0;
  r.accelRange = p[2] > p[1] ? 1 : 0;
  r.constRange = p[3] > p[2] ? 1 : 0;
  r.decelRange = p[4] > p[3] ? 1 : 0;

  // Base is the record position of window index 0. With recordStart 1000, offset 50 and
  // doorsClosed 1120, base is 1050 and the lead-in becomes [-50, 70), clamped to [0, 70) if count
  // is at least 70.
  const int base = record.recordStart + offset;
  const RIDEMONRANGE leadIn = RideMonResultRange(record.recordStart - base, record.doorsClosed - base, count);
  const RIDEMONRANGE runOut = RideMonResultRange(record.doorOpening - base, record.recordEnd - base, count);
  r.leadInMaxDeviation = RideMonResultLargest(record.deviationXYZ, leadIn);
  RideMonResultDeviations(record, leadIn, r.leadInDeviation);
  r.runOutMaxDeviation = RideMonResultLargest(record.deviationXYZ, runOut);
  RideMonResultDeviations(record, runOut, r.runOutDeviation);
  RideMonResultDeviations(record, RideMonResultRange(p[1], p[2], count), r.accelDeviation);
  RideMonResultDeviations(record, RideMonResultRange(p[2], p[3], count), r.constDeviation);
  RideMonResultDeviations(record, RideMonResultRange(p[3], p[4], count), r.decelDeviation);

  for (int k = 0; k < RIDEMON_VECTORS; ++k) {
    r.valid[k] = e.spectra[slot].valid[k];
    r.vectors[k] = e.outputs[slot].vectors[k];
  }
  std::copy(ev.cycles, ev.cycles + RIDEMON_CYCLE_BLOCKS, r.cycles);
  // The comparison is also false for NaN, so NaN becomes -9999 too.
  for (int k = 0; k < 8; ++k) r.fourth[k] = ev.channelStats[0][k] > 0.0 ? ev.channelStats[0][k] : -9999.0;

  // Each call adds a value to the monitors, so fetching the same travel twice counts it twice.
  RideMonFeedTrends(r);
  buffer = r;
  return &buffer;
}
