// The wear report's data collection against the mock cloud: slicing and request times in two
// time zones, series means, alerts, single rides, paging, failures and the thread's codes.
#include <QDateTime>
#include <QJsonArray>

#include "wearmonitor/ReportDataFixture.h"

namespace {
// The query times end in Z, so the result does not depend on the time zone set by the test.
qint64 RequestMs(const SIMCLOUDREQUEST& r, const char* name) {
  return QDateTime::fromString(r.Query(name), Qt::ISODateWithMs).toMSecsSinceEpoch();
}
// Length of the requested span, end minus start: an hour slice from 00:00:00 to 00:59:59 gives
// 3599, not 3600.
qint64 RequestSeconds(const SIMCLOUDREQUEST& r) { return (RequestMs(r, "to") - RequestMs(r, "from")) / 1000; }

// Uses the time zone in force at the call, so a test that sets a TimeZoneScope must do so first.
qint64 LocalMs(QDate day, int hour, int minute, int second, int ms = 0) {
  return QDateTime(day, QTime(hour, minute, second, ms), Qt::LocalTime).toMSecsSinceEpoch();
}

// Distance and speed are texts while floors and load are numbers, so both forms have to be read.
// The deviation is a QJsonValue to let a test pass unreadable text.
QJsonObject RideFields(int from, int to, const QJsonValue& deviation = 1.0, int load = 400) {
  return {{"startFloor", from}, {"stopFloor", to}, {"leveledPrecision", deviation}, {"distance", "3.5"},
          {"numberOfDoorMovements", 2}, {"currentLoad", load}, {"speed", "1.6"}};
}

// No clock change falls on this day or the following week in Berlin, so the slice counts are those
// of a 24-hour day.
const QDate kDay(2026, 3, 8);

TEST_F(ReportDataTest, OneDayIsSlicedAsTheDeviceCloudExpectsInEveryZone) {
  for (const char* zone : {"UTC", "Europe/Berlin"}) {
    SCOPED_TRACE(zone);
    const TimeZoneScope tz(zone);
    // The mock cloud is shared by both zones; without this the second pass would also count the
    // requests of the first.
    m_cloud.ClearRequests();
    RecordingReportData report;
    report.m_measRef.project.DataID = 7;
    m_lift.InstallOn(m_cloud);
    report.m_dtReportStart = COleDateTime(2026, 3, 8, 0, 0, 0);
    report.m_dtReportEnd = COleDateTime(2026, 3, 8, 23, 59, 59);
    report.m_dtCompareStart = COleDateTime(2026, 3, 7, 0, 0, 0);
    report.m_dtCompareEnd = COleDateTime(2026, 3, 7, 23, 59, 59);
    RunHere(report);
    EXPECT_EQ(report.Codes().mid(report.Codes().size() - 2), (QList<int>{QVRS_PRINT, QVRS_ENDED}));

    // Requests for the comparison day start before this moment, so the filters below keep the
    // report day only.
    const qint64 periodStart = LocalMs(kDay, 0, 0, 0);
    QList<SIMCLOUDREQUEST> messages, rides;
    for (const SIMCLOUDREQUEST& r : RequestsTo("/messages/"))
      if (RequestMs(r, "from") >= periodStart) messages.append(r);
    for (const SIMCLOUDREQUEST& r : RequestsTo("/single-ride/"))
      if (RequestMs(r, "from") >= periodStart) rides.append(r);
    // A slice starts at the second where the previous one ended. The day spans 86399 s: four alert
    // slices of 21599 s make 86396 and leave 3 s for the fifth.
    ASSERT_EQ(messages.size(), 5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(RequestSeconds(messages[i]), 5 * 3600 + 59 * 60 + 59);
    EXPECT_EQ(RequestSeconds(messages[4]), 3);
    // The same sum for rides: 24 slices of 3599 s make 86376 and leave 23 s for a 25th.
    ASSERT_EQ(rides.size(), 25);
    EXPECT_EQ(RequestMs(rides[0], "from"), periodStart);
    EXPECT_EQ(RequestSeconds(rides[0]), 3599);
    EXPECT_EQ(RequestSeconds(rides[24]), 23);
    EXPECT_EQ(RequestMs(rides[24], "to"), LocalMs(kDay, 23, 59, 59));

    QList<int> rideProgress;
    for (const auto& [code, percent] : report.Statuses())
      if (code == QVRS_RIDES_PERIOD) rideProgress.append(percent);
    ASSERT_EQ(rideProgress.size(), 25);
    EXPECT_EQ(rideProgress.first(), 100 / 23);
    // The last value is 108, so the reported percentage can pass 100; the tab limits it when it
    // sets the bar.
    EXPECT_EQ(rideProgress.last(), 2500 / 23);

    // Every KPI's first request starts at the period start.
    QSet<QByteArray> keysAtStart;
    // The KPI key is the last part of the path. A set is used because a KPI may be requested more
    // than once.
    for (const SIMCLOUDREQUEST& r : RequestsTo("/series/"))
      if (RequestMs(r, "from") == periodStart) keysAtStart.insert(r.path.mid(r.path.lastIndexOf('/') + 1));
    EXPECT_EQ(keysAtStart.size(), kQvrKpiCount);
  }
}

TEST_F(ReportDataTest, SeriesMeansSkipMissingAndUnreadableSamples) {
  const qint64 at = LocalMs(kDay, 10, 0, 0);
  // Only 3.5 counts: -9999 marks a missing sample and "abc" is no number. A zero for either would
  // pull the mean down.
  m_lift.series["traction"] = {{at, 3.5}, {at + 60000, -9999}, {at + 120000, "abc"}};
  // A number sent as text counts like any other: (2.5 + 4.5) / 2 = 3.5.
  m_lift.series["dutyCycle"] = {{at, "2.5"}, {at + 60000, 4.5}};
  m_lift.series["rideQuality"] = {{at, "abc"}};
  RunDay(kDay);
  EXPECT_FLOAT_EQ(m_report.m_resPeriod.traction, 3.5f);
  EXPECT_FLOAT_EQ(m_report.m_resPeriod.dutyCycle, 3.5f);
  // With no usable sample the mean is the missing marker, not 0, just as for a KPI without
  // samples.
  EXPECT_EQ(m_report.m_resPeriod.rideQuality, kQvrMissing);
  EXPECT_EQ(m_report.m_resPeriod.hoistwayEfficiency, kQvrMissing);
  EXPECT_EQ(m_report.m_resCompare.traction, kQvrMissing);
}

TEST_F(ReportDataTest, AlertsAreMappedDedupedAndFiltered) {
  // With UTC as the local zone the alert sent at 8:00 UTC must also show hour 8.
  const TimeZoneScope tz("UTC");
  const QDate day(2019, 8, 20);
  const qint64 t = CSimWearLift::UtcMs(2019, 8, 20, 8, 0, 0);
  SIMWEARMESSAGE m;  // CABIN / WARNING / LEVELING
  m.utcMs = t;
  m_lift.messages << m;
  m.utcMs = t + 400;  // within half a second: the same alert
  m_lift.messages << m;
  m.utcMs = t + 10000;
  m_lift.messages << m;
  m.utcMs = t + 10600;  // 0.6 s later: another
  m_lift.messages << m;
  SIMWEARMESSAGE odd;
  odd.utcMs = t + 20000;
  // The names are matched exactly: lower-case "warning" gives severity -1, and the unknown
  // component and situation give 0. The alert is kept all the same.
  odd.severity = "warning";
  odd.component = "ROPE";
  odd.drivingSituation = "UP";
  m_lift.messages << odd;
  SIMWEARMESSAGE outside = m;
  outside.utcMs = t + 30000;
  // Floors count from 0, so 5 is the highest of six and this alert is dropped.
  outside.floor = 6;  // = floor count
  m_lift.messages << outside;
  SIMWEARMESSAGE ignored;
  ignored.utcMs = CSimWearLift::UtcMs(2019, 8, 20, 11, 59, 5, 400);
  // Whether error 82 is ignored depends on the floor: the alert on floor 4 is dropped, the one on
  // floor 5 at the same moment stays.
  ignored.componentError = 82;
  ignored.floor = 4;
  m_lift.messages << ignored;
  ignored.floor = 5;
  m_lift.messages << ignored;
  RunDay(day);

  const QList<QVR_ALERTS>& alerts = m_report.m_alertsPeriod;
  // Eight messages leave five alerts: the repeat after 400 ms, the one on floor 6 and the ignored
  // one on floor 4 are gone.
  ASSERT_EQ(alerts.size(), 5);
  EXPECT_EQ(alerts[0].nComponent, 7);
  EXPECT_EQ(alerts[0].nSeverity, 2);
  EXPECT_EQ(alerts[0].nDrivingSituation, 5);
  EXPECT_EQ(alerts[0].nComponentError, 1);
  EXPECT_TRUE(alerts[0].dtTimestamp.IsValid());
  EXPECT_EQ(alerts[0].dtTimestamp.GetHour(), 8);
  EXPECT_EQ(alerts[3].nSeverity, -1);
  EXPECT_EQ(alerts[3].nComponent, 0);
  EXPECT_EQ(alerts[3].nDrivingSituation, 0);
  EXPECT_EQ(alerts[4].nFloor, 5);
  EXPECT_EQ(alerts[4].nComponentError, 82);
  EXPECT_TRUE(m_report.m_alertsCompare.isEmpty());
}

TEST_F(ReportDataTest, AFullPageOfMessagesIsFollowedByTheNext) {
  const TimeZoneScope tz("UTC");
  const qint64 t = CSimWearLift::UtcMs(2026, 3, 8, 6, 0, 0);
  for (int i = 0; i < CQVReportData::kMessagesPerPage + 3; ++i) {
    SIMWEARMESSAGE m;
    // One second apart, so the half-second rule for repeats removes none of them.
    m.utcMs = t + 1000LL * (i + 1);
    m.floor = i % 6;
    m_lift.messages << m;
  }
  RunDay(kDay);
  EXPECT_EQ(m_report.m_alertsPeriod.size(), CQVReportData::kMessagesPerPage + 3);
  int pages = 0;
  for (const SIMCLOUDREQUEST& r : RequestsTo("/messages/")) pages += r.Query("page") == "1" ? 1 : 0;
  // Pages count from 0. One request for page 1 in the whole run means that a page which is not
  // full ends its slice without another request.
  EXPECT_EQ(pages, 1);
}

TEST_F(ReportDataTest, ElementsAtASliceBoundaryCountOnce) {
  for (const char* zone : {"UTC", "Europe/Berlin"}) {
    SCOPED_TRACE(zone);
    const TimeZoneScope tz(zone);
    // The times are local, so the elements have to be built anew for each zone.
    m_lift.rides.clear();
    m_lift.messages.clear();
    // Neighbouring slices share their boundary second, so the cloud returns this ride for both the
    // first and the second slice; it must be counted once.
    const qint64 boundary = LocalMs(kDay, 0, 59, 59);  // end of the first ride slice
    m_lift.rides << SIMWEARRIDE{boundary, RideFields(1, 2)};
    SIMWEARMESSAGE m;
    m.utcMs = LocalMs(kDay, 5, 59, 59);  // end of the first alert slice
    m_lift.messages << m;
    RecordingReportData report;
    report.m_measRef.project.DataID = 7;
    m_lift.InstallOn(m_cloud);
    report.m_dtReportStart = COleDateTime(2026, 3, 8, 0, 0, 0);
    report.m_dtReportEnd = COleDateTime(2026, 3, 8, 23, 59, 59);
    report.m_dtCompareStart = COleDateTime(2026, 3, 1, 0, 0, 0);
    report.m_dtCompareEnd = COleDateTime(2026, 3, 1, 23, 59, 59);
    RunHere(report);
    EXPECT_EQ(report.m_resPeriod.trips, 1);
    EXPECT_EQ(report.m_alertsPeriod.size(), 1);
  }
}

TEST_F(ReportDataTest, RidesLandOnTheirLocalDay) {
  // The local day and the UTC day differ for the first ride, so sorting by UTC date would put it
  // outside the period.
  const TimeZoneScope tz("Europe/Berlin");
  // 00:30 local on the first day is 23:30 UTC the day before; 23:30 local on the last day.
  m_lift.rides << SIMWEARRIDE{LocalMs(kDay, 0, 30, 0), RideFields(1, 2)}
               << SIMWEARRIDE{LocalMs(kDay.addDays(6), 23, 30, 0), RideFields(2, 1)}
               << SIMWEARRIDE{LocalMs(kDay.addDays(7), 0, 30, 0), RideFields(2, 1)};
  Run(kDay, kDay.addDays(6), kDay.addDays(-7), kDay.addDays(-1));
  ASSERT_NE(m_report.m_pStatsPeriod, nullptr);
  // The statistics are indexed by start floor, then by day from the start of the period: the ride
  // from floor 1 is on day 0, the one from floor 2 on day 6. The third ride, after midnight on 15
  // March, belongs to neither period.
  EXPECT_EQ(m_report.m_pStatsPeriod[1].ridesPerDay[0], 1);
  EXPECT_EQ(m_report.m_pStatsPeriod[2].ridesPerDay[6], 1);
  EXPECT_EQ(m_report.m_resPeriod.trips, 2);
  EXPECT_EQ(m_report.m_resCompare.trips, 0);
}

TEST_F(ReportDataTest, UnreadableRideNumbersAreMissing) {
  const TimeZoneScope tz("UTC");
  // These texts can be taken for floating-point values, and 1e999 overflows a double. One of them
  // let through would spoil every sum it enters.
  QJsonObject ride = RideFields(1, 2, "nan");
  ride.insert("speed", "inf");
  ride.insert("distance", "1e999");
  m_lift.rides << SIMWEARRIDE{LocalMs(kDay, 3, 0, 0), ride};
  QJsonObject shortRide = RideFields(0, 6);  // stop floor = floor count
  m_lift.rides << SIMWEARRIDE{LocalMs(kDay, 4, 0, 0), shortRide};
  RunDay(kDay);
  // The ride with unreadable numbers still counts as a trip; the one to floor 6 is dropped as a
  // whole.
  EXPECT_EQ(m_report.m_resPeriod.trips, 1);
  EXPECT_EQ(m_report.m_resPeriod.milage, 0.0f);
  EXPECT_EQ(m_report.m_resPeriod.avgSpeed, kQvrMissing);
  // The unreadable deviation adds nothing at stop floor 2, while the valid load of the same ride
  // is still counted at start floor 1.
  EXPECT_EQ(m_report.m_pStatsPeriod[2].levelCount[0], 0);
  EXPECT_EQ(m_report.m_pStatsPeriod[1].loadCount[0], 1);
}

TEST_F(ReportDataTest, FailedSlicesAreCounted) {
  m_cloud.AddFault({SimCloudFault::Status, "/single-ride/", 3, 2});
  RunDay(kDay);
  // Failed requests do not break off the run; they are counted and named in the text.
  EXPECT_EQ(m_report.Codes().last(), QVRS_ENDED);
  EXPECT_EQ(m_report.m_nFailedRequests.load(), 2);
  // The total in the text is three lower than the number of requests the mock received.
  EXPECT_EQ(m_report.FailedRequestsText(), QStringLiteral("2 of %1 requests failed").arg(m_cloud.RequestCount() - 3));
}

TEST_F(ReportDataTest, SettingsAndLabelProblemsEndTheThread) {
  struct Case {
    QByteArray ini;
    int labels;
    QList<int> codes;
  };
  // These two codes come first in all four cases, since the problems are found only after the
  // login and the arrival of the ini.
  const QList<int> ended = {QVRS_LOGGED_IN, QVRS_INI_ARRIVED};
  // Floor counts of 0 and 256 are refused as a missing setting even though the number of labels
  // agrees. Six floors with five labels give the mismatch code instead.
  const Case cases[] = {
      {CSimWearLift::IniFile(6, "suspension_means/suspension"), 6, ended + QList<int>{QVRS_SETTING_MISSING, QVRS_ENDED}},
      {CSimWearLift::IniFile(0), 0, ended + QList<int>{QVRS_SETTING_MISSING, QVRS_ENDED}},
      {CSimWearLift::IniFile(256), 256, ended + QList<int>{QVRS_SETTING_MISSING, QVRS_ENDED}},
      {CSimWearLift::IniFile(6), 5, ended + QList<int>{QVRS_FLOOR_MISMATCH, QVRS_ENDED}},
  };
  for (const Case& c : cases) {
    RecordingReportData report;
    report.m_measRef.project.DataID = 7;
    m_cloud.SetIniFile(c.ini);
    m_lift.labels.clear();
    for (int i = 0; i < c.labels; ++i) m_lift.labels << QString::number(i);
    m_lift.InstallOn(m_cloud);
    RunHere(report);
    // The whole list is compared, so no data collection may be reported between the problem and
    // the end.
    EXPECT_EQ(report.Codes(), c.codes) << c.ini.toStdString();
    EXPECT_FALSE(report.m_bRunning);
    EXPECT_TRUE(report.m_bIdle);
  }
}

TEST_F(ReportDataTest, MissingConnectionSettingsEndWithCodeOne) {
  QFile::remove(OstrelSettingsPath(7));
  RunDay(kDay);
  EXPECT_EQ(m_report.Codes(), (QList<int>{QVRS_NO_SETTINGS, QVRS_ENDED}));
  // The end status carries this marker in place of a percentage, which tells a failed run from a
  // finished one.
  EXPECT_EQ(m_report.Statuses().last().second, kQvrsEndedAfterFailure);
  EXPECT_EQ(m_cloud.RequestCount(), 0);
}

TEST_F(ReportDataTest, AStopDuringTheComparisonRidesEndsOnceAndFreesTheStatistics) {
  // What the statistics were when the end was posted: the tab may read them from then on.
  bool statisticsLeftAtTheEnd = true;
  // The run takes place on this thread, so the handler is called in the middle of the collection
  // and the stop request arrives at a known point.
  m_report.onStatus = [this, &statisticsLeftAtTheEnd](int code, int) {
    if (code == QVRS_RIDES_COMPARE) m_report.RequestStop();
    if (code == QVRS_ENDED)
      statisticsLeftAtTheEnd = m_report.m_pStatsPeriod != nullptr || m_report.m_pStatsCompare != nullptr;
  };
  RunDay(kDay);
  EXPECT_FALSE(statisticsLeftAtTheEnd);
  const QList<int> codes = m_report.Codes();
  // A stopped run still posts its end, exactly once, and skips the print step. The statistics of
  // the report period, already collected by then, must be freed as well.
  EXPECT_EQ(codes.count(QVRS_ENDED), 1);
  EXPECT_EQ(codes.last(), QVRS_ENDED);
  EXPECT_FALSE(codes.contains(QVRS_PRINT));
  EXPECT_EQ(m_report.m_pStatsPeriod, nullptr);
  EXPECT_EQ(m_report.m_pStatsCompare, nullptr);
  EXPECT_TRUE(m_report.m_bIdle);
}
}  // namespace
