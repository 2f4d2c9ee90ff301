// Loading the project tree: 1,000 projects of 20 measurement files each. The loader's own
// work (rows, folders, file headers, node batches) and the whole page up to a filled,
// enabled tree. The files are real sound recordings with a long sample block, so reading
// more than their headers would show.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

#include "core/AppGlobals.h"
#include "platform/COleDateTime.h"
#include "platform/MessageBox.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectSchema.h"
#include "projects/CProjectTreeLoader.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "tml/CTMLFileSound.h"

namespace {
constexpr int kProjects = 1000;
constexpr int kFilesPerProject = 20;

// A data root with the projects, made once.
class CFixture {
public:
  CFixture() {
    g_strDataRoot = m_root.path();
    QDir(m_root.path()).mkdir("Projects");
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

    // One recording with a long sample block, copied into every project.
    CTMLFileSound sound;
    sound.m_Version.SetVersion(1.0f);
    sound.m_DateTime.SetDateTime(COleDateTime(2024, 2, 29, 8, 0, 5));
    sound.m_ID.SetID("SLM 1");
    const QByteArray samples(200000, '\x11');
    sound.m_Measurement.SetPayload(samples.constData(), static_cast<int>(samples.size()));
    const QString master = m_root.filePath("master.tml");
    sound.Save(master);
    for (int id = 1; id <= kProjects; ++id) {
      const QString folder = m_root.filePath(QStringLiteral("Projects/projdt%1/Sound").arg(id));
      QDir().mkpath(folder);
      for (int f = 1; f <= kFilesPerProject; ++f)
        QFile::copy(master, QStringLiteral("%1/%2.TML").arg(folder).arg(f, 8, 16, QChar('0')));
    }
  }
  QTemporaryDir m_root;
};

CFixture& Fixture() {
  static CFixture fixture;
  return fixture;
}

void BM_LoaderRun(benchmark::State& state) {
  Fixture();
  for (auto _ : state) {
    CProjectDatabase db;
    CProjectTreeLoader loader(db, nullptr);
    loader.Run();
    std::size_t ops = 0;
    for (auto& batch : loader.TakeBatches()) ops += batch->Ops().size();
    benchmark::DoNotOptimize(ops);
  }
}
BENCHMARK(BM_LoaderRun)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageUntilTreeLoaded(benchmark::State& state) {
  Fixture();
  for (auto _ : state) {
    auto page = std::make_unique<CProjectDlg>();
    while (page->IsLoading()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    benchmark::DoNotOptimize(page->Tree().GetCount());
    state.PauseTiming();
    page.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PageUntilTreeLoaded)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDOK; });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
