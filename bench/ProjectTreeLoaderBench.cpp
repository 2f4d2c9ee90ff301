// Loading the project tree: 1,000 projects of 20 ride recordings each, once with one-minute
// and once with one-hour rides. The loader's own work (rows, folders, file headers, node
// batches) and the whole page, shown, up to the filled tree painted; and what listing one
// ride costs, with the bytes it takes from the file. Listing reads a ride's header records
// only, so the time must not grow with the rides' length.
//
// The rides of a data root are hard links to one real recording (20,000 copies of an
// 86 MB file would not fit on a disk); the fixture checks that every one of them exists
// and that the tree lists every one.
#include "BenchPaintEnd.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>
#include <functional>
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

// Ends an event loop once the page has loaded its tree and the tree has painted itself after
// that; the end is taken after that paint has returned.
class CTreeShownWatch : public QObject {
public:
  CTreeShownWatch(CProjectDlg& page, QEventLoop& loop) : m_page(page), m_loop(loop) {
    m_page.Tree().viewport()->installEventFilter(this);
    // The page tells the end of its loading by its state: it is looked at every few
    // milliseconds, and a paint is asked for once it has ended.
    m_poll.setInterval(5);
    QObject::connect(&m_poll, &QTimer::timeout, this, [this] {
      if (m_page.IsLoading()) return;
      m_poll.stop();
      m_page.Tree().viewport()->update();
    });
    m_poll.start();
  }
  bool Shown() const { return m_shown; }
  std::chrono::steady_clock::time_point end{};

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !m_page.IsLoading() && !m_painted) {
      m_painted = true;
      EndAfterThisPaint(this, end, m_shown, m_loop);
    }
    return false;
  }

private:
  CProjectDlg& m_page;
  QEventLoop& m_loop;
  QTimer m_poll;
  bool m_painted = false;
  bool m_shown = false;
};

// With TREE_TEXTS=DIR the first fill of each length writes every text of the tree, row by row
// and column by column, indented by depth, to DIR/tree-<seconds>.txt (to compare two builds).
void WriteTreeTexts(const QTreeWidget& tree, std::uint32_t seconds) {
  const QString dir = qEnvironmentVariable("TREE_TEXTS");
  if (dir.isEmpty() || !QDir().mkpath(dir)) return;
  QFile file(QDir(dir).filePath(QStringLiteral("tree-%1.txt").arg(seconds)));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  QTextStream out(&file);
  const std::function<void(const QTreeWidgetItem*, int)> write = [&](const QTreeWidgetItem* item, int depth) {
    QStringList columns;
    for (int c = 0; c < item->columnCount(); ++c) columns << item->text(c);
    out << QString(2 * depth, QLatin1Char(' ')) << columns.join(QLatin1Char('\t')) << '\n';
    for (int i = 0; i < item->childCount(); ++i) write(item->child(i), depth + 1);
  };
  for (int i = 0; i < tree.topLevelItemCount(); ++i) write(tree.topLevelItem(i), 0);
}

// The project page opened in a shown 1366×768 window, as the program starts it, until the
// filled tree has been painted: what a user waits for.
void BM_PageUntilTreeShown(benchmark::State& state) {
  if (!Fixture(Seconds(state)).Use(state)) return;
  QWidget window;
  auto* layout = ShowMainWindowPlace(window);
  int rides = 0;
  for (auto _ : state) {
    QEventLoop loop;
    const auto t0 = std::chrono::steady_clock::now();
    auto page = std::make_unique<CProjectDlg>(&window);
    layout->addWidget(page.get());
    page->show();
    // The watch looks at the page from its timer and its event filter: it ends before the
    // page does, so that neither can reach a page already freed.
    auto watch = std::make_unique<CTreeShownWatch>(*page, loop);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);  // a tree that never shows fails
    loop.exec();
    const bool shown = watch->Shown();
    const auto end = watch->end;
    watch.reset();
    if (!shown) {
      state.SkipWithError("the tree was not shown filled");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - t0).count());
    if (rides == 0) WriteTreeTexts(page->Tree(), Seconds(state));
    rides = 0;
    CCustomTreeChildCtrl& tree = page->Tree();
    for (HTREEITEM project = tree.GetRootItem(); project; project = tree.GetNextSiblingItem(project)) {
      const HTREEITEM folder = tree.FindItemByData(project, MEASKIND_RIDE);
      for (HTREEITEM ride = folder ? tree.GetChildItem(folder) : 0; ride; ride = tree.GetNextSiblingItem(ride))
        ++rides;
    }
    page.reset();
    QApplication::processEvents();
  }
  if (rides != kProjects * kRidesPerProject) state.SkipWithError("the tree does not list every ride");
  state.counters["rides"] = rides;
}
BENCHMARK(BM_PageUntilTreeShown)->ArgName("seconds")->Arg(60)->Arg(3600)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}  // namespace
