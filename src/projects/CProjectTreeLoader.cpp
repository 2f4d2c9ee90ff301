#include "projects/CProjectTreeLoader.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/LanguageStrings.h"
#include "platform/LocalZoneOfThread.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectNodeBuilder.h"
#include "projects/CProjectTable.h"
#include "projects/DbErrorText.h"
#include "projects/ProjectFolders.h"
#include "projects/ProjectRecord.h"

namespace {
// A batch that has waited this long is queued even when it holds fewer projects, so that the
// first projects show at once.
constexpr qint64 kBatchMaxAgeMs = 100;

// "The project list could not be read from the project database:\n<file>\n\n<reason>".
constexpr int kListNotReadText = 1639;

QString DatabaseFailure(const CProjectDatabase& db, const QSqlError& error) {
  return DbFailureText(kListNotReadText, db.DatabaseName(), error);
}
}  // namespace

CProjectTreeLoader::CProjectTreeLoader(const CProjectDatabase& db, QObject* receiver)
    : m_db(db.Settings()), m_pReceiver(receiver) {}

CProjectTreeLoader::~CProjectTreeLoader() {
  Stop();
  Join();
}

void CProjectTreeLoader::Start() {
  if (m_thread.joinable()) {
    if (!m_bDone) return;
    m_thread.join();
  }
  m_run = kRunning;
  m_bDone = false;  // before the thread exists, so that nobody sees a finished load in between
  m_thread = std::thread([this] { Run(); });
}

void CProjectTreeLoader::Stop() noexcept {
  int running = kRunning;
  m_run.compare_exchange_strong(running, kStopAsked);
}

bool CProjectTreeLoader::Resume() noexcept {
  int asked = kStopAsked;
  return m_run.compare_exchange_strong(asked, kRunning) || asked != kStopped;
}

void CProjectTreeLoader::Join() {
  if (m_thread.joinable()) m_thread.join();
}

void CProjectTreeLoader::Abandon() {
  std::lock_guard lock(m_mutex);
  m_bAbandoned = true;
}

std::deque<std::unique_ptr<CProjectTreeBatch>> CProjectTreeLoader::TakeBatches() {
  std::lock_guard lock(m_mutex);
  return std::exchange(m_batches, {});
}

void CProjectTreeLoader::Queue(std::unique_ptr<CProjectTreeBatch> batch) {
  if (!batch || batch->IsEmpty()) return;
  std::lock_guard lock(m_mutex);
  m_batches.push_back(std::move(batch));
}

void CProjectTreeLoader::PostEnableControls(bool ended, const QString& failure) {
  std::lock_guard lock(m_mutex);
  if (m_bAbandoned) return;
  PostMessage(m_pReceiver, WM_PROJECT_ENABLE_CONTROLS, 0, ended ? 1 : 0,
              failure.isEmpty() ? nullptr : MakeMessagePayload(failure));
}

QString CProjectTreeLoader::Run() {
  m_bDone = false;
  // The file dates of the whole fill in the zone of its start, read once.
  const CLocalZoneOfThread zone;
  PostEnableControls(false);
  QString failure;
  bool stopped = false;
  if (!m_db.Open()) {
    failure = DatabaseFailure(m_db, m_db.Connection().lastError());
  } else {
    {
      QSqlQuery query(m_db.Connection());
      query.setForwardOnly(true);
      if (!query.exec(QStringLiteral(
              "SELECT DataID, Name, DataDir, Installation_Type, Elevator_Type FROM Projekte WHERE bGeloescht=0 "
              "ORDER BY Name"))) {
        failure = DatabaseFailure(m_db, query.lastError());
      } else {
        auto batch = std::make_unique<CProjectTreeBatch>();
        QElapsedTimer age;
        age.start();
        while (query.next()) {
          int asked = kStopAsked;
          if (m_run.compare_exchange_strong(asked, kStopped)) {
            stopped = true;
            break;
          }
          PROJECTRECORD record;
          if (!CProjectTable::ReadProjectNodeRow(query.record(), record)) {
            failure = DatabaseFailure(m_db, query.lastError());
            break;
          }
          // A DataDir that is no plain folder name gets no folders and no measurements.
          const QString projectFolder = ProjectFolderOfDataDir(record.DataDir);
          CreateProjectFolderTree(projectFolder, PROJECTFOLDERS::Standard);
          CProjectNodeBuilder::BuildProjectNode(*batch, 0, record, projectFolder);
          if (batch->ProjectCount() >= kProjectsPerBatch || age.elapsed() >= kBatchMaxAgeMs) {
            Queue(std::exchange(batch, std::make_unique<CProjectTreeBatch>()));
            age.restart();
          }
        }
        // A failure while stepping through the rows ends the load like a failed query.
        if (!stopped && failure.isEmpty() && query.lastError().isValid())
          failure = DatabaseFailure(m_db, query.lastError());
        Queue(std::move(batch));
      }
    }
    m_db.Close();
  }
  if (!stopped) PostEnableControls(true, failure);
  m_bDone = true;
  return failure;
}
