// The safeties test: the car runs, its safety gear trips and stops it. The analysis finds the
// tripping point and the stop on the integrated acceleration, measures the braking, balances
// the forces on the car and estimates the braking with rated load.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "evaluation/FirFilter.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/eval/NadrSafetiesTables.h"
#include "nadr/eval/NadrSignalHelpers.h"

namespace {

constexpr double kSafetiesG = 9.80665;
constexpr double kSafetiesNaN = std::numeric_limits<double>::quiet_NaN();

// Mean of the samples in [first, last) that `take` accepts, and their count; NaN for none.
template <class Take>
double SafetiesMeanOf(const double* x, int first, int last, Take take, int* count = nullptr) {
  double sum = 0.0;
  int taken = 0;
  for (int i = first; i < last; ++i)
    if (take(x[i])) {
      sum += x[i];
      ++taken;
    }
  if (count != nullptr) *count = taken;
  return taken > 0 ? sum / taken : kSafetiesNaN;
}

// v = dt × running sum of `a` (v[0] = 0) over n samples.
void SafetiesIntegrate(const double* a, double* v, int n, double dt) {
  CumulativeSum(a, v, n, 0.0, 0.0);
  for (int i = 0; i < n; ++i) v[i] *= dt;
}

// A sample index from a time in s, or -1 when the value is not finite or outside 0..limit.
int SafetiesIndexOf(double samples, int limit) {
  if (!std::isfinite(samples) || samples < 0.0 || samples > limit) return -1;
  return static_cast<int>(samples);
}

// The flags of the test speed against the rated speed vR; vtrip is the speed at the tripping
// point. Set here, never cleared.
void SafetiesSpeedFlags(NADRSAFETIESRESULT& res, double vtrip, double vR) {
  if (vR > 1.2 * vtrip) res.lowTestSpeed = true;
  if (vR < 1.1 && 1.2 * vtrip < (vR < 0.8 ? 1.02 : 1.38)) res.belowRecommendedOverspeed = true;
}

// Emergency-stop peak of the low-pass filtered deceleration over the ne braking samples of a:
// the signed sample of largest magnitude and the longest stretch beyond the peak limit (a
// stretch lasting to the last sample is not counted). Both keep their values when the buffer
// cannot be had or the filter fails.
void SafetiesEStopPeak(NADRSAFETIESRESULT& res, const double* a, int ne, double dt) {
  const double fc = static_cast<unsigned>(ReadSettingInt("EStopAnalysis", "LPFilterFreq")) / 1000.0;
  const double lim = static_cast<unsigned>(ReadSettingInt("EStopAnalysis", "PeakLimit")) / 1000.0 * kSafetiesG;
  std::vector<double> filtered;
  try {
    filtered.resize(static_cast<std::size_t>(std::max(ne, 0)));
  } catch (const std::bad_alloc&) {
    return;
  }
  if (ne <= 0 || !FilterFir(a, filtered.data(), ne, true, dt, fc)) return;
  double estop = 0.0;
  for (double x : filtered)
    if (std::fabs(x) > std::fabs(estop)) estop = x;
  res.estopPeak = estop;
  int longest = 0;
  for (const double sign : {1.0, -1.0}) {
    int run = 0;
    for (double x : filtered) {
      if (sign * x > lim) ++run;
      else {
        longest = std::max(longest, run);
        run = 0;
      }
    }
  }
  res.estopPeakDuration = longest * dt * 1000.0;
}

}  // namespace

bool CNadrEval::EvaluateSafeties() {
  for (int row : {0, 1, 2, 3, 6, 7, 9})
    if (channels.rowCount[static_cast<std::size_t>(row)] <= 0) return false;
  if (!paramsSet) return false;
  const int count = channels.rowCount[0];
  const double dt = channels.rowInterval[0];
  for (int row : {12, 13, 10, 11})
    if (!AllocChannel(row, count, dt)) return false;

  SAFETIESROWS rows;
  rows.a0 = Row(0);
  rows.a6 = Row(6);
  rows.a7 = Row(7);
  rows.t9 = Row(9);
  // The acceleration rows share their count; the smallest keeps every index inside all four.
  rows.n = std::min({channels.rowCount[0], channels.rowCount[6], channels.rowCount[7], channels.rowCount[9]});
  rows.dt = dt;
  rows.load2 = Row(2);
  rows.load3 = Row(3);
  rows.loadCount = std::min({channels.rowCount[1], channels.rowCount[2], channels.rowCount[3]});
  rows.dtLoad = channels.rowInterval[1];
  rows.tilt17 = Row(17);
  rows.tiltCount = channels.rowCount[17];
  rows.dtTilt = channels.rowInterval[17];
  rows.v12 = Row(12);
  rows.d13 = Row(13);
  rows.f10 = Row(10);
  rows.f11 = Row(11);
  return AnalyseSafetiesRun(rows, safeties, numbers.weightCar, numbers.weightCW, numbers.ratedLoad, auxValue,
                            numbers.ratedSpeed);
}

bool CNadrEval::AnalyseSafetiesRun(const SAFETIESROWS& r, NADRSAFETIESRESULT& res, NADRNUMBER massCar,
                                   NADRNUMBER /*massCW*/, NADRNUMBER ratedMass, double massAux, NADRNUMBER speedRated) {
  constexpr double g = kSafetiesG;
  res.valid = false;
  res.noSafetiesForce = false;

  // Platform level: the inclination of channel 1 in the first and the last second.
  if (r.tilt17 != nullptr && r.tiltCount > 0 && r.dtTilt != 0.0) {
    const int m = std::min(r.tiltCount, static_cast<int>(1.0 / r.dtTilt));
    double first = 0.0, last = 0.0;
    if (m > 0) {
      for (int i = 0; i < m; ++i) {
        first += r.tilt17[i];
        last += r.tilt17[r.tiltCount - m + i];
      }
      first /= m;
      last /= m;
    }
    const double angleFirst = first * 180.0 / 9.80665, angleLast = last * 180.0 / 9.80665;
    res.outOfLevel = std::tan(std::fabs(angleFirst - angleLast) * 3.1415926535 / 180.0) * 1000.0;
    // The distance between the rails is stored in mm.
    const NADRNUMBER rails = numbers.railDistance;
    res.outOfLevelAtRails = rails ? res.outOfLevel * (*rails / 1000.0) : kSafetiesNaN;
    res.levelValid = true;
  }

  const double dt = r.dt;
  if (!(dt > 0.0) || r.n <= 0 || !(r.dtLoad > 0.0) || r.loadCount <= 0) return true;
  double* a0 = r.a0;
  double* a6 = r.a6;
  double* a7 = r.a7;
  double* v = r.v12;
  // Only the first 40 s are analysed.
  const int n = std::min(r.n, static_cast<int>(40.0 / dt));
  if (n <= 1) return true;
  const auto ticks = [dt](double seconds) { return static_cast<int>(seconds / dt); };

  SafetiesIntegrate(a0, v, n, dt);

  // Rough tripping point: the braking peak, the fastest velocity before it, the velocity at
  // rest after it and the point where the car has lost half of its speed.
  int ipk = 0;
  double peak = 0.0;
  for (int i = 0; i < n; ++i)
    if (a6[i] > peak) {
      peak = a6[i];
      ipk = i;
    }
  int ivmin = 0;
  double vmin = 0.0;
  for (int i = 0; i < ipk; ++i)
    if (v[i] < vmin) {
      vmin = v[i];
      ivmin = i;
    }
  const int restFirst = ipk + ticks(3.0);
  const int restEnd = std::min(n, static_cast<int>(0.5 / dt + restFirst));
  if (restFirst >= restEnd) return true;  // the recording ends before the car has rested
  double vrest = 0.0;
  for (int i = restFirst; i < restEnd; ++i) vrest += v[i];
  vrest /= restEnd - restFirst;
  int ihalf = 0;
  for (int i = ivmin; i < ipk + ticks(1.0) && i < n; ++i)
    if (v[i] > (vrest + vmin) / 2.0) {
      ihalf = i;
      break;
    }
  int itrip0 = ihalf;
  for (int i = std::max(0, ihalf - ticks(0.2)); i < ihalf; ++i)
    if (a7[i] > 0.5) {
      itrip0 = i;
      break;
    }

  // Tripping speed and the analysis window.
  double vt = 0.0;
  int ivt = 0;
  for (int i = 0; i < itrip0; ++i)
    if (v[i] < vt) {
      vt = v[i];
      ivt = i;
    }
  const int iend = std::min(itrip0 + ticks(4.0), n);

  // The factor that brings the velocity back to 0 at iend corrects a clipped deceleration.
  double sb = 0.0, sp = 0.0, sn = 0.0;
  for (int i = 0; i < itrip0; ++i) sb += a0[i];
  for (int i = itrip0; i < iend; ++i) (a0[i] > 0.0 ? sp : sn) += a0[i];
  const double k = sp > 0.0 ? -(sb + sn) / sp : kSafetiesNaN;
  res.sensorOverflow = res.sensorOverflow && k > 1.05;
  // Without a positive sample after the trip the factor is undefined: the rows stay.
  if (std::fabs(a6[ipk]) >= 1.0 && std::isfinite(k))
    for (int i = itrip0; i < iend; ++i)
      if (a0[i] > 0.0) {
        a0[i] *= k;
        a6[i] *= k;
        a7[i] *= k;
      }
  SafetiesIntegrate(a0, v, n, dt);
  SafetiesIntegrate(v, r.d13, n, dt);
  const double* dist = r.d13;

  if (std::fabs(vt) < 0.2 || itrip0 >= iend) return true;
  const double avt = std::fabs(vt);
  const auto firstBelow = [&](int from, int to, double fraction) {
    for (int i = from; i < to; ++i)
      if (std::fabs(v[i]) < fraction * avt) return i;
    return -1;
  };
  const int i50 = firstBelow(itrip0, iend, 0.5);
  if (i50 <= 0) return true;
  const int i20 = firstBelow(i50, iend, 0.2);
  if (i20 <= 0) return true;
  int i80 = firstBelow(itrip0, i50, 0.8);
  if (i80 <= 0) i80 = 3 * i50 - 2 * i20;
  if (i80 < 0 || i80 >= i20) return true;

  // The velocity's regression line while braking from 80 % to 20 % of the tripping speed.
  const double* t = r.t9;
  const int step = std::max(1, (i20 - i80) / 20);
  double m = 0.0, sx = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0;
  for (int i = i80; i < i20; i += step) {
    const double x = t[i] - t[i80];
    m += 1.0;
    sx += x;
    sxx += x * x;
    sy += v[i];
    sxy += x * v[i];
  }
  const double D = m * sxx - sx * sx;
  if (std::fabs(D) < 1e-6) return true;
  const double b = (sxx * sy - sx * sxy) / D;
  const double c = (sy - b * m) / sx;

  // Where the line reaches 0 and the tripping speed, refined on the signals.
  int istop = SafetiesIndexOf(std::min(static_cast<double>(n), (t[i80] - b / c) / dt), n);
  int itrip = SafetiesIndexOf((t[i80] + (vt - b) / c) / dt, n - 1);
  if (istop < 0 || itrip < 0) return true;
  for (int i = itrip; i < i80; ++i)
    if (std::fabs(a6[i]) > 1.0) {
      itrip = i;
      break;
    }
  double slowest = 999.9;
  int islowest = 0;
  for (int i = i80; i < istop; ++i) {
    if (std::fabs(v[i]) < slowest) {
      slowest = std::fabs(v[i]);
      islowest = i;
    }
    if (i > i80 && ((v[i] < 0.0 && v[i - 1] > 0.0) || (v[i] > 0.0 && v[i - 1] < 0.0))) break;
  }
  if (islowest != 0) istop = islowest;
  if (itrip > n - 1 || istop > n - 1) return true;
  for (int i = ivt; i < itrip; ++i)
    if (a7[i] > 1.0) {
      itrip = i;
      break;
    }

  // Decelerations: samples beyond a share of the peak in the run's direction.
  const bool down = vt < 0.0;
  const auto beyond = [down](double x, double thr) { return down ? x > thr : x < -thr; };
  int ipk2 = 0;
  double extreme = 0.0;
  for (int i = itrip; i < istop; ++i)
    if (down ? a6[i] > extreme : a6[i] < extreme) {
      extreme = a6[i];
      ipk2 = i;
    }
  const int iLastThird = static_cast<int>(2 * (istop - itrip) / 3.0 + itrip);
  double endPeak = 0.0;
  for (int i = iLastThird; i < istop; ++i) endPeak = down ? std::max(endPeak, a6[i]) : std::min(endPeak, a6[i]);
  const auto meanBeyondPeak = [&](const double* x, float& f) {
    double mean = kSafetiesNaN;
    int count = 0;
    f = 0.8f;
    do {
      const double thr = std::fabs(f * a6[ipk2]);
      mean = SafetiesMeanOf(x, itrip, istop, [&](double s) { return beyond(s, thr); }, &count);
      f = static_cast<float>(f - 0.01);
    } while (istop - itrip > 6 * count && f > 0.4f);
    return mean;
  };
  float fA = 0.8f, fB = 0.8f;
  const double aA = meanBeyondPeak(a0, fA);
  const double aB = meanBeyondPeak(a6, fB);
  const double thrC = std::fabs(fB * endPeak);
  const double aC = SafetiesMeanOf(a6, iLastThird, istop, [&](double s) { return beyond(s, thrC); });
  const double aR = SafetiesMeanOf(a6, i80, i20, [](double) { return true; });
  int i90 = firstBelow(itrip, istop, 0.9);
  if (i90 < 0) i90 = 0;

  // Load samples belonging to acceleration samples.
  const auto loadIndex = [&](int i) { return static_cast<int>(i * dt / r.dtLoad); };
  if (loadIndex(itrip) >= r.loadCount) return false;
  // Every later load look-up stays inside the load rows, or there is no result.
  if (loadIndex(n - 1) >= r.loadCount) return false;
  const auto L3 = [&](int i) { return r.load3[loadIndex(i)]; };
  res.ropeLoadSteady = !(L3(i90) > 1.03 * L3(itrip) || L3(i80) > 1.03 * L3(itrip) || L3(i80) > 1.03 * L3(i90));

  // Stopping distances (mm) from the decelerations; negative in a downward run.
  const auto distanceOf = [vt](double a) { return -vt * vt / 2.0 / a * 1000.0; };
  const double sA = distanceOf(aA), sB = distanceOf(aB), sC = distanceOf(aC), sR = distanceOf(aR);

  const int w = ticks(0.05);
  if (w <= 0) return true;
  double loadSum = 0.0;
  for (int i = i80; i < i20; ++i) loadSum += r.load2[loadIndex(i)];
  const double loadMean = std::max(0.0, loadSum / (i20 - i80));
  res.ropeForce = loadMean * g;
  res.tripIndex = itrip;
  res.stopIndex = istop;
  res.measuredDeceleration = c;
  // The measured braking, the rope load, the level and the peak stand alone, without forces,
  // estimates or verdict.
  const auto measuredOnly = [&](bool noForce) {
    res.noSafetiesForce = noForce;
    res.meanSafetiesForce = res.maxSafetiesForce = kSafetiesNaN;
    res.estDecelRopesIntact = res.estDecelFreeFall = res.stoppingDistance = kSafetiesNaN;
    res.stoppingDistanceA17Ok = false;
    if (speedRated) SafetiesSpeedFlags(res, -v[itrip], *speedRated);
    res.valid = true;
    SafetiesEStopPeak(res, a0 + itrip, istop - itrip, dt);
    return true;
  };
  // Without the car's mass (never entered), or without the load in kg (the numbers its rows
  // were scaled with missing), the safeties forces and the estimates with rated load mean
  // nothing.
  if (!massCar || !NadrLoadInKg(*this)) return measuredOnly(false);
  const double P = *massCar;

  // Safeties force per sample and smoothed over 50 ms.
  const double M = P + massAux;
  for (int i = 0; i < n; ++i) r.f10[i] = ((a6[i] + g) * M - r.load2[loadIndex(i)] * g) / g;
  MovingSum(r.f10, r.f11, n, w);
  for (int i = 0; i < n; ++i) r.f11[i] /= w;

  double fpeak = 0.0;
  for (int i = itrip; i < istop; ++i) fpeak = std::max(fpeak, std::fabs(r.f11[i]));
  const double fMean = SafetiesMeanOf(r.f10, i80, i20, [](double) { return true; });
  res.meanSafetiesForce = fMean * g;
  res.maxSafetiesForce = fpeak * g;
  // Nor do they when the ropes held more than the car's mass, so that the safety gear took no
  // force.
  if (!(fMean * g > 0.0) || !(fpeak * g > 0.0)) return measuredOnly(true);

  // The force where it holds more than the car's mass.
  for (int i = itrip; i < istop; ++i)
    if (r.f11[i] < 0.0) r.f11[i] = 0.0;
  double fSum = 0.0, lSum = 0.0;
  int cF = 0;
  for (int i = itrip; i < istop; ++i)
    if (r.f11[i] > P) {
      fSum += r.f11[i];
      lSum += L3(i);
      ++cF;
    }
  double fHat = fMean, lHat = 0.0;
  if (cF > 0) {
    fHat = fSum / cF;
    lHat = lSum / cF;
    res.meanSafetiesForce = fHat * g;
  }
  // Estimates with rated load: none without it; with intact ropes and the stopping distance
  // none without the rated speed either.
  res.estDecelFreeFall = res.estDecelRopesIntact = res.stoppingDistance = kSafetiesNaN;
  if (ratedMass) res.estDecelFreeFall = (fHat - (P + *ratedMass)) / (P + *ratedMass) * g;
  if (ratedMass && speedRated) {
    const double Q = *ratedMass;
    const double vR = *speedRated;
    const double vG = MaxGovernorTrippingSpeed(vR);
    const double sF = (M * vR * vR / 2.0) / ((lHat + fHat - (P + Q)) * g);
    if (CheckStoppingDistanceA17(sF * 1000.0, vR)) {
      res.stoppingDistance = sF * 1000.0;
      res.estDecelRopesIntact = vG * vG / (2.0 * sF);
    } else {
      const double rho = (P + Q) / P;
      const auto candidate = [&](double vc, double d) {
        return (rho * vR * vR / 2.0) / ((1.0 - rho) * g - vc * vc / (2.0 * d));
      };
      const int imid = itrip + (istop - itrip) / 2;
      const int i23 = itrip + 2 * (istop - itrip) / 3;
      const double c2 = candidate(vt, sR / 1000.0);
      const double candidates[] = {c2,
                                   candidate(v[imid], dist[istop] - dist[imid]),
                                   candidate(v[i23], dist[istop] - dist[i23]),
                                   candidate(vt, sA / 1000.0),
                                   candidate(vt, sB / 1000.0),
                                   candidate(vt, sC / 1000.0)};
      double chosen = c2;
      for (double cand : candidates)
        if (CheckStoppingDistanceA17(cand * 1000.0, vR)) {
          chosen = cand;
          break;
        }
      res.stoppingDistance = chosen * 1000.0;
      res.estDecelRopesIntact = vR * vR / (2.0 * chosen);
    }
    // With rated load the safety gear would not stop the car (the estimated deceleration is not
    // positive): there is no stopping distance, and the distance checks fail on "not a number".
    if (!(res.stoppingDistance > 0.0)) res.stoppingDistance = kSafetiesNaN;
  }

  // Plausibility flags; set here, never cleared.
  if (istop != itrip && static_cast<double>(cF) / (istop - itrip) < 0.6) res.lowForceShare = true;
  if (speedRated) SafetiesSpeedFlags(res, -v[itrip], *speedRated);

  res.stoppingDistanceA17Ok = speedRated && CheckStoppingDistanceA17(res.stoppingDistance, *speedRated);
  res.valid = true;
  UpdateSafetiesVerdicts();
  SafetiesEStopPeak(res, a0 + itrip, istop - itrip, dt);
  return res.valid;
}
