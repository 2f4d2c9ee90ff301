#pragma once
// The real project page on a database in a temporary data root, as the device pages' tests
// drop measurements on it: projects to create, the main window between a device page and the
// project page, and what the drag system does over the tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

#include "core/AppGlobals.h"
#include "platform/MessageMap.h"
#include "platform/Messaging.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectSchema.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/ProjectFolders.h"
#include "support/WaitUntil.h"

// The main window between the two pages: project selections go to the device page, the
// stored-file messages (load or acceleration files) and the inspection page's project data
// files to the project page; the files are counted on the way.
class CDropsMainWindow : public QObject {
public:
  static constexpr unsigned kProjectSelected = 0x807F;
  static constexpr unsigned kAddLoadFile = 0x8038;
  static constexpr unsigned kAddAccelFile = 0x8034;
  static constexpr unsigned kDovProjectData = 0x8049;

  QObject* m_pDevicePage = nullptr;
  QObject* m_pProjectPage = nullptr;
  // Message, DataID and path of each stored file.
  struct STORED {
    unsigned message;
    WPARAM DataID;
    QString path;
  };
  std::vector<STORED> m_stored;

  LRESULT OnProjectSelected(PROGRAMMESSAGE& msg) {
    PostMessage(m_pDevicePage, std::move(msg));
    return 0;
  }
  LRESULT OnAddFile(PROGRAMMESSAGE& msg) {
    if (const QString* path = msg.Payload<QString>()) m_stored.push_back({msg.message, msg.wParam, *path});
    PostMessage(m_pProjectPage, std::move(msg));
    return 0;
  }

  // The project data file of a stored inspection test set: lParam the DataID.
  LRESULT OnDovProjectData(PROGRAMMESSAGE& msg) {
    if (const QString* path = msg.Payload<QString>())
      m_stored.push_back({msg.message, static_cast<WPARAM>(msg.lParam), *path});
    PostMessage(m_pProjectPage, std::move(msg));
    return 0;
  }

private:
  CMessageMap m_map{this,
                    {{kProjectSelected, &CDropsMainWindow::OnProjectSelected},
                     {kAddLoadFile, &CDropsMainWindow::OnAddFile},
                     {kAddAccelFile, &CDropsMainWindow::OnAddFile},
                     {kDovProjectData, &CDropsMainWindow::OnDovProjectData}}};
};

class CProjectPageForDrops {
public:
  struct PROJECT {
    int DataID;
    const char* name;
    int installationType;  // 0 lift, 1 escalator
  };

  // Makes the data root below `root`, the projects' rows and folders, and opens the project
  // page beside `devicePage`, whose project selections and stored files pass m_main.
  void SetUp(const QString& root, const std::vector<PROJECT>& projects, QObject* devicePage) {
    m_savedRoot = g_strDataRoot;
    g_strDataRoot = root;
    ASSERT_TRUE(QDir().mkpath(g_strDataRoot + "/Projects"));
    {
      CProjectDatabase db;
      ASSERT_TRUE(CProjectSchema::BringUpToDate(db));
      ASSERT_TRUE(db.Open());
      QSqlQuery query(db.Connection());
      for (const PROJECT& p : projects) {
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO Projekte (DataID, Name, DataDir, Installation_Type, "
                                              "Elevator_Type, bGeloescht, SuspIn, SuspOut) VALUES (%1, '%2', "
                                              "'projdt%1', %3, 0, 0, 1, 1)")
                                   .arg(p.DataID)
                                   .arg(QLatin1String(p.name))
                                   .arg(p.installationType)));
        ASSERT_TRUE(QDir().mkpath(ProjectFile(p.DataID, "")));
      }
      db.Close();
    }
    m_main.m_pDevicePage = devicePage;
  }
  // Opens the project page once the projects' folders hold what the test needs.
  void OpenPage() {
    m_page = std::make_unique<CProjectDlg>();
    m_page->SetMainWindow(&m_main);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_page->IsLoading(); }, testsupport::kHangTimeoutMs));
    m_page->resize(420, 500);
    m_page->show();
    m_main.m_pProjectPage = m_page.get();
  }
  void TearDown() {
    m_page.reset();
    g_strDataRoot = m_savedRoot;
  }

  QString ProjectFile(int DataID, const QString& relative) const {
    return QDir(g_strDataRoot).filePath(QStringLiteral("Projects/projdt%1/%2").arg(DataID).arg(relative));
  }
  CCustomTreeChildCtrl& Tree() const { return m_page->Tree(); }
  // The kind folder node of a project.
  HTREEITEM Folder(int DataID, std::uint32_t kind) const {
    return Tree().FindItemInProject(Tree().FindProjectItem(DataID), kind);
  }
  // The paths' file names of the measurement nodes below a node.
  QStringList NodePaths(HTREEITEM folder) const {
    QStringList paths;
    for (HTREEITEM child = Tree().GetChildItem(folder); child != 0; child = Tree().GetNextSiblingItem(child))
      paths << QFileInfo(Tree().GetMeasListItem(child).path).fileName();
    return paths;
  }
  QStringList Files(int DataID, const QString& folder) const {
    return QDir(ProjectFile(DataID, folder)).entryList(QDir::Files, QDir::Name);
  }
  // What the drag system does over the tree: enter, move and drop on the node's label.
  void DropOnTree(const QMimeData& data, HTREEITEM node) {
    for (HTREEITEM up = Tree().GetParentItem(node); up; up = Tree().GetParentItem(up)) Tree().Expand(up, true);
    Tree().EnsureVisible(node);
    QWidget* viewport = Tree().viewport();
    const QPoint point = Tree().GetLabelRect(node).center();
    QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(point), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &drop);
  }
  // The user clicks on the project's node in the tree: the project page selects it.
  void SelectProject(int DataID) {
    const HTREEITEM project = Tree().FindProjectItem(DataID);
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Tree().GetLabelRect(project).center());
    Deliver();
  }
  static void Deliver() {
    for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents();
  }
  // The user presses on the row's rectangle of `list` and moves by the drag distance: the
  // list starts its drag.
  static void PressAndDrag(QAbstractItemView& list, const QRect& row) {
    QWidget* viewport = list.viewport();
    const QPoint start = row.center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    const QPoint away = start + QPoint(QApplication::startDragDistance() + 2, 0);
    QMouseEvent move(QEvent::MouseMove, away, viewport->mapToGlobal(away), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, away);
    Deliver();
  }
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("none");
  }

  CDropsMainWindow m_main;
  std::unique_ptr<CProjectDlg> m_page;

private:
  QString m_savedRoot;
};
