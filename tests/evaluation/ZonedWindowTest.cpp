/*
 * Checks how runs of nonzero flags are found and how CZonedWindow shortens a window by putting a
 * single zero in place of each stretch of excluded samples. FindFlagRuns is held against a plain
 * scan of the same flags, and the runs it finds are then the input of CZonedWindow::Make. The
 * shortened copy and a full-length window with the excluded samples zeroed go through the same
 * peak-to-peak analysis and must give exactly equal results. Indices found in the copy count its
 * own samples, so PlaceOf has to map them back before they are compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "ReferenceTables.h"
#include "evaluation/TravelStatistics.h"
#include "evaluation/ZonedWindow.h"

namespace {

using evaltest::CLcg;

// Flags from a pattern of run lengths: alternately clear and set, starting clear.
std::vector<int32_t> FlagsOfLengths(const std::vector<int>& lengths) {
  std::vector<int32_t> flags;
  bool set = false;
  for (int length : lengths) {
    // A length of 0 inserts nothing but still flips the state, so {0, 9} gives a series that
    // starts with a set run.
    flags.insert(flags.end(), static_cast<size_t>(length), set ? 7 : 0);
    set = !set;
  }
  return flags;
}

// The expected runs as half-open ranges: nEnd is the first clear sample after the run, or the
// series length when the run reaches the end.
std::vector<FLAGRUN> RunsByScan(const std::vector<int32_t>& flags) {
  std::vector<FLAGRUN> runs;
  for (size_t i = 0; i < flags.size();) {
    if (flags[i] == 0) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < flags.size() && flags[end] != 0) ++end;
    runs.push_back(FLAGRUN{static_cast<int>(i), static_cast<int>(end)});
    i = end;
  }
  return runs;
}

TEST(FindFlagRuns, FindsEveryRunWhereverItStartsAndEnds) {
  const std::vector<std::vector<int>> patterns = {
      {},
      {9},
      {0, 9},
      {0, 1, 1, 1, 1, 1},
      {3, 4, 5, 6, 7, 8, 2},
      {4, 4, 4, 4, 4},
      {1, 2, 3},
      {17, 33, 1, 64, 5},
  };
  for (const auto& lengths : patterns) {
    const std::vector<int32_t> flags = FlagsOfLengths(lengths);
    std::vector<FLAGRUN> runs = {{1, 2}};  // replaced, not added to
    FindFlagRuns(flags.data(), static_cast<int>(flags.size()), runs);
    const std::vector<FLAGRUN> expected = RunsByScan(flags);
    ASSERT_EQ(runs.size(), expected.size()) << testing::PrintToString(lengths);
    for (size_t r = 0; r < runs.size(); ++r) {
      EXPECT_EQ(runs[r].nStart, expected[r].nStart);
      EXPECT_EQ(runs[r].nEnd, expected[r].nEnd);
    }
  }
  // Random flags, one sample at a time.
  CLcg lcg(5);
  std::vector<int32_t> flags(1001);
  // Any nonzero flag counts as set, negative ones too: -1 here, 7 in the patterns.
  for (int32_t& f : flags) f = lcg.Next() < 0.3 ? -1 : 0;
  std::vector<FLAGRUN> runs;
  FindFlagRuns(flags.data(), static_cast<int>(flags.size()), runs);
  const std::vector<FLAGRUN> expected = RunsByScan(flags);
  ASSERT_EQ(runs.size(), expected.size());
  for (size_t r = 0; r < runs.size(); ++r) EXPECT_EQ(runs[r].nStart, expected[r].nStart) << r;
}

// The outputs start at -1 so that a result the analysis leaves unwritten differs from a written 0.
struct PKPKOUT {
  int max0Index = -1, count = -1, minIndex = -1, maxIndex = -1;
  double max0 = -1.0, maxPkPk = -1.0;
  std::vector<double> list;
};

PKPKOUT Analyse(const double* x, int n) {
  PKPKOUT out;
  // The extra element gives even an empty window a real buffer to pass.
  out.list.assign(static_cast<size_t>(n) + 1, -1.0);
  PeakToPeakAnalysis(x, n, out.max0Index, out.max0, out.list.data(), out.count, out.maxPkPk, out.minIndex,
                     out.maxIndex, 0.0);
  // Only the written values are kept, so lists compare by content; the lower bound of 0 covers a
  // count still at -1.
  out.list.resize(static_cast<size_t>(std::max(out.count, 0)));
  return out;
}

// A vibration with noise, NaNs, signed zeros and a tie of the largest magnitude.
std::vector<double> ZoneSignal(int count) {
  CLcg lcg(17);
  std::vector<double> x(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    x[i] = 0.7 * std::sin(2 * std::numbers::pi * i / 37.0) + 0.2 * (lcg.Next() - 0.5);
  for (int i : {3, 250, 251, 900}) x[i] = std::nan("");
  for (int i : {40, 41, 42, 600}) x[i] = -0.0;
  for (int i : {43, 601}) x[i] = 0.0;
  // A window that keeps both samples of magnitude 3 has to report 120, the first of them.
  x[120] = 3.0;
  x[700] = -3.0;
  return x;
}

// The zoned copy analysed gives, once its indices are mapped back, what the whole window with
// the excluded samples set to +0 gives: runs at either end, one-sample runs and gaps, windows
// that start or end inside a run, no runs and nothing but runs.
TEST(CZonedWindow, PeakToPeakOfTheCopyEqualsThatOfTheZeroedWindow) {
  const std::vector<double> x = ZoneSignal(1000);
  struct CASE {
    const char* name;
    std::vector<int> lengths;  // clear, set, clear, ... over the 1000 samples
    int first, end;
  };
  const CASE cases[] = {
      {"runs inside", {100, 200, 150, 80, 300, 170}, 0, 1000},
      {"runs at both ends", {0, 60, 400, 1, 1, 1, 300, 238}, 0, 1000},
      {"window inside runs", {100, 200, 150, 80, 300, 170}, 150, 700},
      {"window in one run", {100, 800, 100}, 120, 880},
      {"window in one gap", {500, 10, 490}, 20, 480},
      {"single samples", {10, 1, 1, 1, 2, 1, 3, 1, 980}, 0, 1000},
      {"no runs", {1000}, 5, 995},
      {"all flagged", {0, 1000}, 0, 1000},
      {"short window", {2, 2, 2}, 1, 5},
      {"empty window", {10, 10, 980}, 300, 300},
  };
  for (const CASE& c : cases) {
    std::vector<int32_t> flags = FlagsOfLengths(c.lengths);
    // The flags must be as long as x: {2, 2, 2} is padded from 6 to 1000 with clear samples, and
    // lengths adding up to 1001 lose their last sample.
    flags.resize(x.size(), 0);
    std::vector<FLAGRUN> runs;
    FindFlagRuns(flags.data(), static_cast<int>(flags.size()), runs);
    for (const bool inside : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (inside ? ", inside" : ", outside"));
      std::vector<double> zeroed;
      // With inside set the flagged samples are kept, otherwise the clear ones. Index 0 of this
      // vector is sample c.first, the same origin PlaceOf counts from.
      for (int i = c.first; i < c.end; ++i) zeroed.push_back((flags[i] != 0) == inside ? x[i] : 0.0);
      const PKPKOUT expected = Analyse(zeroed.data(), static_cast<int>(zeroed.size()));
      CZonedWindow window;
      const int made = window.Make(x.data(), c.first, c.end, runs, inside);
      ASSERT_LE(made, c.end - c.first);
      PKPKOUT got = Analyse(window.Values(), made);
      got.max0Index = window.PlaceOf(got.max0Index);
      got.minIndex = window.PlaceOf(got.minIndex);
      got.maxIndex = window.PlaceOf(got.maxIndex);
      EXPECT_EQ(got.max0Index, expected.max0Index);
      EXPECT_EQ(got.max0, expected.max0);
      EXPECT_EQ(got.count, expected.count);
      EXPECT_EQ(got.list, expected.list);
      EXPECT_EQ(got.maxPkPk, expected.maxPkPk);
      EXPECT_EQ(got.minIndex, expected.minIndex);
      EXPECT_EQ(got.maxIndex, expected.maxIndex);
    }
  }
}

// The copy is made of the kept samples and one +0 per stretch of the others, which is what
// makes the analysis cheaper.
TEST(CZonedWindow, KeepsTheCountedSamplesAndOneZeroPerExcludedStretch) {
  std::vector<double> x(20);
  // No sample is 0, so a zero in the copy can only stand for an excluded stretch.
  for (int i = 0; i < 20; ++i) x[i] = i + 1.0;
  // The set runs are samples 3 to 6 and 12 to 13.
  const std::vector<int32_t> flags = FlagsOfLengths({3, 4, 5, 2, 6});
  std::vector<FLAGRUN> runs;
  FindFlagRuns(flags.data(), 20, runs);
  CZonedWindow window;
  // Samples 1 to 18: one zero for 1 and 2, the four kept from 3, one zero for 7 to 11, the two
  // kept from 12, one zero for 14 to 18, so 1 + 4 + 1 + 2 + 1 = 9.
  ASSERT_EQ(window.Make(x.data(), 1, 19, runs, true), 9);
  EXPECT_EQ(std::vector<double>(window.Values(), window.Values() + 9),
            (std::vector<double>{0.0, 4.0, 5.0, 6.0, 7.0, 0.0, 13.0, 14.0, 0.0}));
  EXPECT_EQ(window.PlaceOf(0), 0);
  EXPECT_EQ(window.PlaceOf(1), 2);
  EXPECT_EQ(window.PlaceOf(4), 5);
  // A zero maps to the first sample of its stretch, here sample 7, less the window start 1. The
  // analysis takes the first of equal extremes, so the zeroed window would report the same place.
  EXPECT_EQ(window.PlaceOf(5), 6);
  EXPECT_EQ(window.PlaceOf(7), 12);
  EXPECT_EQ(window.PlaceOf(8), 13);
  // The same object is filled again, now keeping the clear samples: 2 + 1 + 5 + 1 + 5 = 14.
  ASSERT_EQ(window.Make(x.data(), 1, 19, runs, false), 14);
  EXPECT_EQ(std::vector<double>(window.Values(), window.Values() + 14),
            (std::vector<double>{2.0, 3.0, 0.0, 8.0, 9.0, 10.0, 11.0, 12.0, 0.0, 15.0, 16.0, 17.0, 18.0, 19.0}));
  EXPECT_EQ(window.PlaceOf(2), 2);
  EXPECT_EQ(window.PlaceOf(3), 6);
  EXPECT_EQ(window.PlaceOf(8), 11);
  EXPECT_EQ(window.PlaceOf(13), 17);
}

}  // namespace
