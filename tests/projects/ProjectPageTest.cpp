// The project page: its start (database, limit sets, sensors, tree loader), the fields of a
// project in the chosen units, which changes count as edits, project selection, closing while
// the tree is still loading, and the layout.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include "app/AppGlobals.h"
#include "app/SensorRegistry.h"
#include "app/UiTextsForTest.h"
#include "platform/MessageBox.h"
#include "platform/MessageMap.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectSchema.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"

namespace {
constexpr unsigned kProjectSelected = 0x807F;
constexpr int kLoaderWaitMs = 20000;  // a bound for a load on a busy machine, not a delay

// The main window as the page sees it: records the selections it announces.
class CMainWindow : public QObject {
public:
  LRESULT OnSelected(PROGRAMMESSAGE& msg) {
    if (const PROJECTRECORD* record = msg.Payload<PROJECTRECORD>()) m_records.push_back(*record);
    m_ids.push_back(msg.lParam);
    return 0;
  }
  std::vector<PROJECTRECORD> m_records;
  std::vector<LPARAM> m_ids;
  CMessageMap m_map{this, {{kProjectSelected, &CMainWindow::OnSelected}}};
};

class ProjectPage : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    FillUiTextsWithIds();
    m_savedRoot = g_strDataRoot;
    g_strDataRoot = m_root.path();
    ASSERT_TRUE(QDir(m_root.path()).mkdir("Projects"));
    QSettings().remove("Units");
    g_arrSensors.RemoveAll();
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& request) {
      m_boxes << request.strText;
      return 1;
    });
  }
  void TearDown() override {
    m_page.reset();
    SetMessageBoxHandler({});
    QSettings().remove("Units");
    g_arrSensors.RemoveAll();
    g_strDataRoot = m_savedRoot;
  }

  // The page's own database, prepared through a connection of the test.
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
  void PrepareDatabase() {
    CProjectDatabase db;
    ASSERT_TRUE(CProjectSchema::BringUpToDate(db));
  }
  void AddProject(int DataID, const QString& name, int type = 0) {
    ASSERT_TRUE(Exec(QStringLiteral("INSERT INTO Projekte (DataID, Name, DataDir, Installation_Type, Elevator_Type, "
                                    "bGeloescht) VALUES (%1, '%2', 'projdt%1', %3, 0, 0)")
                         .arg(DataID)
                         .arg(name)
                         .arg(type)));
  }
  // Builds the page and waits until its tree is loaded.
  void Open() {
    m_page = std::make_unique<CProjectDlg>();
    m_page->SetMainWindow(&m_main);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_page->IsLoading(); }, kLoaderWaitMs));
  }
  QString Text(int id) const { return m_page->Edit(id)->text(); }
  bool Checked(int id) const { return static_cast<QAbstractButton*>(m_page->Control(id))->isChecked(); }
  bool SaveEnabled() const { return m_page->Control(CProjectDlg::IDC_SAVE)->isEnabled(); }

  QTemporaryDir m_root;
  QString m_savedRoot;
  QStringList m_boxes;
  CMainWindow m_main;
  std::unique_ptr<CProjectDlg> m_page;
};

PROJECTRECORD SampleRecord() {
  PROJECTRECORD record;
  record.DataID = 7;
  record.Name = "Tower A";
  record.aFabriknummer = "SN-1";
  record.aStrasse = "Main Street 1";
  record.aPLZ = "12345";
  record.aOrt = "Town";
  record.aCountry = "Land";
  record.Bemerkung = "two\nlines";
  record.ratedSpeed = 1.6;
  record.ratedLoad = 1000.0;
  record.ropeDia_mm = 9.525;
  record.stichmass = 1200.0;
  record.escalator_angle = 30.0;
  record.escalator_length = 12.5;
  record.escalator_width = 1.0;
  record.escalator_direction = 1;
  return record;
}

TEST_F(ProjectPage, StartUpgradesTheDatabaseAddsTheLimitSetsAndReadsTheSensors) {
  PrepareDatabase();
  ASSERT_TRUE(Exec("INSERT INTO Sensors (serial, calibDate, prodDate, lastUseDate, version, type, bShow, bWarn, "
                   "weeksTillCalib, uploaded, calibPeriod) VALUES ('003600001234', '2024-03-01', '2020-01-15', "
                   "'2024-06-30 14:05:00', '1.20', 1, 1, 0, 10, 1, 365)"));
  Open();
  EXPECT_EQ(Value("SELECT version FROM version").toInt(), 17);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Limits").toInt(), 4);
  // The list was filled before the predefined sets were added.
  auto* combo = static_cast<QComboBox*>(m_page->Control(CProjectDlg::IDC_LIMIT_SETS));
  EXPECT_EQ(combo->count(), 0);
  EXPECT_EQ(g_arrSensors.GetSize(), 1);

  // The registry goes back to the table when the page goes away.
  g_arrSensors.RemoveAll();
  m_page.reset();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Sensors").toInt(), 1);
}

TEST_F(ProjectPage, TheTreeIsLoadedAndThePageEnabledAfterwards) {
  PrepareDatabase();
  AddProject(1, "Zulu");
  AddProject(2, "Alpha", 1);
  Open();
  CCustomTreeChildCtrl& tree = m_page->Tree();
  const HTREEITEM first = tree.GetRootItem();
  ASSERT_NE(first, 0u);
  EXPECT_EQ(tree.GetItemText(first), "Alpha");
  int image = -1, selected = -1;
  ASSERT_TRUE(tree.GetItemImage(first, image, selected));
  EXPECT_EQ(image, 1);
  const HTREEITEM second = tree.GetNextSiblingItem(first);
  EXPECT_EQ(tree.GetItemText(second), "Zulu");
  EXPECT_EQ(tree.GetItemData(second), 0x0F000000u | 1u);
  EXPECT_NE(tree.FindItemByData(second, 8), 0u);  // the sound folder
  EXPECT_TRUE(m_page->Control(CProjectDlg::IDC_NAME)->isEnabled());
  EXPECT_TRUE(m_page->Control(CProjectDlg::IDC_NEW_PROJECT)->isEnabled());
  EXPECT_FALSE(SaveEnabled());
  EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(ProjectPage, ADatabaseThatCannotBeReadIsReportedAndThePageEnabled) {
  // A database below a file, where no folder can be made: nothing opens, the page still comes up.
  QFile blocker(m_root.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QSettings().setValue("ProjectDatabase/DatabaseName", m_root.filePath("blocker/QuillonDB.sqlite"));
  m_page = std::make_unique<CProjectDlg>();
  m_page->SetMainWindow(&m_main);
  const bool loaded = QTest::qWaitFor([this] { return !m_page->IsLoading(); }, kLoaderWaitMs);
  QSettings().remove("ProjectDatabase");
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(m_page->Control(CProjectDlg::IDC_NAME)->isEnabled());
  EXPECT_TRUE(m_page->Control(CProjectDlg::IDC_NEW_PROJECT)->isEnabled());
  ASSERT_EQ(m_boxes.size(), 1);
  EXPECT_TRUE(m_boxes[0].contains("project list")) << m_boxes[0].toStdString();
  EXPECT_EQ(m_page->Tree().GetCount(), 0);
}

TEST_F(ProjectPage, FieldsShowTheRecordInTheChosenUnits) {
  PrepareDatabase();
  Open();
  struct CASE {
    int speed, load, diameter, rope, distance;
    const char *speedText, *loadText, *railText, *ropeText, *lengthText;
  } cases[] = {
      {0, 0, 0, 0, 0, "1.60", "1000", "1200", "9.5", "12.50"},
      {2, 1, 1, 1, 2, "96", "9.81", "47.2", "3/8", "12500"},
      {1, 2, 2, 1, 1, "5.2", "2205", "1.200", "3/8", "41.0"},
  };
  for (const CASE& c : cases) {
    QSettings settings;
    settings.setValue("Units/Speed", c.speed);
    settings.setValue("Units/Load", c.load);
    settings.setValue("Units/Diameter", c.diameter);
    settings.setValue("Units/RopeDiameter", c.rope);
    settings.setValue("Units/Distance", c.distance);
    m_page->ShowProjectRecord(SampleRecord());
    EXPECT_EQ(Text(CProjectDlg::IDC_RATED_SPEED), c.speedText);
    EXPECT_EQ(Text(CProjectDlg::IDC_RATED_LOAD), c.loadText);
    EXPECT_EQ(Text(CProjectDlg::IDC_RAIL_DISTANCE), c.railText);
    EXPECT_EQ(Text(CProjectDlg::IDC_ROPE_DIA), c.ropeText);
    EXPECT_EQ(Text(CProjectDlg::IDC_ESC_LENGTH), c.lengthText);
  }
  EXPECT_EQ(Text(CProjectDlg::IDC_NAME), "Tower A");
  EXPECT_EQ(Text(CProjectDlg::IDC_INCLINATION), "30.00");
  EXPECT_EQ(static_cast<QPlainTextEdit*>(m_page->Control(CProjectDlg::IDC_COMMENT))->toPlainText(), "two\nlines");
  EXPECT_TRUE(Checked(CProjectDlg::IDC_DIR_DOWN));
  EXPECT_TRUE(Checked(CProjectDlg::IDC_LIFT));

  // A diameter of 0 is an empty field; a direction of 3 marks no button.
  PROJECTRECORD record = SampleRecord();
  record.ropeDia_mm = 0.0;
  record.escalator_direction = 3;
  record.Installation_Type = 1;
  m_page->ShowProjectRecord(record);
  EXPECT_EQ(Text(CProjectDlg::IDC_ROPE_DIA), "");
  EXPECT_FALSE(Checked(CProjectDlg::IDC_DIR_UP) || Checked(CProjectDlg::IDC_DIR_DOWN) || Checked(CProjectDlg::IDC_DIR_BOTH));
  EXPECT_TRUE(Checked(CProjectDlg::IDC_ESCALATOR));
  EXPECT_FALSE(m_page->Control(CProjectDlg::IDC_ESC_LENGTH)->isHidden());
  EXPECT_TRUE(m_page->Control(CProjectDlg::IDC_RATED_LOAD)->isHidden());

  // Every show announces one copy of the record.
  QCoreApplication::sendPostedEvents(&m_main);
  ASSERT_EQ(m_main.m_records.size(), 4u);
  EXPECT_EQ(m_main.m_records.back(), record);
  EXPECT_EQ(m_main.m_ids.back(), 7);
  EXPECT_FALSE(SaveEnabled());
  EXPECT_FALSE(m_page->IsModified());
}

TEST_F(ProjectPage, OnlyTheUsersEditsEnableSave) {
  PrepareDatabase();
  Open();
  PROJECTRECORD record = SampleRecord();
  record.Installation_Type = 1;
  m_page->ShowProjectRecord(record);
  ASSERT_FALSE(SaveEnabled());
  // The escalator's length, width and direction are edits like any other.
  for (int id : {CProjectDlg::IDC_ESC_LENGTH, CProjectDlg::IDC_ESC_WIDTH, CProjectDlg::IDC_NAME,
                 CProjectDlg::IDC_INCLINATION}) {
    m_page->ShowProjectRecord(record);
    ASSERT_FALSE(SaveEnabled());
    m_page->Edit(id)->setText("3");
    EXPECT_TRUE(SaveEnabled()) << id;
    EXPECT_TRUE(m_page->IsModified());
  }
  m_page->ShowProjectRecord(record);
  m_page->show();
  QTest::mouseClick(static_cast<QAbstractButton*>(m_page->Control(CProjectDlg::IDC_DIR_BOTH)), Qt::LeftButton);
  EXPECT_TRUE(SaveEnabled());
  EXPECT_TRUE(Checked(CProjectDlg::IDC_DIR_BOTH));
  EXPECT_FALSE(Checked(CProjectDlg::IDC_DIR_DOWN));
}

TEST_F(ProjectPage, ClearingLeavesNoValueOfThePreviousProject) {
  PrepareDatabase();
  Open();
  m_page->ShowProjectRecord(SampleRecord());
  m_page->ClearProjectFields();
  for (int id : {CProjectDlg::IDC_NAME, CProjectDlg::IDC_SERIAL, CProjectDlg::IDC_STREET, CProjectDlg::IDC_ZIP,
                 CProjectDlg::IDC_CITY, CProjectDlg::IDC_COUNTRY, CProjectDlg::IDC_RATED_SPEED, CProjectDlg::IDC_INCLINATION,
                 CProjectDlg::IDC_RATED_LOAD, CProjectDlg::IDC_RAIL_DISTANCE, CProjectDlg::IDC_ROPE_DIA,
                 CProjectDlg::IDC_ESC_LENGTH, CProjectDlg::IDC_ESC_WIDTH})
    EXPECT_EQ(Text(id), "") << id;
  EXPECT_EQ(static_cast<QPlainTextEdit*>(m_page->Control(CProjectDlg::IDC_COMMENT))->toPlainText(), "");
  EXPECT_FALSE(Checked(CProjectDlg::IDC_DIR_DOWN));
  EXPECT_FALSE(SaveEnabled());
}

TEST_F(ProjectPage, SelectingAProjectShowsItOnceAndAFailedReadClearsTheFields) {
  PrepareDatabase();
  AddProject(3, "Three");
  Open();
  QCoreApplication::sendPostedEvents(&m_main);
  m_main.m_records.clear();
  m_page->OnTreeSelectProject(0x0F000003, 3);
  EXPECT_EQ(Text(CProjectDlg::IDC_NAME), "Three");
  EXPECT_EQ(m_page->CurrentProjectID(), 3);
  // Another node of the same project keeps the unsaved edits.
  m_page->Edit(CProjectDlg::IDC_NAME)->setText("Edited");
  m_page->OnTreeSelectProject(8, 3);
  EXPECT_EQ(Text(CProjectDlg::IDC_NAME), "Edited");
  QCoreApplication::sendPostedEvents(&m_main);
  EXPECT_EQ(m_main.m_records.size(), 1u);
  // A project that cannot be read: empty fields, but still the current project.
  m_page->OnTreeSelectProject(0x0F000063, 99);
  EXPECT_EQ(Text(CProjectDlg::IDC_NAME), "");
  EXPECT_EQ(m_page->CurrentProjectID(), 99);
}

TEST_F(ProjectPage, ClosingWhileTheTreeLoadsDoesNotHang) {
  PrepareDatabase();
  for (int id = 1; id <= 200; ++id) AddProject(id, QStringLiteral("P%1").arg(id));
  m_page = std::make_unique<CProjectDlg>();
  m_page->SetMainWindow(&m_main);
  m_page->StopWorkers();
  EXPECT_TRUE(QTest::qWaitFor([this] { return m_page->WorkersFinished(); }, kLoaderWaitMs));
  m_page.reset();  // joins; nothing waits for the user-interface thread
}

TEST_F(ProjectPage, EnlargingMakesTheTreeTallerAndTheEditsWider) {
  PrepareDatabase();
  Open();
  m_page->show();
  m_page->resize(m_page->width(), m_page->height());
  const QRect tree = m_page->Control(CProjectDlg::IDC_TREE)->geometry();
  const QRect name = m_page->Control(CProjectDlg::IDC_NAME)->geometry();
  const QRect save = m_page->Control(CProjectDlg::IDC_SAVE)->geometry();
  const QRect zip = m_page->Control(CProjectDlg::IDC_ZIP)->geometry();
  const int oldHeight = m_page->height();
  m_page->resize(m_page->width() + 100, m_page->height() + 200);
  const QRect tree2 = m_page->Control(CProjectDlg::IDC_TREE)->geometry();
  EXPECT_EQ(tree2.top(), tree.top());
  EXPECT_EQ(tree2.height(), tree.height() + 200);
  EXPECT_EQ(tree2.width(), tree.width() + 100);
  const QRect name2 = m_page->Control(CProjectDlg::IDC_NAME)->geometry();
  EXPECT_EQ(name2.width(), name.width() + 100);
  EXPECT_EQ(name2.top(), name.top() + 200);
  EXPECT_EQ(m_page->Control(CProjectDlg::IDC_SAVE)->geometry(), save.translated(100, 200));
  EXPECT_EQ(m_page->Control(CProjectDlg::IDC_ZIP)->geometry(), zip.translated(0, 200));
  // Smaller than designed: the tree gives up its height, the fields keep theirs.
  m_page->resize(m_page->width(), oldHeight - tree.height() - 50);
  EXPECT_EQ(m_page->Control(CProjectDlg::IDC_TREE)->height(), 0);
  EXPECT_EQ(m_page->Control(CProjectDlg::IDC_NAME)->height(), name.height());
}

}  // namespace
