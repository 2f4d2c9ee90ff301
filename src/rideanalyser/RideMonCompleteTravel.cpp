// End of a travel: completes its marks, judges it, copies its window out of the ring buffers
// into the linear travel buffers and writes the summary.
#include <algorithm>
#include <cstring>

#include "rideanalyser/RideMonSample.h"
#include "rideanalyser/RideMonTravelEnd.h"

namespace {

// Samples from `index` back to the evaluation index: larger means earlier in the ring.
std::int64_t RideMonCompletionAge(std::uint16_t index) {
  // The difference wraps with the ring: with 1000 entries and the evaluation index at 10, index
  // 990 has age 20. Comparing ages instead of raw indices keeps the order right across the wrap.
  return RideMonRingOffset(RideMonRun().detector.evalIndex, -std::int64_t{index});
}

// Step 1: missing marks, then the window start, doors-closed mark and travel start in order.
void RideMonCompleteMarks(std::uint16_t* m) {
  // Expects marks 3 and 13 to be filled already, since the others are derived from them. The order
  // matters: mark 0 is measured from mark 2, and mark 14 from mark 15.
  const RIDEMONRUNSTATE& s = RideMonRun();
  if (m[2] == RIDEMON_NO_MARK) m[2] = m[3];
  if (m[0] == RIDEMON_NO_MARK) m[0] = s.anyOpenSignal ? m[2] : RideMonRingOffset(m[2], -std::int64_t{s.maxClosingSamples});
  if (m[15] == RIDEMON_NO_MARK) m[15] = s.anyClosedSignal ? m[13] : RideMonRingOffset(m[13], s.maxOpeningSamples);
  // With marks 14 and 15 both missing and no closed signal, mark 15 was just put maxOpeningSamples
  // after mark 13, so stepping back the same distance lands on mark 13 again.
  if (m[14] == RIDEMON_NO_MARK) m[14] = s.anyClosedSignal ? m[13] : RideMonRingOffset(m[15], -std::int64_t{s.maxOpeningSamples});
  // The window has to start at the older of the two marks, so they trade places when mark 2 lies
  // earlier. The next line then pulls a travel start that precedes the window up to its first
  // sample.
  if (RideMonCompletionAge(m[2]) > RideMonCompletionAge(m[0])) std::swap(m[0], m[2]);
  if (RideMonCompletionAge(m[3]) > RideMonCompletionAge(m[0])) m[3] = m[0];
}

// Step 6: the window of every ring into its linear buffer, in one or two pieces.
void RideMonCopyWindow(std::uint16_t start, std::uint32_t count) {
  RIDEMONRUNSTATE& s = RideMonRun();
  // With 1000 ring entries, start 950 and count 120, the first piece takes 50 entries and the
  // second takes 70 from the ring's beginning. The count must not exceed the ring length.
  const std::uint32_t first = std::min<std::uint32_t>(count, s.ringLength - start);
  for (int id = 0; id < RIDEMON_CHANNELS; ++id) {
    const std::size_t bytes = s.channels[id].bitsPerValue / 8;
    const auto* ring = static_cast<const std::uint8_t*>(s.channels[id].data);
    auto* linear = static_cast<std::uint8_t*>(s.linear[id].data);
    if (ring == nullptr || linear == nullptr) continue;
    std::memcpy(linear, ring + bytes * start, bytes * first);
    if (count > first) std::memcpy(linear + bytes * first, ring, bytes * (count - first));
  }
}

// Reading also restarts the counters, so this may run only once per travel; a second call would
// report zeros.
void RideMonCopyInputs(RIDEMONSUMMARY& summary) {
  RIDEMONRUNSTATE& s = RideMonRun();
  for (int i = 0; i < RIDEMON_INPUTS; ++i) {
    summary.inputDurations[i] = RideMonSaturate16(s.sample.inputSinceChange[i]);
    summary.inputChanges[i] = RideMonSaturate16(s.sample.inputChanges[i]);
    summary.debouncedInputs[i] = s.debounce[i].state;
    s.sample.inputSinceChange[i] = 0;
    s.sample.inputChanges[i] = 0;
  }
}

// Step 8: door figures in seconds and force units, and the largest of each.
void RideMonCopyDoorFigures(RIDEMONSUMMARY& summary) {
  const RIDEMONRUNSTATE& s = RideMonRun();
  const float rate = s.sampleRate;
  RIDEMONDOORMAXIMA& mx = summary.doorMaxima;
  mx = RIDEMONDOORMAXIMA{};
  for (int k = 0; k < RIDEMON_SUMMARY_DOORS; ++k) {
    const RIDEMONDOOR& d = s.doors[k];
    RIDEMONDOORFIGURES& f = summary.doors[k];
    f.closeCount = d.closeCounter;
    f.closingReversals = d.closingReversals;
    f.openingReversals = d.openingReversals;
    // Sample counts become seconds: 400 samples at 200 Hz give 2 s.
    f.cycleTime = d.cycleTime / rate;
    f.openingTime = d.lastOpeningTime / rate;
    f.closingTime = d.lastClosingTime / rate;
    f.openingForce = d.openingForceSum * d.forceScale;
    f.cycleForce = d.cycleForceSum * d.forceScale;
    f.openingPeak = d.openingForcePeak * d.forceScale;
    f.closingPeak = d.closingForcePeak * d.forceScale;
    // This record already holds the largest values of the single doors, so it is copied but not
    // compared again.
    if (k == RIDEMON_DOORS) continue;
    // The counters are signed and the maxima unsigned. Without the lower bound of 0, a count of -1
    // would turn into 65535 and win.
    mx.closeCount = std::max<std::uint16_t>(mx.closeCount, static_cast<std::uint16_t>(std::max<std::int16_t>(f.closeCount, 0)));
    mx.closingReversals = std::max<std::uint16_t>(mx.closingReversals, static_cast<std::uint16_t>(std::max<std::int16_t>(f.closingReversals, 0)));
    mx.openingReversals = std::max<std::uint16_t>(mx.openingReversals, static_cast<std::uint16_t>(std::max<std::int16_t>(f.openingReversals, 0)));
    mx.cycleTime = std::max(mx.cycleTime, f.cycleTime);
    mx.openingTime = std::max(mx.openingTime, f.openingTime);
    mx.closingTime = std::max(mx.closingTime, f.closingTime);
    mx.openingForce = std::max(mx.openingForce, f.openingForce);
    mx.cycleForce = std::max(mx.cycleForce, f.cycleForce);
    mx.openingPeak = std::max(mx.openingPeak, f.openingPeak);
    mx.closingPeak = std::max(mx.closingPeak, f.closingPeak);
  }
}

// Step 10: the mean load from the travel start to the stop over the known values.
std::int16_t RideMonTravelMeanLoad(const std::uint16_t* m) {
  const RIDEMONRUNSTATE& s = RideMonRun();
  // A stop that is not later than the start leaves no span to average.
  if (RideMonCompletionAge(m[13]) >= RideMonCompletionAge(m[3])) return RIDEMON_NO_LOAD;
  const auto* loads = static_cast<const std::int16_t*>(s.channels[RIDEMON_CH_LOAD].data);
  const std::int64_t span = RideMonRingOffset(m[13], -std::int64_t{m[3]});
  double sum = 0.0;
  std::int64_t known = 0;
  // Both ends count. Unknown samples leave the sum and the divisor alone, so 300, unknown, 320
  // gives 310.
  for (std::int64_t k = 0; k <= span; ++k) {
    const std::int16_t v = loads[RideMonRingOffset(m[3], k)];
    if (v == RIDEMON_NO_LOAD) continue;
    sum += v;
    ++known;
  }
  return known == 0 ? RIDEMON_NO_LOAD : RideMonSaturate16(sum / known);
}

}  // namespace

bool RideMonCompleteTravel() {
  RIDEMONRUNSTATE& s = RideMonRun();
  // While the end is held nothing has been touched yet, so the caller can try again later.
  if (s.travelEndHeld) return false;
  RIDEMONDETECTOR& d = s.detector;
  std::uint16_t m[RIDEMON_MARK_COUNT];
  // The work is done on a copy, so the detector's own marks stay as they were.
  std::copy(d.marks, d.marks + RIDEMON_MARK_COUNT, m);
  for (std::uint16_t& mark : m) {
    // The missing-mark value is left out of the reduction, or it would turn into an ordinary ring
    // index.
    if (mark != RIDEMON_NO_MARK) mark = static_cast<std::uint16_t>(mark % s.ringLength);
  }
  // Marks 3 and 13 fall back to the evaluation index first, because RideMonCompleteMarks relies on
  // both.
  if (m[3] == RIDEMON_NO_MARK) m[3] = d.evalIndex;
  if (m[13] == RIDEMON_NO_MARK) m[13] = d.evalIndex;
  RideMonCompleteMarks(m);
  // Comes after the completion, which may still fill mark 0 or swap it with mark 2.
  if (m[1] == RIDEMON_NO_MARK) m[1] = m[0];
  const std::uint16_t start = m[0];
  // The last sample is included: in a ring of 1000, start 950 and mark 15 at 20 give 70 + 1 = 71
  // samples.
  const std::uint32_t count = static_cast<std::uint32_t>(RideMonRingOffset(m[15], -std::int64_t{start})) + 1;

  RIDEMONSUMMARY& summary = s.summary;
  // Cleared before the steps below fill it; a later reset would lose their values.
  summary = RIDEMONSUMMARY{};
  summary.direction = d.direction;
  summary.emergencyFloor = summary.rollbackFloor = summary.stopFloor = -1;
  summary.emergencyDistance = summary.emergencyLoad = -9999.0f;
  summary.rollbackDistance = summary.rollbackLoad = -9999.0f;
  summary.ropeImbalancePercent = summary.ropeImbalanceKg = RIDEMON_NO_LOAD;
  summary.levelled = 255;
  summary.levellingDeviation = -9999.0f;
  summary.meanLoad = RideMonTravelMeanLoad(m);
  s.lastDirection = d.direction;

  RideMonJudgeTravel(m, start, count);
  // Milliseconds from the window start to the current ring index, not to mark 15: 2400 samples at
  // 200 Hz give 12000.
  summary.travelTime = static_cast<std::int32_t>(RideMonRingOffset(d.ringIndex, -std::int64_t{start}) * 1000 / s.sampleRate);
  RideMonCopyWindow(start, count);
  RideMonCopyInputs(summary);

  // Step 7: the published marks, relative to mark 1.
  s.lastMarks.marks[0] = start;
  // Entry 0 stays an absolute ring index, while mark 1 itself becomes 0. Missing marks keep their
  // special value.
  for (int k = 1; k < RIDEMON_MARK_COUNT; ++k) {
    s.lastMarks.marks[k] = m[k] == RIDEMON_NO_MARK ? RIDEMON_NO_MARK : RideMonRingOffset(m[k], -std::int64_t{m[1]});
  }
  std::uint16_t* out = s.lastMarks.marks;
  // The swap of marks 0 and 2 can leave mark 3 before mark 2, so the published order is restored
  // here. The copied window is not affected, as it depends on marks 0 and 15 only.
  if (out[3] < out[2]) out[3] = out[2];
  if (out[14] > out[15]) out[14] = out[15];
  std::copy(out, out + RIDEMON_MARK_COUNT, summary.marks);
  RideMonCopyDoorFigures(summary);
  // Set last, when the summary, the marks and the linear buffers are complete.
  s.travelEndPending = true;
  return true;
}
