#pragma once
// The tree loader: at start-up it reads the undeleted projects of table Projekte by name,
// makes sure of each project's folder and its 16 standard folders, and builds each project's
// node with its kind folders and measurements (CProjectNodeBuilder), reading the
// measurements' files, all on its own thread. It never touches the tree: finished projects
// wait in a queue as batches (CProjectTreeBatch) that the tree's owner takes on its thread
// (TakeBatches) and inserts at its own pace.
//
// Messages to the receiver (posted): WM_PROJECT_ENABLE_CONTROLS with lParam 0 when the load
// starts and lParam 1 when it ends, also after a database failure, which then comes as a
// QString payload (the message for the user); a stopped load posts no end message.
#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "projects/CProjectTreeBatch.h"

class CProjectDatabase;

class CProjectTreeLoader {
public:
  // Projects collected into one batch before it is queued.
  static constexpr int kProjectsPerBatch = 8;

  // The loader reads the database `db` names through a database object of its own (made with
  // db's settings), so that a load its owner abandons never touches the owner's object; it
  // closes its connection at the end.
  CProjectTreeLoader(const CProjectDatabase& db, QObject* receiver);
  ~CProjectTreeLoader();  // stops and joins
  CProjectTreeLoader(const CProjectTreeLoader&) = delete;
  CProjectTreeLoader& operator=(const CProjectTreeLoader&) = delete;

  // Starts the load on a new thread; nothing while one runs.
  void Start();
  // Asks the load to end before its next project row.
  void Stop() noexcept;
  // Takes back a Stop the load has not acted on: true when the load goes on (or ended on its
  // own), false when it ended because of the stop and has to be started anew.
  bool Resume() noexcept;
  // Waits until the thread has ended.
  void Join();
  // The owner goes without waiting for the load (the program ends): from now on the load
  // posts nothing to the receiver, and it never touches the owner's database object. The
  // loader is then never destroyed.
  void Abandon();
  // True when no load runs (also before the first start).
  bool IsFinished() const noexcept { return m_bDone.load(); }

  // The batches finished so far, in order.
  std::deque<std::unique_ptr<CProjectTreeBatch>> TakeBatches();

  // The load itself, on the calling thread (the thread procedure). Returns the message for
  // the user after a database failure, else an empty text.
  QString Run();

private:
  void Queue(std::unique_ptr<CProjectTreeBatch> batch);
  // Posts WM_PROJECT_ENABLE_CONTROLS for the load's start or end (with the failure, if any)
  // unless the owner has abandoned the load.
  void PostEnableControls(bool ended, const QString& failure = {});

  CProjectDatabase m_db;
  QObject* m_pReceiver;  // outlives the thread
  // Running, asked to stop, or stopped by the ask (one value, so that a Resume and the load's
  // look at it cannot cross).
  enum RUNSTATE : int { kRunning, kStopAsked, kStopped };
  std::atomic<int> m_run{kRunning};
  std::atomic<bool> m_bDone{true};
  std::mutex m_mutex;  // also orders Abandon with the load's posts to the receiver
  bool m_bAbandoned = false;  // guarded by m_mutex
  std::deque<std::unique_ptr<CProjectTreeBatch>> m_batches;
  std::thread m_thread;
};
