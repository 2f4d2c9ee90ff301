// The matching step of the inspection-system page over 20 projects of 50 tests each, with
// sync tables of 5,000 events per unit: every row's sync-file set and project file read,
// 50 windows per unit mapped, the project file marked and saved. It runs on the GUI thread,
// so it should stay below 200 ms.
#include <benchmark/benchmark.h>

#include <QStringList>

#include "NadrMatchingFolders.h"
#include "nadr/units/NadrSyncMatching.h"

namespace {

constexpr int kMatchBenchProjects = 20;
constexpr int kMatchBenchTests = 50;
constexpr int kMatchBenchEvents = 5000;

struct MATCHBENCHFOLDERS {
  nadrtest::NadrMatchingFolders folders;
  std::vector<CNadrMeasurementFolder> measurements;

  MATCHBENCHFOLDERS() {
    // Slow counters keep the simulated recordings small; matching reads only the sync
    // tables and the project file.
    folders.Scenario().Clock(SIMUNIT_SENSOR).rate = 100;
    folders.Scenario().Clock(SIMUNIT_LOAD).rate = 100;
    const std::uint8_t codes[] = {2, 4, 8, 16, 32, 64};
    for (int p = 0; p < kMatchBenchProjects; ++p) {
      SIMSCENARIOPROJECT& project = folders.Scenario().AddProject(QStringLiteral("B%1").arg(p, 4, 10, QLatin1Char('0')));
      double start = 3.0;
      for (int t = 0; t < kMatchBenchTests; ++t, start += 5.0)
        project.tests.push_back(SIMSCENARIOTEST{codes[t % 6], start, 2.0});
      project.syncInterval = (CSimNadrScenario::RecordingEnd(project) - 0.5) / kMatchBenchEvents;
    }
    for (const SIMSCENARIOPROJECT& project : folders.Scenario().Projects())
      measurements.push_back(folders.Put(project.name));
  }
};

void BM_MatchTwentyProjects(benchmark::State& state) {
  static const MATCHBENCHFOLDERS setup;
  if (!setup.folders.Error().isEmpty()) return state.SkipWithError(qPrintable(setup.folders.Error()));
  for (auto _ : state) {
    std::uint64_t bytes = 0;
    for (const CNadrMeasurementFolder& folder : setup.measurements) {
      NADRMEASLISTITEM row;
      row.nSyncPercent = 100;
      const NADRROWMATCH match = NadrMatchRow(folder, row);
      if (!match.loaded || row.nTestCount != kMatchBenchTests || !match.messages.isEmpty())
        return state.SkipWithError("a project did not match");
      bytes += match.sensorBytes + match.loadBytes;
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_MatchTwentyProjects)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
