// The ride view's CSV export of an acceleration-device recording at 1000 samples/s with the
// fast Z channel (six lines per row): lines per second, written into a device that discards
// them (the writer keeps a fixed small buffer whatever the length). Arguments: recorded
// seconds (3600: one hour, 3.6 M rows and 18 M fast-Z lines). Target: at least 1 M lines/s.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <vector>

#include "charts/CsvTextWriter.h"
#include "rideview/RideCsvWriters.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {

// Takes every byte and keeps none.
class CDiscardDevice : public QIODevice {
protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64 size) override { return size; }
};

bool WriteRideRecording(const QString& path, std::uint32_t seconds) {
  CTMLFileVR3 file;
  VR3CONFIGBLOCK block;
  block.wOffset = {32768, 32768, 32768, 32768};
  block.wGain = {6553, 6553, 6553, 3276};
  block.fAxis = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  block.wReserved64 = 0xF;
  if (!file.m_Version.SetVersion(1.0f) || !file.m_Parameters.SetParameters(block) ||
      !file.m_DateTime.SetDateTime(COleDateTime(2024, 1, 1, 12, 0, 0)) || !file.m_ID.SetID("BENCH"))
    return false;
  const std::uint32_t n = seconds * 1000;
  std::vector<std::int16_t> x(n), y(n), z(n), fast(6u * n);
  for (std::uint32_t i = 0; i < n; ++i) {
    x[i] = static_cast<std::int16_t>(32768 + i % 300);
    y[i] = static_cast<std::int16_t>(32768 - i % 200);
    z[i] = static_cast<std::int16_t>(32768 + 3276 + i % 100);
  }
  for (std::uint32_t j = 0; j < fast.size(); ++j) fast[j] = static_cast<std::int16_t>(32768 + 1638 + j % 500);
  file.m_Measurement.SetSampleRates(0, 0, 0, 0);
  return file.m_Measurement.SetData(x.data(), y.data(), z.data(), fast.data(), n) && file.Save(path);
}

void BM_RideRecordingAsCsv(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("RIDE.TML");
  CTMLFileVR3 file;
  if (!WriteRideRecording(path, static_cast<std::uint32_t>(state.range(0))) || !file.Load(path, 0xFFFF))
    return state.SkipWithError("recording could not be written");
  QFile::remove(path);
  const CSVSEPARATORS separators{QStringLiteral(";"), QStringLiteral(",")};
  for (auto _ : state) {
    CDiscardDevice out;
    out.open(QIODevice::WriteOnly);
    CCsvTextWriter writer(out, separators);
    if (!WriteRideCsvVR3(writer, file, nullptr) || !writer.Flush()) return state.SkipWithError("writing failed");
  }
  const double lines = 6.0 * (state.range(0) * 1000.0 - 200.0);
  state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RideRecordingAsCsv)->Arg(60)->Arg(3600)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
