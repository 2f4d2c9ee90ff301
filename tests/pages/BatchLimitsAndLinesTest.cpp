// The verdict of a travel against the project's limit set, and the texts of a workbook line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "ReportLocaleTestSupport.h"
#include "evaluation/BatchRow.h"
#include "pages/BatchReportLine.h"
#include "pages/BatchTravelLimits.h"

namespace {

// Every ordered comparison with NaN is false, so a plain "value > limit" would let it pass; the
// NaN cases below guard against that.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Limit indexes as table Limits orders them.
enum { L_HORVIB_RAW = 0, L_HORVIB_ISO = 8, L_VERA95NCONST_ISO = 13, L_JERK = 15, L_ACC = 16, L_DEC = 17 };

// Travel 0 of an evaluator with quiet values: speed 1.0 m/s, acceleration 0.5, deceleration
// −1.5, small vibration everywhere.
std::unique_ptr<CRideEvaluator> QuietTravel() {
  auto e = std::make_unique<CRideEvaluator>();
  e->m_nTravels = 1;
  e->m_stats.dPeakSpeed[0] = 1.0;
  e->m_stats.dMaxAcc[0] = 0.5;
  e->m_stats.dMaxDec[0] = -1.5;
  e->m_stats.dPeakJerk[0] = -0.4;
  // Each block starts below the limits used in the cases or just on one, so a case has to raise
  // only the value it is about. The 0.1 also serves the case of a value equal to its limit.
  for (auto& block : e->m_vibration) {
    block.dMaxPkPk[0] = 0.1;
    block.dA95PkPk[0] = 0.05;
  }
  return e;
}

// Sets only the limits listed, as pairs of index and value. The others keep the record's initial
// value, which the cases treat as 0, meaning not checked.
PROJECTRECORD ProjectWithLimits(std::initializer_list<std::pair<int, double>> limits, double ratedSpeed = 1.0) {
  PROJECTRECORD p;
  p.limitID = 3;
  p.ratedSpeed = ratedSpeed;
  for (const auto& [index, value] : limits) p.limitSet.limits[static_cast<std::size_t>(index)] = value;
  return p;
}

}  // namespace

TEST(BatchTravelLimits, VerdictsOfSpeedAccelerationAndBrokenValues) {
  struct CASE {
    const char* name;
    void (*change)(CRideEvaluator&);
    PROJECTRECORD project;
    int verdict;
  };
  // No lambda here captures anything, which lets it convert to the plain function pointer in CASE.
  const auto none = [](CRideEvaluator&) {};
  // With a rated speed of 1.0 the speed cases pin the edges of the allowed band: 0.92 and 1.05
  // pass, 0.91 and 1.06 fail. A down travel has a negative speed and is judged by its magnitude,
  // as are deceleration and jerk. A rated speed of 0 switches the speed check off, so even 9.0
  // passes, and a limitID of -1 gives no verdict at all.
  const CASE cases[] = {
      {"no limit set", none, [] { PROJECTRECORD p; p.limitID = -1; return p; }(), BATCHVERDICT_NONE},
      {"all limits 0, no rated speed", [](CRideEvaluator& e) { e.m_stats.dPeakSpeed[0] = 9.0; },
       ProjectWithLimits({}, 0.0), BATCHVERDICT_OK},
      {"speed 1.05", [](CRideEvaluator& e) { e.m_stats.dPeakSpeed[0] = 1.05; }, ProjectWithLimits({}), BATCHVERDICT_OK},
      {"speed 1.06", [](CRideEvaluator& e) { e.m_stats.dPeakSpeed[0] = 1.06; }, ProjectWithLimits({}), BATCHVERDICT_NG},
      {"speed 0.92", [](CRideEvaluator& e) { e.m_stats.dPeakSpeed[0] = 0.92; }, ProjectWithLimits({}), BATCHVERDICT_OK},
      {"speed 0.91", [](CRideEvaluator& e) { e.m_stats.dPeakSpeed[0] = 0.91; }, ProjectWithLimits({}), BATCHVERDICT_NG},
      {"down travel -1.0", [](CRideEvaluator& e) { e.m_stats.dPeakSpeed[0] = -1.0; }, ProjectWithLimits({}),
       BATCHVERDICT_OK},
      {"acc 0.5 dec -1.5 within 1 and 2", none, ProjectWithLimits({{L_ACC, 1.0}, {L_DEC, 2.0}}), BATCHVERDICT_OK},
      {"dec -2.1 over 2", [](CRideEvaluator& e) { e.m_stats.dMaxDec[0] = -2.1; },
       ProjectWithLimits({{L_ACC, 1.0}, {L_DEC, 2.0}}), BATCHVERDICT_NG},
      {"jerk judged by its magnitude", none, ProjectWithLimits({{L_JERK, 0.3}}), BATCHVERDICT_NG},
      {"value equal to its limit passes", none, ProjectWithLimits({{L_HORVIB_ISO, 0.1}}), BATCHVERDICT_OK},
      {"weighted Y over the horizontal limit", [](CRideEvaluator& e) { e.m_vibration[VIB_WEIGHTED_Y].dMaxPkPk[0] = 0.2; },
       ProjectWithLimits({{L_HORVIB_ISO, 0.15}}), BATCHVERDICT_NG},
      {"A95 in the jerk zones", [](CRideEvaluator& e) { e.m_vibration[VIB_WEIGHTED_Z_ZONES].dA95PkPk[0] = 0.3; },
       ProjectWithLimits({{L_VERA95NCONST_ISO, 0.2}}), BATCHVERDICT_NG},
      {"NaN under a limit is never OK", [](CRideEvaluator& e) { e.m_stats.dMaxAcc[0] = kNaN; },
       ProjectWithLimits({{L_ACC, 1.0}}), BATCHVERDICT_NG},
      {"NaN without its limit is not checked", [](CRideEvaluator& e) { e.m_stats.dMaxAcc[0] = kNaN; },
       ProjectWithLimits({}), BATCHVERDICT_OK},
      {"NaN speed", [](CRideEvaluator& e) { e.m_stats.dPeakSpeed[0] = kNaN; }, ProjectWithLimits({}), BATCHVERDICT_NG},
      {"infinite A95", [](CRideEvaluator& e) { e.m_vibration[VIB_WEIGHTED_Z_ZONES].dA95PkPk[0] = INFINITY; },
       ProjectWithLimits({{L_VERA95NCONST_ISO, 0.2}}), BATCHVERDICT_NG},
  };
  for (const CASE& c : cases) {
    // A fresh evaluator for each case, so that no change carries over into the next.
    auto e = QuietTravel();
    c.change(*e);
    EXPECT_EQ(CheckBatchTravelLimits(*e, 0, c.project, false), c.verdict) << c.name;
  }
}

// Both sources are judged against the same limit of 0.3. The last argument chooses: false takes
// the raw 0.5 and fails, true takes the 10 Hz value of 0.1 and passes.
TEST(BatchTravelLimits, TheSettingPicksTheUnweightedSource) {
  auto e = QuietTravel();
  e->m_vibration[VIB_RAW_X].dMaxPkPk[0] = 0.5;    // acceleration X over the limit
  e->m_vibration[VIB_FIR10_X].dMaxPkPk[0] = 0.1;  // 10 Hz X within
  const PROJECTRECORD p = ProjectWithLimits({{L_HORVIB_RAW, 0.3}});
  EXPECT_EQ(CheckBatchTravelLimits(*e, 0, p, false), BATCHVERDICT_NG);
  EXPECT_EQ(CheckBatchTravelLimits(*e, 0, p, true), BATCHVERDICT_OK);
  EXPECT_STREQ(BatchVerdictText(BATCHVERDICT_OK), "OK");
  EXPECT_STREQ(BatchVerdictText(BATCHVERDICT_NG), "NG");
  EXPECT_STREQ(BatchVerdictText(BATCHVERDICT_NONE), "-");
}

class BatchWorkbookLine : public reporttest::ReportUnitsTest {};

TEST_F(BatchWorkbookLine, ValuesInTheUsersUnitsAndSeparator) {
  using reporttest::ForLocale;
  auto row = std::make_unique<BATCHARRAYDEF>();
  // Backslashes on purpose: the file name must be cut out of such a path on a system with slashes
  // as well.
  row->strSourcePath = QStringLiteral("C:\\rides\\lift 3.DLD");
  row->strConvertedPath = QStringLiteral("/tmp/batch/00000007.TML");
  CRideEvaluator& e = row->evaluator;
  e.m_nTravels = 1;
  e.m_vibration[VIB_RAW_X].dA95PkPk[0] = 0.1234567;
  e.m_vibration[VIB_RAW_X_ZONES].dA95PkPk[0] = 0.01;
  e.m_stats.dMaxDec[0] = -1.25;
  e.m_stats.dPeakSpeed[0] = 1.0;
  // Spectral values lie at (quantity - 1) * 20 + slot, with 10 more for an amplitude. Quantity 2,
  // slot 3 gives 23 for the frequency; quantity 6, slot 5 gives 100 + 15 = 115 for the amplitude.
  // Indexes 120 and 122 lie behind these six groups of twenty.
  e.m_fSpectralPeaks[0][120] = 0.0f;  // no acceleration time
  e.m_fSpectralPeaks[0][122] = 2.5f;
  e.m_fSpectralPeaks[0][20 + 3] = 4.5f;       // quantity 2 (acceleration Y), slot 3 frequency
  e.m_fSpectralPeaks[0][5 * 20 + 15] = 0.25f;  // quantity 6, slot 5 amplitude

  const QStringList c = BatchTravelLine(*row, 0, BATCHLINEFILE{QString(), QStringLiteral("1/2/26 10:00")}, "NG");
  ASSERT_EQ(c.size(), kBatchReportColumns);
  EXPECT_EQ(c[0], QString::fromUtf8("m/s²"));
  EXPECT_EQ(c[1], "lift 3.DLD");
  EXPECT_EQ(c[2], "00000007") << "the converted name stands in for a missing ID";
  EXPECT_EQ(c[14], "NG");
  // The larger of 0.1234567 and 0.01, rounded to six decimals.
  EXPECT_EQ(c[22], ForLocale("0.123457", "0,123457")) << "A95 of the larger block";
  EXPECT_EQ(c[34], ForLocale("0.123457", "0,123457"));
  EXPECT_EQ(c[18], ForLocale("1.000000", "1,000000"));
  EXPECT_EQ(c[111], ForLocale("-1.250000", "-1,250000")) << "the sign stays";
  EXPECT_EQ(c[26], ForLocale("0.000000", "0,000000")) << "an exact 0, with the separator of the figures beside it";
  // A time of exactly 0 means there is none and gives a dash, unlike the empty spectral slot
  // below, which is written as a zero.
  EXPECT_EQ(c[116], "-") << "no acceleration time";
  EXPECT_EQ(c[117], ForLocale("2.500000", "2,500000"));
  EXPECT_EQ(c[85], ForLocale("4.500000", "4,500000"));
  EXPECT_EQ(c[71], ForLocale("0.000000", "0,000000")) << "an empty spectral slot";
  EXPECT_EQ(c[154], ForLocale("0.250000", "0,250000"));
  EXPECT_EQ(c[119], "1/2/26 10:00");
  // These columns stay empty although the travel has values.
  for (int empty : {3, 13, 15, 17, 120, 142}) EXPECT_TRUE(c[empty].isEmpty()) << empty;

  // The evaluator keeps its values in m/s²; the unit is applied only when the line is built, so
  // the same row can be written again in mg. 1.0 / 9.80665 * 1000 gives 101.971621.
  SetUnit("Acceleration", 1);  // mg
  e.m_vibration[VIB_RAW_X].dA95PkPk[0] = 1.0;
  const QStringList mg = BatchTravelLine(*row, 0, BATCHLINEFILE{QStringLiteral("RIDE 7"), {}}, "OK");
  EXPECT_EQ(mg[0], "mg");
  // An ID that is given wins over the converted file's name.
  EXPECT_EQ(mg[2], "RIDE 7");
  EXPECT_EQ(mg[22], ForLocale("101.971621", "101,971621"));
}

TEST_F(BatchWorkbookLine, AFailedRowSaysSoAndHoldsNoValues) {
  auto row = std::make_unique<BATCHARRAYDEF>();
  row->strSourcePath = QStringLiteral("a.TML");
  row->strConvertedPath = QStringLiteral("00000001.tml");
  // A leftover value, set so that the loop below can show that it doesn't reach the line.
  row->evaluator.m_stats.dPeakSpeed[0] = 1.0;
  const QStringList c = BatchFailedRowLine(*row, BATCHLINEFILE{}, QStringLiteral("failed"));
  ASSERT_EQ(c.size(), kBatchReportColumns);
  // The ending is cut off in lower case too.
  EXPECT_EQ(c[2], "00000001");
  // The failure text takes the column that otherwise holds the verdict.
  EXPECT_EQ(c[14], "failed");
  for (int i = 15; i < kBatchReportColumns; ++i) EXPECT_TRUE(c[i].isEmpty()) << i;
}
