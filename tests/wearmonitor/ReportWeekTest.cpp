// A week of rides and KPI samples through the whole data collection, against the independent
// computation of tests/tools/wear_week_reference.py.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "wearmonitor/ReportDataFixture.h"

namespace {
// A file that does not open and one that does not parse both give an empty object, so the one
// isEmpty check in the test covers a missing data folder as well as broken JSON.
QJsonObject ReadReference() {
  QFile file(qEnvironmentVariable("QUILLON_TEST_DATA") + "/wearmonitor/wear_week_reference.json");
  return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Compares one value list of a floor with the reference, element by element. A key that the
// reference lacks reads as an empty list, so it fails on the size unless the actual list is empty
// too.
template <typename Values>
void ExpectNear(const Values& actual, const QJsonValue& expected, const char* what, int floor) {
  const QJsonArray list = expected.toArray();
  // The loop indexes actual by the reference's length, so the sizes must agree first. The ASSERT
  // leaves only this helper; the test goes on with the next list.
  ASSERT_EQ(static_cast<qsizetype>(actual.size()), list.size()) << what;
  for (qsizetype i = 0; i < list.size(); ++i)
    EXPECT_NEAR(static_cast<double>(actual[i]), list[i].toDouble(), 1e-9) << what << " floor " << floor << " [" << i << "]";
}

TEST_F(ReportDataTest, AWeekOfRidesMatchesTheReference) {
  const TimeZoneScope tz("UTC");
  const QJsonObject ref = ReadReference();
  ASSERT_FALSE(ref.isEmpty());
  ASSERT_TRUE(m_lift.LoadFixture(qEnvironmentVariable("QUILLON_TEST_DATA") + "/wearmonitor/wear_week_rides.json"));
  const QDate first(2026, 3, 4);
  // The report period is 4 to 10 March, both days included. The compare period is the single day
  // before it, 3 March, for which the last check expects no trips.
  Run(first, first.addDays(6), first.addDays(-1), first.addDays(-1));
  ASSERT_EQ(m_report.Codes().last(), QVRS_ENDED);
  // The loop below indexes this raw pointer, so a run that left no statistics has to stop the test
  // here.
  ASSERT_NE(m_report.m_pStatsPeriod, nullptr);

  EXPECT_EQ(m_report.m_resPeriod.trips, ref["trips"].toInt());
  EXPECT_EQ(m_report.m_resPeriod.doorCycles, ref["doorCycles"].toInt());
  EXPECT_NEAR(m_report.m_resPeriod.milage, ref["milage"].toDouble(), 1e-2);
  EXPECT_NEAR(m_report.m_resPeriod.avgSpeed, ref["avgSpeed"].toDouble(), 1e-6);
  const QJsonArray floors = ref["floors"].toArray();
  // The pointer carries no length: the 6 has to match the floor count of the lift that the ride
  // fixture describes.
  for (int f = 0; f < 6; ++f) {
    const QVR_FLOORSTATS& s = m_report.m_pStatsPeriod[f];
    const QJsonObject r = floors[f].toObject();
    ExpectNear(s.ridesPerDay, r["ridesPerDay"], "ridesPerDay", f);
    ExpectNear(s.loadAvg, r["loadAvg"], "loadAvg", f);
    ExpectNear(s.speedAvg, r["speedAvg"], "speedAvg", f);
    ExpectNear(s.levelAvg, r["levelAvg"], "levelAvg", f);
    ExpectNear(s.misCount, r["misCount"], "misCount", f);
    ExpectNear(s.misLoadAvg, r["misLoadAvg"], "misLoadAvg", f);
    ExpectNear(s.ridesTo, r["ridesTo"], "ridesTo", f);
    EXPECT_EQ(s.doorMovements, r["doorMovements"].toInt());
    ExpectNear(s.weekdayRides, r["weekdayRides"], "weekdayRides", f);
    ExpectNear(s.weekdayDistance, r["weekdayDistance"], "weekdayDistance", f);
    ExpectNear(s.upLoad, r["upLoad"], "upLoad", f);
    ExpectNear(s.downLoad, r["downLoad"], "downLoad", f);
    ExpectNear(s.upA95, r["upA95"], "upA95", f);
    ExpectNear(s.downA95, r["downA95"], "downA95", f);
  }
  const QJsonObject kpi = ref["kpi"].toObject();
  // Each KPI of the reference names its own slot in the result, so the reference file alone
  // decides which KPIs are checked.
  for (auto it = kpi.begin(); it != kpi.end(); ++it) {
    const QJsonObject k = it.value().toObject();
    EXPECT_NEAR(*PeriodResultFloatSlot(m_report.m_resPeriod, k["slot"].toInt()), k["mean"].toDouble(), 1e-3) << it.key().toStdString();
  }
  EXPECT_EQ(m_report.m_resCompare.trips, 0);
}
}  // namespace
