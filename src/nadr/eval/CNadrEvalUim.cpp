// The unintended-movement analysis: the car, its brake open, starts moving by itself (the
// empty car upward, pulled by the counterweight), is detected after 75 mm and stopped by the
// brake. From the recorded movement it measures the reaction time and the stopping distance,
// derives the inertia of the rotating parts from the acceleration, and extrapolates speed and
// stopping distance to the car moving downward with rated and with the test load.
#include <cmath>
#include <limits>

#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrUimTiming.h"

namespace {

constexpr double kUimG = 9.80665;
constexpr double kUimNaN = std::numeric_limits<double>::quiet_NaN();
// Distances compared as the single-precision values the limits have always had.
const double kUimDetectionDistance = static_cast<double>(0.075f);  // m
const double kUimMaxStoppingDistance = static_cast<double>(1.22f);  // m
constexpr double kUimTimeStep = 0.001;                              // s

bool UimDistanceAllowed(double distance) { return distance >= 0.0 && distance <= kUimMaxStoppingDistance; }

// The acceleration of a moving mass under an unbalance (both kg); false for no mass.
bool UimAcceleration(double unbalance, double moving, double& acceleration) {
  if (moving == 0.0) return false;
  acceleration = unbalance * kUimG / moving;
  return true;
}

}  // namespace

double NadrUimDetectionTime(double acceleration) {
  // The loop τ += 1 ms until 0.5·α·τ² > 0.075 m, in closed form: its step count is the first
  // whole number of milliseconds above √(0.15 / α), set right where rounding moved it.
  const double exceeds = 2.0 * 0.075 / acceleration;
  const double limit = std::sqrt(exceeds);
  if (!std::isfinite(limit)) return limit;
  double steps = std::floor(limit / kUimTimeStep) + 1.0;
  const auto beyond = [&](double count) {
    const double tau = count * kUimTimeStep;
    return 0.5 * acceleration * tau * tau > 0.075;
  };
  // Beyond 2^53 steps the grid is finer than a double; the value stands as it is.
  if (steps < 9.0e15) {
    for (int i = 0; i < 4 && steps > 1.0 && beyond(steps - 1.0); ++i) steps -= 1.0;
    for (int i = 0; i < 4 && !beyond(steps); ++i) steps += 1.0;
  }
  return steps * kUimTimeStep;
}

bool CNadrEval::AnalyseUimRun(const double* v, const double* x, int n, NADRUIMRESULT& result, double dt,
                              NADRNUMBER massCar, NADRNUMBER massCW, double massTie, NADRNUMBER ratedMass,
                              double /*carLoad*/, double /*speedRated*/, double loadFactor, double ratio) {
  result.valid = false;
  result.blocked = 0;
  if (v == nullptr || x == nullptr || n < 1 || !(dt > 0.0)) return false;

  // The largest velocity (the last of equal maxima; sample 0 when none is positive).
  int top = 0;
  double highest = 0.0;
  for (int k = 0; k < n; ++k)
    if (v[k] > highest || (v[k] == highest && highest > 0.0)) {
      highest = v[k];
      top = k;
    }
  result.maxSpeed = v[top];

  // Detection: the first sample at or before the maximum 75 mm from the start.
  int detected = top;
  if (x[top] > kUimDetectionDistance)
    for (int k = 0; k <= top; ++k)
      if (x[k] >= kUimDetectionDistance) {
        detected = k;
        break;
      }
  // The movement: from the last rest before the maximum to the first rest after it.
  int start = 0;
  for (int k = top; k >= 0; --k)
    if (v[k] <= 0.0) {
      start = k;
      break;
    }
  int stop = 0;
  for (int k = top; k < n; ++k)
    if (v[k] <= 0.0) {
      stop = k;
      break;
    }
  result.reactionTime = (top - detected) * dt;
  result.measuredStoppingDistance = x[stop] - x[start];
  if (ratio == 0.0 || top == start) return false;

  // The empty car accelerated by its unbalance gives the equivalent mass J of the rotating parts.
  const double alpha = result.maxSpeed / ((top - start) * dt);
  if (alpha == 0.0) return false;
  // The brake force: the smallest (signed) one known, this recording's own included.
  const auto takeOwnBrakeForce = [&] {
    const double own = brake.brakeForce.empty() ? 0.0 : brake.brakeForce.front();
    if (result.brakeForceUsed > own) result.brakeForceUsed = own;
  };
  // The measured movement stands alone, without a verdict, where nothing down is calculated.
  const auto measuredOnly = [&](unsigned blocked) {
    result.speedRated = result.speed125 = result.stoppingDistanceRated = result.stoppingDistance125 = kUimNaN;
    result.blocked = blocked;
    takeOwnBrakeForce();
    result.valid = true;
    return true;
  };
  // Without the lift's weights (never entered) neither the rotating parts nor the movements
  // downward can be calculated; the brake force needs car and counterweight only.
  if (!massCar || !massCW || !ratedMass) return measuredOnly(0);
  const double car = *massCar;
  const double counterweight = *massCW;
  const double rated = *ratedMass;
  const double moving = car + counterweight + massTie;
  const double inertia = (counterweight - car) * kUimG / alpha - moving;
  // The empty car pulled up by the counterweight's excess accelerates at most at that excess
  // over the moving masses; a recording faster than that (or moving up at all with the car the
  // heavier) contradicts the weights: a rotating mass below 0 would follow, and every figure
  // from these weights would describe another lift.
  if (inertia < 0.0) return measuredOnly(NADRUIM_WEIGHTS_CONTRADICTED);

  // The movements down with rated load and with the test load, including J: speed and
  // distance when braking starts, after the detection time from rest and the reaction time.
  // Where the weights leave the loaded car at rest (or pulled up) there is no movement down
  // to calculate: its figures are not a number.
  const double testMass = loadFactor * rated;
  const auto moveDown = [&](double load, double& speed, double& distance) {
    double acceleration = 0.0;
    const bool moves = UimAcceleration(load + car - counterweight, moving + load + inertia, acceleration) &&
                       acceleration > 0.0;
    const double detection = moves ? NadrUimDetectionTime(acceleration) : kUimNaN;
    if (!std::isfinite(detection)) {
      speed = distance = kUimNaN;
      result.blocked |= NADRUIM_NOT_DOWNWARD;
      return;
    }
    const double run = result.reactionTime + detection;
    speed = run * acceleration;
    distance = 0.5 * acceleration * run * run;
  };
  moveDown(rated, result.speedRated, result.stoppingDistanceRated);
  moveDown(testMass, result.speed125, result.stoppingDistance125);

  takeOwnBrakeForce();
  if (result.brakeForceUsed == 0.0) return false;

  // Decelerations by that force, without the rotating mass. A brake that would not decelerate
  // the loaded car moving down gives no stopping distance.
  const auto brakeDown = [&](double load, double speed, double& distance) {
    const double mass = moving + load;
    const double beta = mass == 0.0 ? 0.0 : (-result.brakeForceUsed - (load + car - counterweight) * kUimG) / mass;
    if (!std::isfinite(distance)) return;
    if (!(beta > 0.0)) {
      distance = kUimNaN;
      result.blocked |= NADRUIM_NOT_STOPPED;
      return;
    }
    distance += 0.5 * speed * speed / beta;
  };
  brakeDown(rated, result.speedRated, result.stoppingDistanceRated);
  brakeDown(testMass, result.speed125, result.stoppingDistance125);

  result.valid = true;
  // Judged only where every movement down was calculated.
  if (result.blocked != 0) return true;
  verdictA17 = UimDistanceAllowed(result.measuredStoppingDistance) &&
               UimDistanceAllowed(result.stoppingDistanceRated) && UimDistanceAllowed(result.stoppingDistance125);
  verdictEN81 = true;
  verdictSS550 = true;
  return true;
}
