/*
 * Checks the FFT, amplitude, Welch and cepstrum routines in two ways: against NumPy and SciPy
 * results read from SpectraReference(), and against values that follow from theory for sines,
 * constants and silence. The reference cases hold their own lengths and parameters, and
 * TestSignal() must keep producing the samples those results were computed from. Status codes and
 * what a failed call leaves in the output buffer are tested as part of the contract. Each test
 * builds its own buffers, so the order of the tests does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "ReferenceData.h"
#include "evaluation/FftAnalysis.h"

using evaltest::RelativeMaxError;
using evaltest::SpectraReference;
using evaltest::TestSignal;
using evaltest::ToVector;

namespace {

// With cyclesPerSample = k / n the sine makes k whole cycles in n samples, so an n-point transform
// puts it on bin k without leakage. The exact expectations below depend on this.
std::vector<double> Sine(int count, double amplitude, double cyclesPerSample, double phase = 0.0) {
  std::vector<double> x(count);
  for (int i = 0; i < count; ++i) x[i] = amplitude * std::sin(2.0 * std::numbers::pi * cyclesPerSample * i + phase);
  return x;
}

}  // namespace

// ---- complex FFT -------------------------------------------------------------------------

TEST(ComplexFftPow2, EqualsNumpyInBothDirections) {
  const QJsonObject fft = SpectraReference()["fft"].toObject();
  ASSERT_FALSE(fft.isEmpty()) << "reference data missing";
  const int m = fft["m"].toInt();
  const int n = 1 << m;
  const std::vector<double> re = TestSignal(n), im = TestSignal(n, 1000);
  // Complex values are interleaved, real part at 2i and imaginary part at 2i + 1, so n points need
  // 2n doubles.
  std::vector<double> data(2 * n);
  for (int i = 0; i < n; ++i) {
    data[2 * i] = re[i];
    data[2 * i + 1] = 0.5 * im[i];
  }
  // The transform works in place, so each direction needs its own copy of the input.
  std::vector<double> forward = data, inverse = data;
  EXPECT_EQ(ComplexFftPow2(1, m, forward.data()), n);
  EXPECT_EQ(ComplexFftPow2(-1, m, inverse.data()), n);
  EXPECT_LT(RelativeMaxError(forward.data(), ToVector(fft["forward"].toArray())), 1e-12);
  EXPECT_LT(RelativeMaxError(inverse.data(), ToVector(fft["inverse"].toArray())), 1e-12);
}

TEST(ComplexFftPow2, InverseOfForwardIsNTimesTheInput) {
  // Neither direction scales, so the round trip multiplies by n, and the check divides by n again.
  // m = 0 is the one-point transform, which must leave its single value as it is; m = 13 gives
  // 8192 points.
  for (int m : {0, 1, 3, 13}) {
    const int n = 1 << m;
    const std::vector<double> x = TestSignal(2 * n, 77);
    std::vector<double> data = x;
    ComplexFftPow2(1, m, data.data());
    ComplexFftPow2(-1, m, data.data());
    double error = 0.0;
    for (int i = 0; i < 2 * n; ++i) error = std::max(error, std::fabs(data[i] / n - x[i]));
    EXPECT_LT(error, 1e-12) << "m = " << m;
  }
}

// ---- one-sided amplitude spectrum --------------------------------------------------------

TEST(RealAmplitudeSpectrum, EqualsNumpy) {
  const QJsonObject ref = SpectraReference()["amplitude"].toObject();
  const int n = ref["n"].toInt();
  ASSERT_GT(n, 0);
  const std::vector<double> x = TestSignal(n);
  // Only bins 0 to n/2 - 1 are written; the bin at half the sampling rate has no place in the
  // output. An amplitude is never negative, so a bin left at -1 would show up as an error.
  std::vector<double> out(n / 2, -1.0);
  double windowMean = 0.0;
  RealAmplitudeSpectrum(x.data(), n, out.data(), &windowMean);
  EXPECT_EQ(windowMean, 1.0);
  EXPECT_LT(RelativeMaxError(out.data(), ToVector(ref["values"].toArray())), 1e-12);

  // In place gives the same.
  std::vector<double> block = x;
  RealAmplitudeSpectrum(block.data(), n, block.data(), &windowMean);
  // The block has n samples but receives n/2 amplitudes, so only its first half is compared.
  for (int k = 0; k < n / 2; ++k) EXPECT_DOUBLE_EQ(block[k], out[k]) << k;
}

TEST(RealAmplitudeSpectrum, SineOnABinReadsItsAmplitude) {
  struct Case { int n; int bin; double amplitude; double phase; };
  for (const Case c : {Case{8, 1, 1.0, 0.0}, Case{1024, 37, 2.5, 0.7}, Case{8192, 4000, 0.01, 2.0}}) {
    const std::vector<double> x = Sine(c.n, c.amplitude, double(c.bin) / c.n, c.phase);
    std::vector<double> out(c.n / 2);
    double windowMean = 0.0;
    RealAmplitudeSpectrum(x.data(), c.n, out.data(), &windowMean);
    // The tolerance scales with the amplitude and, above 64 points, with the length, as rounding
    // error grows: n = 8192 allows 128 times 1e-12 of the amplitude, n = 8 just 1e-12 of it.
    for (int k = 0; k < c.n / 2; ++k)
      EXPECT_NEAR(out[k], k == c.bin ? c.amplitude : 0.0, 1e-12 * c.amplitude * std::max(1, c.n / 64))
          << "n " << c.n << " bin " << k;
  }
}

TEST(RealAmplitudeSpectrum, DcBinHoldsTwiceTheAbsoluteMean) {
  std::vector<double> x(16, -0.75);
  // Fifteen samples of -0.75 and one of 0.25 sum to -11, and -11 / 16 = -0.6875. The one-sided
  // factor of 2 is applied to bin 0 as well, and the sign is lost, which gives 1.375.
  x[3] = 0.25;  // mean -0.6875
  std::vector<double> out(8);
  double windowMean = 0.0;
  RealAmplitudeSpectrum(x.data(), 16, out.data(), &windowMean);
  EXPECT_NEAR(out[0], 1.375, 1e-15);
}

// ---- Welch spectrum ----------------------------------------------------------------------

TEST(ComputeWelchSpectrum, EqualsScipyOverTheProgramsSegments) {
  const QJsonArray cases = SpectraReference()["welch"].toArray();
  ASSERT_FALSE(cases.isEmpty());
  for (const auto& value : cases) {
    const QJsonObject c = value.toObject();
    const int count = c["count"].toInt(), n = c["n"].toInt(), kind = c["kind"].toInt();
    const std::vector<double> x = TestSignal(count);
    std::vector<double> out(n / 2);
    ASSERT_EQ(ComputeWelchSpectrum(x.data(), count, n, out.data(), kind, c["period"].toDouble()), 0);
    EXPECT_LT(RelativeMaxError(out.data(), ToVector(c["values"].toArray()), c["stride"].toInt()), 1e-9)
        << "count " << count << " n " << n << " kind " << kind;
  }
}

TEST(ComputeWelchSpectrum, FinalSegmentEndsOneSampleBeforeTheEnd) {
  // 5000 samples, n 4096: segments start at 0 and 903 and cover samples 0 .. 4998.
  std::vector<double> x = TestSignal(5000);
  std::vector<double> base(2048), changed(2048);
  ASSERT_EQ(ComputeWelchSpectrum(x.data(), 5000, 4096, base.data(), 0, 0.001), 0);
  // Sample 4999 lies in neither segment, so the spectrum must stay the same to the last bit.
  x[4999] += 100.0;
  ASSERT_EQ(ComputeWelchSpectrum(x.data(), 5000, 4096, changed.data(), 0, 0.001), 0);
  EXPECT_EQ(changed, base);
  // A Hann window is close to zero at the end of a segment, so the step has to be large to show in
  // the result.
  x[4998] += 100.0;
  ASSERT_EQ(ComputeWelchSpectrum(x.data(), 5000, 4096, changed.data(), 0, 0.001), 0);
  EXPECT_NE(changed, base);
}

TEST(ComputeWelchSpectrum, RecordOfExactlyOneSegmentLength) {
  // count == n: one segment; nothing is read before the first sample.
  const std::vector<double> x = Sine(4096, 1.0, 256.0 / 4096);
  // The sine makes 1/16 cycle per sample, which is 256 cycles in 4096 samples: bin 256. Its
  // amplitude of 1 reads as 1/√3, about 0.577.
  std::vector<double> out(2048);
  ASSERT_EQ(ComputeWelchSpectrum(x.data(), 4096, 4096, out.data(), 0, 0.001), 0);
  EXPECT_NEAR(out[256], 1.0 / std::sqrt(3.0), 1e-12);
}

TEST(ComputeWelchSpectrum, SineCentredOnABin) {
  // Amplitude A on bin k: A/√3 in the amplitude spectrum (Hann coherent gain 1/2 over the
  // power gain 3/8), and the density sums to the mean square A²/2 over the bins.
  const double amplitude = 2.0, period = 0.002;
  const int n = 1024, bin = 64;
  const std::vector<double> x = Sine(20000, amplitude, double(bin) / n, 0.3);
  std::vector<double> spectrum(n / 2), density(n / 2);
  ASSERT_EQ(ComputeWelchSpectrum(x.data(), 20000, n, spectrum.data(), 0, period), 0);
  ASSERT_EQ(ComputeWelchSpectrum(x.data(), 20000, n, density.data(), 1, period), 0);
  // The Hann window spreads a sine centred on a bin over three bins with amplitudes in the ratio
  // 1/2 : 1 : 1/2. For A = 2 these are about 0.577, 1.155 and 0.577, and two bins away nothing is
  // left.
  EXPECT_NEAR(spectrum[bin], amplitude / std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(spectrum[bin - 1], amplitude / std::sqrt(3.0) / 2.0, 1e-12);
  EXPECT_NEAR(spectrum[bin + 2], 0.0, 1e-12);
  double power = 0.0;
  // One bin is 1 / (n * period) = 1 / 2.048 s, about 0.488 Hz wide. Density times width, summed
  // over the bins, gives the mean square, here 2²/2 = 2.
  for (double d : density) power += d / (n * period);
  EXPECT_NEAR(power, amplitude * amplitude / 2.0, 1e-12);
}

TEST(ComputeWelchSpectrum, Failures) {
  const std::vector<double> x = TestSignal(1000);
  // The codes differ in what happens to the output. A record shorter than one segment (-15) clears
  // it to zeros, while unusable arguments (-16) leave it alone.
  std::vector<double> out(512, 7.0);
  EXPECT_EQ(ComputeWelchSpectrum(x.data(), 1000, 1024, out.data(), 0, 0.001), -15);
  EXPECT_EQ(out, std::vector<double>(512, 0.0));

  std::vector<double> untouched(256, 7.0);
  EXPECT_EQ(ComputeWelchSpectrum(x.data(), 1000, 500, untouched.data(), 0, 0.001), -16);  // not 2^m
  EXPECT_EQ(ComputeWelchSpectrum(x.data(), 1000, 1, untouched.data(), 0, 0.001), -16);
  EXPECT_EQ(ComputeWelchSpectrum(nullptr, 1000, 512, untouched.data(), 0, 0.001), -16);
  EXPECT_EQ(untouched, std::vector<double>(256, 7.0));

  // Kind 2 is neither amplitude spectrum (0) nor density (1). Only the return code is fixed here,
  // not the content of the output.
  EXPECT_EQ(ComputeWelchSpectrum(x.data(), 1000, 512, untouched.data(), 2, 0.001), -1);
}

TEST(ForEachWelchSegment, StartsOfTheSegments) {
  struct CASE {
    int count, n;
    std::vector<int> starts;
  };
  // The hop is 0.7 n cut to a whole number: 44 for 64, 716 for 1024, 5734 for 8192. With 30000
  // samples the start after 17202 would be 22936, which leaves 7064, fewer than 8192, so the last
  // segment starts at 30000 - 8192 - 1 = 21807. With 1740 samples exactly 1024 remain after one
  // hop: too few for another regular segment, too many for the final one.
  const CASE cases[] = {
      {100, 64, {0, 35}},      // hop 44; 56 left, fewer than 64: a final segment at 100 − 64 − 1
      {64, 64, {0}},           // the final segment would start at −1: left out
      {60, 32, {0, 22, 27}},   // a full hop, then the final segment
      {1500, 1024, {0, 475}},
      {30000, 8192, {0, 5734, 11468, 17202, 21807}},
      {1740, 1024, {0}},       // a full segment would be left, but it ends on the last sample
  };
  for (const CASE& c : cases) {
    std::vector<int> starts;
    const int segments = ForEachWelchSegment(c.count, c.n, [&](int start) { starts.push_back(start); });
    EXPECT_EQ(starts, c.starts) << c.count << " samples, segments of " << c.n;
    EXPECT_EQ(segments, static_cast<int>(c.starts.size()));
  }
}

// ---- squared cepstrum --------------------------------------------------------------------

TEST(ComputeSquareCepstrum, EqualsNumpy) {
  const QJsonArray cases = SpectraReference()["cepstrum"].toArray();
  ASSERT_FALSE(cases.isEmpty());
  for (const auto& value : cases) {
    const QJsonObject c = value.toObject();
    const int count = c["count"].toInt(), segments = c["segments"].toInt();
    // The length is passed by reference and may be lowered by the call, so it cannot be const. The
    // reference lengths must come back unchanged.
    int n = c["n"].toInt();
    const std::vector<double> x = TestSignal(count);
    std::vector<double> out(n);
    ASSERT_EQ(ComputeSquareCepstrum(x.data(), count, n, segments, out.data()), 0);
    EXPECT_EQ(n, c["n"].toInt());
    EXPECT_LT(RelativeMaxError(out.data(), ToVector(c["values"].toArray())), 1e-9) << "count " << count;
  }
}

TEST(ComputeSquareCepstrum, LengthIsLoweredToAPowerOfTwo) {
  const std::vector<double> x = TestSignal(3000);
  // The highest power of two not above 1500 is 1024, and two segments of that length fit into 3000
  // samples. Callers must use n as it stands after the call.
  int n = 1500;
  std::vector<double> out(1500, -1.0);
  ASSERT_EQ(ComputeSquareCepstrum(x.data(), 3000, n, 2, out.data()), 0);
  EXPECT_EQ(n, 1024);
  EXPECT_EQ(out[1024], -1.0);  // nothing beyond the used length
}

TEST(ComputeSquareCepstrum, Failures) {
  const std::vector<double> x = TestSignal(1000);
  std::vector<double> out(1024);
  int n = 512;
  EXPECT_EQ(ComputeSquareCepstrum(x.data(), 1000, n, 2, out.data()), -1);  // 1024 > 1000 samples
  // n is set again before each call because the function may write to it.
  n = 512;
  EXPECT_EQ(ComputeSquareCepstrum(x.data(), 1000, n, 0, out.data()), -1);
  n = 0;
  EXPECT_EQ(ComputeSquareCepstrum(x.data(), 1000, n, 1, out.data()), -1);
}

TEST(ComputeSquareCepstrum, SilentBlockGivesFiniteValues) {
  // A spectrum of exact zeros has no logarithm; the result stays finite.
  const std::vector<double> x(256, 0.0);
  // A single -inf from log(0) would spread through the second transform into the whole result, so
  // the loop below looks at each value.
  int n = 256;
  std::vector<double> out(256);
  ASSERT_EQ(ComputeSquareCepstrum(x.data(), 256, n, 1, out.data()), 0);
  for (double v : out) EXPECT_TRUE(std::isfinite(v));
}
