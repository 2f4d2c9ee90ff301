/*
 * Checks the Welch spectrum averaged into bands, and the amplitude transform, against tables that
 * numpy produced and against sums worked out in the tests. A seeded generator rebuilds the signal
 * behind the tables, so the tables hold settings and expected results but no samples. BANDSWORK
 * supplies the scratch arrays; the spectrum function leaves its bin values in one of them, which
 * lets a test redo the band averaging by hand. Other tests cover refused arguments and the band in
 * which a pure tone lands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "ReferenceTables.h"
#include "rideanalyser/RideMonBands.h"
#include "rideanalyser/RideMonStatus.h"

namespace {

// The work arrays one evaluation slot supplies.
struct BANDSWORK {
  std::vector<double> accumulator = std::vector<double>(4096);
  std::vector<double> work = std::vector<double>(RIDEMON_MAX_SEGMENT);
  std::vector<double> window = std::vector<double>(RIDEMON_MAX_SEGMENT);
  std::vector<double> ones = std::vector<double>(RIDEMON_MAX_SEGMENT);

  // Takes both lengths from the vectors, so the caller sets the number of bands by sizing band
  // beforehand. Returns the spectrum function's result, 0 on success.
  int Run(const std::vector<double>& input, int mode, std::vector<double>& band, double dt, double width) {
    return RideMonWelchSpectrum(input.data(), static_cast<int>(input.size()), mode, band.data(),
                                static_cast<int>(band.size()), accumulator.data(), work.data(),
                                window.data(), ones.data(), dt, width);
  }
};

// As tests/tools/ride_monitor_bands_reference.py makes it.
std::vector<double> BandsSignal(int n, double dt) {
  // The fixed seed and one draw per sample make the noise repeatable. Another seed or draw order
  // would no longer match the reference table.
  evaltest::CLcg lcg(777);
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) {
    const double u = lcg.Next();
    const double t = i * dt;
    x[i] = 0.05 + 0.8 * std::sin(2.0 * M_PI * 12.0 * t) + 0.3 * std::sin(2.0 * M_PI * 3.3 * t + 0.4) +
           0.2 * std::sin(2.0 * M_PI * 41.0 * t) + 0.1 * (u - 0.5);
  }
  return x;
}

// The first column tells the kind of row: "case" holds settings, "band" an expected band value and
// "amp" an expected amplitude.
std::vector<QList<QByteArray>> BandsReferenceRows() {
  return evaltest::ReadReferenceRows("../rideanalyser/ride_monitor_bands.txt");
}

}  // namespace

TEST(RideMonWelchSpectrum, BandsEqualNumpy) {
  struct CASE {
    int n;
    double dt, width;
    int mode, resultLength;
    std::vector<double> bands;
  };
  std::map<int, CASE> cases;
  // A case row must come before its band rows, because at() throws for an unknown id. Band values
  // are appended in file order, so the table must list them in ascending order.
  for (const auto& row : BandsReferenceRows()) {
    if (row[0] == "case")
      cases[row[1].toInt()] = {row[2].toInt(), evaltest::Number(row[3]), evaltest::Number(row[4]),
                               row[5].toInt(), row[6].toInt(), {}};
    else if (row[0] == "band")
      cases.at(row[1].toInt()).bands.push_back(evaltest::Number(row[3]));
  }
  // Without this count an empty table would skip the loop below and the test would pass.
  ASSERT_EQ(cases.size(), 7u) << "reference data missing";
  BANDSWORK work;
  for (const auto& [id, c] : cases) {
    // Exactly n samples, so that a read before or after the record shows under ASan.
    const std::vector<double> input = BandsSignal(c.n, c.dt);
    // Prefilled with -1 so that a band left unwritten shows up as a mismatch.
    std::vector<double> band(c.resultLength, -1.0);
    ASSERT_EQ(work.Run(input, c.mode, band, c.dt, c.width), 0) << "case " << id;
    ASSERT_EQ(band.size(), c.bands.size());
    for (size_t b = 0; b < band.size(); ++b)
      EXPECT_NEAR(band[b], c.bands[b], 1e-9 * std::fabs(c.bands[b]) + 1e-15)
          << "case " << id << " (" << c.n << " samples), band " << b;
  }
}

TEST(RideMonWelchSpectrum, FailuresClearTheBands) {
  const struct {
    int n, mode;
    double width;
    int result, status;
  } cases[] = {
      {1000, 1, 0.0, -12, RIDEMON_BAD_BAND_WIDTH},
      {1000, 1, -3.0, -12, RIDEMON_BAD_BAND_WIDTH},
      {1, 1, 10.0, -13, RIDEMON_BAD_ARGUMENT},
      {0, 1, 10.0, -13, RIDEMON_BAD_ARGUMENT},
      {1000, 0, 10.0, -1, RIDEMON_BAD_SPECTRUM_MODE},
      {1000, 3, 10.0, -1, RIDEMON_BAD_SPECTRUM_MODE},
  };
  BANDSWORK work;
  for (const auto& c : cases) {
    // The status is global; resetting it keeps one case's failure code from satisfying the next.
    RideMonStatus = RIDEMON_OK;
    // At least one sample is made, so the zero-length case still passes a real buffer. The length
    // goes in separately as c.n, which is why Run is not used here.
    const std::vector<double> input = BandsSignal(std::max(c.n, 1), 0.005);
    std::vector<double> band(10, 5.0);
    EXPECT_EQ(RideMonWelchSpectrum(input.data(), c.n, c.mode, band.data(), 10, work.accumulator.data(),
                                   work.work.data(), work.window.data(), work.ones.data(), 0.005, c.width),
              c.result)
        << c.n << " samples, mode " << c.mode << ", W " << c.width;
    EXPECT_EQ(RideMonStatus, c.status);
    EXPECT_EQ(band, std::vector<double>(10, 0.0));
  }
}

// dt = 1/200 and N = 1024: df = 0.1953125 Hz, the first bin used is 5 (1 Hz), and W = 10 Hz
// puts bins 5..51 into band 0 and 52..102 into band 1. The accumulator keeps the bin values.
TEST(RideMonWelchSpectrum, BandsAreMeansOfTheirBinsFromOneHertz) {
  BANDSWORK work;
  const std::vector<double> input = BandsSignal(1024, 0.005);
  std::vector<double> band(10);
  ASSERT_EQ(work.Run(input, RIDEMON_SPECTRUM_AMPLITUDE, band, 0.005, 10.0), 0);
  const double df = 0.1953125;
  double band0 = 0.0, band1 = 0.0;
  // Bin 51 lies at 9.96 Hz and bin 52 at 10.16 Hz. Both sums are divided by the full 10 Hz,
  // although band 0 has 47 bins and band 1 has 51.
  for (int k = 5; k <= 51; ++k) band0 += work.accumulator[k];
  for (int k = 52; k <= 102; ++k) band1 += work.accumulator[k];
  EXPECT_NEAR(band[0], band0 * df / 10.0, 1e-14);
  EXPECT_NEAR(band[1], band1 * df / 10.0, 1e-14);
}

TEST(RideMonWelchSpectrum, TwelveHertzSineLandsInBandOne) {
  std::vector<double> input(2000);
  for (int i = 0; i < 2000; ++i) input[i] = std::sin(2.0 * M_PI * 12.0 * i / 200.0);
  BANDSWORK work;
  std::vector<double> band(10);
  ASSERT_EQ(work.Run(input, RIDEMON_SPECTRUM_AMPLITUDE, band, 0.005, 10.0), 0);
  for (int b = 0; b < 10; ++b)
    if (b != 1) EXPECT_LT(band[b], 0.01 * band[1]) << "band " << b;
}

TEST(RealFftAmplitude, EqualsNumpy) {
  std::map<int, std::vector<double>> expected;
  for (const auto& row : BandsReferenceRows())
    if (row[0] == "amp") expected[row[1].toInt()].push_back(evaltest::Number(row[3]));
  ASSERT_EQ(expected.size(), 3u) << "reference data missing";
  for (const auto& [n, amplitudes] : expected) {
    // The last array starts at zero, so finding ones in it afterwards proves that the call filled
    // it.
    std::vector<double> data = BandsSignal(n, 0.005), ones(n, 0.0);
    double gain = 0.0;
    // Works in place: the samples in data are replaced by the amplitudes, of which the first n / 2
    // are compared.
    RealFftAmplitude(data.data(), n, gain, ones.data());
    EXPECT_EQ(gain, 1.0);
    EXPECT_EQ(ones, std::vector<double>(n, 1.0));
    // Rounding errors scale with the strongest bin, so a tolerance relative to each bin would be
    // too tight for the weak ones.
    const double largest = *std::max_element(amplitudes.begin(), amplitudes.end());
    for (int k = 0; k < n / 2; ++k)
      EXPECT_NEAR(data[k], amplitudes[k], 1e-12 * largest) << n << " values, bin " << k;
  }
}
