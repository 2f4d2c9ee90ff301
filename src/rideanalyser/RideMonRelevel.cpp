// Relevelling without an APS: while a door is open the car's Z acceleration of the last five
// seconds is integrated twice; a swing of the speed that moves the car by more than the gate
// is a relevelling.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "rideanalyser/RideMonSample.h"

namespace {

constexpr double kRideMonRelevelQuietMs2 = 0.01;  // deviation from the mean that counts as quiet
constexpr double kRideMonRelevelSumLimit = 0.1;   // the ring's sum must stay below this (m/s²)
constexpr double kRideMonRelevelGateFactor = 7.0; // gate = factor × relevel distance
constexpr std::uint16_t kRideMonRelevelIdle = 0xFFFF;
constexpr std::uint16_t kRideMonRelevelCounterMax = 0xFFFD;

// Index of the first sign change at or after `from` (between k and k + 1, given as k + 1).
int RideMonNextSignChange(const float* v, int count, int from) {
  for (int k = std::max(from, 0); k + 1 < count; ++k) {
    if (v[k] * v[k + 1] < 0.0f) return k + 1;
  }
  return -1;
}

// The movement in m of the largest speed swing in the ring (oldest value first), or 0.
double RideMonRelevelMovement(const float* ring, int n, int oldest) {
  RIDEMONRUNSTATE& s = RideMonRun();
  const double r = s.sampleRate;
  const auto at = [&](int k) { return static_cast<double>(ring[(oldest + k) % n]); };
  double mean = 0.0;
  for (int k = 0; k < n; ++k) mean += at(k);
  mean /= n;
  int start = 0, end = n - 1;
  while (start < n && std::fabs(at(start) - mean) > kRideMonRelevelQuietMs2) ++start;
  while (end > start && std::fabs(at(end) - mean) > kRideMonRelevelQuietMs2) --end;
  if (end <= start) return 0.0;
  double drift = 0.0;
  for (int k = start; k <= end; ++k) drift += (at(k) - mean) / r;
  float* speed = s.relevelBuffers[1];
  const int len = end - start + 1;
  speed[0] = 0.0f;
  for (int k = 1; k < len; ++k) {
    speed[k] = static_cast<float>(speed[k - 1] + (at(start + k) - mean) / r - drift / (5.0 * r));
  }
  int first = 0, second = 0;
  if (!RideMonFindLargestSwing(speed, len, first, second) || second - first <= static_cast<int>(s.relevelSamples)) {
    return 0.0;
  }
  const int half = s.sampleRate / 2;
  const int from = std::max(0, first - half), to = std::min(len - 1, second + half);
  float* displacement = s.relevelBuffers[2];
  displacement[0] = 0.0f;
  double lowest = 0.0, highest = 0.0;
  for (int k = 1; k <= to - from; ++k) {
    displacement[k] = static_cast<float>(displacement[k - 1] + speed[from + k] / r);
    lowest = std::min<double>(lowest, displacement[k]);
    highest = std::max<double>(highest, displacement[k]);
  }
  return highest - lowest;
}

void RideMonResumRelevelRing(const float* ring, int n) {
  RIDEMONSAMPLESTATE& st = RideMonRun().sample;
  st.relevelSum = st.relevelAbsSum = 0.0;
  for (int k = 0; k < n; ++k) {
    st.relevelSum += ring[k];
    st.relevelAbsSum += std::fabs(ring[k]);
  }
}

// An upper bound of the movement the integration can find in the ring: every speed value is
// at most Σ|a − J| / R plus the drift correction, every displacement the ring's time times that.
double RideMonRelevelMovementBound(int n) {
  const RIDEMONRUNSTATE& s = RideMonRun();
  const double r = s.sampleRate;
  const double mean = s.sample.relevelSum / n;
  const double deviation = s.sample.relevelAbsSum + n * std::fabs(mean);  // ≥ Σ|a − J|
  const double speed = deviation / r * (1.0 + n / (5.0 * r));
  return 2.0 * speed * n / r * 1.001 + 1e-9;  // the swing spans both signs; margin for rounding
}

}  // namespace

bool RideMonFindLargestSwing(const float* series, int count, int& first, int& second) {
  int best = -1, pos = 0;
  for (;;) {
    const int c1 = RideMonNextSignChange(series, count, pos);
    const int c2 = c1 < 0 ? -1 : RideMonNextSignChange(series, count, c1);
    const int c3 = c2 < 0 ? -1 : RideMonNextSignChange(series, count, c2);
    if (c3 < 0 || c3 >= count - 3) break;
    int low = c1, high = c1;
    for (int k = c1; k <= c3; ++k) {
      if (series[k] < series[low]) low = k;
      if (series[k] > series[high]) high = k;
    }
    if (std::abs(high - low) > best) {
      best = std::abs(high - low);
      first = std::min(low, high);
      second = std::max(low, high);
    }
    pos = c2 - 1;  // the next search starts at the second sign change
  }
  return best >= 0;
}

void RideMonDetectRelevel() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONSAMPLESTATE& st = s.sample;
  if (s.apsInstalled || !(s.relevelDistance > 0.0f)) return;
  if ((s.event.low & RIDEMON_EV_DOOR_NOT_CLOSED) == 0) {
    st.relevelFill = st.relevelPos = 0;
    st.relevelSum = st.relevelAbsSum = 0.0;
    st.relevelCounter = kRideMonRelevelIdle;
    return;
  }
  if (st.relevelCounter < kRideMonRelevelCounterMax) ++st.relevelCounter;
  if (st.doorOpenCounter < s.doorOpenOffFloorSamples) return;
  const int n = 5 * s.sampleRate;
  const std::uint16_t e = RideMonRingOffset(s.detector.ringIndex, -static_cast<std::int64_t>(s.params.delay));
  float* ring = s.relevelBuffers[0];
  const float value = static_cast<float>(static_cast<const std::int16_t*>(s.channels[RIDEMON_CH_Z].data)[e] /
                                         RIDEMON_DETECT_COUNTS_PER_MS2);
  if (st.relevelFill == n) {
    st.relevelSum -= ring[st.relevelPos];
    st.relevelAbsSum -= std::fabs(ring[st.relevelPos]);
  }
  ring[st.relevelPos] = value;
  st.relevelSum += value;
  st.relevelAbsSum += std::fabs(value);
  st.relevelPos = static_cast<std::uint16_t>((st.relevelPos + 1) % n);
  if (st.relevelFill < n) ++st.relevelFill;
  if (st.relevelFill < n) return;
  if (st.relevelPos == 0) RideMonResumRelevelRing(ring, n);  // once per lap: no drift builds up
  if (std::fabs(st.relevelSum) >= kRideMonRelevelSumLimit) return;
  // No swing of a quiet ring can reach the gate: skip the integration then.
  const double gate = s.relevelDistance * kRideMonRelevelGateFactor / 1000.0;
  if (RideMonRelevelMovementBound(n) < gate) return;
  const double movement = RideMonRelevelMovement(ring, n, st.relevelPos);
  if (movement < gate) return;
  if (st.relevelCounter > s.sampleRate) s.event.high |= RIDEMON_EVH_RELEVEL;
  st.relevelCounter = 0;
}
