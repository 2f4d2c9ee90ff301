/*
 * Runs the weighted evaluation on a synthetic recording and compares its running r.m.s. and
 * segments with stored reference rows. The recording is written straight into the evaluator's
 * arrays, the evaluation is started and waited for, and the owner object collects the messages
 * sent meanwhile. The segment search is also called on its own with step-shaped input, where the
 * expected bounds and means can be worked out by hand. The error path is tested by calling the
 * thread function directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "EngineOwner.h"
#include "ReferenceTables.h"
#include "evaluation/CRideEvaluator.h"
#include "evaluation/EvaluationThreads.h"
#include "evaluation/IsoSegmentStatistics.h"

namespace {

using evaltest::COwner;
using evaltest::kEvalError;
using evaltest::kEvalProgress;

constexpr LPARAM kId = 3;

// The escalator recording of tests/tools/iso_weighting_reference.py: 150 s at 200 Hz, noise at
// rest, two movements (20..70 s, amplitude 1; 95..130 s, amplitude 0.5) with a vertical offset
// and vibrations on every axis.
void LoadEscalatorRecording(CRideEvaluator& e) {
  constexpr double fs = 200.0;
  const int n = static_cast<int>(150.0 * fs);
  const double dt = 1.0 / fs;
  // A fatal assertion leaves by a plain return, which is why this loader returns void.
  ASSERT_TRUE(e.Allocate(static_cast<uint32_t>(n)));
  const struct { double start, end, amp; } movements[] = {{20.0, 70.0, 1.0}, {95.0, 130.0, 0.5}};
  evaltest::CLcg lcg(777);
  const double pi = std::numbers::pi;
  for (int i = 0; i < n; ++i) {
    // Three numbers are drawn for each sample in the order x, y, z, at rest and in movement alike.
    // Skipping or reordering draws would put the noise out of step with the reference.
    const double ux = lcg.Next(), uy = lcg.Next(), uz = lcg.Next();
    const double t = i * dt;
    double x = 0.01 * (ux - 0.5), y = 0.01 * (uy - 0.5), z = 0.01 * (uz - 0.5);
    for (const auto& m : movements)
      if (m.start <= t && t < m.end) {
        x += m.amp * 0.08 * std::sin(2.0 * pi * 6.3 * t);
        y += m.amp * 0.05 * std::sin(2.0 * pi * 11.7 * t + 0.5);
        z += m.amp * (0.3 + 0.1 * std::sin(2.0 * pi * 8.2 * t));
      }
    e.m_pAccX[i] = x;
    e.m_pAccY[i] = y;
    e.m_pAccZ[i] = z;
  }
  e.m_nCountX = e.m_nCountY = e.m_nCountZ = static_cast<uint32_t>(n);
  e.m_dSamplePeriod = dt;
}

// The r.m.s. values are keyed by sample index, so the reference may list selected samples; the
// segments keep the order of the file.
struct REFERENCE {
  std::map<int, double> rms;
  std::vector<ISOSEGMENT> segments;
};

REFERENCE ReferenceOf(int mode) {
  REFERENCE r;
  for (const auto& row : evaltest::ReadReferenceRows("iso_weighting.txt")) {
    // The length is tested first because the mode is read from the second column. Rows of the
    // other mode are skipped, as both share one file.
    if (row.size() < 3 || row[1].toInt() != mode) continue;
    if (row[0] == "rms") r.rms[row[2].toInt()] = evaltest::Number(row[3]);
    if (row[0] == "segment")
      r.segments.push_back(ISOSEGMENT{row[3].toInt(), row[4].toInt(), evaltest::Number(row[5]),
                                      evaltest::Number(row[6])});
  }
  return r;
}

class IsoWeightingEvaluation : public ::testing::TestWithParam<int> {};

TEST_P(IsoWeightingEvaluation, MatchesTheIndependentComputation) {
  const int mode = GetParam();
  const REFERENCE ref = ReferenceOf(mode);
  // With no r.m.s. rows the comparison loop below would have nothing to check and would pass.
  ASSERT_FALSE(ref.rms.empty());
  ASSERT_EQ(ref.segments.size(), 2u) << "the recording has two movements";

  COwner owner;
  CRideEvaluator e;
  LoadEscalatorRecording(e);
  e.m_pOwner = &owner;
  e.m_nId = static_cast<int32_t>(kId);
  // Older contents of the weighted Y, which mode 4 does not write.
  for (uint32_t i = 0; i < e.m_nAllocated; ++i) e.m_pWeightedY[i] = 5.0;
  ASSERT_TRUE(e.StartEvaluation(mode, 27.5, -1.0, -1.0));
  evaltest::WaitUntilIdle(e);
  e.StopEvaluation();

  std::vector<COwner::MSG> expected;
  // The stages count down, and since the whole message list is compared, an extra, missing or
  // reordered message fails, as does an error message.
  for (int stage : {10, 9, 8, 7}) expected.push_back({kEvalProgress, WPARAM(stage), kId});
  EXPECT_EQ(owner.Received(), expected);
  EXPECT_TRUE(e.m_bValid);
  EXPECT_FALSE(e.m_bBusy);
  EXPECT_EQ(e.m_stats.dIsoInclination, 27.5);

  for (const auto& [index, value] : ref.rms)
    ASSERT_NEAR(e.GetValue(RIDEQ_ISO_VECTOR, static_cast<uint32_t>(index)), value, 1e-10) << index;
  // The count is asserted before the loop, so that the segments compared below are ones the
  // evaluation really found.
  ASSERT_EQ(e.m_nTravels, static_cast<int>(ref.segments.size()));
  for (size_t k = 0; k < ref.segments.size(); ++k) {
    const ISOSEGMENT& got = e.m_stats.isoSegment[k];
    EXPECT_EQ(got.nStart, ref.segments[k].nStart) << k;
    EXPECT_EQ(got.nEnd, ref.segments[k].nEnd) << k;
    EXPECT_NEAR(got.dMean, ref.segments[k].dMean, 1e-10) << k;
    EXPECT_NEAR(got.dMax, ref.segments[k].dMax, 1e-10) << k;
  }
  // The count of the weighted Y is set in both modes, although mode 4 leaves the old values in the
  // array.
  EXPECT_EQ(e.m_nCountWeightedY, e.m_nCountZ);
  if (mode == 4) EXPECT_EQ(e.m_pWeightedY[1000], 5.0) << "Wh weights X alone";
}

INSTANTIATE_TEST_SUITE_P(Modes, IsoWeightingEvaluation, ::testing::Values(3, 4));

// Segment search over a running r.m.s. made of steps: 0 at rest, the amplitude while moving.
struct MOVEMENT {
  int start, length;
  double amp;
};

struct SEGMENTRUN {
  int result = -1;
  int count = 0;
  ISOSEGMENT segments[kMaxTravels] = {};
};

// Each movement must end within n, because the amplitudes are written without a bounds check. The
// running r.m.s. goes in through the Y displacement pointer, and the work arrays only need to live
// until the search returns.
SEGMENTRUN WeightingSegments(const std::vector<MOVEMENT>& movements, int mode = 4, int n = 40000) {
  std::vector<double> rms(n, 0.0), w1(n), w2(n), w3(n), lp1(n, 0.0);
  for (const MOVEMENT& m : movements)
    for (int i = m.start; i < m.start + m.length; ++i) rms[i] = m.amp;
  TRAVELINPUT in{};
  in.n = n;
  in.dt = 0.01;
  in.rate = 100;
  in.pDisplacementY = rms.data();
  in.pLowPass1Z = lp1.data();
  in.pWork1 = w1.data();
  in.pWork2 = w2.data();
  in.pWork3 = w3.data();
  SEGMENTRUN run;
  run.result = IsoSegmentStatistics(in, mode, run.segments, run.count);
  return run;
}

// The cases bracket the limits of the search: a first movement of 4000 samples ends it while 6000
// does not, and a last segment with 0.25 of the amplitude is dropped while one third is kept.
TEST(IsoSegmentStatistics, SegmentCases) {
  const struct {
    const char* name;
    std::vector<MOVEMENT> movements;
    int segments;
  } cases[] = {
      {"two long movements", {{3000, 6000, 1.0}, {12000, 8000, 1.0}}, 2},
      {"a first movement of 4000 samples stops the search",
       {{3000, 4000, 1.0}, {10000, 8000, 1.0}},
       1},
      {"a last segment at a quarter is dropped", {{3000, 6000, 1.0}, {12000, 8000, 0.25}}, 1},
      {"a last segment at a third stays", {{3000, 6000, 1.0}, {12000, 8000, 1.0 / 3.0}}, 2},
      {"no quiet period", {}, 1},
  };
  for (const auto& c : cases) {
    const SEGMENTRUN run = WeightingSegments(c.movements);
    ASSERT_EQ(run.result, 0) << c.name;
    EXPECT_EQ(run.count, c.segments) << c.name;
  }
  // The long movements: each segment covers its movement, widened by the 100-sample average.
  const SEGMENTRUN two = WeightingSegments({{3000, 6000, 1.0}, {12000, 8000, 1.0}});
  EXPECT_NEAR(two.segments[0].nStart, 3000, 50);
  EXPECT_NEAR(two.segments[0].nEnd, 9000, 50);
  EXPECT_NEAR(two.segments[1].nStart, 12000, 50);
  EXPECT_EQ(two.segments[0].dMax, 1.0);
  // The widened ends take in some samples at rest, which lowers the mean: 50 zeros on each side of
  // 6000 ones give 6000/6100, about 0.984.
  EXPECT_GT(two.segments[0].dMean, 0.98);
  // The whole range as the single segment.
  const SEGMENTRUN stuck = WeightingSegments({{3000, 4000, 1.0}, {10000, 8000, 1.0}});
  EXPECT_EQ(stuck.segments[0].nStart, 0);
  EXPECT_EQ(stuck.segments[0].nEnd, 39999);
  // The two movements add up to 4000 + 8000 = 12000, divided by end minus start, 39999, and not by
  // the 40000 samples. The tolerance is tight enough to tell the two apart.
  EXPECT_NEAR(stuck.segments[0].dMean, 12000.0 / 39999.0, 1e-12);
}

TEST(IsoSegmentStatistics, RefusesOtherModesAndEmptyRanges) {
  EXPECT_EQ(WeightingSegments({}, 1).result, 23);
  EXPECT_EQ(WeightingSegments({}, 2).result, 23);
  // A range of a single sample gives 24, distinct from the 23 for a mode the search does not
  // handle.
  EXPECT_EQ(WeightingSegments({}, 4, 1).result, 24);
}

TEST(IsoWeightingThread, AnotherModeIsErrorTwentyFour) {
  COwner owner;
  CRideEvaluator e;
  LoadEscalatorRecording(e);
  e.m_pOwner = &owner;
  e.m_nId = static_cast<int32_t>(kId);
  // The thread function is called directly, so the range and mode are set by hand here.
  e.m_dStart = 0.0;
  e.m_dEnd = 10.0;
  e.m_nMode = 5;
  // The return value is 0 even though the mode is refused; the failure reaches the owner only as
  // the error message with 24, after the first progress message. Just the null evaluator gives −1.
  EXPECT_EQ(IsoWeightingThread(&e), 0);
  EXPECT_EQ(IsoWeightingThread(nullptr), -1);
  EXPECT_EQ(owner.Received(),
            (std::vector<COwner::MSG>{{kEvalProgress, 10, kId}, {kEvalError, 24, kId}}));
  EXPECT_FALSE(e.m_bBusy);
  EXPECT_FALSE(e.m_bValid);
}

}  // namespace
