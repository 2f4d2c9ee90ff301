// The rules of the downloads that cut the units' recordings into test files: the fit of a
// channel to its test's duration, the load device's record size by firmware, and the row's
// percentage.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "nadr/units/NadrChannelFit.h"
#include "nadr/units/NadrProjectRow.h"

namespace {

std::vector<std::int16_t> Ramp(std::size_t n) {
  std::vector<std::int16_t> samples(n);
  std::iota(samples.begin(), samples.end(), std::int16_t{0});
  return samples;
}

}  // namespace

TEST(NadrChannelFit, TenMissingSamplesAreSpreadEvenlyByDoubling) {
  std::vector<std::int16_t> samples = Ramp(1990);
  EXPECT_EQ(NadrMissingSamples(1000.0, 2.0, samples.size(), false), 10);
  const NADRCHANNELFIT fit = NadrFitChannel(samples, 1000.0, 2.0, false);
  EXPECT_TRUE(fit.corrected);
  ASSERT_EQ(samples.size(), 2000u);
  // step 1990 ÷ 11 = 180: positions 180, 360, ..., 1800 of the growing array hold a doubled
  // sample, and no other sample repeats.
  std::vector<std::size_t> doubled;
  for (std::size_t i = 1; i < samples.size(); ++i)
    if (samples[i] == samples[i - 1]) doubled.push_back(i - 1);
  std::vector<std::size_t> expected;
  for (std::size_t i = 1; i <= 10; ++i) expected.push_back(i * 180);
  EXPECT_EQ(doubled, expected);
  EXPECT_EQ(samples.front(), 0);
  EXPECT_EQ(samples.back(), 1989);
}

TEST(NadrChannelFit, ExcessSamplesAreRemovedFromTheBack) {
  std::vector<std::int16_t> samples = Ramp(2004);
  ASSERT_TRUE(NadrFitChannel(samples, 1000.0, 2.0, false).corrected);
  ASSERT_EQ(samples.size(), 2000u);
  // step 2004 ÷ 5 = 400: the samples 400, 800, 1200 and 1600 are gone.
  for (std::int16_t gone : {400, 800, 1200, 1600})
    EXPECT_EQ(std::count(samples.begin(), samples.end(), gone), 0) << gone;
  EXPECT_EQ(samples[399], 399);
  EXPECT_EQ(samples[400], 401);
}

TEST(NadrChannelFit, TheFastChannelMovesByWholeTicks) {
  struct CASE {
    std::size_t n;
    long long k;
  } cases[] = {{12000 - 17, 12}, {12000 + 5, 0}, {12000 + 13, -12}, {12000 - 6, 6}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(NadrMissingSamples(6000.0, 2.0, c.n, true), c.k);
    std::vector<std::int16_t> samples(c.n, 7);
    NadrFitChannel(samples, 6000.0, 2.0, true);
    EXPECT_EQ(static_cast<long long>(samples.size()), static_cast<long long>(c.n) + c.k);
  }
}

// Only clock drift is corrected: a window cut at the recording's end keeps what was read, and
// a channel of fewer than two samples is never stretched.
TEST(NadrChannelFit, LargeGapsAndTinyChannelsAreKeptAsRead) {
  struct CASE {
    std::size_t n;
    bool corrected;
  } cases[] = {{1981, true}, {1979, false}, {1000, false}, {2021, false}, {1, false}, {0, false}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.n);
    std::vector<std::int16_t> samples = Ramp(c.n);
    const NADRCHANNELFIT fit = NadrFitChannel(samples, 1000.0, 2.0, false);
    EXPECT_EQ(fit.corrected, c.corrected);
    EXPECT_EQ(samples.size(), c.corrected ? 2000u : c.n);
  }
}

TEST(NadrDownloadRules, LoadRecordSizeFollowsTheFirmware) {
  struct CASE {
    float version;
    int size;
  } cases[] = {{3.34f, 7}, {3.74f, 7}, {3.33f, 29}, {3.2f, 29}, {3.139f, 29}, {3.0f, 24},
               {0.42f, 24}, {0.41f, 29}, {0.0f, 29}, {-1.0f, 0}};
  for (const CASE& c : cases) EXPECT_EQ(NadrLoadRecordSize(c.version), c.size) << c.version;
}

TEST(NadrDownloadRules, RowPercent) {
  struct CASE {
    std::uint64_t expected, done;
    int percent;
  } cases[] = {{0, 0, 100},        {1000, 0, 0},          {1000, 901, 100},      {100000, 99400, 99},
               {100000, 99600, 100}, {10000, 5000, 50},   {10000, 12000, 100},
               // beyond 32 bits: 6 GB expected, 3 GB done
               {6'000'000'000ULL, 3'000'000'000ULL, 50}};
  for (const CASE& c : cases) EXPECT_EQ(NadrRowDownloadPercent(c.expected, c.done), c.percent) << c.expected << " " << c.done;
}

TEST(NadrDownloadRules, ARowIsReadyOnlyWithEveryNeededFile) {
  NADRMEASLISTITEM row;
  row.bMatched = true;
  row.nTestCount = 2;
  row.aTests[0].window = {NADRWINDOW_NOT_NEEDED, NADRWINDOW_MAPPED, NADRWINDOW_MAPPED};
  row.aTests[1].window = {NADRWINDOW_NOT_NEEDED, NADRWINDOW_NO_MAPPING, NADRWINDOW_NOT_NEEDED};
  row.aTests[0].written = {false, true, true};
  EXPECT_FALSE(NadrRowReady(row));  // test 1 could not be mapped, so its file is missing
  row.aTests[1].written[NADRMARK_SENSOR] = true;
  EXPECT_TRUE(NadrRowReady(row));
  row.bHasWeighings = true;
  EXPECT_FALSE(NadrRowReady(row));
  row.bWeighingsCopied = true;
  EXPECT_TRUE(NadrRowReady(row));
  row.bMatched = false;
  EXPECT_FALSE(NadrRowReady(row));
}

// A row is stored (and deleted on the units) only by its states: all three sync shares and
// its data on the PC; a row that needs no unit needs only the shares.
TEST(NadrDownloadRules, ARowIsStorableOnlyWhenSynchronisedAndComplete) {
  struct CASE {
    const char* name;
    int syncPercent;
    bool needsSensor, needsLoad, weighings, matched, written;
    bool storable;
  };
  const CASE cases[] = {
      {"complete", 100, true, true, false, true, true, true},
      {"a test file missing", 100, true, true, false, true, false, false},
      {"sync incomplete", 66, true, true, false, true, true, false},
      {"never matched (sync failed)", 100, true, false, false, false, false, false},
      {"no unit needed, three shares", 99, false, false, false, false, false, true},
      {"no unit needed, no sync table", 66, false, false, false, false, false, false},
      {"only weighings, not copied", 99, false, false, true, true, false, false},
  };
  for (const CASE& c : cases) {
    NADRMEASLISTITEM row;
    row.nSyncPercent = c.syncPercent;
    row.bNeedsSensorUnit = c.needsSensor;
    row.bNeedsLoadDevice = c.needsLoad;
    row.bHasWeighings = c.weighings;
    row.bMatched = c.matched;
    if (c.needsSensor || c.needsLoad) {
      row.nTestCount = 1;
      row.aTests[0].window = {c.needsSensor ? NADRWINDOW_MAPPED : NADRWINDOW_NOT_NEEDED,
                              c.needsLoad ? NADRWINDOW_MAPPED : NADRWINDOW_NOT_NEEDED, NADRWINDOW_MAPPED};
      row.aTests[0].written = {c.written, c.written, c.written};
    }
    EXPECT_EQ(NadrRowStorable(row), c.storable) << c.name;
  }
}

TEST(NadrDownloadRules, EachRowIsDeletedOnlyOnTheUnitsItNeeds) {
  NADRDELETIONLISTS lists;
  const auto row = [](const char* d, bool sensor, bool load, bool weighings) {
    NADRMEASLISTITEM r;
    r.strFolder = QString::fromLatin1(d);
    r.bNeedsSensorUnit = sensor;
    r.bNeedsLoadDevice = load;
    r.bHasWeighings = weighings;
    return r;
  };
  for (const NADRMEASLISTITEM& r : {row("A", true, true, false), row("B", false, true, false), row("C", true, false, false),
                                    row("D", false, false, true), row("E", false, false, false)})
    lists.Add(r);
  EXPECT_EQ(lists.controlUnit, (std::vector<QString>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(lists.sensorUnit, (std::vector<QString>{"A", "C"}));
  EXPECT_EQ(lists.loadDevice, (std::vector<QString>{"A", "B", "D"}));
}
