// The project page's archive commands: export through the save dialog and to a path a sender
// names, import through the open dialog with the new project's node selected, and the errors
// the user sees when either fails.
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include "platform/Messaging.h"
#include "projects/CProjectArchive.h"
#include "ProjectPageHarness.h"

namespace {
constexpr unsigned kExportProject = 0x8060;
constexpr unsigned kExportProjectToFile = 0x8090;
constexpr unsigned kImportNewProject = 0x805A;
constexpr unsigned kIconError = 0x10;
constexpr unsigned kIconWarning = 0x30;
constexpr unsigned kIconInformation = 0x40;

class ProjectPageArchive : public ProjectPageHarness {
protected:
  void SetUp() override {
    ProjectPageHarness::SetUp();
    ASSERT_TRUE(m_out.isValid());
    SetUiText(1387, QStringLiteral("The imported project is named \"%1\", as another project already is."));
  }
  // Project 1 with a recording and an empty folder.
  void AddTower() {
    AddProject(1, "Tower A");
    ASSERT_TRUE(Exec("UPDATE Projekte SET aOrt = 'Town', ratedSpeed = 1.6 WHERE DataID = 1"));
    ASSERT_TRUE(QDir().mkpath(ProjectFolder(1) + "/ACC/VR3"));
    QFile file(ProjectFolder(1) + "/ACC/VR3/00000003.TML");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, '\x5A'));
  }
  QList<HTREEITEM> ProjectNodes(const QString& name) const {
    QList<HTREEITEM> nodes;
    for (HTREEITEM n = Tree().GetRootItem(); n != 0; n = Tree().GetNextSiblingItem(n)) {
      if (Tree().GetItemText(n) == name) nodes << n;
    }
    return nodes;
  }
  // Project 1 with enough data that an import is still running when the page looks.
  void AddBigTower() {
    AddTower();
    for (int i = 0; i < 8; ++i) {
      QFile file(ProjectFolder(1) + QStringLiteral("/ACC/VR3/%1.TML").arg(i, 8, 10, QLatin1Char('0')));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      QByteArray noise(4 << 20, '\0');
      QRandomGenerator(i).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
      file.write(noise);
    }
  }
  int UndeletedProjects() { return Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(); }
  void ClickImport() { static_cast<QPushButton*>(m_page->Control(CProjectDlg::IDC_IMPORT))->click(); }

  QTemporaryDir m_out;
};

TEST_F(ProjectPageArchive, ExportedProjectComesBackAsANewSelectedProject) {
  AddTower();
  Open();
  m_dialogAnswer = m_out.filePath("tower.cpf");
  SendMessage(m_page.get(), kExportProject, static_cast<WPARAM>(Tree().FindProjectItem(1)), 1);
  ASSERT_EQ(m_dialogs.size(), 1u);
  EXPECT_TRUE(m_dialogs[0].bSave);
  EXPECT_EQ(m_dialogs[0].pOwner, m_page.get());
  EXPECT_EQ(m_dialogs[0].strFilter, "#1300");
  EXPECT_EQ(m_dialogs[0].strDefaultSuffix, "cpf");
  EXPECT_EQ(m_dialogs[0].strFileName, "Tower A.cpf");
  ASSERT_TRUE(QFile::exists(m_dialogAnswer));

  ClickImport();
  ASSERT_EQ(m_dialogs.size(), 2u);
  EXPECT_FALSE(m_dialogs[1].bSave);
  EXPECT_EQ(m_dialogs[1].strFilter, "#1300");
  // The user is told that the new project has the name of one already there.
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].nType & 0xF0, kIconInformation);
  EXPECT_TRUE(m_boxes[0].strText.contains("Tower A")) << m_boxes[0].strText.toStdString();

  const QList<HTREEITEM> towers = ProjectNodes("Tower A");
  ASSERT_EQ(towers.size(), 2);
  const HTREEITEM imported = towers.back();
  const int DataID = Tree().GetProjectIdOfItem(imported);
  EXPECT_NE(DataID, 1);
  EXPECT_EQ(Tree().GetSelectedItem(), imported);
  EXPECT_EQ(m_page->CurrentProjectID(), DataID);
  EXPECT_EQ(Text(CProjectDlg::IDC_NAME), "Tower A");
  EXPECT_EQ(Text(CProjectDlg::IDC_CITY), "Town");
  // Its recording is in its own folder and in its node.
  const QString copy = ProjectFolder(DataID) + "/ACC/VR3/00000003.TML";
  EXPECT_EQ(QFileInfo(copy).size(), 4096);
  EXPECT_TRUE(m_page->WorkersFinished());
  EXPECT_TRUE(m_page->isEnabled());
}

// An imported project keeps its name; the user hears of a project of the same name only when
// one is there (not when it was deleted), and both projects stay.
TEST_F(ProjectPageArchive, AnImportNamedAsAnExistingProjectIsToldAndBothAreKept) {
  AddTower();
  Open();
  m_dialogAnswer = m_out.filePath("tower.cpf");
  SendMessage(m_page.get(), kExportProject, 0, 1);
  ASSERT_TRUE(m_boxes.empty());

  ASSERT_TRUE(Exec("UPDATE Projekte SET Name = 'Tower B' WHERE DataID = 1"));
  ClickImport();
  EXPECT_TRUE(m_boxes.empty()) << m_boxes[0].strText.toStdString();

  ClickImport();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].nType & 0xF0, kIconInformation);
  EXPECT_EQ(m_boxes[0].strText, "The imported project is named \"Tower A\", as another project already is.");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE Name = 'Tower A' AND bGeloescht = 0").toInt(), 2);
  EXPECT_EQ(UndeletedProjects(), 3);
}

// Names compare as the user sees them: blanks at either end or doubled between words make no
// other name; a difference in case is one the user sees.
TEST_F(ProjectPageArchive, AnImportNamedAsAnExistingProjectIsToldWhateverItsBlanks) {
  AddTower();
  Open();
  m_dialogAnswer = m_out.filePath("tower.cpf");
  SendMessage(m_page.get(), kExportProject, 0, 1);
  ASSERT_TRUE(m_boxes.empty());
  struct Case {
    const char* existing;
    bool told;
  } const cases[] = {
      {"Tower A ", true}, {" Tower A", true}, {"Tower  A", true}, {"Tower\tA", true}, {"tower a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existing);
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE Projekte SET Name = '%1' WHERE DataID = 1").arg(c.existing)));
    ASSERT_TRUE(Exec("UPDATE Projekte SET bGeloescht = 1 WHERE DataID <> 1"));
    m_boxes.clear();
    ClickImport();
    EXPECT_EQ(m_boxes.size(), c.told ? 1u : 0u);
  }
}

TEST_F(ProjectPageArchive, TheSaveDialogProposesTheProjectsName) {
  struct Case {
    const char* name;
    const char* proposed;
  };
  const Case cases[] = {
      {"Tower A", "Tower A.cpf"},
      {"Hall 1/2", "Hall 1_2.cpf"},  // a name that would name a folder
      {"", ""},
  };
  int DataID = 1;
  for (const Case& c : cases) AddProject(DataID++, QString::fromUtf8(c.name));
  Open();
  DataID = 1;
  for (const Case& c : cases) {
    SendMessage(m_page.get(), kExportProject, 0, DataID++);
    EXPECT_EQ(m_dialogs.back().strFileName, QString::fromUtf8(c.proposed)) << c.name;
  }
}

TEST_F(ProjectPageArchive, ThePageShowsProgressAndTakesNoInputWhileAnImportRuns) {
  AddBigTower();
  Open();
  m_dialogAnswer = m_out.filePath("big.cpf");
  SendMessage(m_page.get(), kExportProject, 0, 1);
  ASSERT_TRUE(m_boxes.empty());

  bool looked = false, enabled = true, finished = true;
  QProgressDialog* progress = nullptr;
  m_onDialog = [&] {
    QTimer::singleShot(0, m_page.get(), [&] {
      looked = true;
      enabled = m_page->isEnabled();
      finished = m_page->WorkersFinished();
      progress = m_page->findChild<QProgressDialog*>();
    });
  };
  ClickImport();
  ASSERT_TRUE(looked);
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(finished);
  EXPECT_NE(progress, nullptr);
  // Afterwards the page is back, with the new project.
  EXPECT_TRUE(m_page->isEnabled());
  EXPECT_TRUE(m_page->WorkersFinished());
  EXPECT_EQ(m_page->findChild<QProgressDialog*>(), nullptr);
  EXPECT_EQ(ProjectNodes("Tower A").size(), 2);
}

TEST_F(ProjectPageArchive, CancelInTheProgressDialogRollsTheImportBack) {
  AddBigTower();
  Open();
  m_dialogAnswer = m_out.filePath("big.cpf");
  SendMessage(m_page.get(), kExportProject, 0, 1);
  ASSERT_TRUE(m_boxes.empty());
  const QDir projects = QFileInfo(ProjectFolder(1)).dir();
  const QStringList folders = projects.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

  QString cancelText;
  m_onDialog = [&] {
    QTimer::singleShot(0, m_page.get(), [&] {
      auto* progress = m_page->findChild<QProgressDialog*>();
      ASSERT_NE(progress, nullptr);
      auto* cancel = progress->findChild<QPushButton*>();
      ASSERT_NE(cancel, nullptr);
      cancelText = cancel->text();
      EXPECT_TRUE(cancel->isEnabled());
      cancel->click();
    });
  };
  ClickImport();
  EXPECT_EQ(cancelText, "#262");
  EXPECT_EQ(m_boxes.size(), 0u);  // the user asked for it: no error
  EXPECT_EQ(UndeletedProjects(), 1);
  EXPECT_EQ(ProjectNodes("Tower A").size(), 1);
  EXPECT_EQ(projects.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), folders);
  EXPECT_TRUE(m_page->isEnabled());
  EXPECT_TRUE(m_page->WorkersFinished());
}

TEST_F(ProjectPageArchive, UnsavedEditsAskedAboutWhileAnImportRunsAreSavedOnYes) {
  AddTower();
  Open();
  m_dialogAnswer = m_out.filePath("tower.cpf");
  SendMessage(m_page.get(), kExportProject, 0, 1);
  ASSERT_TRUE(m_boxes.empty());
  Tree().SelectItem(Tree().FindProjectItem(1));
  m_page->OnTreeSelectProject(0x0F000001u, 1);
  m_page->Edit(CProjectDlg::IDC_CITY)->setText("Edited town");

  // While the archive is read, the older inspection program's import makes a project; the
  // user answers Yes to saving the edits first.
  PROJECTRECORD lent;
  lent.Name = "Imported lift";
  bool enabled = true;
  m_onDialog = [&] {
    QTimer::singleShot(0, m_page.get(), [&] {
      enabled = m_page->isEnabled();
      SendMessage(m_page.get(), kImportNewProject, 0, 0, MakeMessagePayload(&lent));
    });
  };
  m_answers = {6 /* IDYES */};
  ClickImport();
  EXPECT_FALSE(enabled);
  ASSERT_FALSE(m_boxes.empty());
  EXPECT_EQ(m_boxes[0].strText, "#346");
  EXPECT_EQ(Value("SELECT aOrt FROM Projekte WHERE DataID = 1").toString(), "Edited town");
  EXPECT_GT(lent.DataID, 0);
  EXPECT_EQ(ProjectNodes("Tower A").size(), 2);
}

TEST_F(ProjectPageArchive, CancelledDialogsDoNothing) {
  AddTower();
  Open();
  m_dialogAnswer.clear();
  SendMessage(m_page.get(), kExportProject, 0, 1);
  ClickImport();
  EXPECT_EQ(m_dialogs.size(), 2u);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(UndeletedProjects(), 1);
  EXPECT_TRUE(QDir(m_out.path()).isEmpty());
  // No project, no dialog.
  SendMessage(m_page.get(), kExportProject, 0, -1);
  EXPECT_EQ(m_dialogs.size(), 2u);
}

TEST_F(ProjectPageArchive, FailuresAreShownAndChangeNothing) {
  // The messages name the archive in their catalogue texts.
  SetUiText(1227, QStringLiteral("The project could not be exported to\n%1\n\n%2"));
  SetUiText(1229, QStringLiteral("The project could not be imported from\n%1\n\n%2"));
  AddTower();
  Open();
  // An archive where no file can be made.
  m_dialogAnswer = m_out.filePath("missing/tower.cpf");
  SendMessage(m_page.get(), kExportProject, 0, 1);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].nType & 0xF0, kIconError);
  EXPECT_TRUE(m_boxes[0].strText.contains("tower.cpf"));
  EXPECT_FALSE(QFile::exists(m_dialogAnswer));

  // A file that is no archive: the new project is rolled back.
  m_dialogAnswer = m_out.filePath("broken.cpf");
  QFile broken(m_dialogAnswer);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("PK\x03\x04 not really");
  broken.close();
  const int nodes = Tree().GetCount();
  ClickImport();
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[1].nType & 0xF0, kIconError);
  EXPECT_TRUE(m_boxes[1].strText.contains("broken.cpf"));
  EXPECT_EQ(UndeletedProjects(), 1);
  EXPECT_EQ(Tree().GetCount(), nodes);
  EXPECT_TRUE(m_page->isEnabled());
}

// An import killed before its end left its folder; the page removes it when it starts.
TEST_F(ProjectPageArchive, ThePageRemovesWhatAKilledImportLeftWhenItStarts) {
  int killed = -1;
  {
    CProjectDatabase db;
    killed = CProjectArchive::CreateImportProjectRow(db);
  }
  ASSERT_GE(killed, 0);
  QFile part(ProjectFolder(killed) + "/part.TML");
  ASSERT_TRUE(part.open(QIODevice::WriteOnly));
  part.close();
  Open();
  EXPECT_FALSE(QFileInfo::exists(ProjectFolder(killed)));
  EXPECT_TRUE(QDir(g_strDataRoot + "/Projects").entryList({"*.importing"}, QDir::Files).isEmpty());
}

TEST_F(ProjectPageArchive, ExportToTheSendersPathAnswersWhetherItWasWritten) {
  AddTower();
  Open();
  QString path = m_out.filePath("mail.cpf");
  EXPECT_EQ(SendMessage(m_page.get(), kExportProjectToFile, 0, 1, MakeMessagePayload(&path)), 1);
  EXPECT_TRUE(QFile::exists(path));
  QString other = m_out.filePath("none.cpf");
  EXPECT_EQ(SendMessage(m_page.get(), kExportProjectToFile, 0, -1, MakeMessagePayload(&other)), 0);
  EXPECT_EQ(SendMessage(m_page.get(), kExportProjectToFile, 0, 7, MakeMessagePayload(&other)), 0);
  EXPECT_FALSE(QFile::exists(other));
  EXPECT_TRUE(m_dialogs.empty());
  // A project that cannot be exported is also told to the user.
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].nType & 0xF0, kIconError);
}

TEST_F(ProjectPageArchive, ProjectDataLinesThatWereNotTakenAreListed) {
  SetUiText(1107, QStringLiteral("The project was imported. These lines of its project data were not taken:\n\n%1"));
  SetUiText(1641, QStringLiteral("line %1: %2: %3"));
  // An archive of a program whose table has a column this one lacks.
  AddTower();
  ASSERT_TRUE(Exec("ALTER TABLE Projekte ADD COLUMN extraColumn TEXT"));
  ASSERT_TRUE(Exec("UPDATE Projekte SET extraColumn = 'x' WHERE DataID = 1"));
  Open();
  m_dialogAnswer = m_out.filePath("newer.cpf");
  SendMessage(m_page.get(), kExportProject, 0, 1);
  ASSERT_TRUE(m_boxes.empty());
  ASSERT_TRUE(Exec("ALTER TABLE Projekte DROP COLUMN extraColumn"));

  ClickImport();
  // One box says both: the lines not taken and the name shared with project 1.
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].nType & 0xF0, kIconWarning);
  EXPECT_TRUE(m_boxes[0].strText.contains("EXTRACOLUMN", Qt::CaseInsensitive)) << m_boxes[0].strText.toStdString();
  EXPECT_TRUE(m_boxes[0].strText.contains("\"Tower A\", as another")) << m_boxes[0].strText.toStdString();
  EXPECT_EQ(ProjectNodes("Tower A").size(), 2);
  EXPECT_EQ(UndeletedProjects(), 2);
}

// Past the first lines not taken, the box counts the rest; all of it in the UI language.
TEST_F(ProjectPageArchive, ManyLinesNotTakenAreCountedInTheUiLanguage) {
  ASSERT_TRUE(LoadUiTextsOfLanguage(QStringLiteral("de")));
  AddTower();
  const int extraColumns = 23;
  for (int i = 0; i < extraColumns; ++i) {
    ASSERT_TRUE(Exec(QStringLiteral("ALTER TABLE Projekte ADD COLUMN extra%1 TEXT").arg(i)));
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE Projekte SET extra%1 = 'x' WHERE DataID = 1").arg(i)));
  }
  Open();
  m_dialogAnswer = m_out.filePath("newer.cpf");
  SendMessage(m_page.get(), kExportProject, 0, 1);
  ASSERT_TRUE(m_boxes.empty());
  for (int i = 0; i < extraColumns; ++i)
    ASSERT_TRUE(Exec(QStringLiteral("ALTER TABLE Projekte DROP COLUMN extra%1").arg(i)));

  ClickImport();
  ASSERT_EQ(m_boxes.size(), 1u);
  const QString text = m_boxes[0].strText;
  EXPECT_TRUE(text.contains(QString::fromUtf8("Das Projekt wurde importiert."))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8(": EXTRA0: diese Spalte gibt es nicht\n"), Qt::CaseInsensitive))
      << text.toStdString();
  EXPECT_EQ(text.count(QString::fromUtf8("diese Spalte gibt es nicht")), 20) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QString::fromUtf8("\n... (3 weitere)"))) << text.toStdString();
  EXPECT_FALSE(text.contains("line ")) << text.toStdString();
}

}  // namespace
