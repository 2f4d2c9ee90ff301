// Fuzz target for the JSON the wear report reads from the cloud: the elevator's floor labels,
// the single rides folded into the floor statistics, the 18 KPI series and the alert messages
// (paged), each walked as the report's loaders walk them over a day (hourly, daily and
// six-hourly slices). Byte 0 picks the loaders and byte 1 the period; the rest are the replies
// (FuzzCloud.h), one a request.
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "FuzzCloud.h"
#include "FuzzDevice.h"
#include "wearmonitor/CQVReportData.h"
#include "wearmonitor/FloorStats.h"

namespace {
class CFuzzReportData : public CQVReportData {
public:
  CFuzzReportData() { m_bRunning = true; }

protected:
  void PostReportStatus(int, int) override {}
};

// The labels the cloud sent when they fit the statistics, else `fallback` numbered floors.
QStringList FuzzFloorLabels(CFuzzCloudClient& client, int fallback) {
  QStringList labels;
  if (client.GetElevator(labels) == kCloudReadOk && !labels.isEmpty() && labels.size() <= kFloorStatsMaxFloors)
    return labels;
  labels.clear();
  for (int floor = 0; floor < fallback; ++floor) labels.append(QString::number(floor));
  return labels;
}

void FuzzReportLoaders(CFuzzCloudClient& client, int loaders, std::uint8_t periodArg) {
  CFuzzReportData report;
  report.BuildIgnoredAlerts();
  const QStringList labels = FuzzFloorLabels(client, 1 + periodArg % 8);
  report.m_nFloorCount = static_cast<int>(labels.size());
  report.m_fLevellingMaxDeviation = 10.0f;
  report.m_fRatedSpeed = 1.0f;
  // One day, or two across a month's end.
  const int days = 1 + periodArg / 8 % 2;
  report.m_dtReportStart = COleDateTime(2024, 3, 31 - (days - 1), 0, 0, 0);
  report.m_dtReportEnd = COleDateTime(2024, 3, 31, 23, 59, 59);
  if (!AllocFloorStats(report.m_pStatsPeriod, report.m_nFloorCount, labels, days,
                       report.m_dtReportStart.GetDayOfWeek())) {
    return;
  }
  if (loaders != 2 && loaders != 3) {
    (void)report.LoadSingleRides(client, report.m_dtReportStart, report.m_dtReportEnd, report.m_pStatsPeriod,
                                 QVRS_RIDES_PERIOD);
    FinishFloorStats(report.m_pStatsPeriod, report.m_resPeriod, report.m_nFloorCount, days);
  }
  if (loaders == 0 || loaders == 2) {
    (void)report.LoadKpiSeries(client, report.m_dtReportStart, report.m_dtReportEnd, report.m_resPeriod, QVRS_KPI_PERIOD);
  }
  if (loaders == 0 || loaders == 3) {
    (void)report.LoadAlerts(client, report.m_dtReportStart, report.m_dtReportEnd, report.m_alertsPeriod,
                            QVRS_ALERTS_PERIOD);
    // Alerts outside the floors are never kept.
    for (const QVR_ALERTS& alert : report.m_alertsPeriod)
      if (alert.nFloor < 0 || alert.nFloor >= report.m_nFloorCount) __builtin_trap();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzApplication();
  const FUZZCALL call(data, size, 2);
  CFuzzCloudClient client(call.replies, false);
  client.SelectEndpoint(CFuzzCloudClient::kFuzzExternalRow);  // no login: every reply goes to the reads
  FuzzReportLoaders(client, call.Arg(0) % 4, call.Arg(1));
  return 0;
}
