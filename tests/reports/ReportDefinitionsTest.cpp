// The definition helpers of the report callbacks: composed names, which kind each defines,
// limit sets, verdicts against limits and speed bands, and the peak values of an axis.
#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "ReportLocaleTestSupport.h"
#include "core/UiTextsForTest.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportAxisDefinitions.h"
#include "reports/ReportDefinitions.h"
#include "reports/ReportLimitDefinitions.h"

using namespace reporttest;

namespace {

// Stands in for a name the job does not hold. Many cases below expect an empty text as a real
// result, such as a missing limit, so an undefined name needs a text that no definition here
// produces.
constexpr const char* kNone = "<undefined>";

// A report job to define into; its variables and fields as text.
class ReportDefinitions : public ReportUnitsTest {
protected:
  // Opens a fresh job for each test, so names defined by one test cannot satisfy another. The base
  // SetUp may skip or fail, which returns only from that function, hence the check before anything
  // is opened. Text 261 is set to the word the speed tests expect inside the band.
  void SetUp() override {
    ReportUnitsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_nJob = CReportJob::Open();
    SetUiText(261, QStringLiteral("OK"));
  }
  // GoogleTest runs this even when SetUp left early. The job is closed before the base class
  // undoes its own part, the reverse of SetUp.
  void TearDown() override {
    CReportJob::Close(m_nJob);
    ReportUnitsTest::TearDown();
  }
  // Looks the job up on every call and dereferences the result, so it is valid only while m_nJob
  // is open.
  CReportJob& Job() { return *CReportJob::Find(m_nJob); }
  QString Variable(const QString& name) {
    const REPORTVALUE* value = Job().Variables().Find(name);
    return value ? value->strContents : QString::fromLatin1(kNone);
  }
  QString Field(const QString& name) {
    const REPORTVALUE* value = Job().Fields().Find(name);
    return value ? value->strContents : QString::fromLatin1(kNone);
  }
  // The name must already be defined: unlike Variable and Field, the two type helpers have no
  // fallback for a missing one.
  unsigned VariableType(const QString& name) { return Job().Variables().Find(name)->nType; }
  unsigned FieldType(const QString& name) { return Job().Fields().Find(name)->nType; }
  // Stays 0 until SetUp has opened a job, and 0 is a number the definition helpers refuse.
  int m_nJob = 0;
};

// Prefix and name are joined by one point, and points already inside the name are kept. An empty
// prefix must add nothing, for plain definitions as well as for those that append a suffix.
TEST_F(ReportDefinitions, NamesArePrefixPointNameOrTheNameAlone) {
  EXPECT_EQ(ReportName("data", "project"), "data.project");
  EXPECT_EQ(ReportName("", "Analyse.Speed"), "Analyse.Speed");
  EXPECT_TRUE(ReportDefineTextField(m_nJob, "", "Analyse.Speed", "a"));
  EXPECT_EQ(Variable("Analyse.Speed"), "a");
  // One call defines two variables, the composed name plus ".deviation" for the text and plus
  // ".result" for the verdict, "1" for passed and "0" for failed.
  EXPECT_TRUE(ReportDefineSpeedDeviation(m_nJob, "Fahrabschnitt", "Analyse.Speed", 1.0, 0.92, 1.05));
  EXPECT_EQ(Variable("Fahrabschnitt.Analyse.Speed.deviation"), "OK");
  EXPECT_EQ(Variable("Fahrabschnitt.Analyse.Speed.result"), "1");
  EXPECT_TRUE(ReportDefineSpeedDeviation(m_nJob, "", "Speed", 1.0, 0.92, 1.05));
  EXPECT_EQ(Variable("Speed.deviation"), "OK");
  // This name would exist if an empty prefix were joined like any other.
  EXPECT_EQ(Variable(".Speed.deviation"), kNone);
}

// The rule every other test here relies on: helpers ending in Variable write to the job's
// Fields(), helpers ending in Field write to its Variables(). A test that looks in the table
// suggested by the helper's name finds kNone.
TEST_F(ReportDefinitions, VariableFunctionsDefineFieldsAndFieldFunctionsDefineVariables) {
  EXPECT_TRUE(ReportDefineTextVariable(m_nJob, "Fahrt", "Nr", "Travel 3"));
  EXPECT_TRUE(ReportDefineIntVariable(m_nJob, "Fahrt", "Count", -7));
  EXPECT_TRUE(ReportDefineDoubleVariable(m_nJob, "Fahrt", "Speed", 0.5));
  EXPECT_TRUE(ReportDefineTextField(m_nJob, "data", "project", "Lift 7"));
  EXPECT_TRUE(ReportDefineIntField(m_nJob, "data", "travels", 12));
  EXPECT_TRUE(ReportDefineDoubleField(m_nJob, "data", "rated", -1.25));

  EXPECT_EQ(Field("Fahrt.Nr"), "Travel 3");
  EXPECT_EQ(Field("Fahrt.Count"), "-7");
  EXPECT_EQ(Field("Fahrt.Speed"), "0.500000");  // a point in every locale
  EXPECT_EQ(Variable("data.project"), "Lift 7");
  EXPECT_EQ(Variable("data.travels"), "12");
  EXPECT_EQ(Variable("data.rated"), "-1.250000");
  // Numbers are held as text too, so only the type tells the number "-7" from a text with the same
  // characters.
  EXPECT_EQ(FieldType("Fahrt.Nr"), REPORT_TYPE_TEXT);
  EXPECT_EQ(FieldType("Fahrt.Count"), REPORT_TYPE_NUMBER);
  EXPECT_EQ(FieldType("Fahrt.Speed"), REPORT_TYPE_NUMBER);
  EXPECT_EQ(VariableType("data.project"), REPORT_TYPE_TEXT);
  EXPECT_EQ(VariableType("data.travels"), REPORT_TYPE_NUMBER);
  EXPECT_EQ(VariableType("data.rated"), REPORT_TYPE_NUMBER);
  // Each definition goes into one table only; the other must not know the name.
  EXPECT_EQ(Variable("Fahrt.Nr"), kNone);
  EXPECT_EQ(Field("data.project"), kNone);
}

TEST_F(ReportDefinitions, ValueAndUnitAreTwoTextVariables) {
  // The value arrives already formatted and is stored as given: "1,60" keeps its comma whatever
  // the locale is.
  EXPECT_TRUE(ReportDefineValueUnitField(m_nJob, "data", "ratedSpeed", "1,60", "m/s"));
  EXPECT_EQ(Variable("data.ratedSpeed.value"), "1,60");
  EXPECT_EQ(Variable("data.ratedSpeed.unit"), "m/s");
  EXPECT_EQ(VariableType("data.ratedSpeed.unit"), REPORT_TYPE_TEXT);
}

// Each helper has to return false for a job number that names no open job, whether it is 0 or was
// valid once.
TEST_F(ReportDefinitions, JobZeroAndAnUnknownJobAreRefused) {
  auto block = std::make_unique<VIBRATIONRESULT>();
  LIMITSETDEF limits;
  // The lambdas bring helpers with different parameters to one shape, so a single loop can try
  // them all. A new definition helper needs its own entry here to be covered, and a failure names
  // the entry by its index.
  const std::vector<std::function<bool(int)>> calls = {
      [](int job) { return ReportDefineTextVariable(job, "p", "n", "t"); },
      [](int job) { return ReportDefineIntVariable(job, "p", "n", 1); },
      [](int job) { return ReportDefineDoubleVariable(job, "p", "n", 1.0); },
      [](int job) { return ReportDefineTextField(job, "p", "n", "t"); },
      [](int job) { return ReportDefineIntField(job, "p", "n", 1); },
      [](int job) { return ReportDefineDoubleField(job, "p", "n", 1.0); },
      [](int job) { return ReportDefineValueUnitField(job, "p", "n", "1", "m"); },
      [&](int job) { return ReportDefineLimitFields(job, "p", "n", limits); },
      [](int job) { return ReportDefineAccelDeviation(job, "p", "n", 1.0, 2.0, false); },
      [](int job) { return ReportDefineJerkDeviation(job, "p", "n", 1.0, 2.0, true); },
      [](int job) { return ReportDefineSoundDeviation(job, "p", "n", 1.0, 2.0, false); },
      [](int job) { return ReportDefineSpeedDeviation(job, "p", "n", 1.0, 0.9, 1.1); },
      [&](int job) { return ReportDefineAxisResultVariables(job, 0, "p", "n", *block); },
      [&](int job) { return ReportDefineAxisResultFields(job, "n", *block); },
  };
  // Opening and closing a second job yields a number that was really in use. The fixture's own job
  // stays open meanwhile, so a lookup that settled for any open job would be noticed.
  const int closed = CReportJob::Open();
  CReportJob::Close(closed);
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_FALSE(calls[i](0)) << "call " << i;
    EXPECT_FALSE(calls[i](closed)) << "call " << i;
  }
}

// Fills all twenty columns but expects fourteen of them as variables. The two raw ver-n columns,
// the two rms columns and the two speed percentages are not printed.
TEST_F(ReportDefinitions, LimitSetPrintsFourteenLimitsInTheUsersUnitsAndEmptyForNoLimit) {
  SetUnit("Acceleration", 1);  // mg
  SetUnit("Jerk", 2);          // cm/s³
  LIMITSETDEF set;
  set.name = "ISO 18738";
  // Columns in the stored order: raw hor/ver/ver-n, raw a95 hor/ver/ver-n, rms hor/ver, iso
  // hor/ver/ver-n, iso a95 hor/ver/ver-n, sound, jerk, acc, dec, speed min/max percent.
  set.limits = {0.15, 0.20, 0.25, 0.10, 0.12, 0.13, 0.05, 0.06, 0.30, 0.35, 0.0,
                -0.18, 0.19, 0.21, 65.0, 2.0, 1.2, 1.3, 92, 105};
  // Limits are converted from the stored unit to the chosen one before rounding: 0.30 / 9.80665 x
  // 1000 = 30.59 prints as 30.6 mg, and a jerk of 2.0 as 200 cm/s³. The 0.0 in column 10 means no
  // limit, so maxisover.nconst is defined but empty.
  EXPECT_TRUE(ReportDefineLimitFields(m_nJob, "Fahrabschnitt", "Analyse", set));
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"maxisohor", "30.6"},          {"a95isohor", "18.4"},  // |-0.18| as a magnitude
      {"maxisover.const", "35.7"},    {"a95isover.const", "19.4"},
      {"maxisover.nconst", ""},       {"a95isover.nconst", "21.4"},
      {"maxrawhor", "15.3"},          {"a95rawhor", "10.2"},
      {"maxrawver", "20.4"},          {"a95rawver", "12.2"},
      {"Jerk", "200"},                {"Acc", "122.4"},
      {"Dec", "132.6"},               {"SoundMax", "65.0"},
  };
  for (const auto& [key, text] : expected) {
    const QString name = QStringLiteral("Fahrabschnitt.Analyse.%1.limit").arg(key);
    // The expected texts are written with a point and changed to the user's separator, so one
    // table serves every locale.
    EXPECT_EQ(Variable(name), QString(text).replace('.', UiSeparator())) << key;
  }
  EXPECT_EQ(Variable("data.limitset"), "ISO 18738");
  // Fourteen limits plus data.limitset make 15; a column printed by mistake would raise the count.
  EXPECT_EQ(Job().Variables().Items().size(), 15u);
}

TEST_F(ReportDefinitions, DeviationAgainstAnUpperLimitGivesTextAndResult) {
  using Deviation = bool (*)(int, const QString&, const QString&, double, double, bool);
  // One row: the helper to call, the unit to select first, value and limit in stored units, and
  // the expected results. szPoint and szComma are the same text for the two kinds of locale, of
  // which ForLocale picks one.
  struct DEVIATIONCASE {
    Deviation define;
    const char* szUnitKey;
    int nUnit;
    double dValue;
    double dLimit;
    // True prints the value as a percentage of the limit (0.1746 of 0.2 is 87.3 %), false the
    // signed difference in the user's unit (0.5 - 0.4 = 0.1 is +10.2 mg).
    bool bPercent;
    const char* szPoint;
    const char* szComma;
    const char* szResult;
  };
  // The percentages too print with the user's decimal separator.
  const DEVIATIONCASE cases[] = {
      {ReportDefineAccelDeviation, "Acceleration", 0, 0.2, 0.2, false, "", "", "1"},  // at the limit
      {ReportDefineAccelDeviation, "Acceleration", 0, 0.25, 0.2, false, "+0.050", "+0,050", "0"},
      {ReportDefineAccelDeviation, "Acceleration", 0, 0.15, 0.2, false, "-0.050", "-0,050", "1"},
      {ReportDefineAccelDeviation, "Acceleration", 1, 0.5, 0.4, false, "+10.2", "+10,2", "0"},
      {ReportDefineAccelDeviation, "Acceleration", 0, -0.25, 0.2, false, "-0.450", "-0,450", "0"},
      {ReportDefineAccelDeviation, "Acceleration", 0, 0.1746, 0.2, true, "87.3 %", "87,3 %", "1"},
      {ReportDefineAccelDeviation, "Acceleration", 0, 100.04, 100.0, true, "100.0 %", "100,0 %", "1"},
      {ReportDefineAccelDeviation, "Acceleration", 0, 100.05, 100.0, true, "100.1 %", "100,1 %", "0"},
      {ReportDefineAccelDeviation, "Acceleration", 0, 0.20008, 0.2, false, "+0.000", "+0,000", "1"},
      {ReportDefineAccelDeviation, "Acceleration", 0, 0.2001, 0.2, false, "+0.000", "+0,000", "0"},
      {ReportDefineAccelDeviation, "Acceleration", 0, 0.3, 0.0, false, "", "", "1"},  // no limit
      {ReportDefineAccelDeviation, "Acceleration", 0, 0.0, 0.0, true, "", "", "1"},
      {ReportDefineJerkDeviation, "Jerk", 2, 1.3, 1.0, false, "+30", "+30", "0"},
      {ReportDefineJerkDeviation, "Jerk", 0, 0.8, 1.0, true, "80.0 %", "80,0 %", "1"},
      {ReportDefineJerkDeviation, "Jerk", 0, 2.0, 0.0, true, "", "", "1"},
      {ReportDefineSoundDeviation, "Acceleration", 1, 66.0, 65.0, false, "+1.0", "+1,0", "0"},
      {ReportDefineSoundDeviation, "Acceleration", 1, 66.0, 65.0, true, "101.5 %", "101,5 %", "0"},
      {ReportDefineSoundDeviation, "Acceleration", 1, 70.0, 0.0, false, "", "", "1"},
  };
  // The verdict does not follow from the printed difference: 0.20008 and 0.2001 against 0.2 both
  // print +0.000, yet the first passes and the second fails. As ratios they are 100.04 % and
  // 100.05 %, which round to 100.0 and 100.1. A value of -0.25 prints -0.450 but fails, because
  // its magnitude exceeds 0.2.
  for (const DEVIATIONCASE& c : cases) {
    // The unit has to be set before the definition, since the text is formatted during the call.
    // The sound rows select mg to show that the acceleration unit leaves them alone: 66 against 65
    // stays +1.0.
    SetUnit(c.szUnitKey, c.nUnit);
    // Every row defines the same two names again, so a new definition has to replace the earlier
    // one.
    EXPECT_TRUE(c.define(m_nJob, "Fahrt", "Value", c.dValue, c.dLimit, c.bPercent));
    const std::string where = std::to_string(c.dValue) + " / " + std::to_string(c.dLimit);
    EXPECT_EQ(Variable("Fahrt.Value.deviation"), ForLocale(c.szPoint, c.szComma)) << where;
    EXPECT_EQ(Variable("Fahrt.Value.result"), c.szResult) << where;
    EXPECT_EQ(VariableType("Fahrt.Value.result"), REPORT_TYPE_NUMBER);
  }
}

TEST_F(ReportDefinitions, SpeedIsCheckedAgainstItsBandAsTheReportPrintsIt) {
  // Speeds and bounds are in m/s whatever nUnit says; only the printed deviation is in the
  // selected unit. A bound of 0.0 means that side is not checked.
  struct SPEEDCASE {
    int nUnit;
    double dMeasured;
    double dLower;
    double dUpper;
    const char* szPoint;
    const char* szComma;
    const char* szResult;
  };
  // Values are compared as rounded for printing, so the unit can change the verdict: 1.055 passes
  // in m/min because 63.3 rounds to 63, the upper bound. The rows with reversed bounds fix the
  // order of the checks. 1.0 lies below 1.05 and above 0.92, and -0.05 shows that the lower bound
  // is tested first.
  const SPEEDCASE cases[] = {
      {0, 1.0, 0.92, 1.05, "OK", "OK", "1"},
      {0, 1.05, 0.92, 1.05, "OK", "OK", "1"},    // the bounds belong to the band
      {0, 1.054, 0.92, 1.05, "OK", "OK", "1"},   // prints as 1.05
      {0, 0.915, 0.92, 1.05, "OK", "OK", "1"},   // prints as 0.92
      {0, 1.06, 0.92, 1.05, "+0.01", "+0,01", "0"},
      {0, 0.91, 0.92, 1.05, "-0.01", "-0,01", "0"},
      {0, 1.0, 1.05, 0.92, "-0.05", "-0,05", "0"},  // bounds in reverse order: never OK
      {0, 1.1, 1.05, 0.92, "+0.18", "+0,18", "0"},
      {2, 1.3, 0.92, 1.05, "+15", "+15", "0"},    // m/min: 78 above 63
      {2, 1.055, 0.92, 1.05, "OK", "OK", "1"},    // 63.3 m/min prints as 63
      {2, 0.9, 0.92, 1.05, "-1", "-1", "0"},      // 54 below 55.2
      {0, 1.3, 0.0, 0.0, "", "", "1"},            // no band
      {0, 1.3, 0.92, 0.0, "OK", "OK", "1"},       // no upper bound
      {0, 0.5, 0.92, 0.0, "-0.42", "-0,42", "0"},
      {0, 1.3, 0.0, 1.05, "+0.25", "+0,25", "0"},  // no lower bound
  };
  for (const SPEEDCASE& c : cases) {
    SetUnit("Speed", c.nUnit);
    EXPECT_TRUE(ReportDefineSpeedDeviation(m_nJob, "Fahrt", "Speed", c.dMeasured, c.dLower, c.dUpper));
    const std::string where = std::to_string(c.dMeasured) + " in " + std::to_string(c.dLower) + ".." +
                              std::to_string(c.dUpper) + " unit " + std::to_string(c.nUnit);
    EXPECT_EQ(Variable("Fahrt.Speed.deviation"), ForLocale(c.szPoint, c.szComma)) << where;
    EXPECT_EQ(Variable("Fahrt.Speed.result"), c.szResult) << where;
  }
}

// Covers both ways to an axis block: one travel's slot written to fields, and the whole ride
// written to variables.
TEST_F(ReportDefinitions, AxisPeakValuesComeFromTheirSlot) {
  SetUnit("Acceleration", 0);
  auto block = std::make_unique<VIBRATIONRESULT>();
  // Each slot gets its own numbers, so a value read from a neighbouring slot shows up: slot 5
  // gives 0.105 where slot 4 would give 0.104.
  for (int slot = 0; slot < kMaxTravels; ++slot) {
    block->dMaxPkPk[slot] = 0.001 * slot + 0.1;
    block->dMax0Pk[slot] = -(0.001 * slot + 0.05);
    block->dA95PkPk[slot] = 0.001 * slot + 0.08;
  }
  // A zero A95 counts as no value. It prints as "-" and its field becomes a text instead of a
  // number.
  block->dA95PkPk[5] = 0.0;

  EXPECT_TRUE(ReportDefineAxisResultVariables(m_nJob, 5, "Fahrt", "X", *block));
  EXPECT_EQ(Field("Fahrt.X.Pk2Pk"), ForLocale("0.105", "0,105"));
  EXPECT_EQ(Field("Fahrt.X.02Pk"), ForLocale("0.055", "0,055"));  // a magnitude
  EXPECT_EQ(Field("Fahrt.X.A95"), "-");
  EXPECT_EQ(FieldType("Fahrt.X.A95"), REPORT_TYPE_TEXT);
  EXPECT_EQ(Variable("Fahrt.X.Pk2Pk"), kNone);

  SetUnit("Acceleration", 1);
  // This helper takes no slot and reads slot 0: 0.1, 0.05 and 0.08 m/s² become 10.2, 5.1 and 8.2
  // mg.
  EXPECT_TRUE(ReportDefineAxisResultFields(m_nJob, "Vib.Z", *block));
  EXPECT_EQ(Variable("Vib.Z.Pk2Pk"), ForLocale("10.2", "10,2"));
  EXPECT_EQ(Variable("Vib.Z.02Pk"), ForLocale("5.1", "5,1"));
  EXPECT_EQ(Variable("Vib.Z.A95"), ForLocale("8.2", "8,2"));
  EXPECT_EQ(Field("Vib.Z.A95"), kNone);

  // Valid slots run from 0 to kMaxTravels - 1. Outside that range the helper returns false and
  // leaves the peak field undefined.
  EXPECT_FALSE(ReportDefineAxisResultVariables(m_nJob, kMaxTravels, "Fahrt", "Y", *block));
  EXPECT_FALSE(ReportDefineAxisResultVariables(m_nJob, -1, "Fahrt", "Y", *block));
  EXPECT_EQ(Field("Fahrt.Y.Pk2Pk"), kNone);
}

}  // namespace
