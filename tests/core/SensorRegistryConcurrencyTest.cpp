#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "core/SensorRegistry.h"

namespace {

// Device and file threads add sensors while the user-interface thread reads the registry and
// toggles warning flags, as the sensor list does. Each serial must end up exactly once.
TEST(SensorRegistryConcurrency, AddsFromSeveralThreadsWhileTheUserInterfaceReads) {
  g_arrSensors.RemoveAll();
  constexpr int kThreads = 4;
  constexpr int kSerialsPerThread = 150;
  const QDateTime calib(QDate(2025, 1, 1), QTime(0, 0));
  std::atomic<int> running{kThreads};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int n = 0; n < kSerialsPerThread; ++n) {
        // Neighbouring threads meet half of each other's sensors, with later use dates.
        const int id = (t * kSerialsPerThread / 2) + n;
        const QString serial = QStringLiteral("0036%1").arg(id, 8, 10, QLatin1Char('0'));
        AddSensorReportItem(g_arrSensors, serial, calib, QDateTime(), calib.addDays(t + n), "1.00",
                            365);
      }
      --running;
    });
  }
  int reads = 0;
  while (running > 0 || reads < 100) {
    const int size = g_arrSensors.GetSize();
    for (int i = 0; i < size; i += 17) {
      (void)GetSensorModelName(g_arrSensors, i);
      (void)IsSensorCalibrationValid(g_arrSensors, i);
      g_arrSensors.Modify(i, [](SENSORREPORTITEM& e) { e.bWarn = !e.bWarn; });
    }
    (void)g_arrSensors.Snapshot();
    ++reads;
  }
  for (auto& worker : workers) worker.join();

  std::set<QString> serials;
  for (const SENSORREPORTITEM& item : g_arrSensors.Snapshot()) {
    EXPECT_TRUE(serials.insert(item.serial).second) << item.serial.toStdString();
    EXPECT_EQ(item.type, 1);
  }
  EXPECT_EQ(serials.size(), size_t((kThreads + 1) * kSerialsPerThread / 2));
  g_arrSensors.RemoveAll();
}

}  // namespace
