/*
 * Checks the filter design and the filter chains from outside, by comparing them with stored
 * reference rows, with gains worked out from the coefficients, and with a plain recursion written
 * in the test. Design turns a sample rate into a coefficient set; Filter runs a named chain of it
 * over a signal, while ChainGain predicts the gain of the same chain without filtering. Both views
 * meet in the sine test, where the settled output must have the predicted amplitude. The table of
 * sections per chain ties the two together, so it has to agree with the order the chains really
 * use. The later tests pin down what a call leaves in the input, temporary and output arrays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ReferenceTables.h"
#include "evaluation/IsoFilterSet.h"

namespace {

using evaltest::Number;
using evaltest::ReadReferenceRows;

const double kPi = 3.14159265358979323846;

// The sections of each chain, in order of application.
const std::map<std::string, std::vector<int>> kChainSections = {
    {"f1t", {0}},
    {"f10t", {1}},
    {"iso_z", {2, 3, 4, 5}},
    {"iso_xy", {2, 3, 6, 7}},
    {"iso_cb", {12, 13, 14, 15}},
    {"iso_ha", {9, 8, 10, 11}},
};

// The set starts zeroed and a refused rate is only recorded as a failure, so the calling test
// still runs on with whatever the set then holds.
ISOFILTERSET Design(double fs) {
  ISOFILTERSET set{};
  EXPECT_TRUE(DesignFilters(fs, set));
  return set;
}

// |H(e^{jωT})| of one section at f.
double SectionGain(const double* c, double f, double fs) {
  // z1 stands for a delay of one sample: at a quarter of the rate it is −j and z2 is −1. The
  // formula takes the leading denominator coefficient as 1 and therefore never reads c[3].
  const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / fs);
  const std::complex<double> z2 = z1 * z1;
  return std::abs((c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[4] * z1 + c[5] * z2));
}

// Sections in series multiply their gains, so the order of the sections does not matter here,
// unlike in the bit-for-bit tests. An unlisted chain name throws from at().
double ChainGain(const ISOFILTERSET& set, const std::string& chain, double f, double fs) {
  double gain = 1.0;
  for (int k : kChainSections.at(chain)) gain *= SectionGain(set.dSection[k], f, fs);
  return gain;
}

// Runs a chain over a copy of the input and returns the output.
std::vector<double> Filter(const ISOFILTERSET& set, const char* chain, std::vector<double> input) {
  // A chain zeroes samples 0..2 whatever the length, so shorter inputs are padded with zeros to
  // three samples before the arrays are handed over.
  const size_t n = std::max<size_t>(input.size(), 3);
  input.resize(n);
  std::vector<double> temp(n), output(n);
  EXPECT_EQ(ApplyFilterChain(input.data(), temp.data(), output.data(), set,
                             static_cast<int>(input.size()), chain),
            0);
  return output;
}

std::vector<double> Sine(double f, double fs, size_t n) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = std::sin(2.0 * kPi * f * (static_cast<double>(i) / fs));
  return x;
}

// 1 + sin(2π·3.1·t) + 0.5·sin(2π·47·t) + 0.2·(u − 0.5), as the reference script makes it.
std::vector<double> ReferenceSignal(size_t n, double fs) {
  // The fixed start value makes the noise repeat on each call, which the comparison with stored
  // outputs depends on. One number is drawn per sample, so an extra draw would shift all later
  // noise.
  evaltest::CLcg lcg(12345);
  std::vector<double> x(n);
  const double dt = 1.0 / fs;
  for (size_t i = 0; i < n; ++i) {
    const double u = lcg.Next();
    const double t = static_cast<double>(i) * dt;
    x[i] = 1.0 + std::sin(2.0 * M_PI * 3.1 * t) + 0.5 * std::sin(2.0 * M_PI * 47.0 * t) +
           0.2 * (u - 0.5);
  }
  return x;
}

TEST(IsoFilterDesign, SectionsEqualAnIndependentBilinearTransform) {
  int checked = 0;
  for (const auto& row : ReadReferenceRows("iso_filters.txt")) {
    if (row[0] != "coef") continue;
    const double fs = Number(row[1]);
    const int section = row[2].toInt();
    const ISOFILTERSET set = Design(fs);
    for (int k = 0; k < 6; ++k) {
      const double expected = Number(row[3 + k]);
      // The tolerance is relative to the expected value, so a coefficient that is 0 in the
      // reference must be exactly 0 in the design.
      EXPECT_NEAR(set.dSection[section][k], expected, 1e-12 * std::fabs(expected))
          << "fs " << fs << " section " << section << " coefficient " << k;
    }
    ++checked;
  }
  // Without this count the test would pass when no coefficient rows are read, since the loop would
  // then compare nothing.
  EXPECT_EQ(checked, 6 * 16);
}

TEST(IsoFilterChains, OutputsEqualAnIndependentSectionCascade) {
  // Holds one filtered signal per rate and chain, because many reference rows look at different
  // samples of the same output.
  std::map<std::pair<double, std::string>, std::vector<double>> outputs;
  int checked = 0;
  for (const auto& row : ReadReferenceRows("iso_filters.txt")) {
    if (row[0] != "chain") continue;
    const double fs = Number(row[1]);
    const std::string chain = row[2].toStdString();
    auto& y = outputs[{fs, chain}];
    // The lookup above inserts an empty vector for a new pair, and empty is the sign that the
    // chain has not been run yet. Filter returns at least three samples, so a pair is filtered
    // once.
    if (y.empty()) y = Filter(Design(fs), chain.c_str(), ReferenceSignal(3000, fs));
    const int i = row[3].toInt();
    EXPECT_NEAR(y.at(i), Number(row[4]), 1e-10) << chain << " at " << fs << " Hz, sample " << i;
    ++checked;
  }
  EXPECT_GT(checked, 500);
}

TEST(IsoFilterChains, MagnitudeFollowsTheAnalogueWeightingUpToAFiftiethOfTheRate) {
  const auto rows = ReadReferenceRows("iso_filters.txt");
  int checked = 0;
  for (double fs : {250.0, 1000.0, 6000.0}) {
    const ISOFILTERSET set = Design(fs);
    for (const auto& row : rows) {
      if (row[0] != "analog") continue;
      const double f = Number(row[2]);
      // The bilinear transform bends the frequency axis more the closer f comes to the Nyquist
      // frequency, so the comparison with the analogue curve stops early: at 5 Hz for a rate of
      // 250, 20 Hz for 1000 and 120 Hz for 6000.
      if (f > fs / 50.0) continue;
      const std::string chain = row[1].toStdString();
      const double dB = 20.0 * std::log10(ChainGain(set, chain, f, fs));
      // The Wk upward step is prewarped at the transition's 12.5 Hz, not at its own
      // corners: at 250 Hz that leaves up to 0.074 dB around 2.8 Hz.
      const double tolerance = chain == "iso_z" && fs == 250.0 ? 0.08 : 0.05;
      EXPECT_NEAR(dB, Number(row[3]), tolerance) << chain << " at " << f << " Hz, fs " << fs;
      ++checked;
    }
  }
  EXPECT_GT(checked, 600);
}

TEST(IsoFilterChains, WeightedSineSettlesToTheChainGain) {
  struct CASE {
    const char* chain;
    double fs;
    double f;  // a whole number of samples per period (or per two periods)
  };
  const CASE cases[] = {
      {"f1t", 1000, 0.5},   {"f1t", 250, 2.0},     {"f10t", 1000, 8.0},  {"f10t", 250, 25.0},
      {"iso_z", 1000, 1.0}, {"iso_z", 1000, 5.0},  {"iso_z", 250, 40.0}, {"iso_xy", 1000, 2.0},
      {"iso_xy", 500, 12.5}, {"iso_cb", 1000, 4.0}, {"iso_cb", 250, 1.25}, {"iso_ha", 1000, 40.0},
      {"iso_ha", 500, 100.0}, {"iso_ha", 6000, 250.0},
  };
  for (const CASE& c : cases) {
    // The first 30 seconds are left out of the measurement so that the start-up transient, slowest
    // in the chains with low corners, has died away.
    const size_t settle = static_cast<size_t>(30.0 * c.fs);
    // Four seconds hold whole periods of each listed frequency, for example 2 periods at 0.5 Hz
    // and 5 at 1.25 Hz. A broken period would bias the mean square.
    const size_t window = static_cast<size_t>(std::lround(4.0 * c.fs));  // whole periods
    const std::vector<double> y = Filter(Design(c.fs), c.chain, Sine(c.f, c.fs, settle + window));
    double sum = 0.0;
    for (size_t i = settle; i < settle + window; ++i) sum += y[i] * y[i];
    // The mean square of a sine over whole periods is half its squared amplitude, hence the factor
    // 2 before the root.
    const double amplitude = std::sqrt(2.0 * sum / static_cast<double>(window));
    EXPECT_NEAR(amplitude, ChainGain(Design(c.fs), c.chain, c.f, c.fs), 1e-6)
        << c.chain << " " << c.f << " Hz at " << c.fs << " Hz";
  }
}

TEST(IsoFilterChains, StopBandIsAttenuated) {
  struct CASE {
    const char* chain;
    double fs;
    double f;
    double minAttenuationDb;
  };
  // Second-order corners: about 40 dB a decade beyond them.
  const CASE cases[] = {
      {"f10t", 1000, 100.0, 39.5},  {"f1t", 1000, 10.0, 39.5},  {"iso_z", 1000, 0.04, 39.5},
      {"iso_xy", 250, 0.04, 39.5},  {"iso_cb", 1000, 0.079, 39.5}, {"iso_ha", 1000, 0.63, 39.5},
  };
  for (const CASE& c : cases) {
    const ISOFILTERSET set = Design(c.fs);
    // The gain in dB is negative in the stop band, so it is compared with the negated attenuation:
    // 39.5 dB means a gain of at most about 0.0106.
    EXPECT_LE(20.0 * std::log10(ChainGain(set, c.chain, c.f, c.fs)), -c.minAttenuationDb)
        << c.chain << " at " << c.f << " Hz";
  }
  // A constant input dies away behind the band-limiting high-pass.
  const std::vector<double> y = Filter(Design(1000), "iso_z", std::vector<double>(40000, 9.81));
  // The input lasts 40 seconds at 1000 Hz, and its last output sample is the one checked, when the
  // response to the initial step has had the longest time to fade.
  EXPECT_LT(std::fabs(y.back()), 1e-6);
}

TEST(IsoFilterChains, WkIsAboutHalfAtOneHertzAndNearOneFromFourToEightHertz) {
  const ISOFILTERSET set = Design(1000);
  EXPECT_NEAR(ChainGain(set, "iso_z", 1.0, 1000), 0.5, 0.05);
  for (double f : {4.0, 5.0, 6.3, 8.0}) EXPECT_NEAR(ChainGain(set, "iso_z", f, 1000), 1.0, 0.1);
}

TEST(IsoFilterDesign, EverySectionIsStableFromLowToHighRates) {
  for (double fs : {100.0, 200.0, 250.0, 500.0, 1000.0, 1024.0, 2000.0, 2790.0, 2800.0, 6000.0,
                    48000.0}) {
    const ISOFILTERSET set = Design(fs);
    for (int k = 0; k < ISOSEC_COUNT; ++k) {
      // For z² + a1·z + a2 both poles lie inside the unit circle exactly when |a2| < 1 and |a1| <
      // 1 + a2. A double pole at 0.9 gives a1 = −1.8 and a2 = 0.81, and 1.8 < 1.81 just holds.
      const double a1 = set.dSection[k][ISOCOEF_A1], a2 = set.dSection[k][ISOCOEF_A2];
      // Both poles inside the unit circle.
      EXPECT_LT(std::fabs(a2), 1.0) << "fs " << fs << " section " << k;
      EXPECT_LT(std::fabs(a1), 1.0 + a2) << "fs " << fs << " section " << k;
    }
  }
}

TEST(IsoFilterChains, ImpulseResponseDecays) {
  for (double fs : {200.0, 250.0, 500.0, 1000.0, 6000.0}) {
    const ISOFILTERSET set = Design(fs);
    const size_t n = static_cast<size_t>(25.0 * fs);
    std::vector<double> impulse(n, 0.0);
    // The impulse must come after sample 2, because the chains zero input samples 0..2 and would
    // erase it there.
    impulse[5] = 1.0;
    for (const auto& [chain, sections] : kChainSections) {
      const std::vector<double> y = Filter(set, chain.c_str(), impulse);
      double peak = 0.0, tail = 0.0;
      for (size_t i = 0; i < n; ++i) {
        // The last second counts as the tail and everything before it as the peak range: at 200 Hz
        // there are 5000 samples, and the tail is 4800..4999.
        if (i + static_cast<size_t>(fs) < n)
          peak = std::max(peak, std::fabs(y[i]));
        else
          tail = std::max(tail, std::fabs(y[i]));
      }
      EXPECT_GT(peak, 0.0) << chain << " at " << fs;
      EXPECT_LT(tail, 1e-9 * peak) << chain << " at " << fs;
    }
  }
}

TEST(IsoFilterDesign, BandLimitFollowsTheSampleRate) {
  // The low-pass is prewarped at its corner: exactly 1/√2 there.
  const struct {
    // The expected corner is 0.4 of the rate until that reaches 100 Hz, then stays there: 0.4·240
    // = 96, 0.4·250 = 100, and still 100 at 6000.
    double fs, corner;
  } cases[] = {{200, 80}, {240, 96}, {250, 100}, {1000, 100}, {6000, 100}};
  for (const auto& c : cases) {
    const ISOFILTERSET set = Design(c.fs);
    EXPECT_NEAR(SectionGain(set.dSection[ISOSEC_BAND_LOWPASS], c.corner, c.fs), M_SQRT1_2, 1e-12)
        << "fs " << c.fs;
    // Both low-passes must have identical coefficient bytes, so a change to the corner or formula
    // of one has to be made to the other as well.
    EXPECT_EQ(std::memcmp(set.dSection[ISOSEC_WM_LOWPASS], set.dSection[ISOSEC_BAND_LOWPASS],
                          sizeof(set.dSection[0])),
              0);
  }
}

TEST(IsoFilterDesign, WhLowPassAboveTheBandPassesEverything) {
  // 1258.93 Hz cannot be placed below the Nyquist frequency of these rates.
  for (double fs : {500.0, 1000.0, 2000.0}) {
    const ISOFILTERSET set = Design(fs);
    // With b0 = 1 and the other terms 0 the recursion becomes y = x. The byte comparison also
    // rejects a coefficient of −0.
    const double identity[6] = {1, 0, 0, 1, 0, 0};
    EXPECT_EQ(std::memcmp(set.dSection[ISOSEC_WH_LOWPASS], identity, sizeof identity), 0);
  }
  // At 6000 Hz it is a real low-pass again: 1/√2 at its corner.
  const ISOFILTERSET set = Design(6000);
  EXPECT_NEAR(SectionGain(set.dSection[ISOSEC_WH_LOWPASS], std::pow(10.0, 3.1), 6000), M_SQRT1_2,
              1e-12);
}

TEST(IsoFilterDesign, UnitySectionsPassTheSignalUnchanged) {
  // The Wd, Wh and Wm upward steps are exact identities at every rate, so a chain's output
  // equals its other sections' output from sample 3 on.
  const double identity[6] = {1, 0, 0, 1, 0, 0};
  for (double fs : {200.0, 1000.0, 6000.0, 48000.0}) {
    const ISOFILTERSET set = Design(fs);
    for (int k : {ISOSEC_WD_STEP, ISOSEC_WH_STEP, ISOSEC_WM_STEP})
      EXPECT_EQ(std::memcmp(set.dSection[k], identity, sizeof identity), 0) << fs << " " << k;
  }
}

TEST(IsoFilterDesign, BadSampleRateIsRefused) {
  for (double fs : {0.0, -1000.0, std::nan(""), double(INFINITY)}) {
    ISOFILTERSET set;
    // A recognisable byte pattern instead of zeros makes even a partial write, or a clearing of
    // the set, visible in the comparison after the refusal.
    std::memset(&set, 0x5A, sizeof set);
    ISOFILTERSET before = set;
    EXPECT_FALSE(DesignFilters(fs, set)) << fs;
    EXPECT_EQ(std::memcmp(&set, &before, sizeof set), 0) << fs;
  }
}

TEST(IsoFilterChains, UnknownChainLeavesAllArraysUntouched) {
  const ISOFILTERSET set = Design(1000);
  // Near misses of real names: wrong case, a cut-off name, a trailing space, an extra letter. They
  // require the match to be exact over the whole name and case-sensitive.
  for (const char* name : {"F10t", "f10T", "F1T", "iso", "iso_z ", "iso_zz", "ISO_XY", "", "f10"}) {
    std::vector<double> in(64, 1.5), temp(64, 2.5), out(64, 3.5);
    EXPECT_EQ(ApplyFilterChain(in.data(), temp.data(), out.data(), set, 64, name), -1) << name;
    EXPECT_EQ(in, std::vector<double>(64, 1.5)) << name;
    EXPECT_EQ(temp, std::vector<double>(64, 2.5)) << name;
    EXPECT_EQ(out, std::vector<double>(64, 3.5)) << name;
  }
  std::vector<double> in(8, 1.0), temp(8), out(8);
  EXPECT_EQ(ApplyFilterChain(in.data(), temp.data(), out.data(), set, 8, nullptr), -1);
  // The chain name is valid here, so it is the negative length alone that is refused.
  EXPECT_EQ(ApplyFilterChain(in.data(), temp.data(), out.data(), set, -1, "f10t"), -1);
  EXPECT_EQ(in, std::vector<double>(8, 1.0));
}

TEST(IsoFilterChains, EveryStageStartsFromRest) {
  const ISOFILTERSET set = Design(1000);
  for (const auto& [chain, sections] : kChainSections) {
    std::vector<double> in(100, 1.0), temp(100, 7.0), out(100, 7.0);
    ASSERT_EQ(ApplyFilterChain(in.data(), temp.data(), out.data(), set, 100, chain.c_str()), 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(in[i], 0.0) << chain;
      EXPECT_EQ(out[i], 0.0) << chain;
    }
    EXPECT_EQ(in[3], 1.0) << chain;
    // Sample 3 is the first with input, and with all earlier values at 0 it is just the input
    // times the product of the leading coefficients. A zero here would mean the recursion starts
    // too late.
    EXPECT_NE(out[3], 0.0) << chain;
  }
  // Fewer than three samples: only the zeroing takes place.
  std::vector<double> in(3, 1.0), temp(3, 1.0), out(3, 1.0);
  // The length passed is 2, yet three samples are zeroed, so callers must provide arrays of at
  // least three whatever length they pass.
  ASSERT_EQ(ApplyFilterChain(in.data(), temp.data(), out.data(), set, 2, "iso_z"), 0);
  EXPECT_EQ(in, std::vector<double>(3, 0.0));
  EXPECT_EQ(out, std::vector<double>(3, 0.0));
}

}  // namespace

// Chains run side by side leave every array as the same chains run one after the other with
// the same temporary array, bit for bit: shared inputs, one to four signals, both lengths, from
// recordings shorter than the start-up of four sections side by side to long ones.
TEST(IsoFilterChains, SideBySideEqualsOneAfterTheOther) {
  struct CASE {
    double fs;
    std::vector<const char*> chains;
    std::vector<int> inputs;  // which signal each run reads; runs with equal numbers share it
  };
  const CASE cases[] = {
      {1000, {"f10t", "f10t", "f10t", "f1t"}, {2, 0, 1, 2}},
      {1000, {"iso_z", "iso_xy", "iso_xy"}, {2, 0, 1}},
      {1000, {"iso_cb", "iso_cb", "iso_cb"}, {0, 1, 2}},
      {200, {"iso_ha", "iso_z"}, {0, 0}},
      {512, {"iso_xy"}, {1}},
      {1000, {"f1t", "f10t"}, {0, 1}},
      {1000, {"iso_z", "iso_xy", "iso_cb", "iso_ha"}, {2, 0, 1, 2}},
  };
  for (const int n : {0, 2, 3, 7, 9, 5000}) {
    // The arrays hold at least three samples, which the chains set to 0.
    const std::size_t size = static_cast<std::size_t>(std::max(n, 3));
    for (const CASE& c : cases) {
      const ISOFILTERSET set = Design(c.fs);
      std::vector<std::vector<double>> sources;
      // The three signals are made for slightly different rates, so a run that reads the wrong
      // input gives a different output.
      for (int s = 0; s < 3; ++s) sources.push_back(ReferenceSignal(size, c.fs + 17.0 * s));
      const int runs = static_cast<int>(c.chains.size());
      auto expectedSources = sources;
      std::vector<double> expectedTemp(size, 3.0), temp(size, 3.0);
      std::vector<std::vector<double>> expected(runs, std::vector<double>(size, 5.0)), outputs = expected;
      std::vector<FILTERCHAINRUN> together;
      for (int r = 0; r < runs; ++r) {
        // The reference runs share one temporary array and, where the case says so, one input.
        // Their order matters, because the temporary array ends with what the later runs leave in
        // it.
        ASSERT_EQ(ApplyFilterChain(expectedSources[c.inputs[r]].data(), expectedTemp.data(), expected[r].data(), set,
                                   n, c.chains[r]),
                  0);
        // The run keeps raw pointers into these vectors, so they must not be resized before the
        // chains have run.
        together.push_back({sources[c.inputs[r]].data(), outputs[r].data(), c.chains[r]});
      }
      // Here −1 means that every run succeeded, because other results are the index of the run
      // that failed. For the single-chain call it is the reverse: 0 is success and −1 a refusal.
      ASSERT_EQ(ApplyFilterChains(together.data(), runs, temp.data(), set, n), -1);
      const auto same = [size](const std::vector<double>& a, const std::vector<double>& b) {
        return std::memcmp(a.data(), b.data(), size * sizeof(double)) == 0;
      };
      for (int r = 0; r < runs; ++r)
        EXPECT_TRUE(same(outputs[r], expected[r])) << c.chains[r] << " run " << r << " n " << n;
      for (int s = 0; s < 3; ++s) EXPECT_TRUE(same(sources[s], expectedSources[s])) << "input " << s;
      EXPECT_TRUE(same(temp, expectedTemp)) << c.chains[0] << " n " << n;
    }
  }
}

TEST(IsoFilterChains, SideBySideStopsAtTheFirstUnknownChain) {
  const ISOFILTERSET set = Design(1000);
  std::vector<double> x(64, 1.0), y(64, 1.0), ox(64, 9.0), oy(64, 9.0), temp(64);
  // The second name is unknown, so the call returns index 1: the run before it is complete, and
  // the arrays of the refused run stay as they were.
  const FILTERCHAINRUN runs[] = {{x.data(), ox.data(), "f10t"}, {y.data(), oy.data(), "f100t"}};
  EXPECT_EQ(ApplyFilterChains(runs, 2, temp.data(), set, 64), 1);
  EXPECT_NE(ox[10], 9.0);
  EXPECT_EQ(oy, std::vector<double>(64, 9.0));
  EXPECT_EQ(y, std::vector<double>(64, 1.0));
}

// Each chain leaves its arrays as running its sections one by one over whole arrays leaves
// them, bit for bit, from the shortest recordings to long ones: input samples 0..2 zeroed, the
// temporary array holding the output of the section before the last (samples 0..2 zeroed).
TEST(IsoFilterChains, EqualSectionBySectionBitForBit) {
  for (const double fs : {200.0, 1000.0}) {
    const ISOFILTERSET set = Design(fs);
    for (const auto& [chain, sections] : kChainSections) {
      for (const int n : {0, 2, 3, 4, 5, 7, 8, 9, 12, 4000}) {
        const size_t size = std::max(n, 3);
        std::vector<double> source = ReferenceSignal(size, fs);
        // Section by section, each from rest: x[0..2] = y[0..2] = 0, then the recursion.
        std::vector<double> x = source, expectedTemp(size, 0.0), y;
        for (const int k : sections) {
          const double* c = set.dSection[k];
          y.assign(size, 0.0);
          for (int i = 0; i < 3; ++i) x[i] = 0.0;
          // The terms must be added in this order, since regrouping them changes the rounding and
          // breaks the bitwise comparison. Below three samples the loop does not run and the
          // output stays 0.
          for (int i = 2; i < n; ++i)
            y[i] = c[0] * x[i] + c[1] * x[i - 1] + c[2] * x[i - 2] - c[4] * y[i - 1] - c[5] * y[i - 2];
          // For iso_z, with sections 2, 3, 4, 5, this keeps the output of section 4. A chain of
          // one section has no such step, so its temporary array is not compared.
          if (sections.size() > 1 && k == sections[sections.size() - 2]) expectedTemp = y;
          x = y;
        }
        for (int i = 0; i < 3; ++i) expectedTemp[i] = 0.0;
        std::vector<double> input = source, temp(size, sections.size() > 1 ? 4.0 : 0.0), output(size, 6.0);
        ASSERT_EQ(ApplyFilterChain(input.data(), temp.data(), output.data(), set, n, chain.c_str()), 0);
        EXPECT_EQ(std::memcmp(output.data(), y.data(), size * sizeof(double)), 0) << chain << " n " << n;
        if (sections.size() > 1)
          EXPECT_EQ(std::memcmp(temp.data(), expectedTemp.data(), size * sizeof(double)), 0) << chain << " n " << n;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(input[i], 0.0);
        // Beyond the three zeroed samples the input must be unchanged. For lengths up to 3 the
        // size is 3 and nothing remains to compare.
        EXPECT_EQ(std::memcmp(input.data() + 3, source.data() + 3, (size - 3) * sizeof(double)), 0);
      }
    }
  }
}
