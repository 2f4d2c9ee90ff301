#include "evaluation/RemezDesign.h"

#include <charconv>
#include <cmath>
#include <new>
#include <numbers>
#include <optional>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Reads the blank-separated fields of the parameter line one after the other (C locale).
class CFieldReader {
public:
  explicit CFieldReader(std::string_view line) : m_line(line) {}

  std::optional<double> Double() {
    const char* p = SkipBlanks();
    double value = 0.0;
    const auto [end, ec] = std::from_chars(p, m_line.data() + m_line.size(), value);
    return Finish(p, end, ec == std::errc(), value);
  }

  std::optional<int> Int() {
    const char* p = SkipBlanks();
    int value = 0;
    const auto [end, ec] = std::from_chars(p, m_line.data() + m_line.size(), value);
    return Finish(p, end, ec == std::errc(), value);
  }

private:
  const char* SkipBlanks() {
    while (m_pos < m_line.size() && (m_line[m_pos] == ' ' || m_line[m_pos] == '\t')) ++m_pos;
    return m_line.data() + m_pos;
  }

  // Moves past the whole field, also when only its start was a number.
  template <typename T>
  std::optional<T> Finish(const char* start, const char* end, bool ok, T value) {
    (void)end;
    while (m_pos < m_line.size() && m_line[m_pos] != ' ' && m_line[m_pos] != '\t') ++m_pos;
    if (!ok || start == m_line.data() + m_line.size()) return std::nullopt;
    return value;
  }

  std::string_view m_line;
  size_t m_pos = 0;
};

struct DESIGNSPEC {
  int taps = 0;
  int type = 0;      // 1 bands, 2 differentiator, 3 Hilbert transformer
  int bands = 0;
  int density = 16;
  std::vector<double> edges;     // normalised, 2 x bands
  std::vector<double> desired;   // per band
  std::vector<double> weights;   // per band
};

// Desired response and weight of band `band` at normalised frequency f; a differentiator's
// desired value is a slope and its weight falls with frequency in the bands that want a slope.
double DesiredAt(const DESIGNSPEC& spec, int band, double f) {
  return spec.type == 2 ? spec.desired[band] * f : spec.desired[band];
}
double WeightAt(const DESIGNSPEC& spec, int band, double f) {
  if (spec.type == 2 && spec.desired[band] >= 0.0001) return spec.weights[band] / f;
  return spec.weights[band];
}

int ParseLine(std::string_view line, DESIGNSPEC& spec) {
  CFieldReader reader(line);
  const auto fs = reader.Double();
  if (!fs || !std::isfinite(*fs) || *fs < 0.0) return REMEZ_BAD_PARAMETER;
  const double rate = *fs == 0.0 ? 1.0 : *fs;

  const auto taps = reader.Int();
  if (!taps || *taps < 2) return REMEZ_BAD_PARAMETER;
  if (*taps > REMEZ_MAX_TAPS) return REMEZ_TOO_LARGE;
  const auto type = reader.Int();
  if (!type || *type < 1 || *type > 3) return REMEZ_BAD_PARAMETER;
  const auto bands = reader.Int();
  if (!bands || *bands < 1 || *bands > REMEZ_MAX_BANDS) return REMEZ_BAD_PARAMETER;
  const auto density = reader.Int();
  spec.density = density ? *density : 16;
  if (spec.density <= 0) return REMEZ_BAD_PARAMETER;
  spec.taps = *taps;
  spec.type = *type;
  spec.bands = *bands;

  double previous = 0.0;
  for (int i = 0; i < 2 * spec.bands; ++i) {
    const auto edge = reader.Double();
    if (!edge) return REMEZ_BAD_PARAMETER;
    double f = *edge / rate;
    // Half a rate that is no whole number, printed with six decimals, may come out a hair
    // above half the printed rate: an edge within a relative 1e-6 of it is half the rate.
    if (f > 0.5 && f <= 0.5 * (1.0 + 1e-6)) f = 0.5;
    if (!(f >= previous && f <= 0.5)) return REMEZ_BAD_PARAMETER;
    spec.edges.push_back(f);
    previous = f;
  }
  for (int i = 0; i < spec.bands; ++i) {
    const auto value = reader.Double();
    if (!value || !std::isfinite(*value)) return REMEZ_BAD_PARAMETER;
    spec.desired.push_back(*value);
  }
  for (int i = 0; i < spec.bands; ++i) {
    const auto value = reader.Double();
    if (!value || !std::isfinite(*value) || *value <= 0.0) return REMEZ_BAD_PARAMETER;
    spec.weights.push_back(*value);
  }
  return REMEZ_OK;
}

// The dense grid: `density` points per cosine function spread over the bands; each band's
// last point is moved onto its upper edge. Antisymmetric filters vanish at 0 and, with an odd
// tap count or a symmetric filter with an even tap count, at 0.5; those points are left out.
int BuildGrid(const DESIGNSPEC& spec, bool negative, bool odd, REMEZSTATE& state) {
  const double step = 0.5 / (static_cast<double>(spec.density) * state.functions);
  state.grid.assign(1, 0.0);
  state.desired.assign(1, 0.0);
  state.weight.assign(1, 0.0);
  double f = spec.edges[0];
  if (negative && f < step) f = step;
  for (int band = 0; band < spec.bands; ++band) {
    const double upper = spec.edges[2 * band + 1];
    if (band > 0) f = spec.edges[2 * band];
    for (;;) {
      if (static_cast<int>(state.grid.size()) > REMEZ_MAX_GRID) return REMEZ_TOO_LARGE;
      state.grid.push_back(f);
      state.desired.push_back(DesiredAt(spec, band, f));
      state.weight.push_back(WeightAt(spec, band, f));
      f += step;
      if (f > upper) break;
    }
    state.grid.back() = upper;
    state.desired.back() = DesiredAt(spec, band, upper);
    state.weight.back() = WeightAt(spec, band, upper);
  }
  state.gridPoints = static_cast<int>(state.grid.size()) - 1;
  if (negative == odd && state.grid[state.gridPoints] > 0.5 - step) --state.gridPoints;
  return REMEZ_OK;
}

// The cosine series coefficients alpha_0 .. alpha_(n-1) of the optimal approximation P(cos ω):
// P is sampled at n equally spaced frequencies of [0, 0.5] and transformed back by the inverse
// DFT of length 2n-1. When the bands do not reach 0 and 0.5, P is sampled through the linear
// map t = aa x + bb of the grid's abscissae onto [-1, 1] (sampling outside the grid would
// extrapolate the interpolation) and the series in t is turned back into a series in x.
std::vector<double> CosineCoefficients(const REMEZSTATE& state, const DESIGNSPEC& spec) {
  const int n = state.functions;
  const double fsh = 1.0e-6;
  const double cn = 2.0 * n - 1.0;
  const double delf = 1.0 / cn;
  const bool whole = (spec.edges.front() == 0.0 && spec.edges.back() == 0.5) || n <= 3;
  double aa = 0.0, bb = 0.0;
  if (!whole) {
    const double x1 = std::cos(kTwoPi * state.grid[1]);
    const double xn = std::cos(kTwoPi * state.grid[state.gridPoints]);
    aa = 2.0 / (x1 - xn);
    bb = -(x1 + xn) / (x1 - xn);
  }

  // Samples of P; at an extremal abscissa the approximation's known value is taken.
  std::vector<double> x = state.x;
  x.resize(n + 3);
  x[n + 2] = -2.0;
  std::vector<double> a(n + 1);
  int l = 1;
  for (int j = 1; j <= n; ++j) {
    double xt = std::cos(kTwoPi * (j - 1) * delf);
    if (!whole) xt = (xt - bb) / aa;
    for (;;) {
      const double xe = x[l];
      if (xt > xe) {
        a[j] = xt - xe < fsh ? state.y[l] : RemezEvaluate(state, xt);
        break;
      }
      if (xe - xt < fsh) {
        a[j] = state.y[l];
        break;
      }
      ++l;
    }
    if (l > 1) --l;
  }

  std::vector<double> alpha(n, 0.0);
  for (int j = 1; j <= n; ++j) {
    double sum = 0.0;
    for (int k = 1; k <= n - 1; ++k) sum += a[k + 1] * std::cos(kTwoPi * (j - 1) * k * delf);
    alpha[j - 1] = 2.0 * sum + a[1];
  }
  alpha[0] /= cn;
  for (int j = 1; j < n; ++j) alpha[j] = 2.0 * alpha[j] / cn;
  if (whole) return alpha;

  // Q(t) = sum alpha_k T_k(t) with t = aa x + bb, by Clenshaw's recurrence with Chebyshev
  // series in x as its values: b_k = alpha_k + 2 t b_(k+1) - b_(k+2), Q = alpha_0 + t b_1 - b_2.
  auto timesT = [&](const std::vector<double>& c, double factor) {
    // factor · (aa x + bb) · c, where x T_0 = T_1 and x T_k = (T_(k+1) + T_(k-1)) / 2.
    std::vector<double> r(n, 0.0);
    for (int k = 0; k < n; ++k) {
      if (c[k] == 0.0) continue;
      r[k] += factor * bb * c[k];
      if (k == 0) {
        if (n > 1) r[1] += factor * aa * c[0];
      } else {
        if (k + 1 < n) r[k + 1] += factor * aa * c[k] / 2.0;
        r[k - 1] += factor * aa * c[k] / 2.0;
      }
    }
    return r;
  };
  std::vector<double> b1(n, 0.0), b2(n, 0.0);
  for (int k = n - 1; k >= 1; --k) {
    std::vector<double> b = timesT(b1, 2.0);
    b[0] += alpha[k];
    for (int i = 0; i < n; ++i) b[i] -= b2[i];
    b2 = std::move(b1);
    b1 = std::move(b);
  }
  std::vector<double> p = timesT(b1, 1.0);
  p[0] += alpha[0];
  for (int i = 0; i < n; ++i) p[i] -= b2[i];
  return p;
}

}  // namespace

double RemezEvaluate(const REMEZSTATE& state, double xf) {
  // Barycentric interpolation through the functions + 1 extremal points.
  double numerator = 0.0, denominator = 0.0;
  for (int j = 1; j <= state.functions + 1; ++j) {
    const double c = state.ad[j] / (xf - state.x[j]);
    denominator += c;
    numerator += c * state.y[j];
  }
  return numerator / denominator;
}

void RemezExchange(REMEZSTATE& s) {
  const int nfcns = s.functions;
  const int nz = nfcns + 1;
  const int nzz = nfcns + 2;
  s.x.assign(nzz + 1, 0.0);
  s.y.assign(nzz + 1, 0.0);
  s.ad.assign(nzz + 1, 0.0);
  std::vector<int>& iext = s.extremal;

  auto weightedError = [&](int l) {
    return (RemezEvaluate(s, std::cos(kTwoPi * s.grid[l])) - s.desired[l]) * s.weight[l];
  };
  // From l, moves on while the signed error keeps growing; returns the first index past the
  // maximum (or the limit).
  // Walks from l in steps of `step` (+1 or -1) while the signed error keeps growing above
  // comp; returns the first index past the maximum, or the first one not before `limit`.
  auto climb = [&](int l, int limit, int step, int sign, double& comp) {
    for (;;) {
      l += step;
      if (step > 0 ? l >= limit : l <= limit) return l;
      const double e = sign * weightedError(l);
      if (e - comp <= 0.0) return l;
      comp = e;
    }
  };
  // The first index from l on (in steps of `step`, before `limit`) whose signed error exceeds
  // comp, or 0 when there is none.
  auto firstAbove = [&](int l, int limit, int step, int sign, double comp) {
    for (; step > 0 ? l < limit : l > limit; l += step)
      if (sign * weightedError(l) - comp > 0.0) return l;
    return 0;
  };
  // The local maximum of the signed error reached from l, which exceeds comp: returns the
  // index of the maximum and sets comp to its value.
  auto peakFrom = [&](int l, int limit, int step, int sign, double& comp) {
    comp = sign * weightedError(l);
    return climb(l, limit, step, sign, comp) - step;
  };

  double previousDeviation = -1.0;
  s.iterations = 0;
  for (;;) {
    iext[nzz] = s.gridPoints + 1;
    if (++s.iterations > REMEZ_MAX_ITERATIONS) {
      s.iterations = REMEZ_MAX_ITERATIONS;
      return;
    }
    for (int j = 1; j <= nz; ++j) s.x[j] = std::cos(kTwoPi * s.grid[iext[j]]);

    // Barycentric weights ad_k = 1 / prod_(j != k) 2 (x_k - x_j); the product is formed in
    // interleaved order so that it neither overflows nor underflows for long filters.
    const int jet = (nfcns - 1) / 15 + 1;
    for (int k = 1; k <= nz; ++k) {
      double d = 1.0;
      for (int l = 1; l <= jet; ++l)
        for (int j = l; j <= nz; j += jet)
          if (j != k) d = 2.0 * d * (s.x[k] - s.x[j]);
      s.ad[k] = 1.0 / d;
    }

    // The deviation for which an alternating error of that size fits the extremal set.
    double dnum = 0.0, dden = 0.0;
    int k = 1;
    for (int j = 1; j <= nz; ++j) {
      const int l = iext[j];
      dnum += s.ad[j] * s.desired[l];
      dden += k * s.ad[j] / s.weight[l];
      k = -k;
    }
    double dev = dnum / dden;
    const int nu = dev > 0.0 ? -1 : 1;
    dev = -nu * dev;
    k = nu;
    for (int j = 1; j <= nz; ++j) {
      const int l = iext[j];
      s.y[j] = s.desired[l] + k * dev / s.weight[l];
      k = -k;
    }
    s.deviation = dev;
    // The deviation grows from iteration to iteration; when it does not, rounding has taken
    // over and the current approximation is the best one at hand.
    if (!(dev > previousDeviation)) return;
    previousDeviation = dev;

    // Search for the extremal frequencies of the new error function near the old ones.
    int jchnge = 0;
    int k1 = iext[1];
    int knz = iext[nz];
    int klow = 0;
    int nut = -nu;
    double comp = 0.0, y1 = 0.0;
    for (int j = 1; j <= nz; ++j) {
      const int kup = iext[j + 1];
      nut = -nut;
      if (j == 2) y1 = comp;
      comp = dev;
      // Upwards from the old extremal frequency first.
      int l = iext[j] + 1;
      if (l < kup && nut * weightedError(l) - comp > 0.0) {
        iext[j] = klow = peakFrom(l, kup, 1, nut, comp);
        ++jchnge;
        continue;
      }
      // Downwards: all the way while nothing has changed yet, else only the next point.
      l = iext[j] - 1;
      bool giveUp = false;
      for (; l > klow; --l) {
        if (nut * weightedError(l) - comp > 0.0) break;
        if (jchnge > 0) {
          giveUp = true;
          break;
        }
      }
      if (!giveUp && l > klow) {
        const int peak = peakFrom(l, klow, -1, nut, comp);
        klow = iext[j];
        iext[j] = peak;
        ++jchnge;
        continue;
      }
      if (!giveUp && jchnge > 0) {
        // Nothing below, and the slot was already passed: it counts as a change.
        klow = iext[j];
        ++jchnge;
        continue;
      }
      // Upwards beyond the neighbour already looked at.
      if (!giveUp) {
        if (const int above = firstAbove(iext[j] + 2, kup, 1, nut, comp); above != 0) {
          iext[j] = klow = peakFrom(above, kup, 1, nut, comp);
          ++jchnge;
          continue;
        }
      }
      klow = iext[j];
    }
    const double ynz = comp;

    // An extremum below the first or above the last extremal frequency that is larger than
    // the one it would replace enters the set at that end; the other end is dropped.
    if (k1 > iext[1]) k1 = iext[1];
    if (knz < iext[nz]) knz = iext[nz];
    const int nut1 = nut;
    comp = ynz * 1.00001;
    const int low = firstAbove(1, k1, 1, -nu, comp);
    if (low != 0) {
      k1 = peakFrom(low, k1, 1, -nu, comp);
      ++jchnge;
      if (comp > y1) y1 = comp;
    }
    comp = y1 * 1.00001;
    if (const int high = firstAbove(s.gridPoints, knz, -1, -nut1, comp); high != 0) {
      const int kn = peakFrom(high, knz, -1, -nut1, comp);
      for (int j = 1; j <= nfcns; ++j) iext[j] = iext[j + 1];
      iext[nz] = kn;
      continue;
    }
    if (low != 0) {
      for (int j = 1; j <= nfcns; ++j) iext[nzz - j] = iext[nz - j];
      iext[1] = k1;
      continue;
    }
    if (jchnge == 0) return;
  }
}

int RemezDesign(std::string_view line, int& taps, double* coefficients) {
  try {
    DESIGNSPEC spec;
    if (const int rc = ParseLine(line, spec); rc != REMEZ_OK) return rc;
    if (spec.taps > taps) return REMEZ_TOO_LARGE;
    if (coefficients == nullptr) return REMEZ_BAD_PARAMETER;

    // The four cases of linear phase: symmetric (type 1) or antisymmetric (types 2, 3)
    // impulse response, odd or even length. The response is a fixed factor times a cosine
    // polynomial of `functions` terms.
    const bool negative = spec.type != 1;
    const bool odd = spec.taps % 2 == 1;
    REMEZSTATE state;
    state.functions = spec.taps / 2;
    if (odd && !negative) ++state.functions;
    if (state.functions < 1) return REMEZ_BAD_PARAMETER;
    if (const int rc = BuildGrid(spec, negative, odd, state); rc != REMEZ_OK) return rc;
    const int nfcns = state.functions;
    if (state.gridPoints < nfcns + 1) return REMEZ_BAD_PARAMETER;

    // Divide the fixed factor out of the desired response and into the weight.
    for (int j = 1; j <= state.gridPoints; ++j) {
      double factor = 1.0;
      if (!negative && !odd) factor = std::cos(std::numbers::pi * state.grid[j]);
      if (negative && odd) factor = std::sin(kTwoPi * state.grid[j]);
      if (negative && !odd) factor = std::sin(std::numbers::pi * state.grid[j]);
      state.desired[j] /= factor;
      state.weight[j] *= factor;
    }

    // Initial guess: extremal frequencies equally spaced over the grid.
    state.extremal.assign(nfcns + 3, 0);
    const double spacing = static_cast<double>(state.gridPoints - 1) / nfcns;
    for (int j = 1; j <= nfcns; ++j) state.extremal[j] = static_cast<int>((j - 1) * spacing) + 1;
    state.extremal[nfcns + 1] = state.gridPoints;

    RemezExchange(state);
    const std::vector<double> alpha = CosineCoefficients(state, spec);
    auto al = [&](int k) { return k >= 0 && k < nfcns ? alpha[k] : 0.0; };  // alpha_k, 0 outside

    // Impulse response h[0 .. functions-1] from the cosine series; the rest mirrors it.
    std::vector<double> h(nfcns + 1, 0.0);
    if (!negative && odd) {
      for (int j = 0; j < nfcns - 1; ++j) h[j] = 0.5 * al(nfcns - 1 - j);
      h[nfcns - 1] = al(0);
    } else if (!negative) {
      for (int j = 0; j < nfcns - 1; ++j) h[j] = 0.25 * (al(nfcns - 1 - j) + al(nfcns - j));
      h[nfcns - 1] = 0.5 * al(0) + 0.25 * al(1);
    } else if (odd) {
      for (int j = 0; j < nfcns - 1; ++j) h[j] = 0.25 * (al(nfcns - 1 - j) - al(nfcns + 1 - j));
      h[nfcns - 1] = 0.5 * al(0) - 0.25 * al(2);
      h[nfcns] = 0.0;
    } else {
      for (int j = 0; j < nfcns - 1; ++j) h[j] = 0.25 * (al(nfcns - 1 - j) - al(nfcns - j));
      h[nfcns - 1] = 0.5 * al(0) - 0.25 * al(1);
    }
    for (int i = 0; i < spec.taps; ++i) {
      const int mirror = spec.taps - 1 - i;
      if (i < nfcns || (odd && negative && i == nfcns))
        coefficients[i] = h[i];
      else
        coefficients[i] = negative ? -h[mirror] : h[mirror];
    }
    taps = spec.taps;
    return REMEZ_OK;
  } catch (const std::bad_alloc&) {
    return REMEZ_TOO_LARGE;
  }
}
