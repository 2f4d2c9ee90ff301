// The wear report's variables and the texts shown beside them: units, header data, results
// with missing values, and the advice lines with their thresholds.
#include <cmath>

#include "wearmonitor/WearReportTestSupport.h"

namespace {

// A null context must make the call return false before it defines any variable, so the job that
// SetUp opened still holds an empty list.
TEST_F(WearReportCallbacks, WithoutATabNothingIsDeclared) {
  EXPECT_FALSE(WearReportDefineVariables(m_job, 0, nullptr));
  EXPECT_TRUE(CReportJob::Find(m_job)->Variables().Items().empty());
}

TEST_F(WearReportCallbacks, PoundsShowTheCarWeightInPoundsWithoutDecimals) {
  // The unit is read from the settings, so it has to be written before the variables are defined.
  // SetUp and TearDown remove the whole Units group, which keeps the choice out of other tests.
  WriteProfileInt("Units", "Load", 2);
  m_tab.m_nCarWeight = 600;
  ASSERT_TRUE(WearReportDefineVariables(m_job, 0, Context()));
  EXPECT_EQ(Variable("format.decimal.load"), "0");
  // The variable keeps six decimals even though format.decimal.load says 0; the number of decimals
  // is passed on as a variable of its own.
  EXPECT_EQ(Variable("data.elevator.carweight"), "1322.727273");  // 600 kg x 97/44
  EXPECT_EQ(Variable("format.unit.load"), "lbs");
}

// The declared number goes through the unit factor without a check for the missing value, so -9999
// m/s becomes -9999 x 60 = -599940 m/min. The shown text does check and gives "-" in both units.
// The speed is not set here: the fresh tab has to start with it missing.
TEST_F(WearReportCallbacks, AMissingAverageSpeedIsConvertedLikeAnyValue) {
  struct CASE {
    int speedUnit;
    const char* declared;
  } cases[] = {{0, "-9999.000000"}, {2, "-599940.000000"}};  // m/s, m/min
  // Both passes define into the same job, so the second definition has to replace the values of
  // the first.
  for (const CASE& c : cases) {
    WriteProfileInt("Units", "Speed", c.speedUnit);
    ASSERT_TRUE(WearReportDefineVariables(m_job, 0, Context()));
    EXPECT_EQ(Variable("data.periodresults.avgspeed"), c.declared) << c.speedUnit;
    EXPECT_EQ(Variable("shown.avgspeed.period"), "-") << c.speedUnit;
  }
}

TEST_F(WearReportCallbacks, HeaderDataOfTheProject) {
  // With an empty zip the city must stand alone, without the separating space in front.
  struct CASE {
    const char* zip;
    const char* city;
  } cases[] = {{"12345", "12345 Springfield"}, {"", "Springfield"}};
  // The angle brackets have to reach the variable unchanged, not escaped as markup.
  m_tab.m_measRef.projectName = "Tower <7>";
  m_tab.m_strDeviceSerial = "OST-0042";
  for (const CASE& c : cases) {
    m_tab.m_measRef.project.aPLZ = c.zip;
    m_tab.m_measRef.project.aOrt = "Springfield";
    ASSERT_TRUE(WearReportDefineVariables(m_job, 0, Context()));
    EXPECT_EQ(Variable("data.elevator.city"), c.city);
  }
  EXPECT_EQ(Variable("data.testHeader.version"), "1.99");
  EXPECT_EQ(Variable("data.elevator.project"), "Tower <7>");
  EXPECT_EQ(Variable("data.testHeader.OstrelSerial"), "OST-0042");
  EXPECT_EQ(Variable("templ.Header"), "Ostrel Period Report");
  EXPECT_EQ(Variable("icon.error"), QDir(g_strDataRoot).filePath("QVReport/icons_error.png"));
  EXPECT_EQ(Variable("content.withLoadData"), "1");
}

TEST_F(WearReportCallbacks, LimitsInTheDiameterUnit) {
  WriteProfileInt("Units", "Diameter", 1);  // inch
  // 25.4f is slightly below 25.4, but the quotient still prints as 1.000000 with six decimals.
  m_tab.m_fLevellingMaxDeviation = 25.4f;
  m_tab.m_dUcmMinDistance = 50.8;
  ASSERT_TRUE(WearReportDefineVariables(m_job, 0, Context()));
  EXPECT_EQ(Variable("data.limits.levelling"), "1.000000");
  EXPECT_EQ(Variable("data.limits.ucmmisleveled"), "2.000000");
  // The significant change stays at 10 with inch selected: it is not converted like the two
  // distances above.
  EXPECT_EQ(Variable("data.limits.significantchange"), "10.000000");
}

// The advice lines: each appears exactly when its rule holds, and a missing value gives none.
TEST_F(WearReportCallbacks, AdviceLinesFollowTheirRules) {
  // Each set function changes only what departs from the in-range values that the loop writes
  // first.
  struct CASE {
    const char* what;
    std::function<void(CQVReportDlg&)> set;
    const char* line;   // the advice expected, "" for none of the lines
  } cases[] = {
      {"all in range", [](CQVReportDlg&) {}, ""},
      {"slow", [](CQVReportDlg& t) { t.m_resPeriod.avgSpeed = 1.43f; }, "speedlimit_period"},
      {"fast comparison", [](CQVReportDlg& t) { t.m_resCompare.avgSpeed = 1.77f; }, "speedlimit_compare"},
      {"no ride at speed", [](CQVReportDlg& t) { t.m_resPeriod.avgSpeed = kQvrMissing; }, ""},
      {"heavier car", [](CQVReportDlg& t) { t.m_resPeriod.emptyCarWeight = 1061; }, "carweight"},
      {"car weight unknown", [](CQVReportDlg& t) { t.m_resCompare.emptyCarWeight = kQvrMissing; }, ""},
      {"overload", [](CQVReportDlg& t) { t.m_resPeriod.overloadAlarms = 0.5f; }, "overloadcontroller"},
      {"tension", [](CQVReportDlg& t) { t.m_resPeriod.ropeTensioningDifferencePercent = 25; }, "tensionerror"},
      {"traction dropped", [](CQVReportDlg& t) { t.m_resCompare.traction = 1.6f; }, "tractionalert"},
      {"traction low", [](CQVReportDlg& t) { t.m_resPeriod.traction = 1.2f; t.m_resCompare.traction = 1.2f; }, "tractionlossrisk"},
      {"traction unknown", [](CQVReportDlg& t) { t.m_resPeriod.traction = kQvrMissing; }, ""},
      {"tension without load data", [](CQVReportDlg& t) { t.m_resPeriod.ropeTensioningDifferencePercent = 25; t.m_bWithLoadData = false; }, ""},
      {"traction without positioning data", [](CQVReportDlg& t) { t.m_resPeriod.traction = 1.2f; t.m_bWithApsData = false; }, ""},
  };
  for (const CASE& c : cases) {
    // With 90% and 110% of 1.6 the allowed speeds run from 1.44 to 1.76, so 1.43 and 1.77 lie just
    // outside on either side.
    m_tab.m_fRatedSpeed = 1.6f;
    m_tab.m_fSpeedLowerLimitPct = 90;
    m_tab.m_fSpeedUpperLimitPct = 110;
    m_tab.m_nCarWeight = 950;
    m_tab.m_fTensioningLevel = 15;
    // The tab is shared by all passes and the last two cases switch a flag off, so both flags are
    // set again each time.
    m_tab.m_bWithLoadData = m_tab.m_bWithApsData = true;
    for (QVR_PERIODRESULTS* r : {&m_tab.m_resPeriod, &m_tab.m_resCompare}) {
      ResetPeriodResults(*r);
      r->avgSpeed = 1.6f;
      r->emptyCarWeight = 960;
      r->overloadAlarms = 0;
      r->ropeTensioningDifferencePercent = 10;
      r->traction = 1.4f;
    }
    // This must follow the baseline assignments, which would otherwise overwrite the case's
    // values.
    c.set(m_tab);
    QStringList advice;
    const QMap<QString, QString> shown = WearReportShownTexts(m_tab, WEARREPORTUNITS{});
    // The map runs in key order and every advice key is collected, so a case also fails when a
    // second, unexpected line appears.
    for (auto it = shown.begin(); it != shown.end(); ++it) {
      if (it.key().startsWith("advice.")) advice << it.key().mid(7);
    }
    EXPECT_EQ(advice.join(","), c.line) << c.what;
  }
}

TEST_F(WearReportCallbacks, AdviceTextsCarryTheirNumbers) {
  m_tab.m_fSpeedLowerLimitPct = 90;
  m_tab.m_fSpeedUpperLimitPct = 110;
  m_tab.m_fRatedSpeed = 1.6f;
  m_tab.m_resPeriod.avgSpeed = 1.2f;
  m_tab.m_nCarWeight = 950;
  m_tab.m_resPeriod.emptyCarWeight = 1061;
  // The weight gain is taken against the comparison period, 1061 - 960 = 101; against the
  // configured 950 it would be 111.
  m_tab.m_resCompare.emptyCarWeight = 960;
  // The level and the measured difference enter the formula below as fractions, 15% as 0.15 and
  // 25% as 0.25.
  m_tab.m_fTensioningLevel = 15;
  m_tab.m_resPeriod.ropeTensioningDifferencePercent = 25;
  const QMap<QString, QString> shown = WearReportShownTexts(m_tab, WEARREPORTUNITS{});
  EXPECT_EQ(shown["advice.speedlimit_period"], "Speed not within allowed range of contract speed. (90% - 110%)");
  EXPECT_TRUE(shown["advice.carweight"].endsWith(" (+101kg)")) << shown["advice.carweight"].toStdString();
  // 100 x (1.7075 e^(-2.151 x 0.15) - 1.7075 e^(-2.151 x 0.25)) = 23.9
  const QString decimal = QLocale().decimalPoint();
  EXPECT_TRUE(shown["advice.tensionerror"].startsWith("Rope life time could be extended by at least 23" + decimal + "9 %\nService life"))
      << shown["advice.tensionerror"].toStdString();
}

// The shown figures round an exact tie as printf does, to the even digit, with the UI
// language's decimal sign: a duty cycle of 0.125 (two decimals) shows 0.12, empty car weights
// of 960.5 and 961.5 kg (no decimals) show 960 and 962.
TEST_F(WearReportCallbacks, ShownFiguresRoundTiesAsPrintf) {
  // The reset comes first, since it would discard figures written before it.
  ResetPeriodResults(m_tab.m_resPeriod);
  ResetPeriodResults(m_tab.m_resCompare);
  *PeriodResultFloatSlot(m_tab.m_resPeriod, 5) = 0.125f;
  *PeriodResultFloatSlot(m_tab.m_resCompare, 5) = 0.375f;
  m_tab.m_resPeriod.emptyCarWeight = 960.5f;
  // Halves, 0.125 and 0.375 are exact in binary, so these are true ties. 0.375 goes up to 0.38
  // because 7 is odd, while 0.125 stays at 0.12.
  m_tab.m_resCompare.emptyCarWeight = 961.5f;
  const QMap<QString, QString> shown = WearReportShownTexts(m_tab, WEARREPORTUNITS{});
  const QString decimal = QLocale().decimalPoint();
  EXPECT_EQ(shown["liftusage.dutycycle.period"], "0" + decimal + "12");
  EXPECT_EQ(shown["liftusage.dutycycle.compare"], "0" + decimal + "38");
  EXPECT_EQ(shown["carweight.period"], "960");
  EXPECT_EQ(shown["carweight.compare"], "962");
}

// The four widths add up to 100, with the zero line at 50. A period above its comparison grows to
// the right, one below it to the left: 100 against 95 fills 25 of the right half. Differences of
// 30 and 90 stop at the full 50, and a missing value leaves the bar empty, as equal values do.
TEST_F(WearReportCallbacks, DifferenceBarsRunToTheirScale) {
  struct CASE {
    float period, compare;
    const char* bar;  // left, negative, positive, right
  } cases[] = {
      {100, 100, "50 0 0 50"}, {100, 95, "50 0 25 25"}, {100, 105, "25 25 0 50"},
      {100, 130, "0 50 0 50"}, {100, 10, "50 0 50 0"}, {kQvrMissing, 100, "50 0 0 50"},
  };
  for (const CASE& c : cases) {
    m_tab.m_resPeriod.milage = c.period;
    m_tab.m_resCompare.milage = c.compare;
    // The texts are computed straight from the tab, so new values need no new definition in the
    // job.
    const QMap<QString, QString> s = WearReportShownTexts(m_tab, WEARREPORTUNITS{});
    const QString p = "liftusage.milage.bar";
    EXPECT_EQ(QStringList({s[p + "left"], s[p + "negative"], s[p + "positive"], s[p + "right"]}).join(' '), c.bar)
        << c.period << " " << c.compare;
  }
}

}  // namespace
