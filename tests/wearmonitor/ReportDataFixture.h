#pragma once
// The wear report's data thread against the mock cloud with a lift behind it: project 7 in a
// temporary data root, its connection settings pointing at the mock, a six-floor lift.
#include <QDir>
#include <QMutex>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <functional>

#include "core/AppGlobals.h"
#include "sim/CSimWearLift.h"
#include "support/TimeZoneScope.h"
#include "wearmonitor/CQVReportData.h"
#include "wearmonitor/CloudTestCloud.h"
#include "wearmonitor/OstrelSettings.h"

// The report data with its statuses recorded; `onStatus` may act on them (a stop request).
class RecordingReportData : public CQVReportData {
public:
  ~RecordingReportData() override { StopAndJoin(); }
  QList<QPair<int, int>> Statuses() const {
    const QMutexLocker locker(&m_lock);
    return m_statuses;
  }
  QList<int> Codes() const {
    QList<int> codes;
    for (const auto& [code, percent] : Statuses()) codes.append(code);
    return codes;
  }
  std::function<void(int code, int percent)> onStatus;

protected:
  void PostReportStatus(int code, int percent) override {
    {
      const QMutexLocker locker(&m_lock);
      m_statuses.append({code, percent});
    }
    if (onStatus) onStatus(code, percent);
  }

private:
  mutable QMutex m_lock;
  QList<QPair<int, int>> m_statuses;
};

class ReportDataTest : public CloudTest {
protected:
  void SetUp() override {
    CloudTest::SetUp();
    QSettings settings;
    for (int i = 1; i < 5; ++i) settings.setValue(QStringLiteral("WearMonitor/Endpoint%1Host").arg(i), QStringLiteral("other%1.example.invalid").arg(i));
    m_savedRoot = g_strDataRoot;
    g_strDataRoot = m_dir.filePath("Quillon");
    ASSERT_TRUE(QDir().mkpath(g_strDataRoot + "/Projects/projdt7/OSTREL"));
    WriteServerCredentials();
    m_cloud.SetIniFile(CSimWearLift::IniFile(6));
    m_lift.labels = QStringList{"-1", "0", "1", "2", "3", "4"};
    m_report.m_measRef.project.DataID = 7;
    m_report.BuildIgnoredAlerts();
  }
  void TearDown() override {
    g_strDataRoot = m_savedRoot;
    CloudTest::TearDown();
  }
  // The project's connection settings: the mock cloud's host, the lift's serial and a login.
  void WriteServerCredentials() {
    OSTRELSETTINGS s;
    s.strServer = m_cloud.Host();
    s.strSerial = kSerial;
    s.strUser = "tech";
    s.strPassword = "pass word";
    ASSERT_TRUE(WriteOstrelSettingsFile(OstrelSettingsPath(7), s));
  }
  // Both periods the given local days, then the thread run to its end on this thread.
  void Run(QDate reportFirst, QDate reportLast, QDate compareFirst, QDate compareLast) {
    m_report.m_dtReportStart = COleDateTime(reportFirst.year(), reportFirst.month(), reportFirst.day(), 0, 0, 0);
    m_report.m_dtReportEnd = COleDateTime(reportLast.year(), reportLast.month(), reportLast.day(), 23, 59, 59);
    m_report.m_dtCompareStart = COleDateTime(compareFirst.year(), compareFirst.month(), compareFirst.day(), 0, 0, 0);
    m_report.m_dtCompareEnd = COleDateTime(compareLast.year(), compareLast.month(), compareLast.day(), 23, 59, 59);
    m_lift.InstallOn(m_cloud);
    RunHere(m_report);
  }
  // The data thread's body run on this thread, flagged as a started thread.
  static void RunHere(CQVReportData& report) {
    report.m_bRunning = true;
    report.m_bIdle = false;
    report.ReportDataThread();
  }
  void RunDay(QDate day) { Run(day, day, day.addDays(-1), day.addDays(-1)); }
  // Requests whose path contains `part`.
  QList<SIMCLOUDREQUEST> RequestsTo(const QByteArray& part) const {
    QList<SIMCLOUDREQUEST> found;
    for (const SIMCLOUDREQUEST& r : m_cloud.Requests()) {
      if (r.path.contains(part)) found.append(r);
    }
    return found;
  }

  QTemporaryDir m_dir;
  QString m_savedRoot;
  CSimWearLift m_lift;
  RecordingReportData m_report;
};
