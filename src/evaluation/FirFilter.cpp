#include "evaluation/FirFilter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "evaluation/CpuFeatures.h"
#include "evaluation/RemezDesign.h"

namespace {

// "%f" in the C locale: fixed notation with six decimals.
void AppendFixed(std::string& line, double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  line.append(buffer, ec == std::errc() ? end : buffer);
}

// Blocks of outputs computed together in one pass over the taps, each with its own sum
// added up in tap order as a single output would be: the same results, with independent
// additions in flight and each coefficient loaded once for the whole block. The sums sit in
// vector registers (lanes are computed one by one, so nothing is reordered). Writes the
// outputs from output[0] and answers how many it wrote.
template <class VECTOR, int kVectors>
[[gnu::always_inline]] inline int FirBlocks(const double* input, double* output, int outputs,
                                            const double* coefficients, int taps) {
  constexpr int kWidth = sizeof(VECTOR) / sizeof(double);
  constexpr int kBlock = kWidth * kVectors;
  int i = 0;
  for (; i + kBlock <= outputs; i += kBlock) {
    const double* x = input + i;
    VECTOR sums[kVectors] = {};
    for (int j = 0; j < taps; ++j) {
      VECTOR c;
      for (int l = 0; l < kWidth; ++l) c[l] = coefficients[j];
#pragma GCC unroll 8
      for (int v = 0; v < kVectors; ++v) {
        VECTOR samples;
        std::memcpy(&samples, x + j + v * kWidth, sizeof samples);
        sums[v] += c * samples;
      }
    }
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v) std::memcpy(output + i + v * kWidth, &sums[v], sizeof sums[v]);
  }
  return i;
}

typedef double FIRPAIR __attribute__((vector_size(16)));
typedef double FIRQUAD __attribute__((vector_size(32)));

[[gnu::target("avx")]] int FirBlocksAvx(const double* input, double* output, int outputs, const double* coefficients,
                                        int taps) {
  return FirBlocks<FIRQUAD, 4>(input, output, outputs, coefficients, taps);
}

typedef double FIROCTET __attribute__((vector_size(64)));

[[gnu::target("avx512f")]] int FirBlocksAvx512(const double* input, double* output, int outputs,
                                               const double* coefficients, int taps) {
  return FirBlocks<FIROCTET, 8>(input, output, outputs, coefficients, taps);
}

int FirBlocksPlain(const double* input, double* output, int outputs, const double* coefficients, int taps) {
  return FirBlocks<FIRPAIR, 4>(input, output, outputs, coefficients, taps);
}

}  // namespace

std::string FirParameterLine(bool lowPass, float fs, double cutoff) {
  const double rate = fs;
  const double lowest = lowPass ? 0.008 : 0.018;
  if (cutoff < lowest * rate) cutoff = lowest * rate;
  if (cutoff > 0.48 * rate) cutoff = 0.48 * rate;
  const double nyquist = fs / 2.0f;
  const double firstEnd = lowPass ? cutoff - 0.0075 * rate : cutoff - 0.0175 * rate;
  const double secondStart = lowPass ? cutoff + 0.0175 * rate : cutoff + 0.0075 * rate;

  // sampling frequency, taps, type 1 (pass and stop bands), 2 bands, grid density 16, band
  // edges, desired values, weights 1 and 1, then three words the designer does not read.
  std::string line;
  AppendFixed(line, rate);
  line += ' ';
  line += std::to_string(FIR_TAPS);
  line += " 1 2 16 0 ";
  AppendFixed(line, firstEnd);
  line += ' ';
  AppendFixed(line, secondStart);
  line += ' ';
  AppendFixed(line, nyquist);
  line += lowPass ? " 1 0 1 1" : " 0 1 1 1";
  line += " fkon.txt freq.txt param.txt\n";
  return line;
}

bool FilterFir(const double* input, double* output, int count, bool lowPass, double samplePeriod,
               double cutoff) {
  if (input == nullptr || output == nullptr || count < FIR_TAPS) return false;
  double coefficients[FIR_MAX_COEFFICIENTS];
  int taps = 0;
  return DesignFir(lowPass, samplePeriod, cutoff, coefficients, taps) &&
         ApplyFirCoefficients(input, output, count, coefficients, taps) == 0;
}

bool DesignFir(bool lowPass, double samplePeriod, double cutoff, double* coefficients, int& taps) {
  if (!(samplePeriod > 0.0)) return false;
  const float fs = static_cast<float>(1.0 / samplePeriod);
  if (!std::isfinite(fs) || !std::isfinite(cutoff)) return false;
  taps = FIR_MAX_COEFFICIENTS;
  return RemezDesign(FirParameterLine(lowPass, fs, cutoff), taps, coefficients) == REMEZ_OK;
}

bool DesignFirOnce(FIRDESIGN& design, bool lowPass, double samplePeriod, double cutoff) {
  std::call_once(design.designed,
                 [&] { design.ok = DesignFir(lowPass, samplePeriod, cutoff, design.coefficients, design.taps); });
  return design.ok;
}

int ApplyFirCoefficients(const double* input, double* output, int count, const double* coefficients,
                         int taps) {
  return ApplyFirCoefficientsTo(input, output, count, coefficients, taps, 0, count);
}

int ApplyFirCoefficientsTo(const double* input, double* output, int count, const double* coefficients,
                           int taps, int first, int end) {
  if (input == nullptr || output == nullptr || coefficients == nullptr || taps < 1 || count < taps)
    return -1;
  const int h = taps / 2;
  // The ends, where the filter does not fit, keep the input: the first and the last h + 1
  // samples (sample h, the first the filter reaches, included); the filter gives the others.
  const int edge = std::min(h + 1, count);
  first = std::clamp(first, 0, count);
  end = std::clamp(end, first, count);
  const int from = std::max(first, edge), to = std::min(end, count - edge);
  if (from < to) {
    // Output sample h + i is the sum over the input samples i .. i + taps - 1.
    const double* const x = input + (from - h);
    double* const y = output + from;
    const int outputs = to - from;
    static const int form = CpuHasAvx512() ? 2 : CpuHasAvx() ? 1 : 0;
    int i = form == 2   ? FirBlocksAvx512(x, y, outputs, coefficients, taps)
            : form == 1 ? FirBlocksAvx(x, y, outputs, coefficients, taps)
                        : 0;
    i += FirBlocksPlain(x + i, y + i, outputs - i, coefficients, taps);
    for (; i < outputs; ++i) {
      double sum = 0.0;
      for (int j = 0; j < taps; ++j) sum += coefficients[j] * x[i + j];
      y[i] = sum;
    }
  }
  for (int o = first; o < std::min(end, edge); ++o) output[o] = input[o];
  for (int o = std::max(first, count - edge); o < end; ++o) output[o] = input[o];
  return 0;
}
