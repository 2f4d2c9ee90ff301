#pragma once
// The data of the wear report and the thread that collects it from the cloud: the device
// settings from its qv.ini, the floor labels, and for the report period and the comparison
// period the single rides (folded into floor statistics), the means of 18 KPI series and the
// alerts. The wear report tab derives from this class; the thread reports each step with a
// status code (QVREPORTSTATUS) through PostReportStatus.
//
// Periods are local calendar days (start 00:00:00, end 23:59:59); requests go out in UTC.
// Each loader walks its period in slices of a fixed span; the cloud answers a slice
// inclusively at both ends, so an element at a slice's first second is taken only in the
// period's first slice. A failed request costs only its slice and is counted.
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

#include "platform/COleDateTime.h"
#include "projects/MeasurementRef.h"
#include "wearmonitor/FloorStats.h"
#include "wearmonitor/QvrAlerts.h"
#include "wearmonitor/QvrPeriodResults.h"

class CCloudClient;
class QJsonObject;

// Status codes of the data thread (wParam of WM_OSTREL_REPORT_STATUS).
enum QVREPORTSTATUS : int {
  QVRS_ENDED = 0,            // every end: after QVRS_PRINT, a stop request or a failure code
  QVRS_NO_SETTINGS = 1,
  QVRS_LOGIN_FAILED = 2,
  QVRS_INI_FAILED = 3,
  QVRS_LOGGED_IN = 4,
  QVRS_INI_ARRIVED = 5,
  QVRS_INI_UNREADABLE = 6,
  QVRS_SETTING_MISSING = 7,  // also a floor count of 0 or above 255
  QVRS_HISTORY_SHORT = 8,
  QVRS_PRINT = 9,
  QVRS_NO_MEMORY = 10,
  QVRS_RIDES_PERIOD = 11,
  QVRS_RIDES_COMPARE = 12,
  QVRS_KPI_PERIOD = 13,
  QVRS_KPI_COMPARE = 14,
  QVRS_LABELS_FAILED = 15,
  QVRS_FLOOR_MISMATCH = 16,
  QVRS_ALERTS_PERIOD = 17,
  QVRS_ALERTS_COMPARE = 18,
};
// lParam of QVRS_ENDED when the run ended on a failure whose status line stays.
inline constexpr int kQvrsEndedAfterFailure = 1;

// One KPI of one period while it is averaged.
struct KPISERIES {
  QString strName;
  double dValue = 0.0;   // sum of the valid samples, then their mean or -9999
  quint32 nCount = 0;
};

// The KPI series keys in load order, and the result slot of each (-1: fetched, not kept).
inline constexpr int kQvrKpiCount = 18;
const char* QvrKpiName(int index);
int QvrKpiSlot(int index);

class CQVReportData {
public:
  CQVReportData();
  virtual ~CQVReportData();
  CQVReportData(const CQVReportData&) = delete;
  CQVReportData& operator=(const CQVReportData&) = delete;

  // Spans of the slices and the longest period, in seconds and days.
  static constexpr qint64 kKpiSliceSeconds = 86399;    // 23:59:59
  static constexpr qint64 kAlertSliceSeconds = 21599;  // 5:59:59
  static constexpr qint64 kRideSliceSeconds = 3599;    // 0:59:59
  static constexpr int kMaxPeriodDays = 366;
  static constexpr int kMessagesPerPage = 10000;

  // Fills m_alertsIgnored with the alerts the report never shows.
  void BuildIgnoredAlerts();

  // Starts the data thread unless one is working; the flags are set before it starts.
  bool StartReportData();
  // Asks the thread to stop (a request in progress is aborted).
  void RequestStop() noexcept { m_bRunning = false; }
  // Stops the thread and waits until it has ended.
  void StopAndJoin();

  // The thread's body.
  void ReportDataThread();
  bool LoadSingleRides(CCloudClient& client, const COleDateTime& start, const COleDateTime& end,
                       QVR_FLOORSTATS* stats, int code);
  bool LoadKpiSeries(CCloudClient& client, const COleDateTime& start, const COleDateTime& end,
                     QVR_PERIODRESULTS& results, int code);
  bool LoadAlerts(CCloudClient& client, const COleDateTime& start, const COleDateTime& end,
                  QList<QVR_ALERTS>& alerts, int code);

  // Days of a period in local calendar days (7 for a week).
  static int PeriodDays(const COleDateTime& start, const COleDateTime& end);
  // "k of m requests failed" when any failed, else empty.
  QString FailedRequestsText() const;
  void FreeStatistics();

  MEASUREMENTREF m_measRef;
  int m_nKpiStatsSpan = -1;
  int m_nFloorCount = 0;
  QString m_strDeviceSerial;
  float m_fRatedSpeed = -1.0f;
  float m_fSpeedLowerLimitPct = -1.0f;
  float m_fSpeedUpperLimitPct = -1.0f;
  int m_nCarWeight = -1;
  int m_nSuspensionMeans = -1;
  float m_fTensioningLevel = -1.0f;
  float m_fLevellingMaxDeviation = -1.0f;
  int m_nMainEntrance = -1;
  double m_dSignificantChange = 10.0;
  double m_dUcmMinDistance = -1.0;
  double m_dUcmMaxTime = -1.0;
  int m_nTensionCommonness = -1;
  int m_nTensionInterval = -1;
  double m_dMaxDoorRevision = -1.0;
  int m_nDoorRevisionCommonness = -1;
  int m_nDoorRevisionInterval = -1;
  double m_dMaxDoorCycles = -1.0;
  int m_nDoorCyclesCommonness = -1;
  int m_nDoorCyclesInterval = -1;
  QVR_PERIODRESULTS m_resPeriod;
  QVR_PERIODRESULTS m_resCompare;
  QVR_FLOORSTATS* m_pStatsPeriod = nullptr;
  QVR_FLOORSTATS* m_pStatsCompare = nullptr;
  QList<QVR_ALERTS> m_alertsPeriod;
  QList<QVR_ALERTS> m_alertsCompare;
  QList<QVR_ALERTS> m_alertsIgnored;
  QList<int> m_selPeriod;
  QList<int> m_selCompare;
  std::atomic<bool> m_bRunning{false};
  std::atomic<bool> m_bIdle{true};
  COleDateTime m_dtReportStart;
  COleDateTime m_dtReportEnd;
  COleDateTime m_dtCompareStart;
  COleDateTime m_dtCompareEnd;
  // Cloud requests of the last run and how many of them failed.
  std::atomic<int> m_nRequests{0};
  std::atomic<int> m_nFailedRequests{0};

protected:
  // Hands a status to the tab (from the data thread). lParam: percent or 0.
  virtual void PostReportStatus(int code, int percent) = 0;

private:
  bool ReadDeviceSettings(const QString& iniPath);
  bool StopChecked();
  void EndWith(int code);
  int CountRequest(int code);

  std::thread m_thread;
};
