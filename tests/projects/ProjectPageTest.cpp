// The project page: its start (database, limit sets, sensors, tree loader), the fields of a
// project in the chosen units, which changes count as edits, project selection, closing while
// the tree is still loading, and the layout.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

#include "ProjectPageHarness.h"
#include "platform/CFileSaver.h"
#include "platform/FileSizeSignal.h"
#include "support/PlatformTextsOfCatalogue.h"
#include "support/WithoutFileOverride.h"

namespace {
constexpr unsigned kProjectSelected = 0x807F;

// The page starts on a database brought up to date, unless a test points it elsewhere.
class ProjectPage : public ProjectPageHarness {};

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

TEST_F(ProjectPage, StartUpgradesTheDatabaseOffersTheLimitSetsAndReadsTheSensors) {
  ASSERT_TRUE(Exec("INSERT INTO Sensors (serial, calibDate, prodDate, lastUseDate, version, type, bShow, bWarn, "
                   "weeksTillCalib, uploaded, calibPeriod) VALUES ('003600001234', '2024-03-01', '2020-01-15', "
                   "'2024-06-30 14:05:00', '1.20', 1, 1, 0, 10, 1, 365)"));
  Open();
  EXPECT_EQ(Value("SELECT version FROM version").toInt(), 17);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Limits").toInt(), 4);
  // The list offers the predefined sets on the first start already.
  auto* combo = static_cast<QComboBox*>(m_page->Control(CProjectDlg::IDC_LIMIT_SETS));
  EXPECT_EQ(combo->count(), 4);
  EXPECT_EQ(g_arrSensors.GetSize(), 1);

  // The registry goes back to the table when the page goes away.
  g_arrSensors.RemoveAll();
  m_page.reset();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Sensors").toInt(), 1);
}

TEST_F(ProjectPage, TheTreeIsLoadedAndThePageEnabledAfterwards) {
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
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ProjectPage, ADatabaseThatCannotBeReadIsReportedAndThePageEnabled) {
  // A database below a file, where no folder can be made: nothing opens, the page still comes up
  // and names the database once.
  ASSERT_TRUE(LoadEnglishUiTexts());
  const QString file = m_root.filePath("blocker/QuillonDB.sqlite");
  QFile blocker(m_root.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QSettings().setValue("ProjectDatabase/DatabaseName", file);
  m_page = std::make_unique<CProjectDlg>();
  m_page->SetMainWindow(&m_main);
  const bool loaded = QTest::qWaitFor([this] { return !m_page->IsLoading(); }, kLoaderWaitMs);
  QSettings().remove("ProjectDatabase");
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(m_page->Control(CProjectDlg::IDC_NAME)->isEnabled());
  EXPECT_TRUE(m_page->Control(CProjectDlg::IDC_NEW_PROJECT)->isEnabled());
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].strText.startsWith("The project database could not be set up:\n" + file + "\n\n"))
      << m_boxes[0].strText.toStdString();
  EXPECT_EQ(m_page->Tree().GetCount(), 0);
}

// A database that cannot be brought up to date is named once when the page starts, with its
// file and the reason of the step that failed, in the UI language; not by the column that the
// project list then lacks. The file keeps what it held.
class ProjectPageOnOldDatabase : public ProjectPage {
protected:
  void SetUp() override {
    ProjectPage::SetUp();
    m_file = m_root.filePath("QuillonDB.sqlite");
    ASSERT_TRUE(QFile::remove(m_file));
    ASSERT_TRUE(Exec("CREATE TABLE Projekte (DataID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Name VARCHAR(255), "
                     "DataDir VARCHAR(255), aFabriknummer VARCHAR(255), aStrasse VARCHAR(255), aPLZ VARCHAR(255), "
                     "aOrt VARCHAR(255), aCountry VARCHAR(255), Bemerkung LONGTEXT, bGeloescht INT)"));
    ASSERT_TRUE(Exec("CREATE TABLE version (version INT)"));
    ASSERT_TRUE(Exec("INSERT INTO version (version) VALUES (1)"));
    ASSERT_TRUE(Exec("INSERT INTO Projekte (Name, DataDir, bGeloescht) VALUES ('Tower', 'projdt1', 0)"));
  }
  void TearDown() override {
    QLocale::setDefault(QLocale::c());
    ProjectPage::TearDown();
  }

  // The one box of the page's start, when it names the file and one of the reasons (as in the
  // UI language's catalogue) and no column; empty otherwise.
  QString SetUpBox(const char* language, const QStringList& reasons) const {
    if (m_boxes.size() != 1) return {};
    const QString text = m_boxes[0].strText;
    const QString heading = QString(language) == "de" ? QString::fromUtf8("Die Projektdatenbank konnte nicht eingerichtet werden:")
                                                      : QStringLiteral("The project database could not be set up:");
    const QString failed = QString(language) == "de" ? QString::fromUtf8("die Projektdatenbank hat einen Fehler gemeldet: ")
                                                     : QStringLiteral("the project database failed: ");
    const QString caption = QString(language) == "de" ? QStringLiteral("Fehler") : QStringLiteral("Error");
    for (const QString& reason : reasons) {
      if (text.startsWith(heading + '\n' + m_file + "\n\n" + failed + reason + "\n\n") &&
          !text.contains("Installation_Type") && m_boxes[0].strCaption == caption)
        return text;
    }
    return {};
  }

  // In a death test's child: starts the page under a limit on the size of a file of 16 KiB,
  // with the limit's signal ignored as the program does at its start, and ends with 0 when the
  // one box names the file and the reason of a full disk or of a write error and the project
  // stayed; with 1 otherwise. The box is printed.
  [[noreturn]] void OpenUnderFileSizeLimit(const char* language) {
    IgnoreFileSizeSignal();
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    const rlimit limit{16 * 1024, before.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Open();
    m_page.reset();
    ::setrlimit(RLIMIT_FSIZE, &before);
    const QString box = SetUpBox(language, {SaveFailureReason(ENOSPC), SaveFailureReason(EIO)});
    std::fprintf(stderr, "box: %s\n", qPrintable(m_boxes.empty() ? QStringLiteral("none") : m_boxes[0].strText));
    const bool kept = Value("SELECT Name FROM Projekte").toString() == "Tower";
    std::fflush(stderr);
    std::_Exit(!box.isEmpty() && kept ? 0 : 1);
  }

  QString m_file;
};

// A write-protected database file, or a folder that takes no new file beside it (SQLite makes
// its journal there), is named with its reason; the file keeps what it held.
TEST_F(ProjectPageOnOldDatabase, AWriteProtectedFileOrFolderIsNamedWithItsReason) {
  const CPlatformTextsOfCatalogue platformTexts;
  QFile before(m_file);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray bytes = before.readAll();
  constexpr int kFolderWriteProtectedText = 1770;
  const struct {
    const char* what;
    QString path;  // made read-only
  } cases[] = {{"file", m_file}, {"folder", m_root.path()}};
  for (const auto& c : cases) {
    const QFile::Permissions permissions = QFile::permissions(c.path);
    ASSERT_TRUE(QFile::setPermissions(c.path, permissions & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther)));
    for (const char* language : {"en", "de"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + language);
      ASSERT_TRUE(LoadUiTextsOfLanguage(language));
      m_boxes.clear();
      {
        const CWithoutFileOverride user;
        if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
        Open();
        m_page.reset();
      }
      const QString reason = c.path == m_file ? WriteProtectedReason() : UiTextOfId(kFolderWriteProtectedText).arg(c.path);
      const QString box = SetUpBox(language, {reason});
      EXPECT_FALSE(box.isEmpty()) << (m_boxes.empty() ? std::string("no box") : m_boxes[0].strText.toStdString());
      QFile after(m_file);
      ASSERT_TRUE(after.open(QIODevice::ReadOnly));
      EXPECT_EQ(after.readAll(), bytes);
    }
    ASSERT_TRUE(QFile::setPermissions(c.path, permissions));
  }
}

// The database of a start under a limit on the size of a file (ulimit -f 16) outgrows it while
// it is brought up to date: SQLite reports a full disk or a write error, and the box says so.
// Each start runs in a child of its own, since the limit holds for the whole process.
TEST_F(ProjectPageOnOldDatabase, ADatabaseOutgrowingTheFileSizeLimitIsNamedWithItsReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const CPlatformTextsOfCatalogue platformTexts;
  for (const char* language : {"en", "de"}) {
    ASSERT_TRUE(LoadUiTextsOfLanguage(language));
    EXPECT_EXIT(OpenUnderFileSizeLimit(language), ::testing::ExitedWithCode(0), "box: ") << language;
  }
}

// New project on a database that takes no row (write-protected after the page came up): the
// box names the file and the reason in the UI language, a write-protected file or the folder
// that takes no new file beside it (SQLite makes its journal there); no project is made.
TEST_F(ProjectPage, ANewProjectTheDatabaseRefusesNamesTheFileAndTheReason) {
  const CPlatformTextsOfCatalogue platformTexts;
  const QString file = m_root.filePath("QuillonDB.sqlite");
  const QString folder = m_root.path();
  const struct {
    const char* what;
    QString path;  // made read-only
    const char* language;
    QString text;
  } cases[] = {
      {"file", file, "en",
       "The new project could not be added to the project database:\n" + file +
           "\n\nthe project database failed: the file is write-protected"},
      {"file", file, "de",
       QString::fromUtf8("Das neue Projekt konnte nicht in die Projektdatenbank aufgenommen werden:\n") + file +
           QString::fromUtf8("\n\ndie Projektdatenbank hat einen Fehler gemeldet: die Datei ist schreibgeschützt")},
      {"folder", folder, "en",
       "The new project could not be added to the project database:\n" + file +
           "\n\nthe project database failed: the folder " + folder + " is write-protected"},
      {"folder", folder, "de",
       QString::fromUtf8("Das neue Projekt konnte nicht in die Projektdatenbank aufgenommen werden:\n") + file +
           QString::fromUtf8("\n\ndie Projektdatenbank hat einen Fehler gemeldet: der Ordner ") + folder +
           QString::fromUtf8(" ist schreibgeschützt")},
  };
  Open();
  ASSERT_TRUE(m_boxes.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + c.language);
    ASSERT_TRUE(LoadUiTextsOfLanguage(c.language));
    const QFile::Permissions before = QFile::permissions(c.path);
    ASSERT_TRUE(QFile::setPermissions(c.path, before & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther)));
    m_boxes.clear();
    {
      const CWithoutFileOverride user;
      if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
      static_cast<QAbstractButton*>(m_page->Control(CProjectDlg::IDC_NEW_PROJECT))->click();
    }
    ASSERT_TRUE(QFile::setPermissions(c.path, before));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].strText, c.text);
    EXPECT_EQ(m_boxes[0].nType, MB_OK | MB_ICONERROR);
  }
  EXPECT_EQ(Tree().GetCount(), 0);
  EXPECT_TRUE(QDir(m_root.filePath("Projects")).isEmpty());
}

TEST_F(ProjectPage, FieldsShowTheRecordInTheChosenUnits) {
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
  const auto selected = m_main.Of(kProjectSelected);
  ASSERT_EQ(selected.size(), 4u);
  ASSERT_TRUE(selected.back().record.has_value());
  EXPECT_EQ(*selected.back().record, record);
  EXPECT_EQ(selected.back().lParam, 7);
  EXPECT_FALSE(SaveEnabled());
  EXPECT_FALSE(m_page->IsModified());
}

TEST_F(ProjectPage, OnlyTheUsersEditsEnableSave) {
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
  AddProject(3, "Three");
  Open();
  QCoreApplication::sendPostedEvents(&m_main);
  m_main.m_received.clear();
  m_page->OnTreeSelectProject(0x0F000003, 3);
  EXPECT_EQ(Text(CProjectDlg::IDC_NAME), "Three");
  EXPECT_EQ(m_page->CurrentProjectID(), 3);
  // Another node of the same project keeps the unsaved edits.
  m_page->Edit(CProjectDlg::IDC_NAME)->setText("Edited");
  m_page->OnTreeSelectProject(8, 3);
  EXPECT_EQ(Text(CProjectDlg::IDC_NAME), "Edited");
  QCoreApplication::sendPostedEvents(&m_main);
  EXPECT_EQ(m_main.Of(kProjectSelected).size(), 1u);
  // A project that cannot be read: empty fields, but still the current project.
  m_page->OnTreeSelectProject(0x0F000063, 99);
  EXPECT_EQ(Text(CProjectDlg::IDC_NAME), "");
  EXPECT_EQ(m_page->CurrentProjectID(), 99);
}

TEST_F(ProjectPage, ClosingWhileTheTreeLoadsDoesNotHang) {
  for (int id = 1; id <= 200; ++id) AddProject(id, QStringLiteral("P%1").arg(id));
  m_page = std::make_unique<CProjectDlg>();
  m_page->SetMainWindow(&m_main);
  m_page->StopWorkers();
  EXPECT_TRUE(QTest::qWaitFor([this] { return m_page->WorkersFinished(); }, kLoaderWaitMs));
  m_page.reset();  // joins; nothing waits for the user-interface thread
}

TEST_F(ProjectPage, TheLimitSetLabelShowsItsWholeTextBeforeItsList) {
  SetUiText(327, QStringLiteral("ISO 8100-34 Grenzwerte festlegen"));
  Open();
  m_page->show();
  m_page->resize(m_page->width(), m_page->height());
  auto* label = qobject_cast<QLabel*>(m_page->Control(1027));
  ASSERT_NE(label, nullptr);
  const QRect combo = m_page->Control(1140)->geometry();
  EXPECT_GE(label->width(), label->sizeHint().width());
  EXPECT_GT(combo.left(), label->geometry().right());
  EXPECT_EQ(combo.right(), m_page->Control(CProjectDlg::IDC_NAME)->geometry().right());
}

TEST_F(ProjectPage, EnlargingMakesTheTreeTallerAndTheEditsWider) {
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
