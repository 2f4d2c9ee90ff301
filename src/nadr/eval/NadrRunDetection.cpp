/*
 * Cuts a brake test recording into runs and fixes the six sample indices that describe each one.
 * SegmentRuns drives the work: FindRuns places rough starts and peaks on the smoothed velocity,
 * level bounds of the smoothed acceleration then give the phases, and passes over the recorded
 * acceleration settle where motion begins and ends. The passes share the record and start arrays
 * and change them in place, so their order matters. Entry r, one past the last run, marks the end
 * of the row, which is why at most 9 runs fit the 10 entries.
 */
#include "nadr/eval/NadrRunDetection.h"

#include <algorithm>
#include <cmath>

#include "evaluation/PeakBounds.h"
#include "nadr/eval/NadrBrakeKernels.h"

namespace {

constexpr int kRunDetectionReach = 50;  // samples looked at either side of a start candidate
constexpr int kRunDetectionMaxRuns = kNadrMaxRuns - 1;

// A start candidate m of a run of peak sign `positive`: below 0.3 × peak and the velocity
// rising (falling) clearly faster after m than before it. Candidates whose look either side
// would leave the row, or whose start (m - minFirst) would lie before it, are no candidates.
bool RunDetectionIsStart(const double* v, int n, int m, double peak, bool positive, int minFirst) {
  if (m - minFirst < 0 || m + kRunDetectionReach >= n) return false;
  const double before = v[m - kRunDetectionReach];
  const double after = v[m + kRunDetectionReach];
  // With a peak of 2.0, 0 before, 0.1 at m and 0.9 after, 0.1 is below 0.6 and 0.8 × 0.3 = 0.24
  // exceeds 0.1, so m qualifies. Under steady acceleration both differences are equal and m fails.
  if (positive) return v[m] < 0.3 * peak && (after - v[m]) * 0.3 > v[m] - before;
  return v[m] > 0.3 * peak && (v[m] - after) * 0.3 > before - v[m];
}

}  // namespace

int FindRuns(double* v, int n, int* runStart, int* runCentre, double* startSpeed, double* runPeak, int* runCount) {
  *runCount = 0;
  if (n < 3) return -1;
  v[n - 1] = v[n - 2] = 1.0;
  double peak = 0.5;
  // The last two samples are left out because they now hold the marker, not a velocity.
  for (int k = 0; k <= n - 3; ++k) peak = std::max(peak, std::fabs(v[k]));
  const double threshold = 0.2 * peak;

  int r = 0;
  int k = 0;
  while (k < n) {
    if (std::fabs(v[k]) <= threshold) {
      ++k;
      continue;
    }
    int best = k;
    int j = k;
    while (j < n && std::fabs(v[j]) >= threshold) {
      if (std::fabs(v[j]) > std::fabs(v[best])) best = j;
      ++j;
    }
    if (j >= n) break;  // never falls below again: no run
    if (r < kRunDetectionMaxRuns) {
      runPeak[r] = v[best];
      runCentre[r] = best;
      ++r;
    }
    k = j + 2;
  }
  runCentre[r] = n - 1;
  runPeak[r] = 1.0;

  // Quiet points: the calmest sample between neighbouring run centres.
  runStart[0] = 0;
  startSpeed[0] = 0.0;
  for (int j = 1; j <= r; ++j) {
    int quiet = runCentre[j - 1];
    for (int m = runCentre[j - 1]; m < runCentre[j]; ++m)
      if (std::fabs(v[m]) < std::fabs(v[quiet])) quiet = m;
    runStart[j] = quiet;
    startSpeed[j] = v[quiet];
  }
  *runCount = r;
  // A zero peak makes a * b zero in the last pass of the loop over later runs, which sends the end
  // entry to the midpoint branch. The 1.0 is put back afterwards.
  runPeak[r] = 0.0;

  if (r > 0) {
    const double p = runPeak[0];
    // Walking back from the centre finds the candidate nearest the peak first. Without one the
    // start stays at sample 0 with speed 0.
    for (int m = runCentre[0]; m > kRunDetectionReach; --m) {
      if (RunDetectionIsStart(v, n, m, p, p > 0.0, kRunDetectionReach)) {
        runStart[0] = m - kRunDetectionReach;
        startSpeed[0] = v[m - kRunDetectionReach];
        break;
      }
    }
  }

  // Later runs' starts lie 100 samples before the sample found.
  const int reachBoth = 2 * kRunDetectionReach;
  for (int l = 0; l < r; ++l) {
    const int j = l + 1;
    const int q = runStart[j];
    const double a = runPeak[l];
    const double b = runPeak[j];
    int o = 0;
    if (a * b > 0.0) {
      o = q - kRunDetectionReach;
      for (int m = runCentre[j]; m > runCentre[l]; --m)
        if (RunDetectionIsStart(v, n, m, b, b > 0.0, reachBoth)) {
          o = m - kRunDetectionReach;
          break;
        }
    } else if (a * b < 0.0) {
      // With a reversal of direction the search ends at the quiet point q, since samples before it
      // still belong to the previous run. Runs in the same direction are searched back to the
      // previous centre.
      o = q;
      for (int m = runCentre[j]; m > q; --m)
        if (RunDetectionIsStart(v, n, m, b, b > 0.0, reachBoth)) {
          o = m - kRunDetectionReach;
          break;
        }
    } else {
      o = (q + n - 1) / 2;
    }
    if (o - kRunDetectionReach < 0) return -1;
    runStart[j] = o - kRunDetectionReach;
    startSpeed[j] = v[o - kRunDetectionReach];
  }

  runPeak[r] = 1.0;
  for (int l = 1; l <= r; ++l)
    if (runCentre[l] < runCentre[l - 1] || runStart[l] < runStart[l - 1]) return -1;
  return 0;
}

int FindLevelBounds(double* row, int length, int* first, int* last, double fraction) {
  *first = *last = length - 1;
  if (length <= 0) return 0;
  double sum = 0.0;
  for (int k = 0; k < length; ++k)
    if (std::fabs(row[k]) > 0.1) sum += row[k];
  const bool negated = sum < 0.0;
  if (negated)
    for (int k = 0; k < length; ++k) row[k] = -row[k];
  // Starting at 0 and comparing strictly means that an all-zero row has no sample above the level.
  // The bounds are the outermost hits, so dips between them do not matter.
  double largest = 0.0;
  for (int k = 0; k < length; ++k) largest = std::max(largest, row[k]);
  const double level = fraction * largest;
  int firstFound = -1;
  int lastFound = -1;
  for (int k = 0; k < length; ++k)
    if (row[k] > level) {
      if (firstFound < 0) firstFound = k;
      lastFound = k;
    }
  if (firstFound >= 0) {
    *first = firstFound;
    *last = lastFound;
  }
  if (negated)
    for (int k = 0; k < length; ++k) row[k] = -row[k];
  return 0;
}

namespace {

bool SegmentRunsLengthOk(int length, int n) { return length >= 0 && length <= n; }

// The sample the car starts to move before run start S, searched backward from S: where the
// velocity integrated back reaches rest or the acceleration stops changing.
int SegmentRunsMotionStart(const double* t, const double* a0, double w, int start, double dt) {
  const int half = NadrSamplesIn(0.5, dt);
  const int two = NadrSamplesIn(2.0, dt);
  // The search goes back 2 s at most, and near the beginning of the row it stops while half a
  // second is left, so that the fit window stays inside the row.
  const int limit = start - half - two > 0 ? start - two : half;
  int k = start;
  double slope = 0.0;
  while (k > limit) {
    w -= dt * a0[k];
    if (std::fabs(w) < 0.01) break;
    double fitted = 0.0, intercept = 0.0;
    // A failed fit keeps the last slope. Before any successful fit that slope is 0, which ends the
    // search.
    if (NadrLineFit(a0 + k - half, t + k - half, half, fitted, intercept)) slope = fitted;
    if (std::fabs(slope) < 0.001) break;
    --k;
  }
  return std::max(k - half, 1);
}

}  // namespace

int SegmentRuns(const double* t, const double* a0, double* a7, const double* u, double* v, int* lastRun,
                NADRRUNRECORDS& records, int n, NADRBRAKERESULT& result, double dt) {
  int* start = result.runStart.data();
  int* centre = result.runCentre.data();
  int r = 0;
  // FindRuns also returns 0 when it finds no run, so r needs its own test.
  if (FindRuns(v, n, start, centre, result.startSpeed.data(), result.runPeak.data(), &r) != 0 || r < 1) return -1;

  const int back = NadrSamplesIn(0.2, dt);
  for (int j = 0; j < r; ++j) {
    const int s = start[j];
    // start[j + 1] is still the unshifted start here, because the loop moves each start only after
    // using it.
    const int length = start[j + 1] - s - back;
    if (!SegmentRunsLengthOk(length, n) || s - back < 0) return -1;
    int after = 0, before = 0;
    if (FindPeakBounds(v + s, length, after, before, 0.7) != 0) return -1;
    centre[j] = (s + after + s + before) / 2;
    start[j] = s - back;
  }

  const int h15 = NadrSamplesIn(1.5, dt);
  for (int j = 0; j < r; ++j) {
    const int s = start[j];
    const int c = centre[j];
    const int next = start[j + 1];
    if (!SegmentRunsLengthOk(next - c - h15, n) || !SegmentRunsLengthOk(c + h15 - s, n) || c - h15 < 0 ||
        next - c - h15 <= 0 || next > n)
      return -1;
    int first = 0, last = 0;
    FindLevelBounds(a7 + s, c + h15 - s, &first, &last, 0.5);
    const int accelFirst = first + s;
    const int accelLast = last + s;
    FindLevelBounds(a7 + c - h15, next - c - h15, &first, &last, 0.5);
    const int decelFirst = first + c;
    int decelLast = last + c;

    double w = u[c];
    // Taking the acceleration from s + 1 to c off the speed at c leaves the speed at s. If that is
    // nearly zero the car was at rest there and the acceleration's level bound serves; otherwise
    // it was already moving and the start is sought before s.
    for (int k = s + 1; k <= c; ++k) w -= dt * a0[k];
    const int motionStart = std::fabs(w) <= 0.05 ? accelFirst : SegmentRunsMotionStart(t, a0, w, s, dt);

    int nextMove = n - 1;
    for (int k = next; k < n; ++k)
      if (std::fabs(a7[k]) > 0.15) {
        nextMove = k;
        break;
      }
    if (decelLast > nextMove) decelLast = nextMove - h15;
    records[j] = {20, motionStart, accelLast, decelFirst, decelLast, nextMove};
  }
  // Only the first run keeps the fixed 20. The copy must come before the shrinking, which moves
  // the two windows separately.
  for (int j = 0; j < r; ++j) records[j + 1][0] = records[j][4];

  // Quiet windows shrunk by a second at either end, by a third when shorter than 2 s.
  const int second = NadrSamplesIn(1.0, dt);
  auto shrink = [second](int& from, int& to) {
    // With second = 100, a window from 0 to 600 becomes 100 to 500, and one from 0 to 150 becomes
    // 50 to 100; a full second off the short one would make its ends cross.
    const int h = to - from < 2 * second ? (to - from) / 3 : second;
    from += h;
    to -= h;
  };
  for (int j = 0; j < r; ++j) {
    shrink(records[j][0], records[j][1]);
    shrink(records[j][4], records[j][5]);
  }

  // End of movement: walking back from the next run's quiet window, where the acceleration
  // integrated against its resting mean first gathers 0.03 m/s.
  for (int f = 0; f < r; ++f) {
    const int h = f + 1 < r ? records[f + 1][1] : n - 1;
    if (h - second + 1 < 0 || h >= n) return -1;
    double mean = 0.0;
    for (int k = h - second + 1; k <= h; ++k) mean += a0[k];
    // Without subtracting the resting mean, a constant sensor offset would add up to 0.03 m/s by
    // itself.
    mean /= second;
    double gathered = 0.0;
    for (int k = h; k > records[f][4]; --k) {
      gathered += a0[k] - mean;
      if (std::fabs(gathered * dt) > 0.03) {
        // The stop is set 0.2 s after the sample found. If the limit is not reached, i4 keeps its
        // earlier value.
        records[f][4] = std::min(k + back, n);
        break;
      }
    }
  }

  const int cap = static_cast<int>(8.0 / dt);
  for (int j = 0; j < r; ++j) {
    NADRRUNRECORD& rec = records[j];
    if (rec[4] > rec[3] + cap) rec[4] = rec[3] + cap;
    if (j + 1 < r) {
      // The gap between two runs is split at its middle: with dt 0.01, i4 = 1000 and the next i1 =
      // 1400, c is 1200, i5 becomes 1150 and the next i0 1200.
      const int c = (rec[4] + records[j + 1][1]) / 2;
      rec[5] = static_cast<int>(c - 0.5 / dt);
      records[j + 1][0] = static_cast<int>(rec[5] + 0.5 / dt);
    } else {
      rec[5] = std::min(static_cast<int>(rec[4] + 0.5 / dt), n);
    }
  }
  *lastRun = r - 1;
  return 0;
}
