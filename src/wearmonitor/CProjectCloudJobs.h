#pragma once
// The project page's wear-monitor jobs: the online settings of a project, the sensor status
// refresh, the cloud file list, and the download queue with its worker, which fetches each
// queued cloud file, unpacks it (CloudFileUnpack.h) and replaces the cloud node by the file's
// node.
//
// Every job takes the DataID it was started for and builds its own cloud client from that
// project's settings file, so jobs of different projects never share a request. The workers
// never touch the tree or a window: they post to the page and the main window, and hand the
// tree's changes to the user-interface thread without waiting for them, so stopping and
// joining them can never wait on that thread. StopWorkers aborts every request in progress.
//
// Results of the status refresh and the file list reach the page as WM_OSTREL_CLOUD_RESULT
// (wParam the DataID, or the number of files with code 3; lParam the code):
//   0 no usable settings, 1 the device's file list failed, 3 the file list is in the tree,
//   5 the device has no files, 6 the ini file failed, 7 no status file, 8 status file fetched,
//   9 the downloads have ended and the files that failed are to be named.
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "projects/ProjectCloudJobs.h"
#include "wearmonitor/CloudDownloadQueue.h"
#include "wearmonitor/CloudFileFetcher.h"

class CProjectDlg;
struct MEASITEMREAD;

// The payload of WM_ADD_OSTREL_FILE: one cloud file to show below the wear-monitor folder.
struct OSTRELFILERECORD {
  QString strFileName;
  std::uint64_t nSize = 0;
};

// Result codes of WM_OSTREL_CLOUD_RESULT.
enum OSTRELCLOUDRESULT : int {
  OSTREL_RESULT_LOGIN = 0,
  OSTREL_RESULT_NO_DEVICE = 1,
  OSTREL_RESULT_NO_INTERNET = 2,
  OSTREL_RESULT_LIST_DONE = 3,
  OSTREL_RESULT_LOGIN_2 = 4,
  OSTREL_RESULT_NO_FILES = 5,
  OSTREL_RESULT_NO_INI = 6,
  OSTREL_RESULT_NO_STATUS = 7,
  OSTREL_RESULT_STATUS = 8,
  OSTREL_RESULT_DOWNLOADS_FAILED = 9,  // the downloads have ended, some failed: one box names them
  // The cloud failed on a list or the configuration file, named: the login was refused, the
  // server had an error (wParam: the HTTP status), no answer came (wParam: the seconds waited).
  OSTREL_RESULT_LOGIN_REFUSED = 10,
  OSTREL_RESULT_SERVER_ERROR = 11,
  OSTREL_RESULT_NO_ANSWER = 12,
};

// Images of the page's tree image list that cloud file nodes show.
inline constexpr int kImageCloudListed = 18;  // listed, not queued
inline constexpr int kImageCloudQueued = 20;
inline constexpr int kImageCloudFailed = 21;  // download or unpacking failed

class CProjectCloudJobs final : public IProjectCloudJobs {
public:
  // Starts the download worker.
  explicit CProjectCloudJobs(CProjectDlg& page);
  // Stops and joins every worker.
  ~CProjectCloudJobs() override;

  // Makes every new project page build its jobs with this class.
  static void Register();

  LRESULT OnMessage(PROGRAMMESSAGE& msg) override;
  void StopWorkers() override;
  // Takes a stop back: the download and unpacking workers that the stop ended start again, one
  // still at work goes on, and the queue takes entries again.
  void ResumeWorkers() override;
  bool WorkersFinished() const override;

  LRESULT OnOstrelSettings(WPARAM wParam, LPARAM lParam);
  LRESULT OnOstrelStatusRefresh(WPARAM wParam, LPARAM lParam);
  LRESULT OnOstrelCloudResult(WPARAM wParam, LPARAM lParam);
  LRESULT OnOstrelFileList(WPARAM wParam, LPARAM lParam);
  LRESULT OnAddOstrelFile(PROGRAMMESSAGE& msg);
  LRESULT OnOstrelQueueAdd(WPARAM wParam, LPARAM lParam);
  LRESULT OnOstrelQueueRemove(WPARAM wParam, LPARAM lParam);

  const CCloudDownloadQueue& Queue() const noexcept { return m_queue; }
  // Jobs started by a message (status refresh, file list, settings) that have not ended: a job
  // that has ended has posted all it posts.
  int RunningJobs() const noexcept { return m_nRunningJobs; }

private:
  // A listed cloud file list on its way into the tree.
  struct CLOUDLISTINSERT;
  void CloudStatusThread(int DataID);
  void CloudFileListThread(int DataID);
  // Inserts the next batch of the list's nodes and posts the rest as a new event; the list's
  // result once every node is in.
  void InsertListBatch(const std::shared_ptr<CLOUDLISTINSERT>& list);
  // A downloaded entry on its way to the unpacking worker.
  struct UNPACKJOB {
    FTPDOWNLOADITEM item;
    QString folder;     // the project's wear-monitor folder
    QString localName;  // the downloaded file in it; empty when the download failed
    QString failure;    // why the download failed, for the user
  };
  // One of the download workers: each takes the next queued entry, downloads it over its own
  // connection and hands it to the unpacking workers, which unpack the files while the
  // downloads go on.
  // A download or unpacking worker's thread; `ended` once it has ended on a stop (guarded by
  // m_unpackLock).
  struct WORKER {
    std::thread thread;
    bool ended = false;
  };
  void CloudDownloadThread(WORKER& self);
  void CloudUnpackThread(WORKER& self);
  // Counts worker `w` as running and starts its thread (m_unpackLock held).
  void StartWorker(WORKER& w, bool downloader);
  // Ends the calling worker after a stop; false when the jobs were resumed meanwhile (it goes on).
  bool EndWorker(WORKER& self, bool downloader);
  // Downloads one entry into the project's folder; the job carries the file, or no name.
  UNPACKJOB DownloadEntry(const TAKENDOWNLOAD& taken, CCloudFileFetcher& fetcher);
  // The next job for an unpacking worker; nothing once the downloads have ended or a stop came.
  std::optional<UNPACKJOB> TakeUnpackJob();
  // Runs `job` on a thread of its own, counted while it runs.
  void StartJob(std::function<void()> job);
  // Runs `change` on the user-interface thread later (dropped when the jobs are gone).
  void OnGuiThread(std::function<void()> change);
  void PostResult(WPARAM wParam, int code);
  // The result of a request the client failed: a named cloud failure (with its figure) when it
  // is one, else `otherwise` with wParam.
  void PostCloudFailure(WPARAM wParam, const CCloudClient& client, int otherwise);
  // The counters to the main window's status line; on the user-interface thread.
  void PostQueueStatus();
  // The wear-monitor folder node of project DataID; 0 when the tree has none.
  HTREEITEM FolderNode(int DataID) const;

  // How long one turn of the user-interface thread inserts list nodes.
  static constexpr int kListBatchMs = 20;

  CProjectDlg& m_page;
  QObject m_gui;  // lives on the user-interface thread; the context of OnGuiThread
  std::atomic<bool> m_bRun{true};
  std::atomic<int> m_nRunningJobs{0};

  struct JOB {
    std::shared_ptr<std::atomic<bool>> done;
    std::thread thread;
  };
  std::mutex m_jobsLock;
  std::vector<JOB> m_jobs;

  // Downloads at once: each its own connection, few enough for the cloud to serve them all.
  static constexpr int kParallelDownloads = 3;
  // Downloaded files unpacked at once: writing a file to the disk waits for it (each file is
  // synced before it replaces its target), so one unpacker held the downloads back.
  static constexpr int kParallelUnpacks = 2;
  CCloudDownloadQueue m_queue{kParallelDownloads, kParallelUnpacks};
  std::mutex m_unpackLock;
  std::condition_variable m_unpackWake;
  std::deque<UNPACKJOB> m_unpackJobs;
  int m_nDownloadersLeft = 0;  // guarded by m_unpackLock
  std::atomic<int> m_nDownloadWorkers{0};
  // "name: why" of every file whose download failed since the user last heard of failures;
  // on the user-interface thread only.
  QStringList m_failedDownloads;
  std::vector<WORKER> m_downloaders;  // sized once: a worker's place never moves
  std::vector<WORKER> m_unpackers;
};
