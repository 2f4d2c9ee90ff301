/*
 * Turns a scripted traction pull or buffer run into evenly spaced samples, with optional Gaussian
 * noise from a generator the caller seeds. Both scripts move between levels along half-cosine
 * transitions. The traction load depends on time alone. The buffer run also integrates its own
 * velocity sample by sample, because the moment of standstill ends the retardation and fixes the
 * stop time in the ground truth.
 */
#include "sim/SimNadrKindScripts.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr double kScriptGravity = 9.80665;
constexpr double kScriptStartAcceleration = 1.0;  // m/s² while the car gets up to speed

// Half a cosine from `from` to `to` over the fraction u (0..1) of the transition.
double ScriptBlend(double from, double to, double u) {
  return from + (to - from) * 0.5 * (1.0 - std::cos(std::numbers::pi * std::clamp(u, 0.0, 1.0)));
}

// The retardation of a profile `tau` s after the impact.
double ScriptRetardation(const std::vector<SIMBUFFERLEVEL>& profile, double tau) {
  double previous = 0.0;
  double start = 0.0;
  // `start` is the time at which level k begins. With levels {10, 0.1, 0.2} and {20, 0.1, 0}, tau
  // 0.35 is past the first, which ends at 0.3, and halfway up the second's ramp: 15 m/s².
  for (std::size_t k = 0; k < profile.size(); ++k) {
    const SIMBUFFERLEVEL& level = profile[k];
    if (tau < start + level.ramp) return ScriptBlend(previous, level.level, level.ramp > 0.0 ? (tau - start) / level.ramp : 1.0);
    if (k + 1 == profile.size() || tau < start + level.ramp + level.hold) return level.level;
    start += level.ramp + level.hold;
    previous = level.level;
  }
  return 0.0;
}

}  // namespace

std::vector<double> SimTractionLoad(const SIMTRACTIONPULL& s, double rate, unsigned seed) {
  const double pullEnd = s.restBefore + s.pullTime;
  const double slipEnd = pullEnd + s.slipTime;
  const double recoverEnd = slipEnd + s.recoverTime;
  const double end = recoverEnd + s.restAfter;
  const auto n = static_cast<std::size_t>(std::ceil(end * rate));
  std::vector<double> load(n);
  std::mt19937 generator(seed);
  std::normal_distribution<double> noise(0.0, s.noise);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    double value = s.startLoad;
    // Later phases are tested first, so a phase of zero length is never entered and its time never
    // divides.
    if (t >= recoverEnd) value = s.endLoad;
    else if (t >= slipEnd) value = ScriptBlend(s.minimumLoad, s.endLoad, (t - slipEnd) / s.recoverTime);
    else if (t >= pullEnd) value = s.minimumLoad;
    else if (t >= s.restBefore) value = ScriptBlend(s.startLoad, s.minimumLoad, (t - s.restBefore) / s.pullTime);
    load[i] = value + (s.noise > 0.0 ? noise(generator) : 0.0);
  }
  return load;
}

std::vector<double> SimBufferAcceleration(const SIMBUFFERRUN& s, double rate, unsigned seed, SIMBUFFERTRUTH* truth) {
  const double dt = 1.0 / rate;
  const double direction = s.speed < 0.0 ? -1.0 : 1.0;
  const double upTo = s.restBefore + std::fabs(s.speed) / kScriptStartAcceleration;
  const double impact = upTo + s.runTime;
  std::vector<double> a;
  std::mt19937 generator(seed);
  std::normal_distribution<double> noise(0.0, s.noise);
  double v = 0.0;          // the car's velocity, integrated as the samples go
  double stopTime = -1.0;  // set when the car has stopped on the buffer
  double aboveNow = 0.0, aboveLongest = 0.0;
  for (std::size_t i = 0;; ++i) {
    const double t = static_cast<double>(i) * dt;
    if (stopTime >= 0.0 && t >= stopTime + s.restAfter) break;
    double value = 0.0;
    if (t >= s.restBefore && t < upTo) value = direction * kScriptStartAcceleration;
    else if (t >= impact && stopTime < 0.0) {
      const double r = ScriptRetardation(s.retardation, t - impact);
      aboveNow = r >= 2.5 * kScriptGravity ? aboveNow + dt : 0.0;
      aboveLongest = std::max(aboveLongest, aboveNow);
      value = -direction * r;
      // The buffer stops the car; it does not push it back.
      if ((v + value * dt) * direction <= 0.0) {
        // At v = -0.05 m/s, dt = 0.01 s and a retardation of 10 m/s² the step would end at +0.05
        // m/s, so this sample becomes 5 m/s² and the velocity ends at zero.
        value = -v / dt;
        stopTime = t;
      }
    }
    // The noise stays out of the velocity, so the stop time does not depend on the seed.
    v += value * dt;
    a.push_back(value + (s.noise > 0.0 ? noise(generator) : 0.0));
    if (t > impact + 60.0) break;  // a profile that never stops the car
  }
  if (truth != nullptr) {
    truth->impactSpeed = s.speed;
    truth->impactTime = impact;
    truth->stopTime = stopTime;
    // Stays 0 for a car that never stopped, whose stopTime is still -1.
    truth->meanRetardation = stopTime > impact ? std::fabs(s.speed) / (stopTime - impact) : 0.0;
    truth->peakDuration = aboveLongest;
  }
  return a;
}
