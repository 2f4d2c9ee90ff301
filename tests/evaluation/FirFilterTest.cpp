/*
 * Tests the way from a cutoff frequency to filtered samples: FirParameterLine writes the band
 * edges into a text line, RemezDesign turns such a line into coefficients, and
 * ApplyFirCoefficients and ApplyFirCoefficientsTo run them over a record. FilterFir is checked
 * from samples in to samples out. Designs are compared with SciPy and also measured by their
 * frequency response, so a wrong edge or ripple shows without reference data. Refused calls must
 * leave the caller's buffers as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "ReferenceData.h"
#include "evaluation/FirFilter.h"
#include "evaluation/RemezDesign.h"

using evaltest::RelativeMaxError;
using evaltest::SpectraReference;
using evaltest::TestKernel;
using evaltest::TestSignal;
using evaltest::ToVector;

namespace {

// The tap count is passed in as the room in h and comes back as the number of coefficients
// written, so a 121-tap line shrinks the vector from 200 to 121. A refused line gives an empty
// vector, which callers must check before indexing.
std::vector<double> Design(const std::string& line, int capacity = 200) {
  std::vector<double> h(capacity);
  int taps = capacity;
  if (RemezDesign(line, taps, h.data()) != 0) return {};
  h.resize(taps);
  return h;
}

// |H(f)| of an FIR filter, f in cycles per sample.
double Magnitude(const std::vector<double>& h, double f) {
  // Sums the frequency response directly, one term per tap. This is slow but independent of the
  // FFT code, and it works at any frequency, not just on bins.
  std::complex<double> sum = 0.0;
  for (size_t j = 0; j < h.size(); ++j) sum += h[j] * std::polar(1.0, -2.0 * std::numbers::pi * f * double(j));
  return std::abs(sum);
}

std::vector<double> FirSine(int count, double amplitude, double cyclesPerSample) {
  std::vector<double> x(count);
  for (int i = 0; i < count; ++i) x[i] = amplitude * std::sin(2.0 * std::numbers::pi * cyclesPerSample * i);
  return x;
}

// The range is half open, from <= i < to. Callers use it to leave out the ends of a filtered
// record, which hold unfiltered input.
double PeakBetween(const std::vector<double>& x, int from, int to) {
  double peak = 0.0;
  for (int i = from; i < to; ++i) peak = std::max(peak, std::fabs(x[i]));
  return peak;
}

}  // namespace

// ---- the designer ------------------------------------------------------------------------

TEST(RemezDesign, EqualsScipyRemez) {
  const QJsonArray designs = SpectraReference()["remez"].toArray();
  ASSERT_FALSE(designs.isEmpty());
  for (const auto& value : designs) {
    const QJsonObject d = value.toObject();
    const std::vector<double> expected = ToVector(d["h"].toArray());
    const std::vector<double> h = Design(d["line"].toString().toStdString());
    // The sizes must agree before the loop below, which indexes both vectors with the same i; a
    // refused design would have size 0.
    ASSERT_EQ(h.size(), expected.size()) << d["name"].toString().toStdString();
    double error = 0.0;
    for (size_t i = 0; i < h.size(); ++i) error = std::max(error, std::fabs(h[i] - expected[i]));
    EXPECT_LT(error, 1e-6) << d["name"].toString().toStdString();
  }
}

TEST(RemezDesign, LowPassMeetsItsBandsWithEqualRipple) {
  // 40 Hz at 1000 Hz: pass band to 32.5 Hz, stop band from 57.5 Hz.
  const std::vector<double> h =
      Design("1000.000000 121 1 2 16 0 32.500000 57.500000 500.000000 1 0 1 1 fkon.txt freq.txt param.txt\n");
  // Field order in the line: sampling rate, taps, filter type, number of bands, grid density, one
  // more field, then two edges per band, one gain per band and one weight per band. The file names
  // at the end are optional, as other lines in these tests do without them.
  ASSERT_EQ(h.size(), 121u);
  // The coefficients mirror about tap 60, so the filter delays each frequency by the same 60
  // samples.
  for (size_t i = 0; i < h.size(); ++i) EXPECT_DOUBLE_EQ(h[i], h[120 - i]);  // linear phase
  double passRipple = 0.0, stopRipple = 0.0;
  // Magnitude takes cycles per sample, so the edges in Hz are divided by the rate of 1000: 32.5 Hz
  // becomes 0.0325. The steps are fine enough to come close to the true ripple peaks, which the 2
  // % comparison below needs.
  for (double f = 0.0; f <= 0.0325; f += 0.0325 / 400) passRipple = std::max(passRipple, std::fabs(Magnitude(h, f) - 1.0));
  for (double f = 0.0575; f <= 0.5; f += 0.4425 / 4000) stopRipple = std::max(stopRipple, Magnitude(h, f));
  EXPECT_LT(passRipple, 0.003);
  EXPECT_LT(stopRipple, 0.003);
  EXPECT_NEAR(passRipple / stopRipple, 1.0, 0.02);  // equal weights: equal ripple
}

TEST(RemezDesign, HighPassMeetsItsBands) {
  const std::vector<double> h =
      Design("1000.000000 121 1 2 16 0 32.500000 57.500000 500.000000 0 1 1 1 fkon.txt freq.txt param.txt\n");
  // Same edges as the low-pass, with the gains swapped to 0 1.
  ASSERT_EQ(h.size(), 121u);
  for (double f = 0.0; f <= 0.0325; f += 0.0001) EXPECT_LT(Magnitude(h, f), 0.003) << f;
  for (double f = 0.0575; f <= 0.5; f += 0.001) EXPECT_NEAR(Magnitude(h, f), 1.0, 0.003) << f;
}

TEST(RemezDesign, RefusesParametersOutOfRange) {
  struct Case { const char* line; int capacity; int result; };
  // -33 stands for sizes beyond a limit, -32 for fields that are missing or out of range. A
  // symmetric 121-tap filter has 61 free coefficients, so density 1000 asks for 61 * 1000 = 61000
  // grid points, while the usual 16 needs 976.
  const Case cases[] = {
      {"1000 5000 1 2 16 0 30 60 500 1 0 1 1", 8000, -33},           // more than 4096 taps
      {"1000 121 1 2 16 0 30 60 500 1 0 1 1", 100, -33},             // more taps than room
      {"1000 121 1 2 1000 0 30 60 500 1 0 1 1", 200, -33},           // grid of 61000 points
      {"1000 1 1 2 16 0 30 60 500 1 0 1 1", 200, -32},               // fewer than 2 taps
      {"1000 121 4 2 16 0 30 60 500 1 0 1 1", 200, -32},             // filter type 4
      {"1000 121 0 2 16 0 30 60 500 1 0 1 1", 200, -32},             // filter type 0
      {"1000 121 1 11 16 0 30 60 500 1 0 1 1", 200, -32},            // 11 bands
      {"1000 121 1 0 16 0 30 60 500 1 0 1 1", 200, -32},             // no band
      {"1000 121 1 2 0 0 30 60 500 1 0 1 1", 200, -32},              // grid density 0
      {"1000 121 1 2 16 0 60 30 500 1 0 1 1", 200, -32},             // edges descending
      {"1000 121 1 2 16 0 30 60 700 1 0 1 1", 200, -32},             // edge above fs/2
      {"1000 121 1 2 16 0 30 60 500.001 1 0 1 1", 200, -32},         // 2e-6 above fs/2
      {"1000 121 1 2 16 0 30 60 500 1 0 1 0", 200, -32},             // weight 0
      {"1000 121 1 2 16 0 30 60 500 1 0 1", 200, -32},               // a weight missing
      {"1000 121 1 2 16 0 1 2 3 1 0 1 1", 200, -32},                 // bands too narrow
      {"", 200, -32},
  };
  for (const Case& c : cases) {
    // The fill value 42 and the unchanged tap count show that a refusal writes nothing, so a
    // caller can keep its old coefficients.
    std::vector<double> h(c.capacity, 42.0);
    int taps = c.capacity;
    EXPECT_EQ(RemezDesign(c.line, taps, h.data()), c.result) << c.line;
    EXPECT_EQ(taps, c.capacity) << c.line;
    EXPECT_TRUE(std::all_of(h.begin(), h.end(), [](double v) { return v == 42.0; })) << c.line;
  }
}

TEST(RemezDesign, FieldReading) {
  // Serves as the yardstick for the variants below. Those that must be read as the same numbers
  // are compared exactly, while the one in normalised edges gets a small tolerance because its
  // arithmetic differs.
  const std::vector<double> reference = Design("1000 121 1 2 16 0 32.5 57.5 500 1 0 1 1");
  ASSERT_EQ(reference.size(), 121u);
  // A sampling frequency of 0 is taken as 1: the same design in normalised edges.
  EXPECT_LT(RelativeMaxError(Design("0 121 1 2 16 0 0.0325 0.0575 0.5 1 0 1 1").data(), reference), 1e-9);
  // An unreadable grid density means 16.
  EXPECT_EQ(Design("1000 121 1 2 x 0 32.5 57.5 500 1 0 1 1"), reference);
  // Runs of blanks separate like one.
  EXPECT_EQ(Design("  1000  121 1 2 16   0 32.5 57.5 500 1 0 1 1\n"), reference);
  // An edge within a relative 1e-6 above half the rate is half the rate; beyond, refused.
  EXPECT_EQ(Design("1000 121 1 2 16 0 32.5 57.5 500.0004 1 0 1 1"), reference);
  // 500.0004 exceeds 500 by a relative 8e-7 and is taken as 500; 500.0006 exceeds it by 1.2e-6 and
  // is refused.
  EXPECT_TRUE(Design("1000 121 1 2 16 0 32.5 57.5 500.0006 1 0 1 1").empty());
}

TEST(RemezDesign, DesignsRunOnSeveralThreadsAtOnce) {
  const std::string lines[] = {
      "1000.000000 121 1 2 16 0 32.500000 57.500000 500.000000 1 0 1 1 fkon.txt freq.txt param.txt\n",
      "500.000000 121 1 2 16 0 5.000000 20.000000 250.000000 0 1 1 1 fkon.txt freq.txt param.txt\n"};
  // Designed one after the other before any thread starts, so these results cannot be disturbed by
  // a parallel run.
  const std::vector<double> expected[] = {Design(lines[0]), Design(lines[1])};
  // Each thread writes only its own element, so no lock is needed, and the elements are read after
  // the joins.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Even and odd threads design different filters. Working data shared between calls would mix
      // the two and break the exact comparison.
      for (int i = 0; i < 20; ++i)
        if (Design(lines[t % 2]) != expected[t % 2]) ++mismatches[t];
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// ---- the parameter line and the filter -----------------------------------------------------

TEST(FirParameterLine, BandEdgesAndClamps) {
  struct Case { bool lowPass; double cutoff; const char* line; };
  // At 1000 Hz the transition band is 25 Hz wide. A low-pass puts it from cutoff - 7.5 to cutoff +
  // 17.5, so 40 gives 32.5 and 57.5; a high-pass mirrors this, so 50 gives the same edges. Near
  // the limits the whole band is shifted and keeps its width: the lower edge stays at 0.5 or
  // above, and the upper edge is held at 497.5 for the low-pass and 487.5 for the high-pass.
  const Case cases[] = {
      {true, 40.0, "1000.000000 121 1 2 16 0 32.500000 57.500000 500.000000 1 0 1 1 fkon.txt freq.txt param.txt\n"},
      {true, 2.0, "1000.000000 121 1 2 16 0 0.500000 25.500000 500.000000 1 0 1 1 fkon.txt freq.txt param.txt\n"},
      {true, 600.0, "1000.000000 121 1 2 16 0 472.500000 497.500000 500.000000 1 0 1 1 fkon.txt freq.txt param.txt\n"},
      {false, 10.0, "1000.000000 121 1 2 16 0 0.500000 25.500000 500.000000 0 1 1 1 fkon.txt freq.txt param.txt\n"},
      {false, 50.0, "1000.000000 121 1 2 16 0 32.500000 57.500000 500.000000 0 1 1 1 fkon.txt freq.txt param.txt\n"},
      {false, 481.0, "1000.000000 121 1 2 16 0 462.500000 487.500000 500.000000 0 1 1 1 fkon.txt freq.txt param.txt\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FirParameterLine(c.lowPass, 1000.0f, c.cutoff), c.line) << c.cutoff;
}

TEST(FilterFir, LowPassKeepsThePassBandAndStopsTheStopBand) {
  const double period = 0.001;
  // 10 Hz lies below the pass edge of 32.5 Hz and 100 Hz above the stop edge of 57.5 Hz, so
  // neither falls into the transition band, where the gain is not specified.
  const std::vector<double> low = FirSine(4000, 1.0, 10.0 * period);
  const std::vector<double> high = FirSine(4000, 1.0, 100.0 * period);
  std::vector<double> out(4000);
  ASSERT_TRUE(FilterFir(low.data(), out.data(), 4000, true, period, 40.0));
  EXPECT_NEAR(PeakBetween(out, 200, 3800), 1.0, 0.003);
  ASSERT_TRUE(FilterFir(high.data(), out.data(), 4000, true, period, 40.0));
  EXPECT_LT(PeakBetween(out, 200, 3800), 0.003);  // about 50 dB down
  // The ends are the input.
  EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + 61), std::vector<double>(high.begin(), high.begin() + 61));
  // With 121 taps, 61 samples at each end are copied from the input. That is why the peaks above
  // are taken from 200 to 3800: the copied ends of the 100 Hz sine still have full amplitude.
  EXPECT_EQ(std::vector<double>(out.end() - 61, out.end()), std::vector<double>(high.end() - 61, high.end()));
}

TEST(FilterFir, RatesThatAreNoWholeNumbersFilterLikeTheirWholeNeighbours) {
  // Half of each of the first five rates, printed with six decimals, lies a hair above half
  // the printed rate.
  const double rates[] = {1.0 / 0.0015, 1.0 / 0.0011, 1.0 / 0.0023, 1.0 / 0.0007, 100.3,
                          666.67,       909.09,       1428.57,      434.78};
  const std::vector<double> x = TestSignal(3000);
  for (const double rate : rates) {
    // The designer accepts a last edge up to a relative 1e-6 above half the rate, which covers the
    // rounding of the printed numbers. Without that margin such rates would be refused and
    // FilterFir would fail. The nearest whole rate, such as 667 for 666.67, gives nearly the same
    // filter, hence the 1 % tolerance.
    const double whole = std::round(rate);
    for (const bool lowPass : {true, false}) {
      SCOPED_TRACE(testing::Message() << rate << (lowPass ? " Hz low-pass" : " Hz high-pass"));
      std::vector<double> out(3000), neighbour(3000);
      ASSERT_TRUE(FilterFir(x.data(), out.data(), 3000, lowPass, 1.0 / rate, 10.0));
      ASSERT_TRUE(FilterFir(x.data(), neighbour.data(), 3000, lowPass, 1.0 / whole, 10.0));
      EXPECT_LT(RelativeMaxError(out.data(), neighbour), 0.01);
    }
  }
}

TEST(FilterFir, HighPassRemovesAnOffset) {
  // 0.125 cycles per sample is 125 Hz at 1 ms, well inside the pass band. At i = 2 the phase is a
  // quarter cycle, so the samples reach the full 0.5 and the peak reading needs no interpolation.
  std::vector<double> x = FirSine(3000, 0.5, 0.125);  // samples hit the crests
  for (double& v : x) v += 3.0;
  std::vector<double> out(3000);
  ASSERT_TRUE(FilterFir(x.data(), out.data(), 3000, false, 0.001, 50.0));
  double mean = 0.0;
  // The 2600 samples are 325 whole periods of 8, so the sine adds nothing to the mean and only the
  // rest of the offset remains.
  for (int i = 200; i < 2800; ++i) mean += out[i] / 2600;
  EXPECT_NEAR(mean, 0.0, 0.01);  // 3 x the stop-band ripple at most
  const auto [low, high] = std::minmax_element(out.begin() + 200, out.begin() + 2800);
  EXPECT_NEAR((*high - *low) / 2.0, 0.5, 0.5 * 0.003);
}

TEST(FilterFir, ShortRecords) {
  // 122 samples: one filtered value, which the end copy replaces: the input comes back.
  const std::vector<double> x = TestSignal(122);
  std::vector<double> out(122, 0.0);
  EXPECT_TRUE(FilterFir(x.data(), out.data(), 122, true, 0.001, 40.0));
  EXPECT_EQ(out, x);
  // Fewer samples than taps are refused and change nothing.
  for (int count : {120, 60, 1, 0}) {
    std::vector<double> untouched(122, 9.0);
    EXPECT_FALSE(FilterFir(x.data(), untouched.data(), count, true, 0.001, 40.0)) << count;
    EXPECT_EQ(untouched, std::vector<double>(122, 9.0)) << count;
  }
}

TEST(FilterFir, RefusesABadSamplePeriod) {
  const std::vector<double> x = TestSignal(500);
  std::vector<double> out(500, 9.0);
  // The sampling rate is the reciprocal of the period, so zero or a negative period gives no
  // usable rate. The call must report this before it writes any sample.
  EXPECT_FALSE(FilterFir(x.data(), out.data(), 500, true, 0.0, 40.0));
  EXPECT_FALSE(FilterFir(x.data(), out.data(), 500, true, -0.001, 40.0));
  EXPECT_EQ(out, std::vector<double>(500, 9.0));
}

TEST(ApplyFirCoefficients, EqualsNumpyConvolutionAtOffsetSixty) {
  const QJsonObject c = SpectraReference()["convolution"].toObject();
  const int count = c["count"].toInt(), taps = c["taps"].toInt();
  // Without more samples than taps the output would be nothing but copied input, and the
  // comparison would not test the convolution.
  ASSERT_GT(count, taps);
  const std::vector<double> x = TestSignal(count);
  const std::vector<double> kernel = TestKernel(taps);
  std::vector<double> out(count);
  EXPECT_EQ(ApplyFirCoefficients(x.data(), out.data(), count, kernel.data(), taps), 0);
  EXPECT_LT(RelativeMaxError(out.data(), ToVector(c["output"].toArray())), 1e-13);
}

TEST(ApplyFirCoefficients, RefusesFewerSamplesThanTaps) {
  const std::vector<double> x = TestSignal(10);
  const std::vector<double> kernel = TestKernel(11);
  std::vector<double> out(10, 9.0);
  EXPECT_EQ(ApplyFirCoefficients(x.data(), out.data(), 10, kernel.data(), 11), -1);
  EXPECT_EQ(out, std::vector<double>(10, 9.0));
  // As many samples as taps is the smallest record accepted. count - taps values are filtered,
  // here 0, so the call succeeds and returns the input.
  EXPECT_EQ(ApplyFirCoefficients(x.data(), out.data(), 10, kernel.data(), 10), 0);
  EXPECT_EQ(out, x);  // no room for a filtered value: all copies
}

TEST(ApplyFirCoefficientsTo, WritesTheWholeFiltersValuesInItsRangeOnly) {
  // Ranges inside, across either end, empty, reversed and outside the samples, for a tap count
  // that is odd and one that is even; the values must be those of the whole filter bit for bit.
  struct RANGE {
    int taps, first, end;
  };
  // With 121 taps the first and last 60 samples lack a full set of neighbours, so {55, 70} and
  // {937, 945} run across the change between copied and filtered values. {-50, 1200} must be
  // clipped to 0 .. 1000, and the empty and reversed ranges must write nothing.
  const RANGE ranges[] = {{121, 300, 700}, {121, 0, 1000},  {121, 0, 61},     {121, 55, 70},  {121, 930, 1000},
                          {121, 937, 945}, {121, 400, 401}, {121, 500, 500},  {121, 600, 580}, {121, -50, 1200},
                          {10, 3, 17},     {10, 990, 1000}, {10, 200, 263},   {1, 0, 1000}};
  const int count = 1000;
  const std::vector<double> x = TestSignal(count);
  for (const RANGE& r : ranges) {
    const std::vector<double> kernel = TestKernel(r.taps);
    std::vector<double> whole(count);
    ASSERT_EQ(ApplyFirCoefficients(x.data(), whole.data(), count, kernel.data(), r.taps), 0);
    // Samples outside the range must keep the 9.0, so separate calls can fill separate parts of
    // one output buffer.
    std::vector<double> part(count, 9.0);
    ASSERT_EQ(ApplyFirCoefficientsTo(x.data(), part.data(), count, kernel.data(), r.taps, r.first, r.end), 0);
    for (int i = 0; i < count; ++i) {
      const bool inside = i >= r.first && i < r.end;
      const double expected = inside ? whole[i] : 9.0;
      // Compares the bytes because == would accept -0.0 for 0.0. The partial filter therefore has
      // to add its terms in the same order as the whole one.
      ASSERT_EQ(std::memcmp(&part[i], &expected, sizeof expected), 0)
          << "taps " << r.taps << ", range " << r.first << " .. " << r.end << ", sample " << i;
    }
  }
  std::vector<double> out(10, 9.0);
  const std::vector<double> kernel = TestKernel(11);
  // The count passed is 10 although x holds 1000 samples; the check goes by the count, and 10 is
  // fewer than the 11 taps.
  EXPECT_EQ(ApplyFirCoefficientsTo(x.data(), out.data(), 10, kernel.data(), 11, 0, 10), -1);
  EXPECT_EQ(out, std::vector<double>(10, 9.0));
}
