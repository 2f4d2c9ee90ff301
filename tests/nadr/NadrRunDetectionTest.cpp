// Run detection on analytic velocity and acceleration profiles at 6000 samples/s.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nadr/eval/NadrRunDetection.h"

namespace {

constexpr double kDt = 1.0 / 6000.0;

// A recording of trapezoid travels: each rests `rest` s, accelerates at 1 m/s² for |speed|
// s, runs `cruise` s, brakes at 2 m/s² to rest; a final rest of `restAfter` s.
struct TRAVELPROFILE {
  std::vector<double> t, a, v;
  std::vector<int> rampStarts;  // sample where each travel starts to move
};

TRAVELPROFILE Travels(const std::vector<double>& speeds, double rest, double cruise, double restAfter) {
  TRAVELPROFILE p;
  auto add = [&p](double a, double seconds) {
    const int count = static_cast<int>(std::lround(seconds / kDt));
    for (int k = 0; k < count; ++k) {
      const double v0 = p.v.empty() ? 0.0 : p.v.back() + p.a.back() * kDt;
      p.a.push_back(a);
      p.v.push_back(std::fabs(v0) < 1e-12 ? 0.0 : v0);
    }
  };
  for (double speed : speeds) {
    add(0.0, rest);
    p.rampStarts.push_back(static_cast<int>(p.v.size()));
    const double sign = speed > 0.0 ? 1.0 : -1.0;
    add(sign, std::fabs(speed));
    add(0.0, cruise);
    add(-2.0 * sign, std::fabs(speed) / 2.0);
  }
  add(0.0, restAfter);
  for (std::size_t k = 0; k < p.v.size(); ++k) p.t.push_back(static_cast<double>(k) * kDt);
  return p;
}

struct RUNOUT {
  NADRBRAKERESULT result;
  int runs = 0;
  int status = 0;
};

RUNOUT RunFindRuns(std::vector<double> v) {
  RUNOUT out;
  out.status = FindRuns(v.data(), static_cast<int>(v.size()), out.result.runStart.data(), out.result.runCentre.data(),
                        out.result.startSpeed.data(), out.result.runPeak.data(), &out.runs);
  return out;
}

// SegmentRuns on the profile; the unsmoothed velocity is the profile's plus `uOffset`.
int Segment(TRAVELPROFILE& p, NADRRUNRECORDS& records, NADRBRAKERESULT& result, const std::vector<double>& a0,
            double uOffset = 0.0) {
  int last = -1;
  std::vector<double> u = p.v;
  for (double& x : u) x += uOffset;
  std::vector<double> a7 = p.a;
  return SegmentRuns(p.t.data(), a0.data(), a7.data(), u.data(), p.v.data(), &last, records,
                     static_cast<int>(p.v.size()), result, kDt);
}

}  // namespace

TEST(NadrRunDetection, TenTravelsGiveNineRuns) {
  const TRAVELPROFILE p = Travels(std::vector<double>(10, 1.0), 1.0, 0.5, 1.0);
  const RUNOUT out = RunFindRuns(p.v);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.runs, 9);
  EXPECT_EQ(out.result.runCentre[9], static_cast<int>(p.v.size()) - 1);
}

TEST(NadrRunDetection, SlowVelocityIsNoRun) {
  TRAVELPROFILE p = Travels({0.09}, 2.0, 2.0, 2.0);
  EXPECT_EQ(RunFindRuns(p.v).runs, 0);
  NADRRUNRECORDS records{};
  NADRBRAKERESULT result;
  EXPECT_EQ(Segment(p, records, result, p.a), -1);
}

TEST(NadrRunDetection, TrapezoidRunRecordsMatchHandComputedIndices) {
  // Rest 5 s, ramp 30000..36000, cruise to 60000, braking 60000..63000, rest to 123000.
  TRAVELPROFILE p = Travels({1.0}, 5.0, 4.0, 10.0);
  NADRRUNRECORDS records{};
  NADRBRAKERESULT result;
  ASSERT_EQ(Segment(p, records, result, p.a), 0);
  // i0/i1: quiet window 20 .. motion start (ramp start, the car was at rest), a second off
  // either end; i2 the ramp's end; i3 1.5 s after the braking starts; i4 1.5 s after it
  // ends plus a second; i5 half a second later.
  const NADRRUNRECORD expected{6020, 24000, 35999, 69000, 77999, 80999};
  EXPECT_EQ(records[0], expected);
  EXPECT_NEAR(result.runCentre[0], (34199 + 60901) / 2, 1);  // between the 70 % crossings
  EXPECT_EQ(records[1][0], 71999);
}

TEST(NadrRunDetection, MotionStartIsSearchedBackWhenTheCarWasNotAtRest) {
  // A velocity 0.1 m/s off at the run start: the search backward stops at once (the
  // acceleration is flat there) and places the motion start half a second before the run
  // start; the quiet window then ends a second earlier still.
  TRAVELPROFILE p = Travels({1.0}, 5.0, 4.0, 10.0);
  NADRRUNRECORDS records{};
  NADRBRAKERESULT result;
  ASSERT_EQ(Segment(p, records, result, p.a, 0.1), 0);
  EXPECT_EQ(records[0][1], result.runStart[0] - 3000 - 6000);
  EXPECT_EQ(records[0][2], 35999);
}

TEST(NadrRunDetection, StopIsCappedEightSecondsAfterBraking) {
  TRAVELPROFILE p = Travels({1.0}, 5.0, 4.0, 30.0);
  // A slow creep of the recorded acceleration 20 s after the braking, too weak to count as
  // a movement of the smoothed row.
  std::vector<double> a0 = p.a;
  for (int k = 180000; k < 192000; ++k) a0[static_cast<std::size_t>(k)] = 0.05;
  NADRRUNRECORDS records{};
  NADRBRAKERESULT result;
  ASSERT_EQ(Segment(p, records, result, a0), 0);
  EXPECT_EQ(records[0][4], records[0][3] + 48000);
}

TEST(NadrRunDetection, DirectionChangeUsesTheMirroredStartTest) {
  const TRAVELPROFILE p = Travels({1.0, -1.0}, 5.0, 2.0, 10.0);
  const RUNOUT out = RunFindRuns(p.v);
  ASSERT_EQ(out.status, 0);
  ASSERT_EQ(out.runs, 2);
  // The start test holds within 15 samples after the ramp starts; the start lies 50 (first
  // run) or 100 (later runs) samples before it.
  EXPECT_NEAR(out.result.runStart[0], p.rampStarts[0] - 36, 1);
  EXPECT_NEAR(out.result.runStart[1], p.rampStarts[1] - 86, 1);
  EXPECT_LT(out.result.startSpeed[1], 0.0 + 1e-9);
}

TEST(NadrRunDetection, CandidatesNearTheRowEndsAreSkipped) {
  // A travel right from the first sample and a short burst in the last 20 samples: the start
  // searches would look 50 samples past either end.
  TRAVELPROFILE p = Travels({1.0}, 0.0, 1.0, 2.0);
  const std::size_t n = p.v.size();
  for (std::size_t k = n - 20; k < n - 5; ++k) p.v[k] = 1.0;
  const RUNOUT out = RunFindRuns(p.v);
  EXPECT_EQ(out.runs, 2);
  EXPECT_EQ(out.result.runStart[0], 0);
  for (int j = 0; j <= out.runs; ++j) EXPECT_GE(out.result.runStart[j], 0);
}

TEST(NadrRunDetection, LevelBoundsOfANegativeRowAreFoundNegatedAndRestored) {
  std::vector<double> row{0.0, -1.0, -3.0, -2.0, -0.5, 0.0};
  const std::vector<double> before = row;
  int first = 0, last = 0;
  EXPECT_EQ(FindLevelBounds(row.data(), 6, &first, &last, 0.5), 0);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 3);
  EXPECT_EQ(row, before);
  std::vector<double> flat(4, 0.0);
  FindLevelBounds(flat.data(), 4, &first, &last, 0.5);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 3);
}
