// Loading the project tree: 1,000 projects of 20 ride recordings each, once with one-minute
// and once with one-hour rides. The loader's own work (rows, folders, file headers, node
// batches) and the whole page up to a filled, enabled tree; and what listing one ride
// costs, with the bytes it takes from the file. Listing reads a ride's header records
// only, so the time must not grow with the rides' length.
//
// The rides of a data root are hard links to one real recording (20,000 copies of an
// 86 MB file would not fit on a disk); the fixture checks that every one of them exists
// and that the tree lists every one.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <memory>

#include "BenchVR3Recording.h"
#include "core/AppGlobals.h"
#include "support/ProcessBytesRead.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectSchema.h"
#include "projects/CProjectTreeLoader.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementItemReader.h"

namespace {
constexpr int kProjects = 1000;
constexpr int kRidesPerProject = 20;

// A data root with the projects and their rides of `seconds` each, made once per length.
class CFixture {
public:
  explicit CFixture(std::uint32_t seconds) {
    QDir(m_root.path()).mkdir("Projects");
    g_strDataRoot = m_root.path();
    CProjectDatabase db;
    CProjectSchema::BringUpToDate(db);
    db.Open();
    QSqlDatabase connection = db.Connection();
    connection.transaction();
    QSqlQuery insert(connection);
    insert.prepare("INSERT INTO Projekte (DataID, Name, DataDir, Installation_Type, Elevator_Type, bGeloescht) "
                   "VALUES (?, ?, ?, 0, 0, 0)");
    for (int id = 1; id <= kProjects; ++id) {
      insert.addBindValue(id);
      insert.addBindValue(QStringLiteral("Installation %1").arg(id, 4, 10, QChar('0')));
      insert.addBindValue(QStringLiteral("projdt%1").arg(id));
      insert.exec();
    }
    connection.commit();
    db.Close();

    m_master = m_root.filePath("master.tml");
    if (!benchvr3::WriteRecording(m_master, seconds)) {
      m_error = "the master recording could not be written";
      return;
    }
    for (int id = 1; id <= kProjects && m_error.empty(); ++id) {
      const QString folder = m_root.filePath(QStringLiteral("Projects/projdt%1/ACC/VR3").arg(id));
      QDir().mkpath(folder);
      for (int f = 1; f <= kRidesPerProject; ++f) {
        const QString ride = QStringLiteral("%1/%2.TML").arg(folder).arg(f, 8, 16, QChar('0'));
        std::error_code error;
        std::filesystem::create_hard_link(m_master.toStdString(), ride.toStdString(), error);
        if (error || !QFile::exists(ride)) m_error = "a ride could not be linked: " + ride.toStdString();
      }
    }
  }
  // Makes this root the program's data root; false (with the reason in the state) when
  // the fixture is not whole.
  bool Use(benchmark::State& state) {
    g_strDataRoot = m_root.path();
    if (!m_error.empty()) state.SkipWithError(m_error.c_str());
    return m_error.empty();
  }
  const QString& Master() const { return m_master; }

private:
  QTemporaryDir m_root;
  QString m_master;
  std::string m_error;
};

CFixture& Fixture(std::uint32_t seconds) {
  static std::map<std::uint32_t, std::unique_ptr<CFixture>> fixtures;
  auto& fixture = fixtures[seconds];
  if (!fixture) fixture = std::make_unique<CFixture>(seconds);
  return *fixture;
}

std::uint32_t Seconds(const benchmark::State& state) { return static_cast<std::uint32_t>(state.range(0)); }

void BM_ListOneRide(benchmark::State& state) {
  CFixture& fixture = Fixture(Seconds(state));
  if (!fixture.Use(state)) return;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    const std::uint64_t before = BytesReadByProcess();
    const std::optional<MEASITEMREAD> read = ReadMeasurementItem(fixture.Master(), MEASKIND_RIDE);
    bytes = BytesReadByProcess() - before;
    if (!read) state.SkipWithError("the ride was not listed");
    benchmark::DoNotOptimize(read);
  }
  state.counters["bytes_read"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ListOneRide)->ArgName("seconds")->Arg(60)->Arg(3600)->Unit(benchmark::kMicrosecond);

void BM_LoaderRun(benchmark::State& state) {
  if (!Fixture(Seconds(state)).Use(state)) return;
  for (auto _ : state) {
    CProjectDatabase db;
    CProjectTreeLoader loader(db, nullptr);
    loader.Run();
    std::size_t ops = 0;
    for (auto& batch : loader.TakeBatches()) ops += batch->Ops().size();
    benchmark::DoNotOptimize(ops);
  }
}
BENCHMARK(BM_LoaderRun)->ArgName("seconds")->Arg(60)->Arg(3600)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageUntilTreeLoaded(benchmark::State& state) {
  if (!Fixture(Seconds(state)).Use(state)) return;
  int rides = 0;
  for (auto _ : state) {
    auto page = std::make_unique<CProjectDlg>();
    while (page->IsLoading()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    state.PauseTiming();
    rides = 0;
    CCustomTreeChildCtrl& tree = page->Tree();
    for (HTREEITEM project = tree.GetRootItem(); project; project = tree.GetNextSiblingItem(project)) {
      const HTREEITEM folder = tree.FindItemByData(project, MEASKIND_RIDE);
      for (HTREEITEM ride = folder ? tree.GetChildItem(folder) : 0; ride; ride = tree.GetNextSiblingItem(ride))
        ++rides;
    }
    page.reset();
    state.ResumeTiming();
  }
  if (rides != kProjects * kRidesPerProject) state.SkipWithError("the tree does not list every ride");
  state.counters["rides"] = rides;
}
BENCHMARK(BM_PageUntilTreeLoaded)->ArgName("seconds")->Arg(60)->Arg(3600)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
