// Motion runs and phases of the ride monitor's travel evaluation.
#include <algorithm>
#include <cmath>

#include "evaluation/PeakBounds.h"
#include "evaluation/TravelStatistics.h"
#include "rideanalyser/RideMonTravel.h"

namespace {

int RideMonTrunc(double value) { return static_cast<int>(std::trunc(value)); }

// The rising-edge test of a run start at m, for a run of peak sign `sign`: below 0.3 × peak
// and rising faster after m than before it. Needs h ≤ m < n − h.
bool RideMonRunStartsAt(const double* v, int m, int h, double peak) {
  const double sign = peak < 0.0 ? -1.0 : 1.0;
  const double here = sign * v[m];
  return here < 0.3 * sign * peak && (sign * v[m + h] - here) * 0.3 > here - sign * v[m - h];
}

// Walks m back from `from` while above `lowest` (and above h); the first m passing the test,
// or -1.
int RideMonFindRunStart(const double* v, int n, int h, int from, int lowest, double peak) {
  for (int m = std::min(from, n - 1 - h); m > std::max(lowest, h); --m)
    if (RideMonRunStartsAt(v, m, h, peak)) return m;
  return -1;
}

// Least-squares slope of z over the samples [first, first + count) against t.
bool RideMonSlopeOver(const double* z, const double* t, int first, int count, double& slope) {
  double st = 0.0, stt = 0.0, sy = 0.0, sty = 0.0;
  for (int i = first; i < first + count; ++i) {
    st += t[i];
    stt += t[i] * t[i];
    sy += z[i];
    sty += t[i] * z[i];
  }
  const double d = count * stt - st * st;
  if (std::fabs(d) < 1e-6) return false;
  slope = (count * sty - st * sy) / d;
  return true;
}

}  // namespace

int RideMonFindRuns(double* v, int n, double dt, RIDEMONTRAVELEVAL& ev) {
  if (v == nullptr || n < 3 || !(dt > 0.0)) return -1;
  const int h = RideMonTrunc(0.01 / dt);
  const int halfSecond = RideMonTrunc(0.5 / dt);
  v[n - 1] = v[n - 2] = 1.0;
  double largest = 0.3;
  for (int i = 0; i < n - 2; ++i) largest = std::max(largest, std::fabs(v[i]));
  const double f = 0.05 * largest;

  int r = 0;
  for (int k = 0; k < n; ++k) {
    if (!(std::fabs(v[k]) > f)) continue;
    // Climb to the run's peak, then find where it falls below the threshold again.
    int peak = k;
    while (peak + 1 < n && std::fabs(v[peak + 1]) > std::fabs(v[peak])) ++peak;
    ev.runPeak[r] = v[peak];
    ev.runMid[r] = peak;
    int end = peak + 1;
    while (end < n && !(std::fabs(v[end]) < f && end - k > halfSecond)) ++end;
    if (end >= n) break;
    if (++r == RIDEMON_PHASES) return -1;
    k = end + 1;  // resume two samples after the end
  }
  // The run still open at the end (or none) becomes the closing entry.
  ev.runMid[r] = n - 1;
  ev.runPeak[r] = 1.0;
  if (r == 0) return 0;

  // Valleys between the peaks.
  int valley[RIDEMON_PHASES] = {};
  for (int j = 1; j <= r; ++j) {
    int best = ev.runMid[j - 1];
    for (int i = best; i <= ev.runMid[j]; ++i)
      if (std::fabs(v[i]) < std::fabs(v[best])) best = i;
    valley[j] = best;
  }
  // Start of the first run.
  ev.runStart[0] = 0;
  ev.runValley[0] = 0.0;
  const int first = RideMonFindRunStart(v, n, h, ev.runMid[0], h, ev.runPeak[0]);
  if (first >= 0) {
    ev.runStart[0] = first - h;
    ev.runValley[0] = v[first - h];
  }
  // Starts of the later runs and of the closing entry.
  for (int j = 1; j <= r; ++j) {
    const double p = ev.runPeak[j - 1], q = ev.runPeak[j];
    int start;
    if (p == 0.0 || q == 0.0) {
      start = (valley[j] + n - 1) / 2 - h;
    } else if ((p > 0.0) == (q > 0.0)) {
      const int a = RideMonFindRunStart(v, n, h, ev.runMid[j], ev.runMid[j - 1], q);
      start = a >= 0 ? a - 2 * h : valley[j] - 2 * h;
    } else {
      const int a = RideMonFindRunStart(v, n, h, ev.runMid[j], valley[j], q);
      start = a >= 0 ? a - 2 * h : valley[j] - h;
    }
    if (start < 0 || start >= n) return -1;
    ev.runStart[j] = start;
    ev.runValley[j] = v[start];
  }
  for (int j = 1; j <= r; ++j)
    if (ev.runMid[j] < ev.runMid[j - 1] || ev.runStart[j] < ev.runStart[j - 1]) return -1;
  return r;
}

int RideMonDetectPhases(const RIDEMONSLOT& window, RIDEMONTRAVELEVAL& ev,
                        const ridemon::TRAVELDETECTPARAMS& params) {
  const int n = window.count;
  const double dt = window.samplePeriod;
  const double* v = window.speed;
  const double* z = window.z;
  const double* f1t = window.f1tZ;
  const int r = RideMonFindRuns(window.speed, n, dt, ev);
  if (r <= 0) return RIDEMON_PHASES_NO_RUN;

  // The middle of each run's constant-speed part.
  for (int i = 0; i < r; ++i) {
    const int begin = ev.runStart[i], end = ev.runStart[i + 1];
    int after = 0, before = 0;
    if (FindPeakBounds(v + begin, end - begin, after, before, 0.7) != 0) return RIDEMON_PHASES_NO_RUN;
    ev.runMid[i] = begin + (before + after) / 2;
  }

  const int d = RideMonTrunc(0.3 / dt);
  const int o = RideMonTrunc(0.5 / dt);
  const int twoSeconds = RideMonTrunc(2.0 / dt);
  for (int i = 0; i < r; ++i) {
    const int runStart = ev.runStart[i], mid = ev.runMid[i], next = ev.runStart[i + 1];
    // Acceleration and deceleration pulses of the 1 Hz acceleration.
    int a1 = 0, a2 = 0, d1 = 0, d2 = 0;
    const int accelEnd = std::min(mid + d, n);
    const int decelBegin = std::max(mid - d, 0);
    if (FindActiveRange(f1t + runStart, accelEnd - runStart, a1, a2, 0.1) != 0 ||
        FindActiveRange(f1t + decelBegin, next - decelBegin, d1, d2, 0.1) != 0)
      return RIDEMON_PHASES_NO_RUN;
    a1 += runStart;
    a2 += runStart;
    d1 += decelBegin;
    d2 += decelBegin;

    // Start check: integrate the speed at the run's middle back to its start; when it is not
    // near 0 there, keep walking back until it is or the acceleration levels out.
    double m = window.workC[mid];
    for (int j = runStart + 1; j <= mid; ++j) m -= dt * z[j];
    int start = a1;
    if (std::fabs(m) > 0.05) {
      const int lowest = runStart - o - twoSeconds <= 0 ? o : runStart - twoSeconds;
      int s = runStart;
      while (s > lowest) {
        m -= dt * z[s];
        double slope = 0.0;
        if (!RideMonSlopeOver(z, window.time, s - o, o, slope)) return RIDEMON_PHASES_NO_RUN;
        if (std::fabs(m) < 0.01 || std::fabs(slope) < 0.001) break;
        --s;
      }
      start = std::max(s - o, 1);
    }

    // The next movement of the car, or the end of the window.
    int u = n - 1;
    for (int j = next; j < n; ++j)
      if (std::fabs(f1t[j]) > 0.15) {
        u = j;
        break;
      }
    if (d2 > u) d2 = u - d;
    int* p = ev.phases[i];
    p[0] = 20;
    p[1] = start;
    p[2] = a2;
    p[3] = d1;
    p[4] = d2;
    p[5] = u;
  }
  ev.phaseCount = r - 1;
  for (int i = 1; i < r; ++i) ev.phases[i][0] = ev.phases[i - 1][4];

  // Narrow the standstills around each motion.
  const int f = RideMonTrunc(params.phaseMargin / dt + 0.5);
  for (int i = 0; i < r; ++i) {
    int* p = ev.phases[i];
    int g = p[1] - p[0];
    int margin = g < 2 * f ? g / 3 : f;
    p[0] += margin;
    p[1] -= margin;
    if (p[1] < 0) return RIDEMON_PHASES_BEFORE_WINDOW;
    if (p[0] >= n) return RIDEMON_PHASES_AFTER_WINDOW;
    g = p[5] - p[4];
    margin = g < 2 * f ? g / 3 : f;
    p[4] += margin;
    p[5] -= margin;
    if (p[5] < 0) return RIDEMON_PHASES_BEFORE_WINDOW;
    if (p[4] >= n) return RIDEMON_PHASES_AFTER_WINDOW;
  }

  // End check: walk back from the next motion (or the window end) over the settled
  // acceleration; where its integral leaves 0.03 m/s the motion really ends.
  const int second = std::max(RideMonTrunc(1.0 / dt), 1);
  for (int i = 0; i < r; ++i) {
    int* p = ev.phases[i];
    const int x = i + 1 < r ? ev.phases[i + 1][1] : n - 1;
    double level = 0.0;
    for (int j = std::max(x - second + 1, 0); j <= x; ++j) level += z[j];
    level /= second;
    double sum = 0.0;
    for (int q = x; q > p[4]; --q) {
      sum += z[q] - level;
      if (std::fabs(sum * dt) > 0.03) {
        p[4] = std::min(q + RideMonTrunc(0.2 / dt), n - 1);
        break;
      }
    }
  }
  // Every boundary must lie in the window.
  for (int i = 0; i < r; ++i)
    for (int b = 0; b < 6; ++b) {
      if (ev.phases[i][b] < 0) return RIDEMON_PHASES_BEFORE_WINDOW;
      if (ev.phases[i][b] >= n) return RIDEMON_PHASES_AFTER_WINDOW;
    }
  return 0;
}
