/*
 * Turns evaluation results into line positions and draws nothing itself. Travel boundaries come
 * out as seconds, converted from sample indices with the engine's sample period, while ride
 * monitor positions stay sample indices for the caller to scale.
 */
#include "rideview/BoundaryLines.h"

#include <algorithm>
#include <cmath>

#include "evaluation/CRideEvaluator.h"

namespace {

constexpr int kBoundaryCalculation = 1;
constexpr int kBoundaryVelocity = 2;
// The velocity lines lie this far inside the travel's motion.
constexpr double kBoundaryVelocityInset = 1.0;

void AppendTravelLines(std::vector<BOUNDARYLINE>& lines, std::array<double, 4> t) {
  const bool inner = !(t[1] > t[2]);
  for (int j = 0; j < 4; ++j)
    if (inner || j == 0 || j == 3) lines.push_back({t[static_cast<size_t>(j)], j});
}

}  // namespace

std::vector<BOUNDARYLINE> TravelBoundaryLines(const CRideEvaluator& engine, int kind) {
  std::vector<BOUNDARYLINE> lines;
  const double dt = engine.m_dSamplePeriod;
  if ((kind != kBoundaryCalculation && kind != kBoundaryVelocity) || !engine.ResultsReady() || !std::isfinite(dt) || dt <= 0.0)
    return lines;
  // A negative count becomes 0 here, before the cast to size_t could turn it into a huge
  // reservation.
  const int travels = std::clamp(engine.m_nTravels, 0, kMaxTravels);
  lines.reserve(static_cast<size_t>(travels) * 4);
  for (int i = 0; i < travels; ++i) {
    if (kind == kBoundaryCalculation) {
      const TRAVELPHASES& p = engine.m_phases[i];
      AppendTravelLines(lines, {p.nAccStart * dt, p.nAccEnd * dt, p.nDecStart * dt, p.nDecEnd * dt});
    } else {
      // From leaving the departure level to arriving at the next one.
      const TRAVELZONES& z = engine.m_zones[i];
      const double s = z.nLeaveZone * dt;
      const double e = z.nArriveZone * dt;
      AppendTravelLines(lines, {s, s + kBoundaryVelocityInset, e - kBoundaryVelocityInset, e});
    }
  }
  return lines;
}

std::array<std::optional<int64_t>, 13> RideMonitorLineSamples(const RIDEMONPOSITIONS& positions, int64_t sampleCount) {
  std::array<std::optional<int64_t>, 13> samples{};
  const auto word = [&](size_t k) { return positions.words[k]; };
  const auto isSet = [](uint16_t w) { return w != RIDEMONPOSITIONS::kUnset; };
  const int64_t s0 = isSet(word(0)) ? word(0) : 0;
  const int64_t d = isSet(word(15)) ? word(15) : 0;
  const int64_t r = positions.nSampleRate;
  const int64_t n = positions.nSeconds;
  // With r = 100, n = 5 and s0 = 30, d = 80 exceeds one second's samples and gives offset 430; d =
  // 60 gives 530.
  const int64_t base = s0 + d > r ? (n - 1) * r : n * r;
  const int64_t offset = std::max<int64_t>(base + s0, 0);
  static constexpr size_t kRideMonitorWords[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15};
  // The slot j becomes the line number, not the word's index: word 13 fills slot 10 and word 15
  // slot 12.
  for (size_t j = 0; j < 13; ++j) {
    const uint16_t w = word(kRideMonitorWords[j]);
    if (!isSet(w)) continue;
    const int64_t index = w + offset;
    if (index < sampleCount) samples[j] = index;
  }
  return samples;
}
