// The project page's download queue end to end: 10, 100 and 400 cloud files of 1 MB each (tar-gzip
// archives of one recording), listed, queued at once, downloaded from the mock cloud on
// loopback and unpacked, until every recording is in the wear-monitor folder. Beside it, the
// anchor: the same files fetched one after another by one client, nothing unpacked
// (anchor_MBps; queue_MBps is the queue's own figure, speed_ratio = anchor time / queue time).
// The files are fetched once before, untimed, so that both timed runs find the mock cloud's
// digests of the pieces ready.
// The queue's memory: the resident size when the files are queued (mem_start_MB), its growth
// to the peak while they download and unpack (mem_peak_growth_MB) and at the end, when the last
// recording is in the folder (mem_end_growth_MB). The memory is flat (mem_flat 1) when the
// peak grows by at most kFlatBytesPerWorker for each download and unpacking worker of the page,
// far below the bytes downloaded, whatever the number of files: 400 files beside 100 show
// that nothing grows with the number of files. The mock cloud runs in the same process; it
// holds every file before the start and keeps no log of the requests, and its work per
// request counts with the queue's.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "BenchMemory.h"
#include "MockCloudProject.h"
#include "TarGzFixture.h"
#include "core/AppGlobals.h"
#include "platform/Messaging.h"
#include "projects/CProjectDlg.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/MeasKind.h"
#include "sim/CSimWearCloud.h"
#include "wearmonitor/CCloudClient.h"
#include "wearmonitor/CProjectCloudJobs.h"

namespace {

constexpr int kFileBytes = 1 << 20;
// The page's download workers (three downloads and two unpackers) and the memory each may hold.
constexpr int kQueueWorkers = 5;
constexpr double kFlatBytesPerWorker = 4.0 * (1 << 20);

// One archive of about 1 MB: a recording member of incompressible bytes.
QByteArray MegabyteArchive(const QString& scratch, const QByteArray& member) {
  std::mt19937 random(7);
  QByteArray content(kFileBytes - 1024, Qt::Uninitialized);
  for (char& c : content) c = static_cast<char>(random());
  return TarGzBytes(scratch, {{member, content}});
}

// Seconds to fetch every file with one client into `folder`; negative on a failure.
double PlainFetchSeconds(const QList<SIMWEARFILE>& files, const QString& folder) {
  QDir().mkpath(folder);
  const auto start = std::chrono::steady_clock::now();
  CCloudClient client;
  client.SetCredentials("tech", "pass word");
  if (!client.Login("tech", "pass word")) return -1.0;
  for (const SIMWEARFILE& file : files) {
    const QString name = QString::fromLatin1(file.name);
    if (!client.DownloadRawDataFile(kMockCloudSerial, file.nSize, name, QDir(folder).filePath(name))) return -1.0;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DownloadAndUnpackQueuedFiles(benchmark::State& state) {
  const int kFiles = static_cast<int>(state.range(0));
  QTemporaryDir root;
  g_strDataRoot = root.path();
  CSimWearCloud cloud;
  if (!cloud.Start()) return state.SkipWithError("no mock cloud");
  cloud.SetRequestLog(false);  // nothing reads it
  PointProfileAtMockCloud(cloud.Host());
  QDir().mkpath(root.filePath("Projects"));
  if (!AddMockCloudProject(1, "Bench", cloud.Host())) return state.SkipWithError("no project");
  const QString scratch = root.filePath("scratch.tgz");
  QList<SIMWEARFILE> files;
  for (int i = 0; i < kFiles; ++i) {
    const QByteArray name = QByteArray::number(1718454600 + i * 60);
    SIMWEARFILE file{name + ".TGZ", 0, false, MegabyteArchive(scratch, name + ".TML")};
    file.nSize = static_cast<quint32>(file.content.size());
    files.append(file);
  }
  cloud.SetRawFiles(files);
  CProjectCloudJobs::Register();
  // One fetch before the timed ones: the mock cloud keeps the digests of the pieces it sent,
  // so that the plain fetch and the queue both find them.
  if (PlainFetchSeconds(files, root.filePath("plain")) < 0.0) return state.SkipWithError("the warming fetch failed");
  QDir(root.filePath("plain")).removeRecursively();

  std::vector<double> anchorSeconds;
  std::vector<double> queueSeconds;
  double memStart = 0.0, memPeak = 0.0, memEnd = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    QDir(root.filePath("Projects/projdt1/OSTREL")).removeRecursively();
    QDir().mkpath(root.filePath("Projects/projdt1/OSTREL"));
    WriteMockCloudSettings(1, cloud.Host());
    auto page = std::make_unique<CProjectDlg>();
    if (!QTest::qWaitFor([&] { return !page->IsLoading(); }, 60000)) return state.SkipWithError("tree not loaded");
    CCustomTreeChildCtrl& tree = page->Tree();
    auto cloudNodes = [&] {
      std::vector<HTREEITEM> nodes;
      for (const PROJECTMEASLISTITEM& e : tree.GetMeasList())
        if (e.hItem && e.kind == MEASKIND_OSTREL_REMOTE) nodes.push_back(e.hItem);
      return nodes;
    };
    PostMessage(page.get(), WM_OSTREL_FILE_LIST, 0, 1);
    if (!QTest::qWaitFor([&] { return cloudNodes().size() == static_cast<std::size_t>(kFiles); }, 60000)) return state.SkipWithError("no list");
    const double anchor = PlainFetchSeconds(files, root.filePath("plain"));
    if (anchor < 0.0) return state.SkipWithError("the plain fetch failed");
    anchorSeconds.push_back(anchor);
    QDir(root.filePath("plain")).removeRecursively();
    // Without the reset of the peak, the size is sampled at each look at the folder.
    const bool peakRestarted = benchmemory::RestartPeak();
    memStart = benchmemory::ResidentBytes();
    double sampledPeak = memStart;
    const auto queueStart = std::chrono::steady_clock::now();
    state.ResumeTiming();
    for (HTREEITEM node : cloudNodes()) PostMessage(page.get(), WM_OSTREL_QUEUE_ADD, 1, static_cast<LPARAM>(node));
    // The recordings are random bytes, which the tree does not list: their nodes end failed.
    const bool done = QTest::qWaitFor(
        [&] {
          if (!peakRestarted) sampledPeak = std::max(sampledPeak, benchmemory::ResidentBytes());
          for (HTREEITEM node : cloudNodes()) {
            int image = -1, selected = -1;
            if (tree.GetItemImage(node, image, selected) && image == kImageCloudQueued) return false;
          }
          return QDir(root.filePath("Projects/projdt1/OSTREL")).entryList({"*.TML"}, QDir::Files).size() == kFiles;
        },
        600000);
    state.PauseTiming();
    queueSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - queueStart).count());
    memEnd = benchmemory::ResidentBytes();
    memPeak = std::max({sampledPeak, memEnd, peakRestarted ? benchmemory::PeakResidentBytes() : 0.0});
    page.reset();
    if (!done) {
      state.SkipWithError("not every file arrived");
      break;
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFiles) * kFileBytes);
  if (!anchorSeconds.empty() && anchorSeconds.size() == queueSeconds.size()) {
    const double bytes = static_cast<double>(kFiles) * kFileBytes;
    const double a = anchorSeconds.back();
    const double q = queueSeconds.back();
    state.counters["anchor_MBps"] = bytes / a / 1e6;
    state.counters["queue_MBps"] = bytes / q / 1e6;
    state.counters["speed_ratio"] = a / q;
    state.counters["downloaded_MB"] = bytes / 1e6;
    state.counters["mem_start_MB"] = memStart / 1e6;
    state.counters["mem_peak_growth_MB"] = (memPeak - memStart) / 1e6;
    state.counters["mem_end_growth_MB"] = (memEnd - memStart) / 1e6;
    state.counters["mem_flat"] = memPeak - memStart <= kQueueWorkers * kFlatBytesPerWorker ? 1.0 : 0.0;
  }
  SetProjectCloudJobsFactory({});
  QSettings().remove("WearMonitor");
}
BENCHMARK(BM_DownloadAndUnpackQueuedFiles)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
