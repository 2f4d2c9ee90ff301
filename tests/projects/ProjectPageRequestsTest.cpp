// The project page's handlers of unit changes, installation type, the save question, the
// requests of other pages and of the tree, and new hydraulic inspection tests.
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "platform/Messaging.h"
#include "projects/HydraulicTestSet.h"
#include "projects/MeasKind.h"
#include "ProjectPageHarness.h"
#include "tml/CTMLFileBRKForce.h"

namespace {
// Message values, written out.
constexpr unsigned kUnitDistanceChanged = 0x8054;
constexpr unsigned kRequestsImportNewProject = 0x805A;
constexpr unsigned kImportDone = 0x805B;
// Both unit messages carry the new unit in wParam and the previous one in lParam. The handler
// needs the old unit to read the number that is already in the field.
constexpr unsigned kUnitRopeDiameterChanged = 0x805C;
constexpr unsigned kTreeSetItemText = 0x806C;
// This value, kOpenNadrHydView and kOpenOstrelReport run in both directions: a test posts them to
// the page, and the page posts the same value to the main window with a filled MEASUREMENTREF. The
// recorder therefore sees only the page's answer, not the test's request.
constexpr unsigned kOpenBatch = 0x8071;
constexpr unsigned kOpenNadrHydView = 0x8075;
constexpr unsigned kAddForceFile = 0x807C;
constexpr unsigned kOpenOstrelReport = 0x808A;

// Reaches the page mostly through its messages, as other pages do. Results of SendMessage are
// checked at once; after PostMessage, and for whatever the page itself posts, a test has to call
// Deliver() first.
class ProjectPageRequests : public ProjectPageHarness {
protected:
  // Asks relative to the page because most tests here never show it: isVisible() would be false
  // for every control then, whichever field group is switched on.
  bool Visible(int id) const { return m_page->Control(id)->isVisibleTo(m_page.get()); }
  QString Label(int id) const { return static_cast<QLabel*>(m_page->Control(id))->text(); }
  void SelectProject(int DataID) {
    SendMessage(m_page.get(), 0x800E /* WM_TREE_SELECT_PROJECT */, 0, DataID);
  }
  // The result is 0 when there is no such folder, so tests check it before they use it as a parent
  // node or as a wParam.
  HTREEITEM KindFolder(int DataID, std::uint32_t kind) const {
    return Tree().FindItemInProject(Tree().FindProjectItem(DataID), kind);
  }
};

// Sends the unit change with the field filled and with it empty. The text is converted between a
// decimal in millimetres and a fraction in inches, the unit label follows even when there is no
// text, and the page's modified state stays as it was.
TEST_F(ProjectPageRequests, RopeDiameterFollowsItsUnitWithoutCountingAsAnEdit) {
  struct Case {
    const char* text;
    int from, to;
    const char* expected;
    const char* label;
  };
  // 3/8 in. is 9.525 mm, shown with one decimal as 9.5. Back again, 9.5 / 25.4 is 0.374, which
  // reads as the fraction 3/8 (0.375), so the round trip gives the same size although the spaces
  // around the slash are gone.
  const Case cases[] = {
      {"3 / 8", 1, 0, "9.5", "mm"},
      {"9.5", 0, 1, "3/8", "in."},
      {"", 1, 0, "", "mm"},
      {"", 0, 1, "", "in."},
  };
  AddProject(1, "Tower");
  Open();
  for (const Case& c : cases) {
    m_page->Edit(CProjectDlg::IDC_ROPE_DIA)->setText(QString::fromUtf8(c.text));
    // Read after setText, so that the comparison below covers the message alone and not the
    // filling of the field.
    const bool modified = m_page->IsModified();
    SendMessage(m_page.get(), kUnitRopeDiameterChanged, c.to, c.from);
    EXPECT_EQ(Text(CProjectDlg::IDC_ROPE_DIA), QString::fromUtf8(c.expected)) << c.text;
    EXPECT_TRUE(Label(CProjectDlg::IDC_ROPE_DIA_UNIT).startsWith(QString::fromUtf8(c.label)))
        << Label(CProjectDlg::IDC_ROPE_DIA_UNIT).toStdString();
    EXPECT_EQ(m_page->IsModified(), modified);
  }
}

TEST_F(ProjectPageRequests, EscalatorDimensionsFollowTheDistanceUnitWithItsDecimals) {
  // Units 0 m, 1 ft, 2 mm, 3 in.: 2, 1, 0 and 1 decimals.
  struct Case {
    int from, to;
    const char* length;
    const char* width;
    const char* expectedLength;
    const char* expectedWidth;
  };
  // Worked through: 12500 mm is 12.50 m; 12.5 m is 41.01 ft, shown as 41.0, and 1 m is 3.28 ft,
  // shown as 3.3; 41 ft times 12 is 492.0 in. and 3.3 ft times 12 is 39.6 in. The decimals come
  // from the target unit, not from the text typed.
  const Case cases[] = {
      {2, 0, "12500", "1000", "12.50", "1.00"},
      {0, 1, "12.5", "1", "41.0", "3.3"},
      {0, 2, "12.5", "1", "12500", "1000"},
      {1, 3, "41", "3.3", "492.0", "39.6"},
      {0, 2, "long", "", "long", ""},  // texts that do not read stay
  };
  AddProject(1, "Hall", 1);
  Open();
  for (const Case& c : cases) {
    m_page->Edit(CProjectDlg::IDC_ESC_LENGTH)->setText(QString::fromUtf8(c.length));
    m_page->Edit(CProjectDlg::IDC_ESC_WIDTH)->setText(QString::fromUtf8(c.width));
    SendMessage(m_page.get(), kUnitDistanceChanged, c.to, c.from);
    EXPECT_EQ(Text(CProjectDlg::IDC_ESC_LENGTH), QString::fromUtf8(c.expectedLength)) << c.from << "->" << c.to;
    EXPECT_EQ(Text(CProjectDlg::IDC_ESC_WIDTH), QString::fromUtf8(c.expectedWidth)) << c.from << "->" << c.to;
    // Length and width share one distance unit, so their labels must change together.
    EXPECT_EQ(Label(CProjectDlg::IDC_ESC_LENGTH_UNIT), Label(CProjectDlg::IDC_ESC_WIDTH_UNIT));
  }
  // The last case ends in millimetres with a text that could not be converted: the label follows
  // the unit even when the field keeps its text.
  EXPECT_EQ(Label(CProjectDlg::IDC_ESC_LENGTH_UNIT), "mm");
}

// The project starts as a lift (type 0). The test switches it to an escalator by the icon and back
// by the radio button, checking that the matching fields appear and the others go.
TEST_F(ProjectPageRequests, InstallationTypeButtonsSwitchTheFieldGroups) {
  AddProject(1, "Tower");
  Open();
  SelectProject(1);
  ASSERT_TRUE(Visible(CProjectDlg::IDC_RATED_LOAD));
  // Selecting a project fills its fields without counting as an edit; otherwise the check after
  // the click would prove nothing.
  ASSERT_FALSE(m_page->IsModified());

  // The icon is a second way to choose the type, so clicking it has to move the radio button as
  // well.
  static_cast<QAbstractButton*>(m_page->Control(CProjectDlg::IDC_ESCALATOR_ICON))->click();
  EXPECT_TRUE(Checked(CProjectDlg::IDC_ESCALATOR));
  EXPECT_FALSE(Checked(CProjectDlg::IDC_LIFT));
  for (int id : {1029, 1030, 1031, 1027, 1140, 1035, 1036, 1037, 1032, 1033, 1034}) EXPECT_FALSE(Visible(id)) << id;
  for (int id : {1042, 1043, 1044, 1045, 1046, 1047, 1048, 1274, 1275, 1276}) EXPECT_TRUE(Visible(id)) << id;
  // The inclination row belongs to both.
  for (int id : {1039, 1040, 1041}) EXPECT_TRUE(Visible(id)) << id;
  // Unlike a change of unit, a change of installation type alters the project itself and so has to
  // be savable.
  EXPECT_TRUE(m_page->IsModified());
  EXPECT_TRUE(m_page->Control(CProjectDlg::IDC_SAVE)->isEnabled());

  static_cast<QAbstractButton*>(m_page->Control(CProjectDlg::IDC_LIFT))->click();
  EXPECT_TRUE(Checked(CProjectDlg::IDC_LIFT));
  EXPECT_TRUE(Visible(CProjectDlg::IDC_RATED_LOAD));
  EXPECT_FALSE(Visible(CProjectDlg::IDC_ESC_LENGTH));

  // A type that is neither changes nothing.
  EXPECT_FALSE(m_page->ShowInstallationTypeFields(5));
  EXPECT_TRUE(Checked(CProjectDlg::IDC_LIFT));
  EXPECT_TRUE(Visible(CProjectDlg::IDC_RATED_LOAD));
}

// Moves the focus between the page and a field outside it. The question must come only when the
// focus leaves the page with edits pending; No leaves them pending, and Yes clicks the save button
// once.
TEST_F(ProjectPageRequests, LeavingThePageWithUnsavedEditsAsksToSave) {
  AddProject(1, "Tower");
  Open();
  SelectProject(1);
  // The page beside a control of another page, in one active window.
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* outside = new QLineEdit(&window);
  m_page->setParent(&window);
  layout->addWidget(m_page.get());
  layout->addWidget(outside);
  window.show();
  window.activateWindow();
  // Qt delivers focus changes only within the active window, so without this wait the setFocus
  // calls below would not reach the page as a leaving.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The page saves by clicking its own button, so counting clicks shows whether a save was asked
  // for without looking at the database.
  QSignalSpy saves(static_cast<QPushButton*>(m_page->Control(CProjectDlg::IDC_SAVE)), &QPushButton::clicked);

  // Without edits nothing is asked.
  m_page->Edit(CProjectDlg::IDC_CITY)->setFocus();
  outside->setFocus();
  EXPECT_TRUE(m_boxes.empty());

  m_page->Edit(CProjectDlg::IDC_CITY)->setFocus();
  QTest::keyClicks(m_page->Edit(CProjectDlg::IDC_CITY), "Town");
  // Queued before the focus moves, since the question is answered while setFocus runs. With an
  // empty queue the harness would answer 1, which is neither Yes nor No.
  m_answers = {7 /* IDNO */};
  outside->setFocus();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, "#346");
  EXPECT_EQ(m_boxes[0].strCaption, "#149");
  EXPECT_EQ(m_boxes[0].nType, 0x04u | 0x20u);
  EXPECT_EQ(saves.count(), 0);
  // No keeps the edits: the question comes again.
  EXPECT_TRUE(m_page->IsModified());
  m_page->Edit(CProjectDlg::IDC_CITY)->setFocus();
  m_answers = {6 /* IDYES */};
  outside->setFocus();
  EXPECT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(saves.count(), 1);
  // Moving between the page's own controls is no leaving.
  m_page->Edit(CProjectDlg::IDC_CITY)->setFocus();
  m_page->Edit(CProjectDlg::IDC_NAME)->setFocus();
  EXPECT_EQ(m_boxes.size(), 2u);
  // The page belongs to m_page, but a QWidget deletes its children. Taking it out of the local
  // window before that window is destroyed keeps it from being deleted twice.
  m_page->setParent(nullptr);
}

// The question must come before the fields are filled with the next project, because the text
// still in them belongs to the old one.
TEST_F(ProjectPageRequests, SelectingAnotherProjectAsksAboutUnsavedEditsFirst) {
  AddProject(1, "Tower");
  AddProject(2, "Hall");
  Open();
  SelectProject(1);
  QSignalSpy saves(static_cast<QPushButton*>(m_page->Control(CProjectDlg::IDC_SAVE)), &QPushButton::clicked);
  m_page->Edit(CProjectDlg::IDC_CITY)->setText("Town");
  m_answers = {6 /* IDYES */};
  SelectProject(2);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, "#346");
  EXPECT_EQ(saves.count(), 1);
  EXPECT_EQ(Text(CProjectDlg::IDC_NAME), "Hall");
  // The edits went with the project they belonged to.
  EXPECT_FALSE(m_page->IsModified());
  // Going back shows that the modified state was really cleared: a leftover flag would bring a
  // second box.
  SelectProject(1);
  EXPECT_EQ(m_boxes.size(), 1u);
}

// Requests four tests in a row, removing one set in between, and checks the numbers taken, the
// reference sent to the view, and when the project's hydraulic values are reset.
TEST_F(ProjectPageRequests, NewHydraulicTestsTakeTheFirstFreeNumberAndOpenTheirView) {
  AddProject(1, "Tower");
  // The project is not hydraulic yet but already has a piston count, so that the reset on its
  // first hydraulic test can be seen as 2 turning into 0.
  ASSERT_TRUE(Exec("UPDATE Projekte SET aFabriknummer = 'AB12', hyd_noof_pistons = 2 WHERE DataID = 1"));
  Open();
  const HTREEITEM nadr = KindFolder(1, 9);
  ASSERT_NE(nadr, 0u);
  const QString nadrFolder = ProjectFolder(1) + "/NADR";

  // Requests one new test for project 1 and returns what the main window received. Comparing with
  // the count before makes sure that each request opens exactly one view.
  auto create = [&] {
    const std::size_t before = m_main.Of(kOpenNadrHydView).size();
    PostMessage(m_page.get(), kOpenNadrHydView, static_cast<WPARAM>(nadr), 1);
    Deliver();
    const auto requests = m_main.Of(kOpenNadrHydView);
    EXPECT_EQ(requests.size(), before + 1);
    return requests.empty() ? CMainWindowRecorder::RECEIVED{} : requests.back();
  };
  const auto first = create();
  ASSERT_TRUE(first.ref.has_value());
  EXPECT_EQ(first.ref->path, nadrFolder + "/00000000");
  EXPECT_EQ(first.ref->kind, 9);
  EXPECT_EQ(first.ref->measName, "#571");
  EXPECT_EQ(first.ref->projectName, "Tower");
  EXPECT_EQ(first.ref->project.DataID, 1);
  EXPECT_EQ(first.ref->project.Elevator_Type, 1);
  // The set is already on disk when the view is told to open it.
  EXPECT_TRUE(QFile::exists(nadrFolder + "/00000000/DOV/PROJDATA.TML"));
  // The new set's node is the view's, below the inspection folder.
  ASSERT_NE(first.wParam, 0u);
  EXPECT_EQ(Tree().GetParentItem(static_cast<HTREEITEM>(first.wParam)), nadr);
  // The project is hydraulic from now on, with its hydraulic values reset.
  EXPECT_EQ(Value("SELECT Elevator_Type FROM Projekte WHERE DataID = 1").toInt(), 1);
  EXPECT_EQ(Value("SELECT hyd_noof_pistons FROM Projekte WHERE DataID = 1").toInt(), 0);
  EXPECT_EQ(Text(CProjectDlg::IDC_NAME), "Tower");

  // The lift's next test keeps the hydraulic values entered since.
  ASSERT_TRUE(Exec("UPDATE Projekte SET hyd_noof_pistons = 3 WHERE DataID = 1"));
  EXPECT_EQ(create().ref->path, nadrFolder + "/00000001");
  EXPECT_EQ(Value("SELECT hyd_noof_pistons FROM Projekte WHERE DataID = 1").toInt(), 3);
  // Only the folder is removed. With 00000001 left, the next numbers are 00000000 and then
  // 00000002: the lowest number without a folder is taken, not the highest plus one.
  ASSERT_TRUE(QDir(nadrFolder + "/00000000").removeRecursively());
  EXPECT_EQ(create().ref->path, nadrFolder + "/00000000");  // the gap first
  EXPECT_EQ(create().ref->path, nadrFolder + "/00000002");
  EXPECT_TRUE(m_boxes.empty());
}

// The new test changes the project's row too, so the order matters: the question and the save come
// first, then the row is read and changed. A record read before the save would bring back the old
// city.
TEST_F(ProjectPageRequests, EditsSavedAtTheQuestionSurviveTheNewTest) {
  AddProject(1, "Tower");
  Open();
  SelectProject(1);
  // Save as the page's command does it: the edited field into the row.
  QObject::connect(static_cast<QPushButton*>(m_page->Control(CProjectDlg::IDC_SAVE)), &QPushButton::clicked,
                   [this] { Exec("UPDATE Projekte SET aOrt = '" + Text(CProjectDlg::IDC_CITY) + "' WHERE DataID = 1"); });
  m_page->Edit(CProjectDlg::IDC_CITY)->setText("Town");
  m_answers = {6 /* IDYES */};
  PostMessage(m_page.get(), kOpenNadrHydView, static_cast<WPARAM>(KindFolder(1, 9)), 1);
  Deliver();
  ASSERT_EQ(m_boxes.size(), 1u);
  ASSERT_EQ(m_main.Of(kOpenNadrHydView).size(), 1u);
  EXPECT_EQ(Value("SELECT aOrt FROM Projekte WHERE DataID = 1").toString(), "Town");
  EXPECT_EQ(Value("SELECT Elevator_Type FROM Projekte WHERE DataID = 1").toInt(), 1);
  // The view gets the saved city as well, so its record was read after the save.
  EXPECT_EQ(m_main.Of(kOpenNadrHydView)[0].ref->project.aOrt, "Town");
  EXPECT_FALSE(m_page->IsModified());
}

// Project 2 is an escalator and 9 has no row. Neither request may reach the main window or create
// a folder, and both leave the fields empty rather than showing the project selected before.
TEST_F(ProjectPageRequests, NoHydraulicTestForAnEscalatorOrAMissingProject) {
  AddProject(1, "Tower");
  AddProject(2, "Hall", 1);
  Open();
  SelectProject(1);
  for (LPARAM DataID : {LPARAM{2}, LPARAM{9}}) {
    PostMessage(m_page.get(), kOpenNadrHydView, 0, DataID);
    Deliver();
    EXPECT_TRUE(Text(CProjectDlg::IDC_NAME).isEmpty()) << DataID;
  }
  EXPECT_TRUE(m_main.Of(kOpenNadrHydView).empty());
  EXPECT_FALSE(QDir(ProjectFolder(2) + "/NADR/00000000").exists());
}

TEST_F(ProjectPageRequests, ImportedProjectsGetTheirRowNodeAndNumber) {
  Open();
  PROJECTRECORD record;
  record.Name = "Imported lift";
  record.aOrt = "Town";
  record.SuspIn = 1;
  record.SuspOut = 1;
  // The payload is a pointer to the local record: the page writes the new DataID and DataDir back
  // through it. That is why the request is sent and not posted, and why the checks can read record
  // right after it.
  SendMessage(m_page.get(), kRequestsImportNewProject, 0, 0, MakeMessagePayload(&record));
  ASSERT_GT(record.DataID, 0);
  EXPECT_EQ(record.DataDir, QStringLiteral("projdt%1").arg(record.DataID));
  EXPECT_EQ(Value(QStringLiteral("SELECT aOrt FROM Projekte WHERE DataID = %1").arg(record.DataID)).toString(), "Town");
  const HTREEITEM node = Tree().FindProjectItem(record.DataID);
  ASSERT_NE(node, 0u);
  EXPECT_EQ(Tree().GetItemText(node), "Imported lift");
  EXPECT_EQ(Text(CProjectDlg::IDC_NAME), "Imported lift");
  // The main window hears of the selection through a posted message, which has not arrived yet
  // when SendMessage returns.
  Deliver();
  ASSERT_FALSE(m_main.Of(0x807F).empty());
  EXPECT_EQ(m_main.Of(0x807F).back().lParam, record.DataID);

  // Its test sets, imported into its inspection folder, become nodes.
  const QString nadr = ProjectFolder(record.DataID) + "/NADR";
  for (const char* set : {"00000000", "00000001"}) {
    ASSERT_TRUE(QDir().mkpath(nadr + "/" + set));
    // Each folder gets a readable test file before the page is told, since the nodes are made from
    // what is on disk when the message arrives.
    ASSERT_TRUE(WriteHydraulicTestFile(nadr + "/" + set, 0, record, "user", COleDateTime(2025, 1, 2, 3, 4, 5)));
  }
  PostMessage(m_page.get(), kImportDone, record.DataID, 0, MakeMessagePayload(record.DataDir));
  Deliver();
  EXPECT_EQ(ChildTexts(KindFolder(record.DataID, 9)).size(), 2);
  // A folder name that is no plain name adds nothing.
  PostMessage(m_page.get(), kImportDone, record.DataID, 0, MakeMessagePayload(QStringLiteral("../projdt1")));
  // The count stays at two, so the refused name neither adds nodes nor doubles those already
  // there.
  Deliver();
  EXPECT_EQ(ChildTexts(KindFolder(record.DataID, 9)).size(), 2);
}

// SQLite triggers make one write fail at a time. The sender must learn of both failures by the
// same DataID of -1, though they leave the table in different states.
TEST_F(ProjectPageRequests, AnImportedProjectThatCannotBeStoredAnswersMinusOne) {
  struct Case {
    const char* trigger;
    bool rowStays;
  };
  // Adding a project takes two steps, an insert and then an update with the imported data. The
  // first trigger fires only on an update of aOrt, so the insert has already succeeded and one row
  // remains; the second stops the insert, so the count does not change.
  const Case cases[] = {
      // The project's data cannot be written: the empty project stays.
      {"CREATE TRIGGER refuse BEFORE UPDATE OF aOrt ON Projekte BEGIN SELECT RAISE(ABORT, 'refused'); END", true},
      // No project can be added at all.
      {"CREATE TRIGGER refuse BEFORE INSERT ON Projekte BEGIN SELECT RAISE(ABORT, 'refused'); END", false},
  };
  Open();
  for (const Case& c : cases) {
    ASSERT_TRUE(Exec(c.trigger));
    // Counted anew for each case, because the first one leaves its row behind.
    const int before = Value("SELECT COUNT(*) FROM Projekte").toInt();
    PROJECTRECORD record;
    record.DataID = 12;  // whatever the sender held before
    record.Name = "Imported";
    record.aOrt = "Town";
    SendMessage(m_page.get(), kRequestsImportNewProject, 0, 0, MakeMessagePayload(&record));
    EXPECT_EQ(record.DataID, -1) << c.trigger;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte").toInt(), before + (c.rowStays ? 1 : 0)) << c.trigger;
    // Both cases use the same trigger name, so the next CREATE TRIGGER would fail if this one were
    // still there.
    ASSERT_TRUE(Exec("DROP TRIGGER refuse"));
  }
}

TEST_F(ProjectPageRequests, TreeCaptionsAndForceRecordingsFromOtherPages) {
  AddProject(1, "Tower");
  Open();
  const HTREEITEM project = Tree().FindProjectItem(1);
  PostMessage(m_page.get(), kTreeSetItemText, static_cast<WPARAM>(project), 0, MakeMessagePayload(QStringLiteral("New")));
  Deliver();
  EXPECT_EQ(Tree().GetItemText(project), "New");

  // A force recording stored into the project's BRKForce folder.
  const QString path = ProjectFolder(1) + "/BRKForce/00000000.TML";
  ASSERT_TRUE(QDir().mkpath(ProjectFolder(1) + "/BRKForce"));
  // The recording is written after Open() has finished loading the tree, so only the message below
  // can bring its node in.
  CTMLFileBRKForce file;
  ASSERT_TRUE(file.m_Version.SetVersion(1.0f));
  ASSERT_TRUE(file.m_DateTime.SetDateTime(COleDateTime(2025, 6, 1, 9, 30, 0)));
  ASSERT_TRUE(file.m_Serial.Set("021500000123"));
  ASSERT_TRUE(file.m_ID.SetID("BRAKE 1"));
  ASSERT_TRUE(file.Save(path)) << file.LastError().toStdString();
  const HTREEITEM force = KindFolder(1, 16);
  ASSERT_NE(force, 0u);
  const int before = ChildTexts(force).size();
  // Here wParam is the project's DataID, not a tree node as in the caption message above; the page
  // finds the folder for the recording itself.
  PostMessage(m_page.get(), kAddForceFile, 1, 0, MakeMessagePayload(path));
  Deliver();
  EXPECT_EQ(ChildTexts(force).size(), before + 1);
  EXPECT_EQ(Tree().GetMeasListItem(Tree().GetChildItem(force)).path, path);
  // A project without a node adds nothing, and the payload goes in every case.
  PostMessage(m_page.get(), kAddForceFile, 5, 0, MakeMessagePayload(path));
  Deliver();
  EXPECT_EQ(ChildTexts(force).size(), before + 1);
}

// Posts valid and refused requests together and counts what gets through, so that a refused one
// shows up as an extra message.
TEST_F(ProjectPageRequests, BatchAndWearMonitorReportRequestsGoToTheMainWindow) {
  AddProject(1, "Tower");
  AddProject(2, "Hall", 1);
  Open();
  const HTREEITEM tower = Tree().FindProjectItem(1);

  // wParam is the DataID, and any lParam other than 0 asks for the batch to be opened. Of the
  // three requests only this one has both an existing project and that wish.
  PostMessage(m_page.get(), kOpenBatch, 1, static_cast<LPARAM>(tower));
  PostMessage(m_page.get(), kOpenBatch, 1, 0);  // not asked to open
  PostMessage(m_page.get(), kOpenBatch, 9, 1);  // no such project
  Deliver();
  const auto batch = m_main.Of(kOpenBatch);
  ASSERT_EQ(batch.size(), 1u);
  ASSERT_TRUE(batch[0].ref.has_value());
  // A batch belongs to the whole project and not to one recording, so node, kind and path stay
  // empty and only the project record is filled.
  EXPECT_EQ(batch[0].wParam, 0u);
  EXPECT_EQ(batch[0].ref->kind, 0);
  EXPECT_TRUE(batch[0].ref->path.isEmpty());
  EXPECT_EQ(batch[0].ref->project.DataID, 1);
  EXPECT_EQ(batch[0].ref->project.Name, "Tower");

  // The report of a lift: from a folder node of the project, named after the project.
  const HTREEITEM cloud = KindFolder(1, 17);
  ASSERT_NE(cloud, 0u);
  // For the report wParam is the node and lParam the DataID, the other way round from the batch
  // request. The node is handed on to the main window unchanged.
  PostMessage(m_page.get(), kOpenOstrelReport, static_cast<WPARAM>(cloud), 1);
  Deliver();
  const auto reports = m_main.Of(kOpenOstrelReport);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].wParam, static_cast<WPARAM>(cloud));
  EXPECT_EQ(reports[0].ref->projectName, "Tower");
  EXPECT_EQ(reports[0].ref->project.DataID, 1);
  EXPECT_EQ(Text(CProjectDlg::IDC_NAME), "Tower");

  // An escalator project has no wear-monitor report: its request only empties the fields.
  PostMessage(m_page.get(), kOpenOstrelReport, static_cast<WPARAM>(Tree().FindProjectItem(2)), 2);
  Deliver();
  EXPECT_EQ(m_main.Of(kOpenOstrelReport).size(), 1u);
  EXPECT_TRUE(Text(CProjectDlg::IDC_NAME).isEmpty());
}

}  // namespace
