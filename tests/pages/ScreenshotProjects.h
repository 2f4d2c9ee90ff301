#pragma once
// What the programs that take pictures of the device pages share: the main window's part
// between a device page and the project page, lift projects on a database in the data root,
// and waiting for a page's connection worker.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <utility>

#include "pages/CDevicePage.h"
#include "platform/MessageMap.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectSchema.h"
#include "projects/ProjectFolders.h"

// Selections to the device page, stored files (load or acceleration) to the project page.
class CScreenshotRelay : public QObject {
public:
  QObject* m_pDevicePage = nullptr;
  QObject* m_pProjectPage = nullptr;
  LRESULT ToDevicePage(PROGRAMMESSAGE& msg) {
    PostMessage(m_pDevicePage, std::move(msg));
    return 0;
  }
  LRESULT ToProjectPage(PROGRAMMESSAGE& msg) {
    PostMessage(m_pProjectPage, std::move(msg));
    return 0;
  }

private:
  CMessageMap m_map{this,
                    {{WM_PROJECT_SELECTED, &CScreenshotRelay::ToDevicePage},
                     {WM_ADD_LOAD_FILE, &CScreenshotRelay::ToProjectPage},
                     {WM_ADD_ACCEL_FILE, &CScreenshotRelay::ToProjectPage}}};
};

// Two lift projects, 7 and 8, in the database and on disk below the data root.
inline bool MakeScreenshotProjects() {
  if (!QDir().mkpath(ProjectsFolder())) return false;
  CProjectDatabase db;
  if (!CProjectSchema::BringUpToDate(db) || !db.Open()) return false;
  QSqlQuery query(db.Connection());
  const std::pair<int, const char*> projects[] = {{7, "Lift 3, Market Street"}, {8, "Lift 4, Harbour Road"}};
  for (const auto& [DataID, name] : projects) {
    if (!query.exec(QStringLiteral("INSERT INTO Projekte (DataID, Name, DataDir, Installation_Type, Elevator_Type, "
                                   "bGeloescht, SuspIn, SuspOut) VALUES (%1, '%2', 'projdt%1', 0, 0, 0, 1, 1)")
                        .arg(DataID)
                        .arg(QLatin1String(name))) ||
        !CreateProjectFolderTree(QDir(ProjectsFolder()).filePath(ProjectDataDirName(DataID)), PROJECTFOLDERS::All))
      return false;
  }
  db.Close();
  return true;
}

// Lets the page's connection worker run to its end and the page show what it posted.
inline void WaitForScreenshotDownload(const CDevicePage& page) {
  QElapsedTimer timer;
  timer.start();
  while (page.IsConnectThreadRunning() && timer.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
