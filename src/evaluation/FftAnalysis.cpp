#include "evaluation/FftAnalysis.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>

#include "evaluation/CpuFeatures.h"
#endif

namespace {

constexpr int kMaxLog2Length = 24;  // longest block the transforms accept: 2^24 samples

// Memory on 64-byte boundaries for the transform's data, window and twiddles, so that a
// whole AVX-512 vector loaded or stored at an even point never straddles two cache lines.
template <class T>
struct CCacheLineAllocator {
  using value_type = T;
  CCacheLineAllocator() = default;
  template <class U>
  explicit CCacheLineAllocator(const CCacheLineAllocator<U>&) {}
  T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t{64})); }
  void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t{64}); }
  bool operator==(const CCacheLineAllocator&) const { return true; }
};
using CacheLineDoubles = std::vector<double, CCacheLineAllocator<double>>;

// log2 of n when n is a power of two within 2 .. 2^kMaxLog2Length, else -1.
int Log2OfBlockLength(int n) {
  if (n < 2 || (n & (n - 1)) != 0) return -1;
  int m = 0;
  while ((1 << m) < n) ++m;
  return m <= kMaxLog2Length ? m : -1;
}

// The butterfly stages' twiddles: the stage twiddle starts at angle π (cos -1, sin 0) and
// is halved from stage to stage by the half-angle formulas cos(a/2) = sqrt((1 + cos a) / 2)
// and sin(a/2) = sin a / (2 cos(a/2)), the latter instead of sqrt((1 - cos a) / 2), which
// loses half the digits for small angles; its sine is negative for the forward transform.
// Within a stage, the twiddle of butterfly j + 1 is that of j turned by the stage twiddle.
inline void HalveStageAngle(double& c, double& s, int direction) {
  const double halfCos = std::sqrt((1.0 + c) / 2.0);
  s = halfCos > 0.0 ? std::fabs(s) / (2.0 * halfCos) : 1.0;
  if (direction == 1) s = -s;
  c = halfCos;
}

inline void TurnTwiddle(double& ur, double& ui, double c, double s) {
  const double t = ur * c - ui * s;
  ui = ur * s + ui * c;
  ur = t;
}

// One butterfly on the complex values at a and b with the twiddle (ur, ui):
//   t = (b0·ur − b1·ui, b0·ui + b1·ur),  b = a − t,  a = a + t
// With SSE2 the real and imaginary parts share a vector; the imaginary part adds its two
// products the other way round, which gives the same sum, and the real part adds the negated
// product, which is what the subtraction computes.
#if defined(__SSE2__)
// The butterfly on values in registers: a + t into a, a − t into b.
inline void Butterfly(__m128d& va, __m128d& vb, double ur, double ui) {
  const __m128d crossed = _mm_shuffle_pd(vb, vb, 1);
  const __m128d byReal = _mm_mul_pd(vb, _mm_set1_pd(ur));
  const __m128d byImag = _mm_xor_pd(_mm_mul_pd(crossed, _mm_set1_pd(ui)), _mm_set_pd(0.0, -0.0));
  const __m128d t = _mm_add_pd(byReal, byImag);
  vb = _mm_sub_pd(va, t);
  va = _mm_add_pd(va, t);
}

inline void Butterfly(double* a, double* b, double ur, double ui) {
  __m128d va = _mm_loadu_pd(a), vb = _mm_loadu_pd(b);
  Butterfly(va, vb, ur, ui);
  _mm_storeu_pd(b, vb);
  _mm_storeu_pd(a, va);
}
#else
inline void Butterfly(double* a, double* b, double ur, double ui) {
  const double tr = b[0] * ur - b[1] * ui;
  const double ti = b[0] * ui + b[1] * ur;
  b[0] = a[0] - tr;
  b[1] = a[1] - ti;
  a[0] += tr;
  a[1] += ti;
}
#endif

// The forward transform of ComplexFftPow2 for one length, with the bit-reversal swaps and
// every stage's twiddles worked out once. The twiddles come from the same recurrence in the
// same order, and every butterfly computes the same expression, so the results are those
// of ComplexFftPow2 bit for bit; only the butterflies of a stage run block by block, which
// walks the data once per stage instead of once per twiddle.
class CComplexFft {
public:
  explicit CComplexFft(int m) : m_n(1LL << m) {
    m_reversed.reserve(static_cast<std::size_t>(m_n / 2));
    for (long long i = 0, j = 0; i < m_n - 1; ++i) {
      if (i < m_n / 2) m_reversed.push_back(static_cast<std::uint32_t>(j));
      if (i < j) m_swaps.emplace_back(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
      long long k = m_n >> 1;
      while (k <= j) {
        j -= k;
        k >>= 1;
      }
      j += k;
    }
    // Stage `half` keeps its twiddles at 2 (half - 1), interleaved real and imaginary.
    m_twiddles.resize(2 * static_cast<std::size_t>(m_n > 1 ? m_n - 1 : 0));
    double c = -1.0, s = 0.0;
    for (long long half = 1; half < m_n; half <<= 1) {
      double ur = 1.0, ui = 0.0;
      double* stage = m_twiddles.data() + 2 * (half - 1);
      for (long long j = 0; j < half; ++j) {
        stage[2 * j] = ur;
        stage[2 * j + 1] = ui;
        TurnTwiddle(ur, ui, c, s);
      }
      HalveStageAngle(c, s, 1);
    }
  }

  void Forward(double* data) const {
    for (const auto& [i, j] : m_swaps) {
      std::swap(data[2 * i], data[2 * j]);
      std::swap(data[2 * i + 1], data[2 * j + 1]);
    }
    for (long long block = 0; block + 1 < m_n; block += 2)
      Butterfly(data + 2 * block, data + 2 * block + 2, m_twiddles[0], m_twiddles[1]);
    for (long long block = 0; block + 3 < m_n; block += 4)
      for (long long j = 0; j < 2; ++j)
        Butterfly(data + 2 * (block + j), data + 2 * (block + 2 + j), m_twiddles[2 + 2 * j], m_twiddles[3 + 2 * j]);
    StagesAfterSecond(data);
  }

  // Forward of the points products[k] = samples[k] · window[k] (2n doubles), with the same
  // results: each product is put straight where the bit-reversal swaps would move it, and the
  // butterflies of the first two stages follow at once in registers. Point i < n/4 goes to
  // r(i), a multiple of 4, and points i + n/2, i + n/4 and i + 3n/4 to r(i) + 1, + 2 and + 3: the
  // four points that meet only one another in the first two stages.
  void ForwardOfProducts(const double* samples, const double* window, double* data) const {
    if (m_n < 4) {
      for (long long k = 0; k < 2 * m_n; ++k) data[k] = samples[k] * window[k];
      if (m_n == 2) Butterfly(data, data + 2, m_twiddles[0], m_twiddles[1]);
      return;
    }
    const long long quarter = m_n / 4;
#if defined(__SSE2__)
    static const bool avx512 = CpuHasAvx512();
    long long i = avx512 ? FirstTwoStagesOfProductsAvx512(samples, window, data) : 0;
    auto product = [&](long long point) {
      return _mm_mul_pd(_mm_loadu_pd(samples + 2 * point), _mm_loadu_pd(window + 2 * point));
    };
    for (; i < quarter; ++i) {
      double* const a = data + 2 * static_cast<long long>(m_reversed[i]);
      __m128d v0 = product(i), v1 = product(i + 2 * quarter), v2 = product(i + quarter), v3 = product(i + 3 * quarter);
      Butterfly(v0, v1, m_twiddles[0], m_twiddles[1]);
      Butterfly(v2, v3, m_twiddles[0], m_twiddles[1]);
      Butterfly(v0, v2, m_twiddles[2], m_twiddles[3]);
      Butterfly(v1, v3, m_twiddles[4], m_twiddles[5]);
      _mm_storeu_pd(a, v0);
      _mm_storeu_pd(a + 2, v1);
      _mm_storeu_pd(a + 4, v2);
      _mm_storeu_pd(a + 6, v3);
    }
#else
    for (long long i = 0; i < quarter; ++i) {
      double* const a = data + 2 * static_cast<long long>(m_reversed[i]);
      const long long points[4] = {i, i + 2 * quarter, i + quarter, i + 3 * quarter};
      for (int p = 0; p < 4; ++p) {
        a[2 * p] = samples[2 * points[p]] * window[2 * points[p]];
        a[2 * p + 1] = samples[2 * points[p] + 1] * window[2 * points[p] + 1];
      }
      Butterfly(a, a + 2, m_twiddles[0], m_twiddles[1]);
      Butterfly(a + 4, a + 6, m_twiddles[0], m_twiddles[1]);
      Butterfly(a, a + 4, m_twiddles[2], m_twiddles[3]);
      Butterfly(a + 2, a + 6, m_twiddles[4], m_twiddles[5]);
    }
#endif
    StagesAfterSecond(data);
  }

private:
  // The stages after the second, in the form the processor runs fastest.
  void StagesAfterSecond(double* data) const {
    static const int form = CpuHasAvx512() ? 2 : CpuHasAvx() ? 1 : 0;
    if (form == 2)
      StagesAvx512(data);
    else if (form == 1)
      StagesAvx(data);
    else
      Stages(data, 4, [](double* a, double* b, const double* stage, long long half) {
        for (long long j = 0; j < half; ++j) Butterfly(a + 2 * j, b + 2 * j, stage[2 * j], stage[2 * j + 1]);
      });
  }

  // Calls butterflies(a, b, stage, half) for every block of the stages from `firstHalf` on:
  // a and b are the block's two halves, stage the stage's twiddles.
  template <class Butterflies>
  [[gnu::always_inline]] void Stages(double* data, long long firstHalf, Butterflies&& butterflies) const {
    for (long long half = firstHalf; half < m_n; half <<= 1) {
      const long long span = half << 1;
      const double* stage = m_twiddles.data() + 2 * (half - 1);
      for (long long block = 0; block < m_n; block += span)
        butterflies(data + 2 * block, data + 2 * (block + half), stage, half);
    }
  }

  // Two butterflies at a time (j and j + 1) in the two halves of an AVX vector, each half as
  // Butterfly computes it.
  struct AVXBUTTERFLIES {
    [[gnu::target("avx")]] void operator()(double* a, double* b, const double* stage, long long half) const {
      const __m256d realSign = _mm256_set_pd(0.0, -0.0, 0.0, -0.0);
      for (long long j = 0; j < half; j += 2) {
        const __m256d w = _mm256_loadu_pd(stage + 2 * j);
        const __m256d vb = _mm256_loadu_pd(b + 2 * j);
        const __m256d byReal = _mm256_mul_pd(vb, _mm256_permute_pd(w, 0x0));
        const __m256d byImag =
            _mm256_xor_pd(_mm256_mul_pd(_mm256_permute_pd(vb, 0x5), _mm256_permute_pd(w, 0xF)), realSign);
        const __m256d t = _mm256_add_pd(byReal, byImag);
        const __m256d va = _mm256_loadu_pd(a + 2 * j);
        _mm256_storeu_pd(b + 2 * j, _mm256_sub_pd(va, t));
        _mm256_storeu_pd(a + 2 * j, _mm256_add_pd(va, t));
      }
    }
  };

  // The stages after the second two butterflies at a time.
  [[gnu::target("avx")]] void StagesAvx(double* data) const { Stages(data, 4, AVXBUTTERFLIES{}); }

  // Four butterflies at a time (j .. j + 3) in the four quarters of an AVX-512 vector, each
  // quarter as Butterfly computes it. (GCC 12 warns of an uninitialised value inside its own
  // AVX-512 intrinsics: the unused source of their unmasked forms.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
  // The butterflies of four twiddles (ur, ui) in registers: w holds them as stored.
  [[gnu::target("avx512f"), gnu::always_inline]] static inline void Butterflies512(__m512d& va, __m512d& vb,
                                                                                   __m512d w) {
    const __m512i realSign = _mm512_castpd_si512(_mm512_set_pd(0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0));
    const __m512d byReal = _mm512_mul_pd(vb, _mm512_permute_pd(w, 0x00));
    const __m512d byImag = _mm512_castsi512_pd(_mm512_xor_si512(
        _mm512_castpd_si512(_mm512_mul_pd(_mm512_permute_pd(vb, 0x55), _mm512_permute_pd(w, 0xFF))), realSign));
    const __m512d t = _mm512_add_pd(byReal, byImag);
    vb = _mm512_sub_pd(va, t);
    va = _mm512_add_pd(va, t);
  }

  struct AVX512BUTTERFLIES {
    [[gnu::target("avx512f")]] void operator()(double* a, double* b, const double* stage, long long half) const {
      for (long long j = 0; j < half; j += 4) {
        __m512d va = _mm512_loadu_pd(a + 2 * j), vb = _mm512_loadu_pd(b + 2 * j);
        Butterflies512(va, vb, _mm512_loadu_pd(stage + 2 * j));
        _mm512_storeu_pd(b + 2 * j, vb);
        _mm512_storeu_pd(a + 2 * j, va);
      }
    }
  };

  // Two stages (half and 2 half) in one walk over the data: the points j, j + half, j + 2 half
  // and j + 3 half of a block of 4 half meet only one another in both stages, so their four
  // butterflies are done together in registers, each as the stage by stage walk does it.
  [[gnu::target("avx512f")]] void TwoStagesAvx512(double* data, long long half) const {
    const double* first = m_twiddles.data() + 2 * (half - 1);
    const double* second = m_twiddles.data() + 2 * (2 * half - 1);
    for (long long block = 0; block < m_n; block += 4 * half) {
      double* const q = data + 2 * block;
      for (long long j = 0; j < half; j += 4) {
        double* const p0 = q + 2 * j;
        double* const p1 = p0 + 2 * half;
        double* const p2 = p1 + 2 * half;
        double* const p3 = p2 + 2 * half;
        __m512d v0 = _mm512_loadu_pd(p0), v1 = _mm512_loadu_pd(p1);
        __m512d v2 = _mm512_loadu_pd(p2), v3 = _mm512_loadu_pd(p3);
        const __m512d w = _mm512_loadu_pd(first + 2 * j);
        Butterflies512(v0, v1, w);
        Butterflies512(v2, v3, w);
        Butterflies512(v0, v2, _mm512_loadu_pd(second + 2 * j));
        Butterflies512(v1, v3, _mm512_loadu_pd(second + 2 * (half + j)));
        _mm512_storeu_pd(p0, v0);
        _mm512_storeu_pd(p1, v1);
        _mm512_storeu_pd(p2, v2);
        _mm512_storeu_pd(p3, v3);
      }
    }
  }

  // The first two stages of ForwardOfProducts for the points i of four i at a time: the
  // vector of each of the four points holds those of four consecutive i, whose butterflies
  // all take the same twiddle; the four vectors are then turned round (a 4 × 4 transpose of
  // complex values), so that each i's four points go to r(i) in one store. Returns the first
  // i left to do.
  [[gnu::target("avx512f")]] long long FirstTwoStagesOfProductsAvx512(const double* samples, const double* window,
                                                                      double* data) const {
    const long long quarter = m_n / 4;
    const double* const t = m_twiddles.data();
    const __m512d w0 = _mm512_set_pd(t[1], t[0], t[1], t[0], t[1], t[0], t[1], t[0]);
    const __m512d w1 = _mm512_set_pd(t[3], t[2], t[3], t[2], t[3], t[2], t[3], t[2]);
    const __m512d w2 = _mm512_set_pd(t[5], t[4], t[5], t[4], t[5], t[4], t[5], t[4]);
    long long i = 0;
    for (; i + 4 <= quarter; i += 4) {
      __m512d v0 = _mm512_mul_pd(_mm512_loadu_pd(samples + 2 * i), _mm512_loadu_pd(window + 2 * i));
      __m512d v1 = _mm512_mul_pd(_mm512_loadu_pd(samples + 2 * (i + 2 * quarter)), _mm512_loadu_pd(window + 2 * (i + 2 * quarter)));
      __m512d v2 = _mm512_mul_pd(_mm512_loadu_pd(samples + 2 * (i + quarter)), _mm512_loadu_pd(window + 2 * (i + quarter)));
      __m512d v3 = _mm512_mul_pd(_mm512_loadu_pd(samples + 2 * (i + 3 * quarter)), _mm512_loadu_pd(window + 2 * (i + 3 * quarter)));
      Butterflies512(v0, v1, w0);
      Butterflies512(v2, v3, w0);
      Butterflies512(v0, v2, w1);
      Butterflies512(v1, v3, w2);
      const __m512d t0 = _mm512_shuffle_f64x2(v0, v1, 0x44), t1 = _mm512_shuffle_f64x2(v0, v1, 0xEE);
      const __m512d t2 = _mm512_shuffle_f64x2(v2, v3, 0x44), t3 = _mm512_shuffle_f64x2(v2, v3, 0xEE);
      _mm512_storeu_pd(data + 2 * static_cast<long long>(m_reversed[i]), _mm512_shuffle_f64x2(t0, t2, 0x88));
      _mm512_storeu_pd(data + 2 * static_cast<long long>(m_reversed[i + 1]), _mm512_shuffle_f64x2(t0, t2, 0xDD));
      _mm512_storeu_pd(data + 2 * static_cast<long long>(m_reversed[i + 2]), _mm512_shuffle_f64x2(t1, t3, 0x88));
      _mm512_storeu_pd(data + 2 * static_cast<long long>(m_reversed[i + 3]), _mm512_shuffle_f64x2(t1, t3, 0xDD));
    }
    return i;
  }

  // The stages after the second: two at a time, four butterflies at a time, a last one alone.
  [[gnu::target("avx512f")]] void StagesAvx512(double* data) const {
    long long half = 4;
    for (; 2 * half < m_n; half *= 4) TwoStagesAvx512(data, half);
    if (half < m_n) Stages(data, half, AVX512BUTTERFLIES{});
  }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

  long long m_n;
  std::vector<std::uint32_t> m_reversed;  // r(i), the bit-reversed i, for i < n/2
  std::vector<std::pair<std::uint32_t, std::uint32_t>> m_swaps;
  CacheLineDoubles m_twiddles;
};

// Real-input FFT of n samples through a complex FFT of n/2 points: the even samples go into
// the real parts and the odd samples into the imaginary parts, and the half-length spectrum Z
// is split into the spectra of both halves:
//   E_k = (Z_k + conj Z_(M-k)) / 2,  O_k = (Z_k - conj Z_(M-k)) / 2i,  X_k = E_k + W^k O_k,
// with M = n/2 and W = e^(-2πi/n); X_(M-k) = conj(E_k - W^k O_k).
class CRealFft {
public:
  CRealFft(int n, int log2n) : m_n(n), m_complex(log2n - 1), m_cos(n / 4 + 1), m_sin(n / 4 + 1) {
    for (int k = 0; k <= n / 4; ++k) {
      const double angle = 2.0 * std::numbers::pi * k / n;
      m_cos[k] = std::cos(angle);
      m_sin[k] = std::sin(angle);
    }
  }

  // Transforms the n real values of data in place into the packed spectrum:
  // data[0] = X_0, data[1] = X_(n/2) (both real), data[2k], data[2k+1] = Re, Im X_k.
  void Transform(double* data) const {
    m_complex.Forward(data);
    Split<false>(data);
  }

  // Transforms products[j] = samples[j] · window[j] (data is the work array) and adds the
  // squared one-sided amplitudes (2|X_k|/n)², k = 0 .. n/2-1, to sums[k]: the same sums as
  // Transform of the products followed by adding scale · (Re² + Im²) (bin 0: scale · X_0 · X_0)
  // bin by bin, without storing the spectrum.
  void AddSquaredAmplitudesOfProducts(const double* samples, const double* window, double* data,
                                      double* sums) const {
    m_complex.ForwardOfProducts(samples, window, data);
    Split<true>(data, sums);
  }

private:
  // The half-length spectrum in data into the packed spectrum of the real values (kAddSquares
  // false), or its squared amplitudes added to sums instead (true).
  template <bool kAddSquares>
  void Split(double* data, double* sums = nullptr) const {
    const int half = m_n / 2;
    const double scale = 4.0 / (static_cast<double>(m_n) * m_n);
    const double z0r = data[0], z0i = data[1];
    if constexpr (kAddSquares) {
      const double x0 = z0r + z0i;
      sums[0] += scale * x0 * x0;
    } else {
      data[0] = z0r + z0i;
      data[1] = z0r - z0i;
    }
    int k = 1;
#if defined(__SSE2__)
    if constexpr (kAddSquares) {
      static const bool avx512 = CpuHasAvx512();
      if (avx512) k = AddSquaresAvx512(data, sums, scale);
    }
#endif
    // Two k at a time (k and k + 1, with M - k and M - k - 1) in the lanes of a vector, each
    // lane as the loop below (negation flips the sign bit, as -x does); k + 1 stays below M/2,
    // so the four points are apart.
    const __m128d halves = _mm_set1_pd(0.5), sign = _mm_set1_pd(-0.0), scales = _mm_set1_pd(scale);
    for (; k + 1 < half / 2; k += 2) {
      const int mk = half - k;
      const __m128d k0 = _mm_loadu_pd(data + 2 * k), k1 = _mm_loadu_pd(data + 2 * k + 2);
      const __m128d m0 = _mm_loadu_pd(data + 2 * mk), m1 = _mm_loadu_pd(data + 2 * mk - 2);
      const __m128d a = _mm_unpacklo_pd(k0, k1), b = _mm_unpackhi_pd(k0, k1);
      const __m128d c = _mm_unpacklo_pd(m0, m1), d = _mm_unpackhi_pd(m0, m1);
      const __m128d er = _mm_mul_pd(halves, _mm_add_pd(a, c)), ei = _mm_mul_pd(halves, _mm_sub_pd(b, d));
      const __m128d orr = _mm_mul_pd(halves, _mm_add_pd(b, d)), oi = _mm_mul_pd(halves, _mm_sub_pd(c, a));
      const __m128d wr = _mm_loadu_pd(m_cos.data() + k), wi = _mm_xor_pd(_mm_loadu_pd(m_sin.data() + k), sign);
      const __m128d tr = _mm_sub_pd(_mm_mul_pd(wr, orr), _mm_mul_pd(wi, oi));
      const __m128d ti = _mm_add_pd(_mm_mul_pd(wr, oi), _mm_mul_pd(wi, orr));
      const __m128d xr = _mm_add_pd(er, tr), xi = _mm_add_pd(ei, ti);
      const __m128d yr = _mm_sub_pd(er, tr), yi = _mm_xor_pd(_mm_sub_pd(ei, ti), sign);
      if constexpr (kAddSquares) {
        // Bins k, k + 1 from the x lanes; bins M - k, M - k - 1 from the y lanes, turned round.
        const __m128d powerX = _mm_add_pd(_mm_mul_pd(xr, xr), _mm_mul_pd(xi, xi));
        const __m128d powerY = _mm_add_pd(_mm_mul_pd(yr, yr), _mm_mul_pd(yi, yi));
        const __m128d turnedY = _mm_shuffle_pd(powerY, powerY, 1);
        _mm_storeu_pd(sums + k, _mm_add_pd(_mm_loadu_pd(sums + k), _mm_mul_pd(scales, powerX)));
        _mm_storeu_pd(sums + mk - 1, _mm_add_pd(_mm_loadu_pd(sums + mk - 1), _mm_mul_pd(scales, turnedY)));
      } else {
        _mm_storeu_pd(data + 2 * k, _mm_unpacklo_pd(xr, xi));
        _mm_storeu_pd(data + 2 * k + 2, _mm_unpackhi_pd(xr, xi));
        _mm_storeu_pd(data + 2 * mk, _mm_unpacklo_pd(yr, yi));
        _mm_storeu_pd(data + 2 * mk - 2, _mm_unpackhi_pd(yr, yi));
      }
    }
    for (; k <= half / 2; ++k) {
      const int mk = half - k;
      const double a = data[2 * k], b = data[2 * k + 1];
      const double c = data[2 * mk], d = data[2 * mk + 1];
      const double er = 0.5 * (a + c), ei = 0.5 * (b - d);
      const double orr = 0.5 * (b + d), oi = 0.5 * (c - a);
      // W^k O_k with W^k = cos - i sin
      const double wr = m_cos[k], wi = -m_sin[k];
      const double tr = wr * orr - wi * oi, ti = wr * oi + wi * orr;
      const double xr = er + tr, xi = ei + ti;
      const double yr = er - tr, yi = -(ei - ti);
      if constexpr (kAddSquares) {
        sums[k] += scale * (xr * xr + xi * xi);
        if (mk != k) sums[mk] += scale * (yr * yr + yi * yi);
      } else {
        data[2 * k] = xr;
        data[2 * k + 1] = xi;
        if (mk != k) {
          data[2 * mk] = yr;
          data[2 * mk + 1] = yi;
        }
      }
    }
  }

#if defined(__SSE2__)
  // The loop of Split<true> below eight k at a time (k .. k + 7, with M − k .. M − k − 7), from
  // k = 1 while k + 7 stays below M/2; each lane as that loop computes it. Returns the first k
  // left to do.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
  [[gnu::target("avx512f")]] int AddSquaresAvx512(const double* data, double* sums, double scale) const {
    const int half = m_n / 2;
    // Real and imaginary parts of k .. k + 7 from two vectors of four complex values each;
    // those of M − k .. M − k − 7 (descending) from the two vectors that end at M − k.
    const __m512i evens = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odds = _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1);
    const __m512i evensDown = _mm512_set_epi64(8, 10, 12, 14, 0, 2, 4, 6);
    const __m512i oddsDown = _mm512_set_epi64(9, 11, 13, 15, 1, 3, 5, 7);
    const __m512i reversed = _mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512d halves = _mm512_set1_pd(0.5), scales = _mm512_set1_pd(scale);
    const __m512i sign = _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ull));
    int k = 1;
    for (; k + 7 < half / 2; k += 8) {
      const int mk = half - k;
      const __m512d k0 = _mm512_loadu_pd(data + 2 * k), k1 = _mm512_loadu_pd(data + 2 * k + 8);
      const __m512d m0 = _mm512_loadu_pd(data + 2 * (mk - 3)), m1 = _mm512_loadu_pd(data + 2 * (mk - 7));
      const __m512d a = _mm512_permutex2var_pd(k0, evens, k1), b = _mm512_permutex2var_pd(k0, odds, k1);
      const __m512d c = _mm512_permutex2var_pd(m0, evensDown, m1), d = _mm512_permutex2var_pd(m0, oddsDown, m1);
      const __m512d er = _mm512_mul_pd(halves, _mm512_add_pd(a, c)), ei = _mm512_mul_pd(halves, _mm512_sub_pd(b, d));
      const __m512d orr = _mm512_mul_pd(halves, _mm512_add_pd(b, d)), oi = _mm512_mul_pd(halves, _mm512_sub_pd(c, a));
      const __m512d wr = _mm512_loadu_pd(m_cos.data() + k), wi = _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(_mm512_loadu_pd(m_sin.data() + k)), sign));
      const __m512d tr = _mm512_sub_pd(_mm512_mul_pd(wr, orr), _mm512_mul_pd(wi, oi));
      const __m512d ti = _mm512_add_pd(_mm512_mul_pd(wr, oi), _mm512_mul_pd(wi, orr));
      const __m512d xr = _mm512_add_pd(er, tr), xi = _mm512_add_pd(ei, ti);
      const __m512d yr = _mm512_sub_pd(er, tr), yi = _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(_mm512_sub_pd(ei, ti)), sign));
      const __m512d powerX = _mm512_add_pd(_mm512_mul_pd(xr, xr), _mm512_mul_pd(xi, xi));
      const __m512d powerY = _mm512_add_pd(_mm512_mul_pd(yr, yr), _mm512_mul_pd(yi, yi));
      _mm512_storeu_pd(sums + k, _mm512_add_pd(_mm512_loadu_pd(sums + k), _mm512_mul_pd(scales, powerX)));
      const __m512d turnedY = _mm512_permutexvar_pd(reversed, powerY);
      _mm512_storeu_pd(sums + mk - 7, _mm512_add_pd(_mm512_loadu_pd(sums + mk - 7), _mm512_mul_pd(scales, turnedY)));
    }
    return k;
  }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

public:
  // After Transform: the one-sided amplitudes 2|X_k|/n, k = 0 .. n/2-1, written in place in
  // ascending order (entry k is written after entries 2k and 2k+1 have been read).
  void Amplitudes(const double* packed, double* out) const {
    const double scale = 2.0 / m_n;
    out[0] = scale * std::fabs(packed[0]);
    for (int k = 1; k < m_n / 2; ++k) out[k] = scale * std::hypot(packed[2 * k], packed[2 * k + 1]);
  }

private:
  int m_n;
  CComplexFft m_complex;  // of n/2 points
  std::vector<double> m_cos;  // cos(2πk/n), k = 0 .. n/4
  std::vector<double> m_sin;
};

}  // namespace

int ComplexFftPow2(int direction, int m, double* data) {
  if (data == nullptr || m < 0 || m > 30) return 0;
  const long long n = 1LL << m;

  // Bit-reversal reordering.
  for (long long i = 0, j = 0; i < n - 1; ++i) {
    if (i < j) {
      std::swap(data[2 * i], data[2 * j]);
      std::swap(data[2 * i + 1], data[2 * j + 1]);
    }
    long long k = n >> 1;
    while (k <= j) {
      j -= k;
      k >>= 1;
    }
    j += k;
  }

  // Butterfly stages (twiddles as in HalveStageAngle and TurnTwiddle).
  double c = -1.0, s = 0.0;
  for (long long half = 1; half < n; half <<= 1) {
    const long long span = half << 1;
    double ur = 1.0, ui = 0.0;
    for (long long j = 0; j < half; ++j) {
      for (long long i = j; i < n; i += span) Butterfly(data + 2 * i, data + 2 * (i + half), ur, ui);
      TurnTwiddle(ur, ui, c, s);
    }
    HalveStageAngle(c, s, direction);
  }
  return static_cast<int>(n);
}

void RealAmplitudeSpectrum(const double* block, int n, double* out, double* windowMean) {
  // The window is all ones.
  if (windowMean != nullptr) *windowMean = 1.0;
  const int log2n = Log2OfBlockLength(n);
  if (block == nullptr || out == nullptr || log2n < 0) return;
  try {
    const CRealFft fft(n, log2n);
    std::vector<double> work(block, block + n);
    fft.Transform(work.data());
    fft.Amplitudes(work.data(), out);
  } catch (const std::bad_alloc&) {
    // No memory for the work buffer: the output stays as it was.
  }
}

struct CWelchWorkspace::Tables {
  Tables(int n, int log2n) : fft(n, log2n), length(n), window(n), segment(n) {
    // Periodic Hann window w_j = 0.5 (1 - cos(2πj/n)); S = sum(w_j²) / n is its power gain.
    for (int j = 0; j < n; ++j) {
      window[j] = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * j / n));
      windowPower += window[j] * window[j];
    }
    windowPower /= n;
  }
  CRealFft fft;
  int length;
  CacheLineDoubles window;
  double windowPower = 0.0;
  CacheLineDoubles segment;
};

CWelchWorkspace::CWelchWorkspace() = default;

CWelchWorkspace::~CWelchWorkspace() = default;

CWelchWorkspace::Tables& CWelchWorkspace::For(int n, int log2n) {
  if (!m_pTables || m_pTables->length != n) {
    m_pTables.reset();
    m_pTables = std::make_unique<Tables>(n, log2n);
  }
  return *m_pTables;
}

int ComputeWelchSpectrum(const double* samples, int count, int n, double* out, int kind,
                         double samplePeriod) {
  CWelchWorkspace workspace;
  return ComputeWelchSpectrum(samples, count, n, out, kind, samplePeriod, workspace);
}

int ComputeWelchSpectrum(const double* samples, int count, int n, double* out, int kind,
                         double samplePeriod, CWelchWorkspace& workspace) {
  const int log2n = Log2OfBlockLength(n);
  if (samples == nullptr || out == nullptr || log2n < 0) return WELCH_NO_MEMORY;
  const int bins = n / 2;
  if (count < n) {
    for (int k = 0; k < bins; ++k) out[k] = 0.0;
    return WELCH_TOO_FEW_SAMPLES;
  }

  try {
    CWelchWorkspace::Tables& tables = workspace.For(n, log2n);
    const CRealFft& fft = tables.fft;
    const double* window = tables.window.data();
    double* segment = tables.segment.data();
    const double windowPower = tables.windowPower;
    for (int k = 0; k < bins; ++k) out[k] = 0.0;

    const int segments = ForEachWelchSegment(count, n, [&](int start) {
      fft.AddSquaredAmplitudesOfProducts(samples + start, window, segment, out);
    });

    // Amplitude: sqrt(sum / (2 c S)); density: sum n dt / (2 c S).
    if (kind == SPECTRUM_AMPLITUDE) {
      const double divisor = 2.0 * segments * windowPower;
      int k = 0;
      for (; k + 2 <= bins; k += 2)
        _mm_storeu_pd(out + k, _mm_sqrt_pd(_mm_div_pd(_mm_loadu_pd(out + k), _mm_set1_pd(divisor))));
      for (; k < bins; ++k) out[k] = std::sqrt(out[k] / divisor);
    } else if (kind == SPECTRUM_PSD) {
      for (int k = 0; k < bins; ++k) out[k] = out[k] * n * samplePeriod / (2.0 * segments * windowPower);
    } else {
      return WELCH_BAD_KIND;
    }
  } catch (const std::bad_alloc&) {
    return WELCH_NO_MEMORY;
  }
  return WELCH_OK;
}

int ComputeSquareCepstrum(const double* samples, int count, int& n, int segments, double* out) {
  if (samples == nullptr || out == nullptr || n < 1 || segments < 1) return -1;
  if (static_cast<long long>(n) * segments > count) return -1;
  int m = 0;
  while (m < 20 && (2LL << m) <= n) ++m;
  n = 1 << m;

  try {
    std::vector<double> average(2 * static_cast<size_t>(n), 0.0);
    std::vector<double> work(2 * static_cast<size_t>(n));
    for (int s = 0; s < segments; ++s) {
      const double* block = samples + static_cast<size_t>(s) * n;
      for (int j = 0; j < n; ++j) {
        work[2 * j] = block[j];
        work[2 * j + 1] = 0.0;
      }
      ComplexFftPow2(1, m, work.data());
      for (size_t j = 0; j < work.size(); ++j) average[j] += work[j];
    }
    // ln |averaged spectrum|; a bin of magnitude 0 takes the logarithm of the smallest
    // normal double instead of -infinity, which would turn the whole cepstrum into NaN.
    for (int k = 0; k < n; ++k) {
      const double magnitude = std::hypot(average[2 * k], average[2 * k + 1]) / segments;
      average[2 * k] = std::log(magnitude > 0.0 ? magnitude : DBL_MIN);
      average[2 * k + 1] = 0.0;
    }
    ComplexFftPow2(-1, m, average.data());
    for (int i = 0; i < n; ++i) {
      const double c = average[2 * i] / n;
      out[i] = c * c;
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}
