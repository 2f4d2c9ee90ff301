#include "evaluation/FirFilter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "evaluation/RemezDesign.h"

namespace {

// "%f" in the C locale: fixed notation with six decimals.
void AppendFixed(std::string& line, double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  line.append(buffer, ec == std::errc() ? end : buffer);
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
  if (!(samplePeriod > 0.0)) return false;
  const float fs = static_cast<float>(1.0 / samplePeriod);
  if (!std::isfinite(fs) || !std::isfinite(cutoff)) return false;

  double coefficients[FIR_MAX_COEFFICIENTS];
  int taps = FIR_MAX_COEFFICIENTS;
  if (RemezDesign(FirParameterLine(lowPass, fs, cutoff), taps, coefficients) != REMEZ_OK) return false;
  return ApplyFirCoefficients(input, output, count, coefficients, taps) == 0;
}

int ApplyFirCoefficients(const double* input, double* output, int count, const double* coefficients,
                         int taps) {
  if (input == nullptr || output == nullptr || coefficients == nullptr || taps < 1 || count < taps)
    return -1;
  const int h = taps / 2;
  const int outputs = count - taps;  // i = 0 .. count - taps - 1
  // Eight outputs per pass over the taps, each with its own sum added up in tap order as a
  // single output would be: the same results, with eight independent additions in flight
  // and each coefficient loaded once for all eight. The sums sit in pairs in vector
  // registers (lanes are computed one by one, so nothing is reordered).
  using Pair = double __attribute__((vector_size(16)));
  const auto load = [](const double* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  constexpr int kBlock = 8;
  int i = 0;
  for (; i + kBlock <= outputs; i += kBlock) {
    const double* x = input + i;
    Pair s0 = {}, s1 = {}, s2 = {}, s3 = {};
    for (int j = 0; j < taps; ++j) {
      const Pair c = {coefficients[j], coefficients[j]};
      s0 += c * load(x + j);
      s1 += c * load(x + j + 2);
      s2 += c * load(x + j + 4);
      s3 += c * load(x + j + 6);
    }
    double* out = output + h + i;
    std::memcpy(out, &s0, sizeof s0);
    std::memcpy(out + 2, &s1, sizeof s1);
    std::memcpy(out + 4, &s2, sizeof s2);
    std::memcpy(out + 6, &s3, sizeof s3);
  }
  for (; i < outputs; ++i) {
    const double* x = input + i;
    double sum = 0.0;
    for (int j = 0; j < taps; ++j) sum += coefficients[j] * x[j];
    output[h + i] = sum;
  }
  // The ends, where the filter does not fit, keep the input; the copy of sample h replaces the
  // first filtered value.
  const int edge = std::min(h + 1, count);
  std::copy(input, input + edge, output);
  std::copy(input + count - edge, input + count, output + count - edge);
  return 0;
}
