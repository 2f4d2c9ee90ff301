/*
 * Checks the coefficients the ride monitor designs for a sample rate and the chains that run them
 * over a signal. The design tests compare a set with tabulated reference rows, with a redesigned
 * set and with the gain at a corner frequency. The chain tests pick a chain by name, hand it three
 * buffers and look at the return code and at what was written to them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <set>
#include <vector>

#include "ReferenceTables.h"
#include "rideanalyser/RideMonFilters.h"

namespace {

RIDEMONFILTERSET RideMonDesigned(double fs) {
  RIDEMONFILTERSET filters{};
  RideMonDesignFilters(filters, fs);
  return filters;
}

// |H| of one section at f.
double RideMonSectionGain(const double* c, double f, double fs) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / fs);
  const std::complex<double> z2 = z1 * z1;
  // The denominator starts with a literal 1 and c[3] is skipped, so the gain is right only for
  // sections normalised to a leading feedback coefficient of 1.
  return std::abs((c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[4] * z1 + c[5] * z2));
}

// Every sample is above zero, since the sine takes at most 1 off 1 + 0.25·i. A zero found later in
// such a buffer was therefore written by the chain.
std::vector<double> Ramp(int n) {
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = 1.0 + 0.25 * i + std::sin(0.3 * i);
  return x;
}

const char* const kRideMonChains[] = {"f1t", "f10t", "iso_z", "iso_xy", "iso_cb", "iso_ha"};

}  // namespace

// The reference is scipy's bilinear transform of the analogue prototypes, each prewarped at
// its corner (tests/tools/iso_filter_reference.py).
TEST(RideMonFilterDesign, SectionsEqualAnIndependentBilinearTransform) {
  const std::set<double> rates = {100.0, 200.0, 250.0, 500.0, 1000.0};
  int checked = 0;
  for (const auto& row : evaltest::ReadReferenceRows("iso_filters.txt")) {
    if (row[0] != "coef" || rates.count(evaltest::Number(row[1])) == 0) continue;
    const double fs = evaltest::Number(row[1]);
    const int section = row[2].toInt();
    const RIDEMONFILTERSET filters = RideMonDesigned(fs);
    for (int k = 0; k < 6; ++k) {
      const double expected = evaltest::Number(row[3 + k]);
      // The tolerance is relative, so a coefficient whose reference is 0 has to match exactly.
      EXPECT_NEAR(filters.dSection[section][k], expected, 1e-12 * std::fabs(expected))
          << "fs " << fs << " section " << section << " coefficient " << k;
    }
    ++checked;
  }
  // Without this count a table with no matching rows would pass with nothing compared; five rates
  // of 16 sections make 80 rows.
  EXPECT_EQ(checked, 5 * 16);
}

TEST(RideMonFilterDesign, EqualRatesGiveEqualSets) {
  const RIDEMONFILTERSET first = RideMonDesigned(200.0);
  RIDEMONFILTERSET second = RideMonDesigned(500.0);
  // The set already holds the 500 Hz design, so a value this call left standing would show in the
  // byte comparison.
  RideMonDesignFilters(second, 200.0);
  EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
}

// The Wk/Wd band limit is a Butterworth low-pass prewarped at its corner: −3 dB exactly there.
TEST(RideMonFilterDesign, UpperBandLimitIs80HzAt200HzAnd100HzFrom250Hz) {
  // At 200 Hz a 100 Hz corner would sit on half the sample rate, where the prewarping tangent is
  // infinite; 80 Hz stays below it.
  const struct {
    double fs, corner;
  } cases[] = {{200.0, 80.0}, {250.0, 100.0}, {500.0, 100.0}, {1000.0, 100.0}};
  for (const auto& c : cases) {
    const RIDEMONFILTERSET filters = RideMonDesigned(c.fs);
    EXPECT_NEAR(RideMonSectionGain(filters.dSection[ISOSEC_BAND_LOWPASS], c.corner, c.fs), M_SQRT1_2, 1e-9)
        << "fs " << c.fs;
    EXPECT_EQ(std::memcmp(filters.dSection[ISOSEC_WM_LOWPASS], filters.dSection[ISOSEC_BAND_LOWPASS],
                          sizeof filters.dSection[0]),
              0);
  }
}

TEST(RideMonFilterChains, UnknownNameChangesNothing) {
  const RIDEMONFILTERSET filters = RideMonDesigned(200.0);
  for (const char* name : {"ISO_Z", "", "iso", "F1T", "iso_z "}) {
    std::vector<double> input = Ramp(50), temp(50, 7.0), output(50, 9.0);
    const std::vector<double> input0 = input, temp0 = temp, output0 = output;
    EXPECT_EQ(RideMonApplyFilterChain(input.data(), temp.data(), output.data(), filters, 50, name), -1)
        << '"' << name << '"';
    // The input is compared too, because a chain that runs overwrites its start as well.
    EXPECT_EQ(input, input0);
    EXPECT_EQ(temp, temp0);
    EXPECT_EQ(output, output0);
  }
}

TEST(RideMonFilterChains, EveryChainStartsFromRest) {
  const RIDEMONFILTERSET filters = RideMonDesigned(250.0);
  for (const char* name : kRideMonChains) {
    std::vector<double> input = Ramp(400), temp(400, 7.0), output(400, 9.0);
    ASSERT_EQ(RideMonApplyFilterChain(input.data(), temp.data(), output.data(), filters, 400, name), 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(output[i], 0.0) << name << " output " << i;
      EXPECT_EQ(input[i], 0.0) << name << " input " << i;
    }
    // Rules out a chain that meets the checks above by writing zeros throughout.
    EXPECT_NE(output[399], 0.0) << name;
  }
}

// Sections 7, 11 and 15 pass their input through: run on their own from rest, the output
// equals the input from sample 3 on.
TEST(RideMonFilterChains, PassThroughSectionsCopyTheirInput) {
  const RIDEMONFILTERSET filters = RideMonDesigned(200.0);
  for (int section : {ISOSEC_WD_STEP, ISOSEC_WH_STEP, ISOSEC_WM_STEP}) {
    const double* c = filters.dSection[section];
    std::vector<double> s = Ramp(100), d(100, 0.0);
    for (int i = 0; i < 3; ++i) s[i] = 0.0;
    // Starts at 2 because the recursion reaches two samples back; the zeros in s and d before that
    // are the state of rest.
    for (int i = 2; i < 100; ++i)
      d[i] = c[0] * s[i] + c[1] * s[i - 1] + c[2] * s[i - 2] - c[4] * d[i - 1] - c[5] * d[i - 2];
    for (int i = 3; i < 100; ++i) EXPECT_EQ(d[i], s[i]) << "section " << section << " sample " << i;
  }
}
