// Conversion of one older measurement whose graph file holds a load graph and an
// acceleration graph of 3.6 million values each (an hour at 1000 Hz) into a load and an
// acceleration file. Target: below 1 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include "OldNadrFixture.h"
#include "nadr/olddb/NadrOldMeasurements.h"

namespace {

constexpr int kOldBenchValues = 3'600'000;

void ConvertHourLongMeasurement(benchmark::State& state) {
  COldNadrFixture fixture;
  std::vector<float> values(kOldBenchValues);
  for (int i = 0; i < kOldBenchValues; ++i) values[static_cast<std::size_t>(i)] = 500.0f + static_cast<float>(i % 100);
  if (!WriteOldGraphFile(fixture.DataFolder() + QStringLiteral("/graphs.dat"),
                         {{kOldGraphLoad, 0.001, values}, {kOldGraphAcceleration, 0.001, values}})) {
    return state.SkipWithError("graph file not written");
  }
  OLDTESTDIAGNOSE row;
  row.graphCount = 2;
  if (!fixture.AddDiagnose(row)) return state.SkipWithError("row not written");
  NADROLDMEASUREMENT m;
  m.measurementId = row.dataId;
  m.oldDataFolder = fixture.DataFolder();
  int run = 0;
  for (auto _ : state) {
    m.testFolder = fixture.Path(QStringLiteral("test%1").arg(run++));
    if (!ConvertOldMeasurements(fixture.Database(), m)) return state.SkipWithError("conversion failed");
    state.PauseTiming();
    QDir(m.testFolder).removeRecursively();
    state.ResumeTiming();
  }
}
BENCHMARK(ConvertHourLongMeasurement)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the database driver is a plugin
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
