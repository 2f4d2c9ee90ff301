#pragma once
// The project page on a real SQLite database in a temporary data root, with a recording main
// window, message boxes and file dialogs answered by the test.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/AppGlobals.h"
#include "core/DeviceCharTable.h"
#include "core/SensorRegistry.h"
#include "core/UiTextsForTest.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/MessageMap.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectSchema.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/MeasurementRef.h"
#include "support/WaitUntil.h"

// What the page posts to the main window: project selections and view requests.
class CMainWindowRecorder : public QObject {
public:
  struct RECEIVED {
    unsigned message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::optional<MEASUREMENTREF> ref;
    std::optional<PROJECTRECORD> record;
    std::optional<QString> text;
  };
  LRESULT OnMessage(PROGRAMMESSAGE& msg) {
    RECEIVED r{msg.message, msg.wParam, msg.lParam, {}, {}, {}};
    if (const MEASUREMENTREF* ref = msg.Payload<MEASUREMENTREF>()) r.ref = *ref;
    if (const PROJECTRECORD* record = msg.Payload<PROJECTRECORD>()) r.record = *record;
    if (const QString* text = msg.Payload<QString>()) r.text = *text;
    m_received.push_back(std::move(r));
    return 0;
  }
  // The messages of one value, in order.
  std::vector<RECEIVED> Of(unsigned message) const {
    std::vector<RECEIVED> out;
    for (const RECEIVED& r : m_received) {
      if (r.message == message) out.push_back(r);
    }
    return out;
  }
  std::vector<RECEIVED> m_received;
  // WM_PROJECT_SELECTED, WM_OPEN_BATCH, WM_OPEN_NADR_HYD_VIEW, WM_OPEN_OSTREL_REPORT,
  // WM_OPEN_ONLINE_MEAS, WM_OPEN_ESCALATOR_CAMPAIGN, WM_OPEN_CHART_VIEW, WM_OPEN_RIDE_VIEW,
  // WM_OPEN_FORCE
  CMessageMap m_map{this,
                    {{0x807F, &CMainWindowRecorder::OnMessage},
                     {0x8012, &CMainWindowRecorder::OnMessage},
                     {0x8024, &CMainWindowRecorder::OnMessage},
                     {0x802F, &CMainWindowRecorder::OnMessage},
                     {0x806B, &CMainWindowRecorder::OnMessage},
                     {0x8071, &CMainWindowRecorder::OnMessage},
                     {0x8075, &CMainWindowRecorder::OnMessage},
                     {0x808A, &CMainWindowRecorder::OnMessage},
                     {0x8079, &CMainWindowRecorder::OnMessage}}};
};

class ProjectPageHarness : public ::testing::Test {
protected:
  static constexpr int kLoaderWaitMs = testsupport::kHangTimeoutMs;  // a bound for a hang, not a delay

  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    QLocale::setDefault(QLocale::c());  // the fields show numbers in the user's locale
    FillUiTextsWithIds();
    FillDeviceCharTable();
    m_savedRoot = g_strDataRoot;
    g_strDataRoot = m_root.path();
    ASSERT_TRUE(QDir(m_root.path()).mkdir("Projects"));
    QSettings().remove("Units");
    g_arrSensors.RemoveAll();
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& request) {
      m_boxes.push_back(request);
      if (m_answers.empty()) return 1;
      const int answer = m_answers.front();
      m_answers.pop_front();
      return answer;
    });
    SetFileDialogHandler([this](const FILEDIALOGREQUEST& request) {
      m_dialogs.push_back(request);
      if (m_onDialog) m_onDialog();
      return m_dialogAnswer;
    });
    CProjectDatabase db;
    ASSERT_TRUE(CProjectSchema::BringUpToDate(db));
  }
  void TearDown() override {
    m_page.reset();
    SetMessageBoxHandler({});
    SetFileDialogHandler({});
    QSettings().remove("Units");
    g_arrSensors.RemoveAll();
    g_strDataRoot = m_savedRoot;
    QLocale::setDefault(QLocale::system());
  }

  // One statement on a connection of the test.
  bool Exec(const QString& sql) {
    CProjectDatabase db;
    if (!db.Open()) return false;
    QSqlQuery query(db.Connection());
    const bool ok = query.exec(sql);
    db.Close();
    return ok;
  }
  QVariant Value(const QString& sql) {
    CProjectDatabase db;
    if (!db.Open()) return {};
    QSqlQuery query(db.Connection());
    QVariant value;
    if (query.exec(sql) && query.next()) value = query.value(0);
    db.Close();
    return value;
  }
  void AddProject(int DataID, const QString& name, int type = 0) {
    ASSERT_TRUE(Exec(QStringLiteral("INSERT INTO Projekte (DataID, Name, DataDir, Installation_Type, Elevator_Type, "
                                    "bGeloescht, SuspIn, SuspOut) VALUES (%1, '%2', 'projdt%1', %3, 0, 0, 1, 1)")
                         .arg(DataID)
                         .arg(name)
                         .arg(type)));
  }
  QString ProjectFolder(int DataID) const { return m_root.filePath(QStringLiteral("Projects/projdt%1").arg(DataID)); }

  // Builds the page and waits until its tree is loaded.
  void Open() {
    m_page = std::make_unique<CProjectDlg>();
    m_page->SetMainWindow(&m_main);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_page->IsLoading(); }, kLoaderWaitMs));
  }
  CCustomTreeChildCtrl& Tree() const { return m_page->Tree(); }
  QString Text(int id) const { return m_page->Edit(id)->text(); }
  bool Checked(int id) const { return static_cast<QAbstractButton*>(m_page->Control(id))->isChecked(); }
  bool SaveEnabled() const { return m_page->Control(CProjectDlg::IDC_SAVE)->isEnabled(); }
  // The texts of the children of node.
  QStringList ChildTexts(HTREEITEM node) const {
    QStringList texts;
    for (HTREEITEM child = Tree().GetChildItem(node); child != 0; child = Tree().GetNextSiblingItem(child))
      texts << Tree().GetItemText(child).section('\t', 0, 0);
    return texts;
  }
  // Lets posted messages arrive, and what their handlers post in turn.
  static void Deliver() {
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
  }

  QTemporaryDir m_root;
  QString m_savedRoot;
  std::vector<MESSAGEBOXREQUEST> m_boxes;
  std::deque<int> m_answers;
  std::vector<FILEDIALOGREQUEST> m_dialogs;
  QString m_dialogAnswer;
  std::function<void()> m_onDialog;  // runs when a file dialog is answered
  CMainWindowRecorder m_main;
  std::unique_ptr<CProjectDlg> m_page;
};
