// The live spectrum of the online page: the rings of raw samples and the averaged spectrum
// computed from one of them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "pages/OnlineFrequencyAnalysis.h"
#include "pages/OnlineStreamRecords.h"

namespace {
constexpr uint16_t kAnalysisOffset = 32768;
constexpr uint16_t kAnalysisGain = 16384;  // counts for 2 g

// A ring of `size` samples holding a sine of `hz` and `amplitude` m/s² sampled at `rate`
// (raw values around the offset).
SPECTRUMRING SineRing(size_t size, unsigned block, double rate, double hz, double amplitude) {
  SPECTRUMRING ring;
  ring.block = block;
  for (size_t i = 0; i < size; ++i) {
    const double a = amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate);
    ring.samples.push_back(static_cast<uint16_t>(std::lround(kAnalysisOffset + a * kAnalysisGain / (2 * 9.80665))));
  }
  return ring;
}
}  // namespace

TEST(OnlineFrequencyAnalysis, WindowAndRateFollowTheDevicesRates) {
  struct Case {
    double nominal, second;
    int axis;
    size_t bins;
    int fs;
  };
  const Case cases[] = {
      {1000, 6000, 2, 4096, 1000},  // N = 10000: L = 8192, up to 500 Hz
      {250, 6000, 0, 1024, 250},    // B = 4, N = 2500: L = 2048
      {0, 6000, 1, 4096, 1000},     // no rate: one block per sample
      {2000, 6000, 1, 4096, 1000},  // a rate above 1000 keeps blocks of one sample
      {1000, 6000, 3, 4096, 6000},  // the second z axis: N = 60000, L = 8192, up to 3000 Hz
      {1000, 1500, 3, 4096, 1500},  // B = 4, N = 15000
  };
  for (const Case& c : cases) {
    CSpectrumRings rings;
    rings.Prepare(c.nominal, c.second, {kAnalysisOffset, kAnalysisOffset, kAnalysisOffset, kAnalysisOffset},
                  {kAnalysisGain, kAnalysisGain, kAnalysisGain, kAnalysisGain});
    const std::optional<ONLINESPECTRUM> spectrum =
        ComputeOnlineSpectrum(rings.Snapshot(c.axis), {c.axis, kAnalysisOffset, kAnalysisGain, 1.0});
    ASSERT_TRUE(spectrum) << c.nominal << " " << c.axis;
    EXPECT_EQ(spectrum->values.size(), c.bins) << c.nominal << " " << c.axis;
    EXPECT_EQ(spectrum->fs, c.fs) << c.nominal << " " << c.axis;
  }
}

TEST(OnlineFrequencyAnalysis, SineOf250SamplesASecondPeaksAtItsBin) {
  // 250 samples a second: blocks of 4 of the 1000 raw samples a second, N = 2500, L = 2048,
  // df = 250 / 2048 Hz. The sine sits on bin 164 (20.01953125 Hz).
  const double df = 250.0 / 2048;
  EXPECT_DOUBLE_EQ(df, 0.1220703125);
  const double hz = 164 * df;
  const std::optional<ONLINESPECTRUM> spectrum =
      ComputeOnlineSpectrum(SineRing(10000, 4, 1000.0, hz, 0.5), {0, kAnalysisOffset, kAnalysisGain, 1.0});
  ASSERT_TRUE(spectrum);
  ASSERT_EQ(spectrum->values.size(), 1024u);
  EXPECT_EQ(spectrum->fs, 250);
  const auto peak = std::max_element(spectrum->values.begin(), spectrum->values.end()) - spectrum->values.begin();
  EXPECT_EQ(peak, 164);
  // Far from the sine the spectrum is empty.
  EXPECT_LT(spectrum->values[400], spectrum->values[164] / 1000);
}

TEST(OnlineFrequencyAnalysis, RingKeepsTheLastTenSecondsOldestFirst) {
  CSpectrumRings rings;
  rings.Prepare(1000, 6000, {100, 100, 100, 100}, {50, 50, 50, 50});
  // Untouched, every sample is +1 g: offset + gain / 2.
  EXPECT_EQ(rings.Snapshot(0).samples, std::vector<uint16_t>(10000, 125));
  for (uint16_t n = 0; n < 10003; ++n) {
    ACCSTREAMREC rec;
    rec.x = n;
    rec.secondZ = {n, n, n, n, n, n};
    rings.Push(rec);
  }
  const SPECTRUMRING x = rings.Snapshot(0);
  ASSERT_EQ(x.samples.size(), 10000u);
  EXPECT_EQ(x.samples.front(), 3);
  EXPECT_EQ(x.samples.back(), 10002);
  EXPECT_EQ(rings.Snapshot(3).samples.size(), 60000u);
  EXPECT_EQ(rings.Snapshot(3).samples.back(), 10002);
}

TEST(OnlineFrequencyAnalysis, AxisWithoutGainGivesNoSpectrum) {
  CSpectrumRings rings;
  rings.Prepare(1000, 6000, {}, {});
  EXPECT_FALSE(ComputeOnlineSpectrum(rings.Snapshot(2), {2, 0, 0, 1.0}));
  EXPECT_FALSE(ComputeOnlineSpectrum(SPECTRUMRING{}, {2, 0, 100, 1.0}));
}
