// The wear report's data: a week of rides, KPI series and alerts of both periods collected
// from the mock cloud on loopback (684 requests), and the floor statistics of a 255-floor lift
// with the peak memory of the process.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/resource.h>

#include "core/AppGlobals.h"
#include "sim/CSimWearCloud.h"
#include "sim/CSimWearLift.h"
#include "wearmonitor/CQVReportData.h"
#include "wearmonitor/OstrelSettings.h"

namespace {
// Drops the status posts, so that the collection can run here without a window to receive them.
class BenchReportData : public CQVReportData {
protected:
  void PostReportStatus(int, int) override {}
};

// Linux gives ru_maxrss in KiB. It is the highest value since the process began and never falls,
// so benchmarks run earlier in the same process count too.
double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void BM_WearReportWeek(benchmark::State& state) {
  CSimWearCloud cloud;
  if (!cloud.Start()) {
    state.SkipWithError("the mock cloud does not listen");
    return;
  }
  QSettings settings;
  // Only endpoint 0 leads to the mock cloud. The other four get names under .invalid, a reserved
  // domain that does not resolve, so no request can reach a real server.
  for (int i = 0; i < 5; ++i)
    settings.setValue(QStringLiteral("WearMonitor/Endpoint%1Host").arg(i), i == 0 ? cloud.Host() : QStringLiteral("x%1.invalid").arg(i));
  settings.setValue("WearMonitor/Endpoint0ClientSecret", "test-client-secret");
  settings.setValue("WearMonitor/CaCertificates", CSimWearCloud::CertificateFile());
  QTemporaryDir root;
  g_strDataRoot = root.filePath("Quillon");
  // The 7 in this folder name, in OstrelSettingsPath and in DataID below is the same project;
  // change them together.
  QDir().mkpath(g_strDataRoot + "/Projects/projdt7/OSTREL");
  WriteOstrelSettingsFile(OstrelSettingsPath(7), {cloud.Host(), "0114 1234 5678", "tech", "pass word", kOstrelModePassword});
  cloud.SetIniFile(CSimWearLift::IniFile(6));
  CSimWearLift lift;
  lift.labels = QStringList{"-1", "0", "1", "2", "3", "4"};
  if (!lift.LoadFixture(QStringLiteral(QUILLON_BENCH_DATA "/wearmonitor/wear_week_rides.json"))) {
    state.SkipWithError("the week fixture is missing");
    return;
  }
  lift.InstallOn(cloud);
  for (auto _ : state) {
    // A new report each round starts its request counters afresh, which the exact comparison with
    // 684 needs.
    BenchReportData report;
    report.m_measRef.project.DataID = 7;
    // Both periods are seven whole days and adjoin without overlap: 4 to 10 March against 25
    // February to 3 March.
    report.m_dtReportStart = COleDateTime(2026, 3, 4, 0, 0, 0);
    report.m_dtReportEnd = COleDateTime(2026, 3, 10, 23, 59, 59);
    report.m_dtCompareStart = COleDateTime(2026, 2, 25, 0, 0, 0);
    report.m_dtCompareEnd = COleDateTime(2026, 3, 3, 23, 59, 59);
    report.m_bRunning = true;
    report.m_bIdle = false;
    // Called directly on this thread, with the running flags set by hand above, so the whole
    // collection falls inside the timed round.
    report.ReportDataThread();
    if (report.m_nRequests != 684 || report.m_nFailedRequests != 0) state.SkipWithError("requests missing or failed");
  }
}
BENCHMARK(BM_WearReportWeek)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Both periods of a 255-floor lift with 200000 rides each.
void BM_FloorStats255Floors(benchmark::State& state) {
  constexpr int kFloors = 255;
  const QStringList labels(kFloors, QStringLiteral("F"));
  for (auto _ : state) {
    QVR_FLOORSTATS* periods[2] = {nullptr, nullptr};
    // By reference, so that the allocated pointer lands in the array for the counting and freeing
    // below.
    for (QVR_FLOORSTATS*& stats : periods) {
      AllocFloorStats(stats, kFloors, labels, 7, 4);
      for (int i = 0; i < 200000; ++i) {
        // 7 and 13 share no factor with 255, so any 255 rides in a row start once and end once at
        // each floor. Start and destination never coincide: that needs 6i + 1 divisible by 255,
        // yet 6i + 1 is never divisible by 3.
        const int from = (i * 7) % kFloors;
        const int to = (i * 13 + 1) % kFloors;
        AddRideToFloorStats(kFloors, from, to, (i % 23) - 11.5, 3.0, 2, 100.0 + i % 700, 1.6, stats, i % 7, 5.0f, 1.6f);
      }
      QVR_PERIODRESULTS results;
      FinishFloorStats(stats, results, kFloors, 7);
    }
    state.counters["peak_rss_MB"] = PeakRssMb();
    double bytes = 0;
    for (QVR_FLOORSTATS* stats : periods) {
      for (int f = 0; f < kFloors; ++f) {
        // An estimate: fixed sizes per day and per floor, plus the vectors by capacity, since
        // reserved room costs memory as well. It must run before the statistics are freed.
        bytes += sizeof(QVR_FLOORSTATS) + stats[f].days * 40.0 + kFloors * 4.0;
        for (int k = 0; k < kFloorStatsBins; ++k)
          bytes += 8.0 * (stats[f].upValues[k].capacity() + stats[f].downValues[k].capacity());
      }
    }
    state.counters["stats_MB"] = bytes / (1 << 20);
    for (QVR_FLOORSTATS*& stats : periods) FreeFloorStats(stats, kFloors);
  }
}
BENCHMARK(BM_FloorStats255Floors)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
