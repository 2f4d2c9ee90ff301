#include "evaluation/FirFilter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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
  for (int i = 0; i + taps <= count - 1; ++i) {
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
