// The end-of-travel figures over the copied travel: load histogram, rope imbalance and
// ranking, stop floor and levelling, and the drive figures.
#include "rideanalyser/RideMonTravelEnd.h"

#include <algorithm>
#include <cmath>

#include "rideanalyser/RideMonLoad.h"
#include "rideanalyser/RideMonSample.h"

namespace {

// Turns a completed travel, already copied into the linear buffers, into the closing figures of
// the summary. RideMonTravelEnd runs four steps in sequence, which share the run state and read
// the copied channels with the summary's marks as plain indices, so no ring arithmetic is needed
// here. The drive maximum is the exception, as it comes from the values tracked in the sample
// state. The pending flag lets the steps run once per travel, which matters because the load step
// changes its own input.
constexpr float kRideMonWithinMm = 10.0f;

template <class T>
const T* RideMonLinear(int channel) {
  // The cast is unchecked, so T must match the element type stored in that channel.
  return static_cast<const T*>(RideMonRun().linear[channel].data);
}

// Step 1: the travel's load into its direction's histogram; the kept load gets the offset.
void RideMonEndLoad() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONSUMMARY& summary = s.summary;
  if (summary.meanLoad == RIDEMON_NO_LOAD) return;
  const bool down = summary.direction == 2;
  if (summary.direction == 1 || down) {
    // The histogram takes the load without offset, so this must come before the correction below.
    RideMonAddLoadSample(down ? s.loadHistDown : s.loadHistUp, summary.meanLoad, s.binWidth);
    std::uint16_t& count = down ? s.loadHistDownCount : s.loadHistUpCount;
    // The count stops at 65535 instead of wrapping to 0.
    if (count < 0xFFFF) ++count;
  }
  // The corrected load replaces its own input, so a second run on the same travel would add the
  // offset twice.
  summary.meanLoad = RideMonSaturate16(RideMonLoadWithOffset(summary.meanLoad, summary.direction));
}

// Steps 2 and 3: rope imbalance from mark 3 to mark 13 and the ranking over its last third.
void RideMonEndRopes() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONSUMMARY& summary = s.summary;
  if (s.ropeChannels <= 1) return;
  const int from = summary.marks[3], to = summary.marks[13];
  if (to <= from) return;
  // With marks 300 and 600 the last third starts at index 500.
  const int lastThird = from + 2 * (to - from) / 3;
  double maxSum = 0.0, minSum = 0.0, ropeSums[RIDEMON_ROPES] = {};
  int samples = 0, ropeCounts[RIDEMON_ROPES] = {};
  for (int i = from; i <= to; ++i) {
    double high = 0.0, low = 0.0, sum = 0.0;
    int known = 0;
    for (int k = 0; k < s.ropeChannels; ++k) {
      const std::int16_t v = RideMonLinear<std::int16_t>(RIDEMON_CH_ROPE_FIRST + k)[i];
      if (v == RIDEMON_NO_LOAD) continue;
      // The first known rope seeds both extremes, so a missing reading or the initial 0 never
      // counts as a minimum or maximum.
      high = known == 0 ? v : std::max<double>(high, v);
      low = known == 0 ? v : std::min<double>(low, v);
      sum += v;
      ++known;
      if (i >= lastThird) {
        ropeSums[k] += v;
        ++ropeCounts[k];
      }
    }
    // The sample is left out of the imbalance, but its readings have already entered the ranking
    // sums above.
    if (known == 0 || sum == 0.0) continue;
    maxSum += high;
    minSum += low;
    ++samples;
  }
  if (samples > 0 && maxSum != 0.0) {
    const double meanMax = maxSum / samples, meanMin = minSum / samples;
    // A mean maximum of 500 and a mean minimum of 400 give 20 percent and a difference of 100.
    summary.ropeImbalancePercent = RideMonSaturate16((meanMax - meanMin) / meanMax * 100.0);
    summary.ropeImbalanceKg = RideMonSaturate16(meanMax - meanMin);
  }
  double means[RIDEMON_ROPES];
  // Ropes without a reading in the last third, and channels not in use, carry the no-load marker
  // into the ranking.
  for (int k = 0; k < RIDEMON_ROPES; ++k) means[k] = ropeCounts[k] == 0 ? RIDEMON_NO_LOAD : ropeSums[k] / ropeCounts[k];
  RideMonRankRopes(summary.direction, means);
}

// A debounced switch replayed over the copied digital inputs: true when it became active.
bool RideMonSwitchBecameActive(std::uint8_t input, bool polarity, int from, int to) {
  const RIDEMONRUNSTATE& s = RideMonRun();
  const auto* words = RideMonLinear<std::uint32_t>(RIDEMON_CH_DIGITAL);
  const std::uint8_t active = polarity ? 1 : 0;
  const int frame = std::max<int>(s.debounceFrame, 1);
  // 255 matches neither 0 nor 1, so the first sample always starts a new run.
  std::uint8_t last = 255;
  int held = 0;
  for (int i = from; i <= to; ++i) {
    const auto raw = static_cast<std::uint8_t>((words[i] >> input) & 1u);
    // With a frame of 3 and active level 1, the samples 1 1 0 1 1 1 give runs of 1 2 1 1 2 3, so
    // only the last one returns true.
    held = raw == last ? held + 1 : 1;
    last = raw;
    if (held >= frame && raw == active) return true;
  }
  return false;
}

// Step 4: stop floor, levelling and travel distance.
void RideMonEndFloor() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONSUMMARY& summary = s.summary;
  const std::uint16_t* m = summary.marks;
  if (s.apsInstalled) {
    const auto* aps = RideMonLinear<std::uint32_t>(RIDEMON_CH_APS);
    float deviation = -9999.0f;
    const std::uint16_t floor = RideMonNearestFloor(aps[m[15]], deviation);
    // Without a floor the stop floor is -1 and the levelling fields below keep their values.
    summary.stopFloor = floor == 0xFFFF ? -1 : static_cast<std::int16_t>(floor);
    summary.referencePassed = 1;
    if (floor != 0xFFFF) {
      summary.levellingDeviation = deviation;
      // 255 means no verdict because no tolerance is set. The tolerance itself is exclusive, while
      // the 10 mm limit below is inclusive.
      summary.levelled = s.levelTolerance == 0.0f ? 255 : std::fabs(deviation) < s.levelTolerance ? 1 : 0;
      summary.within10mm = std::fabs(deviation) <= kRideMonWithinMm ? 1 : 0;
    }
    const std::uint32_t a = aps[m[2]], b = aps[m[15]];
    if (RideMonApsPositionKnown(a) && RideMonApsPositionKnown(b) && s.floors != nullptr) {
      // On a down travel from 5000 to 1000 the movement of -4000 becomes 4000, which at 0.5 mm per
      // count is 2 m.
      const std::int64_t counts = summary.direction == 2 ? -RideMonApsMovement(a, b) : RideMonApsMovement(a, b);
      const double metres = static_cast<double>(counts) * s.apsIncInMm / 1000.0;
      // A distance more than a tenth above the travel height is taken as implausible and stored as
      // 0.
      summary.travelDistance = metres > 1.1 * s.floors->travelHeight ? 0.0f : static_cast<float>(metres);
    }
    return;
  }
  int from = m[13];
  const int end = m[15];
  // A window too short for debouncing is extended backwards: with a frame of 10 and marks 500 and
  // 512, it starts at 480. The copy begins at index 0, hence the clamp.
  if (end - from < 2 * s.debounceFrame) from = std::max(0, from - 2 * s.debounceFrame);
  summary.levelled = s.levelInput < RIDEMON_INPUTS
                         ? (RideMonSwitchBecameActive(s.levelInput, s.levelPolarity, from, end) ? 1 : 0)
                         : 255;
  summary.referencePassed =
      s.referenceInput < RIDEMON_INPUTS && RideMonSwitchBecameActive(s.referenceInput, s.referencePolarity, from, end) ? 1 : 0;
}

// Step 5: drive integral and the larger tracked drive value with its distance from floor 1.
void RideMonEndDrive() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONSUMMARY& summary = s.summary;
  const auto* drive = RideMonLinear<float>(RIDEMON_CH_DRIVE);
  double sums[2] = {0.0, 0.0};
  for (int i = summary.marks[3]; i <= summary.marks[13]; ++i) {
    // Four floats are stored per sample and the second and third are summed, so sample 200 reads
    // elements 801 and 802.
    sums[0] += drive[4 * i + 1];
    sums[1] += drive[4 * i + 2];
  }
  // Magnitudes decide but the sign is kept: sums of -900 and 400 store -900.
  summary.driveIntegral = static_cast<float>(std::fabs(sums[0]) >= std::fabs(sums[1]) ? sums[0] : sums[1]);
  const int k = std::fabs(s.sample.driveMax[0]) >= std::fabs(s.sample.driveMax[1]) ? 0 : 1;
  summary.driveMax = s.sample.driveMax[k];
  // This marker remains when the position sensor, the floor table or a known position is lacking.
  summary.driveMaxPosition = -9999.0f;
  const std::uint32_t position = s.sample.driveMaxPosition[k];
  if (s.apsInstalled && s.floors != nullptr && RideMonApsPositionKnown(position)) {
    summary.driveMaxPosition = static_cast<float>(
        RideMonApsDifference(static_cast<std::uint32_t>(s.floors->positions[1]), position) * static_cast<double>(s.apsIncInMm) / 1000.0);
  }
}

}  // namespace

void RideMonTravelEnd(bool request) {
  RIDEMONRUNSTATE& s = RideMonRun();
  // The hold is updated before the early return, so a release takes effect even when nothing is
  // pending.
  s.travelEndHeld = request;
  if (!request || !s.travelEndPending) return;
  // Clearing the flag makes repeated requests for the same travel harmless to the histogram and
  // the corrected load.
  s.travelEndPending = false;
  RideMonEndLoad();
  RideMonEndRopes();
  RideMonEndFloor();
  RideMonEndDrive();
}
