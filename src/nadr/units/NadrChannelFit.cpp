/*
 * Brings a cut channel to its test's duration: it works out the surplus or shortfall in samples,
 * then drops or doubles that many at even spacing. The record size lookup stands apart.
 */
#include "nadr/units/NadrChannelFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

long long NadrMissingSamples(double rate, double duration, std::size_t n, bool fastChannel) {
  const double missing = std::floor(rate * (duration - static_cast<double>(n) / rate) + 0.5);
  // Casting a non-finite or out-of-range double to an integer is undefined, so this must precede
  // the cast.
  if (!std::isfinite(missing) || std::fabs(missing) > 9.0e18) return 0;
  auto k = static_cast<long long>(missing);
  if (fastChannel) k -= k % 6;  // % keeps the sign, so this cuts toward zero
  return k;
}

void NadrStretchChannel(std::vector<std::int16_t>& samples, long long k) {
  if (k == 0 || samples.empty()) return;
  const auto n = static_cast<long long>(samples.size());
  const long long count = std::llabs(k);
  // With n = 995 and k = 5 the step is 995 ÷ 6 = 165, giving positions 165, 330, 495, 660 and 825.
  const long long step = std::max(1LL, n / (count + 1));
  if (k > 0) {
    for (long long i = 1; i <= k; ++i) {
      const auto at = static_cast<std::size_t>(std::min(i * step, static_cast<long long>(samples.size()) - 1));
      samples.insert(samples.begin() + static_cast<std::ptrdiff_t>(at), samples[at]);
    }
  } else {
    // Erasing from the back leaves lower positions unshifted, so i × step still means the original
    // index.
    for (long long i = count; i >= 1; --i) {
      const long long at = i * step;
      if (at < static_cast<long long>(samples.size())) samples.erase(samples.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
}

NADRCHANNELFIT NadrFitChannel(std::vector<std::int16_t>& samples, double rate, double duration, bool fastChannel) {
  NADRCHANNELFIT fit;
  const std::size_t n = samples.size();
  if (n < 2 || rate <= 0.0) return fit;
  fit.k = NadrMissingSamples(rate, duration, n, fastChannel);
  // Tested before stretching, so a refused channel stays untouched while fit.k still reports the
  // difference.
  if (static_cast<unsigned long long>(std::llabs(fit.k)) * 100ULL > n) return fit;
  NadrStretchChannel(samples, fit.k);
  fit.corrected = true;
  return fit;
}

int NadrLoadRecordSize(float version) {
  if (version < 0.0f) return 0;
  if (version >= 3.34f) return 7;
  if (version > 0.41f && version < 3.139f) return 24;
  return 29;
}
