#include "platform/ThreadHandOver.h"
#include "wearmonitor/CProjectCloudJobs.h"

#include <QDir>
#include <QElapsedTimer>

#include <utility>

#include "core/LanguageStrings.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/PathNoCase.h"
#include "platform/WindowMessages.h"
#include "projects/CProjectDlg.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementItemReader.h"
#include "wearmonitor/CCloudClient.h"
#include "wearmonitor/CQVSensorStatusDlg.h"
#include "wearmonitor/CloudFailureTexts.h"
#include "wearmonitor/CloudFileUnpack.h"
#include "wearmonitor/OstrelSettings.h"
#include "wearmonitor/ProjectWearFolder.h"
#include "wearmonitor/QvIniKeys.h"

namespace {

constexpr const char* kStatusFileName = "_status_.qvh";

// The cloud's failures named for what they are: "the cloud refused the login (please check the
// user name and password ...)", "the cloud's server had an error (HTTP status %1)", "the cloud did
// not answer within %1 s"; the box that tells one of them: "The wear monitor's cloud could
// not be used: %1."; and the summary of the failed downloads above their list: "Files that could
// not be downloaded: %1. ...".
constexpr int kCloudLoginRefusedText = 1440;
constexpr int kCloudServerErrorText = 1441;
constexpr int kCloudNoAnswerText = 1442;
constexpr int kFailedDownloadsSummaryText = 1443;
constexpr int kCloudNotUsableText = 1444;

// Why a download failed, after the file's name: "the cloud did not answer as expected (%1)",
// "the file could not be written to the disk (%1)", "the downloaded file could not be unpacked
// (%1)", "the name is no file name this computer can store", "Login failed" (the project's
// connection settings cannot be read); and the box listing them: "These files could not be
// downloaded ...:\n\n%1".
constexpr int kFailCloudText = 1401;
constexpr int kFailNotWrittenText = 1402;
constexpr int kFailUnpackText = 1403;
constexpr int kFailNoLocalNameText = 1405;
constexpr int kFailNoSettingsText = 1145;

// A DataID carried in a message parameter; -1 when the value cannot be one.
int CloudJobDataId(LPARAM value) { return value < 0 || value > INT32_MAX ? -1 : static_cast<int>(value); }

// A client pointed at project DataID's settings, its requests watching `run`; false when the
// project has no usable settings.
bool ClientForProject(int DataID, CCloudClient& client, OSTRELSETTINGS& settings, const std::atomic<bool>* run) {
  client.InitEndpoints();
  client.SetRunFlag(run);
  return ReadOstrelSettings(DataID, client, settings);
}

// The named cloud failure of the client's last request; empty for any other.
QString NamedCloudFailure(CloudFailureKind kind, int figure) {
  switch (kind) {
    case CloudFailureKind::LoginRefused: return UiTextOfId(kCloudLoginRefusedText);
    case CloudFailureKind::ServerError: return UiTextOfId(kCloudServerErrorText).arg(figure);
    case CloudFailureKind::NoAnswer: return UiTextOfId(kCloudNoAnswerText).arg(CloudFailureNumber(figure));
    case CloudFailureKind::Other: break;
  }
  return {};
}

// The result code that names the client's last failure, or `otherwise`.
int CloudFailureResult(const CCloudClient& client, int otherwise) {
  switch (client.LastFailureKind()) {
    case CloudFailureKind::LoginRefused: return OSTREL_RESULT_LOGIN_REFUSED;
    case CloudFailureKind::ServerError: return OSTREL_RESULT_SERVER_ERROR;
    case CloudFailureKind::NoAnswer: return OSTREL_RESULT_NO_ANSWER;
    case CloudFailureKind::Other: break;
  }
  return otherwise;
}

}  // namespace

struct CProjectCloudJobs::CLOUDLISTINSERT {
  struct ENTRY {
    MEASITEMREAD read;
    std::uint64_t size = 0;
  };
  int DataID = -1;
  quint32 reported = 0;  // the number of files the device reported
  qsizetype listed = 0;  // the entries of the list, also those whose name makes no node
  std::vector<ENTRY> entries;
  std::size_t next = 0;  // the first entry not inserted yet
};

CProjectCloudJobs::CProjectCloudJobs(CProjectDlg& page)
    : m_page(page), m_downloaders(kParallelDownloads), m_unpackers(kParallelUnpacks) {
  std::lock_guard lock(m_unpackLock);
  // The downloaders first: an unpacking worker ends once no downloader is left.
  for (WORKER& w : m_downloaders) StartWorker(w, true);
  for (WORKER& w : m_unpackers) StartWorker(w, false);
}

CProjectCloudJobs::~CProjectCloudJobs() {
  StopWorkers();
  for (WORKER& downloader : m_downloaders) downloader.thread.join();
  for (WORKER& unpacker : m_unpackers) unpacker.thread.join();
  std::lock_guard lock(m_jobsLock);
  for (JOB& job : m_jobs) {
    if (job.thread.joinable()) job.thread.join();
  }
}

void CProjectCloudJobs::Register() {
  SetProjectCloudJobsFactory([](CProjectDlg& page) { return std::make_unique<CProjectCloudJobs>(page); });
}

LRESULT CProjectCloudJobs::OnMessage(PROGRAMMESSAGE& msg) {
  switch (msg.message) {
    case WM_OSTREL_SETTINGS: return OnOstrelSettings(msg.wParam, msg.lParam);
    case WM_OSTREL_STATUS_REFRESH: return OnOstrelStatusRefresh(msg.wParam, msg.lParam);
    case WM_OSTREL_CLOUD_RESULT: return OnOstrelCloudResult(msg.wParam, msg.lParam);
    case WM_OSTREL_FILE_LIST: return OnOstrelFileList(msg.wParam, msg.lParam);
    case WM_ADD_OSTREL_FILE: return OnAddOstrelFile(msg);
    case WM_OSTREL_QUEUE_ADD: return OnOstrelQueueAdd(msg.wParam, msg.lParam);
    case WM_OSTREL_QUEUE_REMOVE: return OnOstrelQueueRemove(msg.wParam, msg.lParam);
    default: return 0;
  }
}

void CProjectCloudJobs::StopWorkers() {
  m_bRun = false;
  m_queue.Stop();
  // Taken once, so that the unpacking worker cannot miss the stop between its test and its wait.
  { const std::lock_guard lock(m_unpackLock); }
  m_unpackWake.notify_all();
}

void CProjectCloudJobs::ResumeWorkers() {
  std::lock_guard lock(m_unpackLock);
  // The queue first: a worker that sees the run flag again takes entries at once.
  m_queue.Resume();
  m_bRun = true;
  const auto restart = [this](WORKER& w, bool downloader) {
    if (!w.ended) return;
    w.thread.join();
    StartWorker(w, downloader);
  };
  for (WORKER& w : m_downloaders) restart(w, true);
  for (WORKER& w : m_unpackers) restart(w, false);
}

void CProjectCloudJobs::StartWorker(WORKER& w, bool downloader) {
  w.ended = false;
  if (downloader) ++m_nDownloadersLeft;
  ++m_nDownloadWorkers;
  if (downloader)
    w.thread = std::thread([this, &w] { CloudDownloadThread(w); });
  else
    w.thread = std::thread([this, &w] { CloudUnpackThread(w); });
}

bool CProjectCloudJobs::EndWorker(WORKER& self, bool downloader) {
  std::lock_guard lock(m_unpackLock);
  if (m_bRun) return false;
  self.ended = true;
  if (downloader) --m_nDownloadersLeft;
  --m_nDownloadWorkers;
  return true;
}

bool CProjectCloudJobs::WorkersFinished() const { return m_nRunningJobs == 0 && m_nDownloadWorkers == 0; }

void CProjectCloudJobs::StartJob(std::function<void()> job) {
  std::lock_guard lock(m_jobsLock);
  // Threads that have ended are joined here, so the list stays short.
  std::erase_if(m_jobs, [](JOB& j) {
    if (!*j.done) return false;
    j.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  ++m_nRunningJobs;
  m_jobs.push_back(JOB{done, std::thread([this, done, job = std::move(job)] {
                         job();
                         *done = true;
                         --m_nRunningJobs;
                       })});
}

void CProjectCloudJobs::OnGuiThread(std::function<void()> change) {
  HandOverTo(&m_gui, std::move(change));
}

void CProjectCloudJobs::PostResult(WPARAM wParam, int code) {
  // A job aborted by the close posts nothing: no box while the program ends.
  if (m_bRun) PostMessage(&m_page, WM_OSTREL_CLOUD_RESULT, wParam, code);
}

void CProjectCloudJobs::PostCloudFailure(WPARAM wParam, const CCloudClient& client, int otherwise) {
  const int code = CloudFailureResult(client, otherwise);
  PostResult(code == otherwise ? wParam : static_cast<WPARAM>(client.LastFailureFigure()), code);
}

void CProjectCloudJobs::PostQueueStatus() {
  const DOWNLOADCOUNTS counts = m_queue.Counts();
  PostMessage(m_page.MainWindow(), WM_OSTREL_QUEUE_STATUS, static_cast<WPARAM>(counts.nFiles), counts.KiB());
}

HTREEITEM CProjectCloudJobs::FolderNode(int DataID) const {
  CCustomTreeChildCtrl& tree = m_page.Tree();
  const HTREEITEM project = tree.FindProjectItem(DataID);
  return project ? tree.FindItemInProject(project, MEASKIND_OSTREL) : 0;
}

// --- Status refresh -------------------------------------------------------------------------------

LRESULT CProjectCloudJobs::OnOstrelStatusRefresh(WPARAM, LPARAM lParam) {
  const int DataID = CloudJobDataId(lParam);
  if (DataID < 0 || !m_bRun) return 0;
  StartJob([this, DataID] { CloudStatusThread(DataID); });
  return 0;
}

void CProjectCloudJobs::CloudStatusThread(int DataID) {
  const WPARAM id = static_cast<WPARAM>(DataID);
  CCloudClient client;
  OSTRELSETTINGS settings;
  if (!ClientForProject(DataID, client, settings, &m_bRun)) return PostResult(id, OSTREL_RESULT_LOGIN);
  const QString folder = ProjectWearFolder(DataID, true);
  const QString iniPath = JoinPathNoCase(folder, QvIniFileName());
  if (folder.isEmpty()) return PostResult(id, OSTREL_RESULT_NO_INI);
  if (!client.RequestIniFile(settings.strSerial, iniPath)) return PostCloudFailure(id, client, OSTREL_RESULT_NO_INI);
  quint32 count = 0;
  if (!client.GetRawDataFileList(settings.strSerial, false, &count)) return PostCloudFailure(id, client, OSTREL_RESULT_NO_DEVICE);
  if (count == 0) return PostResult(id, OSTREL_RESULT_NO_FILES);
  // The status file is taken only under its exact name and only when it has content.
  for (qsizetype i = 0;; ++i) {
    const RAWDATAFILEDEF entry = client.GetRawDataFile(i);
    if (entry.strFileName.isEmpty()) break;
    if (entry.strFileName != QLatin1String(kStatusFileName) || entry.nSize == 0) continue;
    const bool fetched =
        client.DownloadRawDataFile(settings.strSerial, entry.nSize, entry.strFileName, QvStatusPathOf(iniPath));
    return PostResult(id, fetched ? OSTREL_RESULT_STATUS : OSTREL_RESULT_NO_STATUS);
  }
  PostResult(id, OSTREL_RESULT_NO_STATUS);
}

// --- Results --------------------------------------------------------------------------------------

LRESULT CProjectCloudJobs::OnOstrelCloudResult(WPARAM wParam, LPARAM lParam) {
  const QString error = UiTextOfId(182);
  auto box = [&](const QString& text, const QString& caption, unsigned icon) {
    ShowMessageBox(&m_page, text, caption, MB_OK | icon);
  };
  switch (lParam) {
    case OSTREL_RESULT_LOGIN:
    case OSTREL_RESULT_LOGIN_2: box(UiTextOfId(1145), error, MB_ICONERROR); break;
    case OSTREL_RESULT_NO_DEVICE: box(UiTextOfId(1261), error, MB_ICONERROR); break;
    case OSTREL_RESULT_NO_INTERNET: box(UiTextOfId(1262), error, MB_ICONERROR); break;
    case OSTREL_RESULT_LIST_DONE:
      m_page.Tree().Invalidate();
      box(QStringLiteral("%1\n\n%2 %3")
              .arg(UiTextOfId(1263))
              .arg(static_cast<qulonglong>(wParam))
              .arg(UiTextOfId(646)),
          UiTextOfId(116), MB_ICONINFORMATION);
      break;
    case OSTREL_RESULT_NO_FILES: box(UiTextOfId(1264), error, MB_ICONWARNING); break;
    case OSTREL_RESULT_NO_INI: box(UiTextOfId(1265), error, MB_ICONERROR); break;
    case OSTREL_RESULT_NO_STATUS: box(UiTextOfId(1266), error, MB_ICONERROR); break;
    case OSTREL_RESULT_DOWNLOADS_FAILED: {
      // Taken before the box, so that failures coming while it shows make a box of their own.
      // However many failed, the box keeps the height of its summary: the list is in its
      // details, which scroll.
      QStringList failed = std::exchange(m_failedDownloads, {});
      failed.sort();  // by file name, however the downloads ended
      if (!failed.isEmpty())
        ShowMessageBoxWithDetails(&m_page, UiTextOfId(kFailedDownloadsSummaryText).arg(failed.size()),
                                  failed.join(QLatin1Char('\n')), error, MB_OK | MB_ICONWARNING);
      break;
    }
    case OSTREL_RESULT_LOGIN_REFUSED:
      box(UiTextOfId(kCloudNotUsableText).arg(NamedCloudFailure(CloudFailureKind::LoginRefused, 0)), error, MB_ICONERROR);
      break;
    case OSTREL_RESULT_SERVER_ERROR:
    case OSTREL_RESULT_NO_ANSWER: {
      const CloudFailureKind kind =
          lParam == OSTREL_RESULT_SERVER_ERROR ? CloudFailureKind::ServerError : CloudFailureKind::NoAnswer;
      box(UiTextOfId(kCloudNotUsableText).arg(NamedCloudFailure(kind, static_cast<int>(wParam))), error, MB_ICONERROR);
      break;
    }
    case OSTREL_RESULT_STATUS: {
      const int DataID = CloudJobDataId(static_cast<LPARAM>(wParam));
      const QString folder = ProjectWearFolder(DataID, false);
      if (DataID < 0 || folder.isEmpty()) break;
      CQVSensorStatusDlg dialog(&m_page);
      dialog.setObjectName(QStringLiteral("QVSensorStatusDlg"));
      dialog.SetIniPath(JoinPathNoCase(folder, QvIniFileName()));
      dialog.exec();
      break;
    }
    default: break;
  }
  return 0;
}

// --- File list ------------------------------------------------------------------------------------

LRESULT CProjectCloudJobs::OnOstrelFileList(WPARAM, LPARAM lParam) {
  const int DataID = CloudJobDataId(lParam);
  if (DataID < 0 || !m_bRun) return 0;
  StartJob([this, DataID] { CloudFileListThread(DataID); });
  return 0;
}

void CProjectCloudJobs::CloudFileListThread(int DataID) {
  const WPARAM id = static_cast<WPARAM>(DataID);
  OnGuiThread([this] { PostMessage(m_page.MainWindow(), WM_OSTREL_LIST_PROGRESS, 0, 0); });
  CCloudClient client;
  OSTRELSETTINGS settings;
  if (!ClientForProject(DataID, client, settings, &m_bRun)) return PostResult(id, OSTREL_RESULT_LOGIN);
  const QString folder = ProjectWearFolder(DataID, true);
  if (!folder.isEmpty()) client.RequestIniFile(settings.strSerial, JoinPathNoCase(folder, QvIniFileName()));
  quint32 count = 0;
  if (!client.GetRawDataFileList(settings.strSerial, true, &count)) return PostCloudFailure(id, client, OSTREL_RESULT_NO_DEVICE);
  if (count == 0) return PostResult(id, OSTREL_RESULT_NO_FILES);
  // The nodes' texts are made here; the user-interface thread inserts them in batches.
  auto list = std::make_shared<CLOUDLISTINSERT>();
  list->DataID = DataID;
  list->reported = count;
  for (qsizetype i = 0;; ++i) {
    if (!m_bRun) return;
    const RAWDATAFILEDEF entry = client.GetRawDataFile(i);
    if (entry.strFileName.isEmpty()) break;
    ++list->listed;
    if (std::optional<MEASITEMREAD> read = ReadMeasurementItem(entry.strFileName, MEASKIND_OSTREL_REMOTE))
      list->entries.push_back({std::move(*read), entry.nSize});
  }
  OnGuiThread([this, list] { InsertListBatch(list); });
}

void CProjectCloudJobs::InsertListBatch(const std::shared_ptr<CLOUDLISTINSERT>& list) {
  // Nodes go in for a short while per turn, then the turn ends, so that the window answers
  // between batches however long the list is; the next batch follows as a new event.
  QElapsedTimer batch;
  batch.start();
  CCustomTreeChildCtrl& tree = m_page.Tree();
  const HTREEITEM folderNode = FolderNode(list->DataID);
  while (list->next < list->entries.size() && folderNode) {
    const CLOUDLISTINSERT::ENTRY& entry = list->entries[list->next++];
    tree.AddReadMeasurementItem(folderNode, entry.read, MEASKIND_OSTREL_REMOTE, entry.size, false);
    if (batch.elapsed() >= kListBatchMs) break;
  }
  tree.viewport()->update();
  const bool rest = folderNode && list->next < list->entries.size();
  PostMessage(m_page.MainWindow(), WM_OSTREL_LIST_PROGRESS,
              static_cast<WPARAM>(rest ? static_cast<qsizetype>(list->next) : list->listed), list->reported);
  if (rest) {
    OnGuiThread([this, list] { InsertListBatch(list); });
    return;
  }
  tree.ClearGroupCaption();
  PostResult(static_cast<WPARAM>(list->listed), OSTREL_RESULT_LIST_DONE);
}

LRESULT CProjectCloudJobs::OnAddOstrelFile(PROGRAMMESSAGE& msg) {
  const OSTRELFILERECORD* file = msg.Payload<OSTRELFILERECORD>();
  const int DataID = CloudJobDataId(static_cast<LPARAM>(msg.wParam));
  if (!file || DataID < 0) return 0;
  if (const HTREEITEM folderNode = FolderNode(DataID))
    m_page.Tree().AddMeasurementItem(folderNode, file->strFileName, MEASKIND_OSTREL_REMOTE, nullptr, file->nSize, true);
  return 0;
}

// --- Download queue -------------------------------------------------------------------------------

LRESULT CProjectCloudJobs::OnOstrelQueueAdd(WPARAM wParam, LPARAM lParam) {
  const HTREEITEM node = static_cast<HTREEITEM>(lParam);
  const int DataID = CloudJobDataId(static_cast<LPARAM>(wParam));
  if (node == 0 || DataID < 0) return 0;
  CCustomTreeChildCtrl& tree = m_page.Tree();
  const PROJECTMEASLISTITEM entry = tree.GetMeasListItem(node);
  int image = -1;
  int selected = -1;
  if (entry.kind != MEASKIND_OSTREL_REMOTE || !tree.GetItemImage(node, image, selected)) return 0;
  if (image != kImageCloudListed && image != kImageCloudFailed) return 0;
  if (!m_queue.Add(FTPDOWNLOADITEM{entry.path, entry.kind, node, entry.size, DataID, DOWNLOAD_QUEUED})) return 0;
  tree.SetItemImage(node, kImageCloudQueued, kImageCloudQueued);
  PostQueueStatus();
  return 0;
}

LRESULT CProjectCloudJobs::OnOstrelQueueRemove(WPARAM, LPARAM lParam) {
  const HTREEITEM node = static_cast<HTREEITEM>(lParam);
  if (node == 0) return 0;
  CCustomTreeChildCtrl& tree = m_page.Tree();
  int image = -1;
  int selected = -1;
  if (!tree.GetItemImage(node, image, selected) || image != kImageCloudQueued) return 0;
  if (!m_queue.Remove(node)) return 0;
  tree.SetItemImage(node, kImageCloudListed, kImageCloudListed);
  PostQueueStatus();
  return 0;
}

void CProjectCloudJobs::CloudDownloadThread(WORKER& self) {
  CCloudFileFetcher fetcher;
  do {
    while (const std::optional<TAKENDOWNLOAD> taken = m_queue.TakeNextDownload()) {
      UNPACKJOB job = DownloadEntry(*taken, fetcher);
      m_queue.Downloaded(taken->item.hItem);
      {
        std::lock_guard lock(m_unpackLock);
        m_unpackJobs.push_back(std::move(job));
      }
      m_unpackWake.notify_all();
      if (!m_bRun) break;
      // An idle worker keeps no connection open.
      if (!m_queue.HasQueued()) fetcher.Close();
    }
  } while (!EndWorker(self, true));
  m_unpackWake.notify_all();
}

std::optional<CProjectCloudJobs::UNPACKJOB> CProjectCloudJobs::TakeUnpackJob() {
  std::unique_lock lock(m_unpackLock);
  m_unpackWake.wait(lock, [this] { return !m_bRun || m_nDownloadersLeft == 0 || !m_unpackJobs.empty(); });
  if (!m_bRun || m_unpackJobs.empty()) return std::nullopt;
  UNPACKJOB job = std::move(m_unpackJobs.front());
  m_unpackJobs.pop_front();
  return job;
}

void CProjectCloudJobs::CloudUnpackThread(WORKER& self) {
  do {
    while (const std::optional<UNPACKJOB> job = TakeUnpackJob()) {
      QString result;
      QString failure = job->failure;
      if (!job->localName.isEmpty()) {
        const CLOUDUNPACKRESULT unpacked = UnpackCloudFile(job->folder, job->localName);
        if (unpacked.ok)
          result = unpacked.path;
        else
          failure = UiTextOfId(unpacked.writeFailed ? kFailNotWrittenText : kFailUnpackText).arg(unpacked.error);
      }
      const bool wanted = m_queue.Finish(job->item.hItem);
      if (!m_bRun) break;
      const HTREEITEM node = job->item.hItem;
      const int DataID = job->item.nDataID;
      const QString name = job->item.strFileName;
      OnGuiThread([this, node, DataID, result, wanted, name, failure] {
        PostQueueStatus();
        CCustomTreeChildCtrl& tree = m_page.Tree();
        const HTREEITEM folderNode = result.isEmpty() ? 0 : FolderNode(DataID);
        if (folderNode && tree.AddMeasurementItem(folderNode, result, MEASKIND_OSTREL, nullptr, 0, true)) {
          tree.DeleteItem(node);
        } else if (wanted || !result.isEmpty()) {
          // A download the user cancelled shows the cloud file as listed again.
          tree.SetItemImage(node, kImageCloudFailed, kImageCloudFailed);
          m_failedDownloads << QStringLiteral("%1: %2").arg(name, failure.isEmpty() ? UiTextOfId(kFailUnpackText).arg(result) : failure);
        }
        // Once nothing is left to download, the user hears of every file that failed.
        if (!m_failedDownloads.isEmpty() && m_queue.Counts().nFiles == 0) PostResult(0, OSTREL_RESULT_DOWNLOADS_FAILED);
      });
    }
  } while (!EndWorker(self, false));
}

CProjectCloudJobs::UNPACKJOB CProjectCloudJobs::DownloadEntry(const TAKENDOWNLOAD& taken, CCloudFileFetcher& fetcher) {
  const FTPDOWNLOADITEM& item = taken.item;
  UNPACKJOB job{item, {}, {}, {}};
  const QString localName = CloudLocalName(item.strFileName);
  if (localName.isEmpty()) {
    job.failure = UiTextOfId(kFailNoLocalNameText);
    return job;
  }
  OSTRELSETTINGS settings;
  CCloudClient* client = fetcher.ClientFor(item.nDataID, taken.run, settings);
  if (!client) {
    job.failure = UiTextOfId(kFailNoSettingsText);
    return job;
  }
  job.folder = ProjectWearFolder(item.nDataID, true);
  if (job.folder.isEmpty()) {
    job.failure = UiTextOfId(kFailNotWrittenText).arg(QStringLiteral("OSTREL"));
    return job;
  }
  const QString localPath = QDir(job.folder).filePath(localName);
  if (client->DownloadRawDataFile(settings.strSerial, item.nSize, localName, localPath)) {
    job.localName = localName;
    return job;
  }
  const QString named = NamedCloudFailure(client->LastFailureKind(), client->LastFailureFigure());
  if (!client->LastFailureWasLocal() && !named.isEmpty()) {
    job.failure = named;
    return job;
  }
  job.failure = UiTextOfId(client->LastFailureWasLocal() ? kFailNotWrittenText : kFailCloudText)
                    .arg(client->GetLastError());
  return job;
}
