#include "evaluation/MovingRegression.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

#include <immintrin.h>

#include "evaluation/CSlidingSums.h"
#include "evaluation/CpuFeatures.h"
#include "evaluation/StepsOnThreads.h"

namespace movingregression {

int Walk(const double* pY, const double* pTime, long count, long m, bool bSlope, double* pOut) {
  const long h = m / 2;
  const long firstStart = 1;                 // i = h + 1
  const long lastStart = count - 2 * h - 2;  // i = count − h − 2
  if (lastStart < firstStart) return 0;
  const double dm = static_cast<double>(m);
  // The references ct and cy.
  auto anchor = [&](long p) {
    double st = 0.0, sy = 0.0;
    for (long j = p; j < p + m; ++j) {
      st += pTime[j];
      sy += pY[j];
    }
    return std::array<double, 2>{m > 0 ? st / dm : 0.0, m > 0 ? sy / dm : 0.0};
  };
  // The terms t', y', t'² and t'·y' of each sample, two samples at a time.
  auto fill = [&](double* rows, long j, long samples, const std::array<double, 2>& c) {
    constexpr std::size_t kWidth = slidingrows::RowWidth(4);
    long i = 0;
    for (; i + 2 <= samples; i += 2) {
      const __m128d t = _mm_sub_pd(_mm_loadu_pd(pTime + j + i), _mm_set1_pd(c[0]));
      const __m128d y = _mm_sub_pd(_mm_loadu_pd(pY + j + i), _mm_set1_pd(c[1]));
      const __m128d tt = _mm_mul_pd(t, t), ty = _mm_mul_pd(t, y);
      double* row = rows + i * kWidth;
      _mm_storeu_pd(row, _mm_unpacklo_pd(t, y));
      _mm_storeu_pd(row + 2, _mm_unpacklo_pd(tt, ty));
      _mm_storeu_pd(row + kWidth, _mm_unpackhi_pd(t, y));
      _mm_storeu_pd(row + kWidth + 2, _mm_unpackhi_pd(tt, ty));
    }
    for (; i < samples; ++i) {
      const double t = pTime[j + i] - c[0];
      const double y = pY[j + i] - c[1];
      double* row = rows + i * kWidth;
      row[0] = t;
      row[1] = y;
      row[2] = t * t;
      row[3] = t * y;
    }
  };
  auto visit = [&](long p, long windows, const double* sums, const std::array<double, 2>& c) {
    constexpr std::size_t kWidth = slidingrows::RowWidth(4);
    long w = 0;
    // Two windows at a time in the lanes of a vector, each lane as the scalar form below; a
    // pair with a degenerate window is left to it.
    const __m128d mm = _mm_set1_pd(dm), limit = _mm_set1_pd(1e-6);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    for (; w + 2 <= windows; w += 2) {
      const double* row = sums + w * kWidth;
      const __m128d st = _mm_set_pd(row[kWidth], row[0]), sy = _mm_set_pd(row[kWidth + 1], row[1]);
      const __m128d stt = _mm_set_pd(row[kWidth + 2], row[2]), sty = _mm_set_pd(row[kWidth + 3], row[3]);
      const __m128d e = _mm_sub_pd(_mm_mul_pd(mm, stt), _mm_mul_pd(st, st));
      // Not below the limit (NaN included, as !(|e| < 1e-6) is).
      if (_mm_movemask_pd(_mm_cmplt_pd(_mm_and_pd(e, magnitude), limit)) != 0) break;
      const __m128d b = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(mm, sty), _mm_mul_pd(st, sy)), e);
      const long i = p + w + h;
      if (bSlope) {
        _mm_storeu_pd(pOut + i, b);
      } else {
        const __m128d level = _mm_add_pd(_mm_set1_pd(c[1]), _mm_div_pd(sy, mm));
        const __m128d offset = _mm_sub_pd(_mm_sub_pd(_mm_loadu_pd(pTime + i), _mm_set1_pd(c[0])), _mm_div_pd(st, mm));
        _mm_storeu_pd(pOut + i, _mm_add_pd(level, _mm_mul_pd(b, offset)));
      }
    }
    for (; w < windows; ++w) {
      const double* row = sums + w * kWidth;
      const double st = row[0], sy = row[1], stt = row[2], sty = row[3];
      const double e = dm * stt - st * st;
      if (std::fabs(e) < 1e-6) return w;
      const double b = (dm * sty - st * sy) / e;
      const long i = p + w + h;
      pOut[i] = bSlope ? b : c[1] + sy / dm + b * ((pTime[i] - c[0]) - st / dm);
    }
    return windows;
  };
  const long stop = SlideWindow<4>(firstStart, lastStart, m, anchor, fill, visit);
  if (stop > lastStart) return 0;
  // A later part of the walk may have gone on past the failed window: its centres are put
  // back as a walk that ends there leaves them.
  std::fill(pOut + stop + h + 1, pOut + lastStart + h + 1, 0.0);
  return -1;
}

namespace {

// The side-by-side form: lane k of every vector belongs to stretch k of a group of eight
// consecutive stretches (the windows from one renewal of the references to the next, as the
// walk cuts them). Each lane does exactly what the walk does for its stretch: the same
// references, the same terms, the same compensated sums in the same order, the same
// quotients; only eight stretches go through each instruction at once. The samples are
// turned into rows of eight (sample r of each stretch), eight rows at a time just before the
// steps read them, into a ring that holds a window's rows and a block's; the results of
// eight steps are turned back into eight windows of each stretch. Both turns are 8 × 8
// transposes.
constexpr int kLanes = 8;

// GCC 12 warns of an uninitialised value inside its own AVX-512 intrinsics (the unused source of
// their unmasked forms).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

// The regression to compute and its stretches.
struct LANEFIT {
  const double* y;
  const double* time;
  long count;
  long m, h;
  long first, last, period;  // windows first .. last, renewed every period windows
  bool slope;
  double* out;
};

// Row j of r becomes column j: r[k][j] goes to r[j][k].
[[gnu::target("avx512f"), gnu::always_inline]] inline void Transpose8x8(__m512d r[8]) {
  __m512d t[8], u[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; i += 2) {
    t[i] = _mm512_unpacklo_pd(r[i], r[i + 1]);
    t[i + 1] = _mm512_unpackhi_pd(r[i], r[i + 1]);
  }
#pragma GCC unroll 8
  for (int i = 0; i < 8; i += 4) {
    u[i] = _mm512_shuffle_f64x2(t[i], t[i + 2], 0x88);
    u[i + 1] = _mm512_shuffle_f64x2(t[i], t[i + 2], 0xdd);
    u[i + 2] = _mm512_shuffle_f64x2(t[i + 1], t[i + 3], 0x88);
    u[i + 3] = _mm512_shuffle_f64x2(t[i + 1], t[i + 3], 0xdd);
  }
  r[0] = _mm512_shuffle_f64x2(u[0], u[4], 0x88);
  r[4] = _mm512_shuffle_f64x2(u[0], u[4], 0xdd);
  r[2] = _mm512_shuffle_f64x2(u[1], u[5], 0x88);
  r[6] = _mm512_shuffle_f64x2(u[1], u[5], 0xdd);
  r[1] = _mm512_shuffle_f64x2(u[2], u[6], 0x88);
  r[5] = _mm512_shuffle_f64x2(u[2], u[6], 0xdd);
  r[3] = _mm512_shuffle_f64x2(u[3], u[7], 0x88);
  r[7] = _mm512_shuffle_f64x2(u[3], u[7], 0xdd);
}

// The eight rows r0 .. r0 + 7 of the lanes (r0 a multiple of 8) into their place in a ring of
// rows: row r holds source[starts[k] + r] in lane k (0 from `count` on) and lies at
// ring[(r mod capacity) · 8], capacity a power of two and a multiple of 8.
constexpr long kPrefetchAhead = 128;  // samples

[[gnu::target("avx512f")]] void LaneRows(const double* source, long count, const long* starts, long r0,
                                         double* ring, long capacity) {
  __m512d r[8];
#pragma GCC unroll 8
  for (int k = 0; k < kLanes; ++k) {
    const long at = starts[k] + r0, left = count - at;
    // The rows of a lane are read one cache line at a time: the hardware's prefetch does not
    // follow eight streams at once, so the lines some blocks on are asked for here.
    if (left >= 8 + kPrefetchAhead) _mm_prefetch(reinterpret_cast<const char*>(source + at + kPrefetchAhead), _MM_HINT_T0);
    if (left >= 8)
      r[k] = _mm512_loadu_pd(source + at);
    else if (left > 0)
      r[k] = _mm512_maskz_loadu_pd(static_cast<__mmask8>((1u << left) - 1), source + at);
    else
      r[k] = _mm512_setzero_pd();
  }
  Transpose8x8(r);
  double* const rows = ring + (r0 & (capacity - 1)) * kLanes;
#pragma GCC unroll 8
  for (int j = 0; j < 8; ++j) _mm512_storeu_pd(rows + j * kLanes, r[j]);
}

// Knuth's two-sum of s + v, its rounding error added to c, as the walk's sums step.
[[gnu::target("avx512f"), gnu::always_inline]] inline void TwoSum(__m512d& s, __m512d& c, __m512d v) {
  const __m512d t = _mm512_add_pd(s, v);
  const __m512d vPart = _mm512_sub_pd(t, s);
  const __m512d sPart = _mm512_sub_pd(t, vPart);
  c = _mm512_add_pd(c, _mm512_add_pd(_mm512_sub_pd(s, sPart), _mm512_sub_pd(v, vPart)));
  s = t;
}

[[gnu::target("avx512f"), gnu::always_inline]] inline __m512d Negated(__m512d v) {
  return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(v), _mm512_set1_epi64(INT64_MIN)));
}

// Row r of a ring of rows (LaneRows).
struct LANERING {
  std::vector<double> times, ys;
  long capacity = 0;
};

[[gnu::target("avx512f"), gnu::always_inline]] inline __m512d Row(const double* ring, long capacity, long r) {
  return _mm512_loadu_pd(ring + (r & (capacity - 1)) * kLanes);
}

// The sums of the four terms (t', y', t'², t'·y') of the eight lanes.
struct LANESUMS {
  __m512d s[4], c[4];
};

[[gnu::target("avx512f"), gnu::always_inline]] inline void AddTerms(LANESUMS& sums, __m512d t, __m512d y,
                                                                   bool removed) {
  const __m512d terms[4] = {t, y, _mm512_mul_pd(t, t), _mm512_mul_pd(t, y)};
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) TwoSum(sums.s[q], sums.c[q], removed ? Negated(terms[q]) : terms[q]);
}

// The windows of the stretches that start at starts[k] (lengths[k] windows each, 0 for a
// lane without a stretch) into fit.out, with the rows of the samples in `ring`. False when a
// window is degenerate: the block of eight steps that holds it is not written.
template <bool kSlope>
[[gnu::target("avx512f")]] bool FitLanes(const LANEFIT& fit, const long* starts, const long* lengths, LANERING& ring) {
  const long m = fit.m, h = fit.h;
  const long longest = *std::max_element(lengths, lengths + kLanes);
  const long steps = (longest + 7) / 8 * 8;
  // The rows from the oldest one a block of steps removes to the newest one it adds.
  long capacity = 8;
  while (capacity < m + 24) capacity *= 2;
  if (ring.capacity != capacity) {
    ring.capacity = capacity;
    ring.times.assign(static_cast<std::size_t>(capacity * kLanes), 0.0);
    ring.ys.assign(static_cast<std::size_t>(capacity * kLanes), 0.0);
  }
  const double* const T = ring.times.data();
  const double* const Y = ring.ys.data();
  long made = 0;  // rows 0 .. made − 1 are in the ring
  auto make = [&](long rows) {
    for (; made < rows; made += 8) {
      LaneRows(fit.time, fit.count, starts, made, ring.times.data(), capacity);
      LaneRows(fit.y, fit.count, starts, made, ring.ys.data(), capacity);
    }
  };
  make(m);

  // The references: the means of the first window's times and values.
  const __m512d dm = _mm512_set1_pd(static_cast<double>(m));
  __m512d st = _mm512_setzero_pd(), sy = _mm512_setzero_pd();
  for (long r = 0; r < m; ++r) {
    st = _mm512_add_pd(st, Row(T, capacity, r));
    sy = _mm512_add_pd(sy, Row(Y, capacity, r));
  }
  const __m512d ct = _mm512_div_pd(st, dm), cy = _mm512_div_pd(sy, dm);

  LANESUMS sums;
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) sums.s[q] = sums.c[q] = _mm512_setzero_pd();
  for (long r = 0; r < m; ++r) AddTerms(sums, _mm512_sub_pd(Row(T, capacity, r), ct), _mm512_sub_pd(Row(Y, capacity, r), cy), false);

  const __m512i laneLengths = _mm512_loadu_si512(lengths);
  const __m512d limit = _mm512_set1_pd(1e-6);
  for (long w0 = 0; w0 < steps; w0 += 8) {
    // Read: rows up to w0 + 6 + m (added) and w0 + 7 + h (the line's time).
    make(w0 + m + 8);
    __m512d out[8];
    __mmask8 degenerate = 0;
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
      const long w = w0 + j;
      if (w > 0) {
        AddTerms(sums, _mm512_sub_pd(Row(T, capacity, w - 1), ct), _mm512_sub_pd(Row(Y, capacity, w - 1), cy), true);
        AddTerms(sums, _mm512_sub_pd(Row(T, capacity, w - 1 + m), ct), _mm512_sub_pd(Row(Y, capacity, w - 1 + m), cy), false);
      }
      const __m512d sumT = _mm512_add_pd(sums.s[0], sums.c[0]), sumY = _mm512_add_pd(sums.s[1], sums.c[1]);
      const __m512d sumTT = _mm512_add_pd(sums.s[2], sums.c[2]), sumTY = _mm512_add_pd(sums.s[3], sums.c[3]);
      const __m512d e = _mm512_sub_pd(_mm512_mul_pd(dm, sumTT), _mm512_mul_pd(sumT, sumT));
      const __mmask8 valid = _mm512_cmpgt_epi64_mask(laneLengths, _mm512_set1_epi64(w));
      degenerate |= _mm512_mask_cmp_pd_mask(valid, _mm512_abs_pd(e), limit, _CMP_LT_OQ);
      const __m512d b = _mm512_div_pd(_mm512_sub_pd(_mm512_mul_pd(dm, sumTY), _mm512_mul_pd(sumT, sumY)), e);
      if constexpr (kSlope) {
        out[j] = b;
      } else {
        const __m512d level = _mm512_add_pd(cy, _mm512_div_pd(sumY, dm));
        const __m512d offset = _mm512_sub_pd(_mm512_sub_pd(Row(T, capacity, w + h), ct), _mm512_div_pd(sumT, dm));
        out[j] = _mm512_add_pd(level, _mm512_mul_pd(b, offset));
      }
    }
    if (degenerate != 0) return false;
    Transpose8x8(out);
#pragma GCC unroll 8
    for (int k = 0; k < kLanes; ++k) {
      const long left = std::clamp(lengths[k] - w0, 0L, 8L);
      if (left > 0)
        _mm512_mask_storeu_pd(fit.out + starts[k] + h + w0, static_cast<__mmask8>((1u << left) - 1), out[k]);
    }
  }
  return true;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

bool SideBySide(const double* pY, const double* pTime, long count, long m, bool bSlope, double* pOut) {
  static const bool avx512 = CpuHasAvx512();
  if (!avx512 || m < 2) return false;
  LANEFIT fit{pY, pTime, count, m, m / 2, 1, count - 2 * (m / 2) - 2, SlidePeriod(m), bSlope, pOut};
  if (fit.last < fit.first) return true;
  const long stretches = (fit.last - fit.first) / fit.period + 1;
  const long groups = (stretches + kLanes - 1) / kLanes;
  // A part of at least two groups is worth a thread.
  const long parts = std::max(1L, std::min<long>(AvailableProcessors(), groups / 2));
  std::atomic<bool> degenerate{false};
  ForEachOnThreads(static_cast<int>(parts), static_cast<int>(parts), [&](int, int part) {
    LANERING ring;
    for (long g = groups * part / parts; g < groups * (part + 1) / parts && !degenerate; ++g) {
      long starts[kLanes], lengths[kLanes];
      for (int k = 0; k < kLanes; ++k) {
        const long stretch = g * kLanes + k;
        starts[k] = fit.first + std::min(stretch, stretches - 1) * fit.period;
        lengths[k] = stretch < stretches ? std::min(fit.period, fit.last - starts[k] + 1) : 0;
      }
      if (!(fit.slope ? FitLanes<true>(fit, starts, lengths, ring) : FitLanes<false>(fit, starts, lengths, ring)))
        degenerate = true;
    }
  });
  return !degenerate;
}

}  // namespace movingregression

int MovingRegression(const double* pY, const double* pTime, long count, long m, bool bSlope, double* pOut) {
  if (movingregression::SideBySide(pY, pTime, count, m, bSlope, pOut)) return 0;
  return movingregression::Walk(pY, pTime, count, m, bSlope, pOut);
}
