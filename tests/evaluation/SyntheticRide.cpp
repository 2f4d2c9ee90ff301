/*
 * Builds a repeatable lift ride as three acceleration signals, loads it into an evaluator and runs
 * the preparation that travel detection depends on. A list of constant-jerk pieces is integrated
 * into a vertical acceleration profile, to which offsets, vibration, drift and seeded noise are
 * added. Loading has to come before PrepareAndDetect, which takes the sample count, the sample
 * period and the raw arrays from the engine.
 */
#include "SyntheticRide.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "ReferenceTables.h"
#include "evaluation/IsoFilterSet.h"
#include "evaluation/SignalStatistics.h"

namespace evaltest {

namespace {

constexpr double kJerk = 1.0, kAcc = 0.8, kSpeed = 1.6, kHeight = 20.0, kRest = 3.0;

// (duration, jerk) pieces of the ride, computed in the script's order of operations.
std::vector<std::pair<double, double>> Segments() {
  const double tj = kAcc / kJerk;
  // The two jerk phases together give kAcc² / kJerk = 0.64 m/s, so the constant acceleration
  // supplies the other 0.96 m/s in 1.2 s.
  const double ta = (kSpeed - kAcc * kAcc / kJerk) / kAcc;
  // The speed curve is symmetric, so its mean is half the top speed: 1.6 * 2.8 / 2 = 2.24 m.
  const double accelDistance = kSpeed * (2 * tj + ta) / 2;
  // Speeding up and slowing down take 4.48 of the 20 m; the remaining 15.52 m last 9.7 s, which
  // makes one travel 15.3 s long.
  const double cruise = (kHeight - 2 * accelDistance) / kSpeed;
  const std::vector<std::pair<double, double>> travel{{tj, kJerk},   {ta, 0.0}, {tj, -kJerk},
                                                      {cruise, 0.0}, {tj, -kJerk}, {ta, 0.0},
                                                      {tj, kJerk}};
  std::vector<std::pair<double, double>> all{{kRest, 0.0}};
  for (const auto& s : travel) all.push_back(s);
  all.push_back({kRest, 0.0});
  // The way down has the same durations with every jerk negated, so the ride ends at its starting
  // height.
  for (const auto& s : travel) all.push_back({s.first, -s.second});
  all.push_back({kRest, 0.0});
  return all;
}

}  // namespace

RIDESIGNAL SyntheticRide(int rate) { return SyntheticRideSampledEvery(1.0 / rate); }

RIDESIGNAL SyntheticRideSampledEvery(double dt) {
  const auto segments = Segments();
  double total = 0.0;
  for (const auto& s : segments) total += s.first;
  const int n = static_cast<int>(total / dt);
  std::vector<double> acc(n, 0.0);
  double start = 0.0, a0 = 0.0;
  for (const auto& [duration, jerk] : segments) {
    for (int i = 0; i < n; ++i) {
      const double t = i * dt;
      // The half-open interval keeps a sample on a boundary out of the earlier piece; a0 carries
      // the acceleration reached so far into the next one.
      if (t >= start && t < start + duration) acc[i] = a0 + jerk * (t - start);
    }
    a0 += jerk * duration;
    start += duration;
  }
  RIDESIGNAL r{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
  // The fixed seed and the draw order x, y, z per sample determine the noise; changing either
  // changes the signal whose sums the tests compare with the reference.
  CLcg lcg(4242);
  for (int i = 0; i < n; ++i) {
    const double t = i * dt;
    const double ux = lcg.Next() - 0.5, uy = lcg.Next() - 0.5, uz = lcg.Next() - 0.5;
    r.x[i] = 0.03 + 0.05 * std::sin(2 * std::numbers::pi * 3.1 * t) + 0.02 * ux;
    r.y[i] = -0.02 + 0.04 * std::sin(2 * std::numbers::pi * 5.3 * t + 0.4) + 0.02 * uy;
    r.z[i] = 9.80665 + 0.02 + 0.003 * t / total + acc[i] + 0.02 * uz;
  }
  return r;
}

void LoadRide(CRideEvaluator& engine, const RIDESIGNAL& ride, int rate) {
  LoadRideSampledEvery(engine, ride, 1.0 / rate);
}

void LoadRideSampledEvery(CRideEvaluator& engine, const RIDESIGNAL& ride, double samplePeriod) {
  const uint32_t n = static_cast<uint32_t>(ride.z.size());
  engine.Allocate(n);
  std::copy(ride.x.begin(), ride.x.end(), engine.m_pAccX.get());
  std::copy(ride.y.begin(), ride.y.end(), engine.m_pAccY.get());
  std::copy(ride.z.begin(), ride.z.end(), engine.m_pAccZ.get());
  engine.m_nCountX = engine.m_nCountY = engine.m_nCountZ = n;
  engine.m_dSamplePeriod = samplePeriod;
}

int PrepareAndDetect(CRideEvaluator& e, uint32_t nFirst) {
  const int n = static_cast<int>(e.m_nCountZ);
  const double dt = e.m_dSamplePeriod;
  for (int i = 0; i < n; ++i) e.m_pTime[i] = i * dt;
  double mx, my, mz, sx, sy, sz;
  if (EstimateOffsets(e.m_pAccZ.get(), mx, my, mz, sx, sy, sz, 1.0, 1.0, dt, e.m_pAccX.get(),
                      e.m_pAccY.get(), n) != 0)
    return -1;
  // The offsets go before filtering, because the chains below read these same arrays.
  RemoveOffset(0.1, e.m_pAccX.get(), n, mx, sx);
  RemoveOffset(0.1, e.m_pAccY.get(), n, my, sy);
  RemoveOffset(0.1, e.m_pAccZ.get(), n, mz, sz);
  ISOFILTERSET set;
  if (!DesignFilters(static_cast<int>(1.0 / dt), set)) return -1;
  double* w1 = e.m_pWork1.get();
  const struct {
    double* in;
    double* out;
    const char* chain;
  } chains[] = {{e.m_pAccZ.get(), e.m_pLowPass10Z.get(), "f10t"},
                {e.m_pAccX.get(), e.m_pLowPass10X.get(), "f10t"},
                {e.m_pAccY.get(), e.m_pLowPass10Y.get(), "f10t"},
                {e.m_pAccZ.get(), e.m_pLowPass1Z.get(), "f1t"},
                {e.m_pAccZ.get(), e.m_pWeightedZ.get(), "iso_z"},
                {e.m_pAccX.get(), e.m_pWeightedX.get(), "iso_xy"},
                {e.m_pAccY.get(), e.m_pWeightedY.get(), "iso_xy"}};
  for (const auto& c : chains)
    if (ApplyFilterChain(c.in, w1, c.out, set, n, c.chain) != 0) return -1;
  e.m_nCountWeightedX = e.m_nCountWeightedY = e.m_nCountWeightedZ = static_cast<uint32_t>(n);
  // The slopes read the low-pass outputs, so they can only follow the chains.
  if (MovingSlope(e.m_pLowPass10Z.get(), e.m_pTime.get(), n, e.m_pJerk.get(), dt, 0.5) != 0 ||
      MovingSlope(e.m_pLowPass1Z.get(), e.m_pTime.get(), n, e.m_pJerk1.get(), dt, 1.0) != 0)
    return -1;
  // Only the detection is narrowed to start at nFirst; the filters and slopes above cover the
  // whole record. The resulting indices count from nFirst.
  return e.DetectTravels(e.GetTravelInput(nFirst, static_cast<uint32_t>(n) - nFirst),
                         MakeTravelDetectParams(dt));
}

}  // namespace evaltest
