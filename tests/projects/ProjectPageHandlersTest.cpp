// The project page's Save button and its project messages, on real widgets against a real
// database: the edited fields in stored units, a failed save that keeps the edits, project
// data sent by views and devices, deleting a project, unit and limit-set changes, new
// escalator measurement sets, stored files by their kind, chart printing and comments.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ProjectPageHarness.h"
#include "TestDovProjectData.h"
#include "WhenDialogShows.h"
#include "core/AppGlobals.h"
#include "core/DeviceCharTable.h"
#include "core/LanguageStrings.h"
#include "core/SensorRegistry.h"
#include "core/UiTextsForTest.h"
#include "core/UnitSystem.h"
#include "platform/CFileSaver.h"
#include "platform/COleDateTime.h"
#include "platform/MessageBox.h"
#include "platform/MessageMap.h"
#include "platform/Messaging.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectSchema.h"
#include "projects/ChartPrintRequest.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/MeasurementComment.h"
#include "projects/MeasurementItemReader.h"
#include "support/FullDisk.h"
#include "support/MessageRecorder.h"
#include "support/PlatformTextsOfCatalogue.h"
#include "support/WithoutFileOverride.h"
#include "projects/MeasurementRef.h"
#include "tml/CTMLFileEscalator.h"
#include "tml/CTMLFileEscalatorSound.h"
#include "tml/CTMLFileSound.h"

namespace {
// The program's messages, written out.
constexpr unsigned kTreeDeleteProject = 0x8011;
constexpr unsigned kPrintChart = 0x8013;
constexpr unsigned kSaveProjectData = 0x802A;
constexpr unsigned kUnitSpeedChanged = 0x802D;
constexpr unsigned kLimitsChanged = 0x802E;
// kOpenOnlineMeas and kOpenForce travel twice under the same number: the tests send them to the
// page with a tree node and a DataID, and the page passes the request on to the main window with
// the project's name and DataID.
constexpr unsigned kOpenOnlineMeas = 0x802F;
constexpr unsigned kOpenForce = 0x8079;
constexpr unsigned kAddAccelFile = 0x8034;
constexpr unsigned kAddLoadFile = 0x8038;
constexpr unsigned kDovProjectData = 0x8049;
constexpr unsigned kUnitLoadChanged = 0x8052;
constexpr unsigned kUnitDiameterChanged = 0x8055;
constexpr unsigned kUnitDistanceChanged = 0x8054;
constexpr unsigned kUnitRopeDiameterChanged = 0x805C;
constexpr unsigned kCompareCaldrixData = 0x8056;
constexpr unsigned kEditMeasComment = 0x805D;
constexpr unsigned kOpenEscalatorCampaign = 0x806B;
constexpr unsigned kTreeOpenItem = 0x800F;
constexpr unsigned kOpenChartView = 0x8012;
// The page sends this to itself when a cloud-listed node is opened, so it is looked for among the
// page's own messages and not among those of the main window.
constexpr unsigned kOstrelQueueAdd = 0x8084;

// The folder of the test files comes from the environment. With the variable unset the path starts
// at "/", and copying a fixture from it fails the check in PutFile.
QString TestData(const QString& relative) { return qEnvironmentVariable("QUILLON_TEST_DATA") + "/" + relative; }

// Counts the dialogs of a name that are shown while it lives, and closes each at once.
class CDialogCounter : public QObject {
public:
  // A filter on the application object sees the events of the program's widgets, so a dialog is
  // caught wherever the page creates it. It is found by its object name; a dialog with another
  // name is neither counted nor closed.
  explicit CDialogCounter(QString name) : m_name(std::move(name)) { qApp->installEventFilter(this); }
  ~CDialogCounter() override { qApp->removeEventFilter(this); }
  int Count() const { return m_count; }

protected:
  // Counting happens at the Show event, but the closing is queued: rejecting the dialog in the
  // middle of being shown would come before its own event loop runs. With the dialog as the
  // timer's context, a dialog that is destroyed first is not touched. Returning false lets the
  // event go on to the dialog as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (event->type() == QEvent::Show && dialog && dialog->objectName() == m_name) {
      ++m_count;
      QTimer::singleShot(0, dialog, &QDialog::reject);
    }
    return false;
  }

private:
  QString m_name;
  int m_count = 0;
};

// Plays the report engine. It keeps which templates were asked for, where they were written and
// what was printed, so that a test can compare these after the page has cleaned up its files.
class CFakeChartPrinter : public IChartReportPrinter {
public:
  bool WriteReportResource(int id, const QString& type, const QString& path) override {
    m_templates.push_back({id, type});
    m_files.push_back(path);
    QFile file(path);
    // Writes a real file of 6 bytes, so the page has a template on disk that it must remove later.
    // The result is true only when all 6 bytes were taken.
    return file.open(QIODevice::WriteOnly) && file.write("report") == 6;
  }
  void PrintLoadReport(int kind, const PROJECTRECORD& project, const QString&, const QString& measurementPath,
                       const QString& bitmapPath) override {
    // Whether the picture exists is noted at the moment of printing. The page removes it
    // afterwards, so a check made after the message could not tell whether the printer ever had
    // it.
    m_printed.push_back({kind, project.Name, measurementPath, QFile::exists(bitmapPath)});
  }
  struct PRINTED {
    int kind;
    QString project, measurement;
    bool bitmapThere;
  };
  std::vector<std::pair<int, QString>> m_templates;
  QStringList m_files;  // where the templates were written
  std::vector<PRINTED> m_printed;
};

// Adds a fixed number format and default units to the harness. Both live outside the page, the
// locale in the process and the units in QSettings, so they are reset on both sides of a test; a
// unit left behind would change the field texts the next test expects.
class ProjectPageHandlers : public ProjectPageHarness {
protected:
  void SetUp() override {
    ProjectPageHarness::SetUp();
    QLocale::setDefault(QLocale::c());
    QSettings().remove("Units");
  }
  void TearDown() override {
    ProjectPageHarness::TearDown();
    QSettings().remove("Units");
    QLocale::setDefault(QLocale::system());
  }

  // A project rated 1 m/s and 500 kg.
  void AddProject(int DataID, const QString& name, int type = 0) {
    // Hides the harness's function of the same name and builds on it. Known ratings let the tests
    // recognise an untouched row: 1.0 and 500 must still be there after a refused save.
    ProjectPageHarness::AddProject(DataID, name, type);
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE Projekte SET ratedSpeed = 1.0, ratedLoad = 500 WHERE DataID = %1").arg(DataID)));
  }
  // A column name cannot be bound as a value in SQL, so it is put into the statement's text. Pass
  // only literal column names.
  QVariant Column(int DataID, const char* column) {
    return Value(QStringLiteral("SELECT %1 FROM Projekte WHERE DataID = %2").arg(QLatin1String(column)).arg(DataID));
  }
  // Copies a fixture into the project's folder, making the folders on the way. QFile::copy does
  // not replace an existing file, so a second call with the same target fails the check. Files put
  // there before Open are found when the tree loads; later ones need a message to the page.
  QString PutFile(const QString& source, int DataID, const QString& relative) {
    const QString target = ProjectFolder(DataID) + "/" + relative;
    QDir().mkpath(QFileInfo(target).path());
    EXPECT_TRUE(QFile::copy(source, target)) << target.toStdString();
    // The copy takes over the permissions of the source, which may be read-only. Tests that edit
    // the file need it writable.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
  }
  // Gives 0 when the tree has no node for the project, which is how the deletion test sees that
  // the node is gone.
  HTREEITEM Node(int DataID) const { return Tree().FindProjectItem(DataID); }
  // A click on the project's node.
  void Select(int DataID) {
    // Two steps, because making a node current in the tree does not by itself show its project:
    // the fields change with the call to the page. A test that wants only the current node to move
    // calls SelectItem alone.
    Tree().SelectItem(Node(DataID));
    m_page->OnTreeSelectProject(0x0F000000u | static_cast<unsigned>(DataID), DataID);
  }
  QLineEdit* Edit(int id) const { return m_page->Edit(id); }
  // The cast is not checked, so the id must be that of a button; LimitSets has the same rule for
  // its combo box.
  QAbstractButton* Button(int id) const { return static_cast<QAbstractButton*>(m_page->Control(id)); }
  QComboBox* LimitSets() const { return static_cast<QComboBox*>(m_page->Control(CProjectDlg::IDC_LIMIT_SETS)); }
  LRESULT Send(unsigned message, WPARAM wParam, LPARAM lParam, MessagePayloadPtr payload = nullptr) {
    return SendMessage(m_page.get(), message, wParam, lParam, std::move(payload));
  }
  // Collects the direct children in sibling order and does not go deeper. A node without children
  // gives an empty vector, so callers check the size before they use the first entry.
  std::vector<HTREEITEM> Children(HTREEITEM node) const {
    std::vector<HTREEITEM> children;
    for (HTREEITEM child = Tree().GetChildItem(node); child; child = Tree().GetNextSiblingItem(child))
      children.push_back(child);
    return children;
  }
};

// ----- the Save button -----

TEST_F(ProjectPageHandlers, SaveStoresTheEditedFieldsInStoredUnitsAndNamesTheNode) {
  AddProject(1, "Alpha");
  // The serial number and the rail distance get values first, so that clearing their fields below
  // is a real change and not an empty field staying empty.
  ASSERT_TRUE(Exec("UPDATE Projekte SET aFabriknummer = 'S-1', stichmass = 1500 WHERE DataID = 1"));
  Open();
  QSettings().setValue("Units/Speed", 1);         // fps
  QSettings().setValue("Units/RopeDiameter", 1);  // inch fractions
  Select(1);
  Edit(CProjectDlg::IDC_NAME)->setText("O'Brien's lift");
  Edit(CProjectDlg::IDC_SERIAL)->clear();
  Edit(CProjectDlg::IDC_RATED_SPEED)->setText("315");
  Edit(CProjectDlg::IDC_ROPE_DIA)->setText("3 / 8");
  Edit(CProjectDlg::IDC_RAIL_DISTANCE)->clear();
  ASSERT_TRUE(SaveEnabled());
  Button(CProjectDlg::IDC_SAVE)->click();

  EXPECT_EQ(Column(1, "Name").toString(), "O'Brien's lift");
  // An emptied text field is stored as NULL, while the emptied rail distance further down is
  // stored as 0.
  EXPECT_TRUE(Column(1, "aFabriknummer").isNull());
  // 315 fps × 0.3048 = 96.012 m/s. The last digit comes from single precision: the float nearest
  // to 96.012 prints as 96.012001.
  EXPECT_EQ(QString::asprintf("%f", Column(1, "ratedSpeed").toDouble()), "96.012001");
  // The rope diameter is typed as a fraction of an inch: 3 / 8 × 25.4 = 9.525 mm.
  EXPECT_EQ(QString::asprintf("%f", Column(1, "ropeDia_mm").toDouble()), "9.525000");
  EXPECT_EQ(Column(1, "stichmass").toDouble(), 0.0);  // an emptied field: a value not entered
  EXPECT_EQ(Tree().GetItemText(Node(1)), "O'Brien's lift");
  EXPECT_FALSE(SaveEnabled());
  EXPECT_FALSE(m_page->IsModified());
  EXPECT_TRUE(m_boxes.empty());
  // The device pages hear the project's new name (their move buttons show it).
  QCoreApplication::sendPostedEvents(&m_main);
  // Earlier messages may come from selecting the project and hold its old name, so the last one is
  // checked.
  const auto selected = m_main.Of(0x807F);  // WM_PROJECT_SELECTED
  ASSERT_FALSE(selected.empty());
  ASSERT_TRUE(selected.back().record.has_value());
  EXPECT_EQ(selected.back().record->DataID, 1);
  EXPECT_EQ(selected.back().record->Name, "O'Brien's lift");
}

// A rated load typed as people type it, in each UI language: read as that language writes
// numbers, then in the point form; stored and shown again in the language's form, or refused
// with the field named and nothing saved (the name typed with it stays as stored).
TEST_F(ProjectPageHandlers, TypedNumbersAreReadAsTheUiLanguageWritesThem) {
  // Catalogue ids of the two refusals: a text that is no number, and a number below zero.
  constexpr int kNoNumber = 1695, kNegative = 1696;
  struct OUTCOME {
    double kg;         // stored
    const char* shown;  // the field after the save
    int refusal;       // the catalogue text of the refusal; 0 when stored
  };
  constexpr auto Kg = [](double kg, const char* shown) { return OUTCOME{kg, shown, 0}; };
  // A refusal leaves the row alone, so the expected load is the 500 that each case starts with. No
  // field text is given, as the typed text stays.
  constexpr auto Refused = [](int text) { return OUTCOME{500.0, nullptr, text}; };
  // "1.260" shows both readings: in English the point is the decimal sign, giving 1.26, while in
  // German it groups thousands, giving 1260. "1.6" is no German grouping, so it falls back to the
  // point form and is 1.6 in both. "1,26" is no English grouping and has no such way out, so it is
  // refused. The load is shown without decimals, hence "1" for 1.26.
  struct TYPED {
    const char* text;
    OUTCOME english, german;
  } const cases[] = {
      {"1.260", Kg(1.26, "1"), Kg(1260, "1260")},
      {"1,26", Refused(kNoNumber), Kg(1.26, "1")},
      {"1.6", Kg(1.6, "2"), Kg(1.6, "2")},
      {"1,260", Kg(1260, "1260"), Kg(1.26, "1")},
      {" 630 ", Kg(630, "630"), Kg(630, "630")},
      {"-400", Refused(kNegative), Refused(kNegative)},
      {"12a", Refused(kNoNumber), Refused(kNoNumber)},
      {"1260 kg", Refused(kNoNumber), Refused(kNoNumber)},
      {"", Kg(0, "0"), Kg(0, "0")},  // emptied: a load not entered
  };
  struct LANGUAGE {
    QLocale locale;
    const char* catalogue;
    const char* caption;  // of the rated-load field
    bool german;
  } const languages[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), ".en.txt", "Rated load", false},
      {QLocale(QLocale::German, QLocale::Germany), ".de.txt", "Nennlast", true},
  };
  AddProject(1, "Alpha");
  Open();
  Select(1);
  for (const LANGUAGE& language : languages) {
    // The locale decides how numbers are read and the catalogue which words the box uses, so both
    // are switched together. The German catalogue's path is the English one with its ending
    // replaced.
    QLocale::setDefault(language.locale);
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", language.catalogue)));
    for (const TYPED& c : cases) {
      const OUTCOME& expected = language.german ? c.german : c.english;
      SCOPED_TRACE(language.locale.name().toStdString() + " \"" + c.text + "\"");
      // Only the row is reset. The page keeps showing the project, so its fields go on from what
      // the case before left in them.
      ASSERT_TRUE(Exec("UPDATE Projekte SET Name = 'Alpha', ratedLoad = 500 WHERE DataID = 1"));
      m_boxes.clear();
      // The name is edited along with the load to show that a save is all or nothing: one refused
      // number must keep the new name out of the row too.
      Edit(CProjectDlg::IDC_NAME)->setText("Renamed");
      Edit(CProjectDlg::IDC_RATED_LOAD)->setText(c.text);
      ASSERT_TRUE(SaveEnabled());
      Button(CProjectDlg::IDC_SAVE)->click();

      // Compared in single precision, since a typed 1.26 need not come back as the very same
      // double.
      EXPECT_FLOAT_EQ(static_cast<float>(Column(1, "ratedLoad").toDouble()), static_cast<float>(expected.kg));
      if (expected.refusal == 0) {
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_EQ(Column(1, "Name").toString(), "Renamed");
        EXPECT_EQ(Edit(CProjectDlg::IDC_RATED_LOAD)->text(), expected.shown);
        EXPECT_FALSE(SaveEnabled());
      } else {
        ASSERT_EQ(m_boxes.size(), 1u);
        // The refusal names the field by its caption in the current language and quotes the typed
        // text without outer blanks, for example "Nennlast" and "12a".
        EXPECT_EQ(m_boxes[0].strText, UiTextOfId(expected.refusal).arg(language.caption, QString(c.text).trimmed()));
        EXPECT_EQ(Column(1, "Name").toString(), "Alpha");
        // The edits stay, and so does the way to save them once mended.
        EXPECT_EQ(Edit(CProjectDlg::IDC_RATED_LOAD)->text(), c.text);
        EXPECT_TRUE(SaveEnabled());
        EXPECT_TRUE(m_page->IsModified());
      }
    }
  }
}

// Every number field of the page is refused by its own name; a field of the installation type
// not chosen is hidden, never refused, and keeps its column when it does not read.
TEST_F(ProjectPageHandlers, EachNumberFieldIsRefusedByItsNameAndHiddenFieldsNever) {
  AddProject(1, "Alpha");
  Open();
  // German puts the comma and the grouping point to the test as well: "-1,6" and "-1.500" must be
  // understood as numbers below zero, not turned down as unreadable text.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
  Select(1);
  struct FIELD {
    int edit;
    const char* caption;
    const char* negative;  // refused as negative; nullptr: a negative value is stored
  } const fields[] = {
      {CProjectDlg::IDC_RATED_SPEED, "Nenngeschwindigkeit", "-1,6"},
      {CProjectDlg::IDC_INCLINATION, "Neigung", nullptr},
      {CProjectDlg::IDC_RATED_LOAD, "Nennlast", "-630"},
      {CProjectDlg::IDC_ROPE_DIA, "Seildurchmesser", "-8"},
      {CProjectDlg::IDC_RAIL_DISTANCE, "Abstand der Führungsschienen", "-1.500"},
  };
  for (const FIELD& field : fields) {
    SCOPED_TRACE(field.caption);
    // The text is kept and put back after the field's turn. Otherwise the bad text would still
    // stand there and the next field's box could name the wrong field.
    const QString before = Edit(field.edit)->text();
    // Each field is tried with a text that is no number and, where a value below zero is refused,
    // with such a value. Inclination has nullptr there and is tried only with "x".
    for (const char* text : {"x", field.negative}) {
      if (text == nullptr) continue;
      m_boxes.clear();
      Edit(field.edit)->setText(text);
      Button(CProjectDlg::IDC_SAVE)->click();
      // Exactly one box for each attempt, so a refused field ends the save without a second
      // message.
      ASSERT_EQ(m_boxes.size(), 1u) << text;
      EXPECT_TRUE(m_boxes[0].strText.contains(QStringLiteral("„%1“").arg(field.caption))) << m_boxes[0].strText.toStdString();
    }
    Edit(field.edit)->setText(before);
  }
  m_boxes.clear();
  // The inclination may be negative: "-2,5" is stored as -2.5 without a box.
  Edit(CProjectDlg::IDC_INCLINATION)->setText("-2,5");
  Button(CProjectDlg::IDC_SAVE)->click();
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_FLOAT_EQ(static_cast<float>(Column(1, "escalator_angle").toDouble()), -2.5f);

  // An escalator whose stored rail distance is negative (an older database): its hidden lift
  // fields do not stop the save of what the user sees.
  ASSERT_TRUE(Exec("UPDATE Projekte SET Installation_Type = 1, stichmass = -5 WHERE DataID = 1"));
  // DataID -1 shows no project. The following Select then fills the fields from the row as the
  // UPDATE above left it.
  m_page->OnTreeSelectProject(0, -1);  // shown again from the database
  Select(1);
  // Makes sure the page took the installation type from the row. With the lift fields still
  // visible, the save below would prove nothing about hidden ones.
  ASSERT_TRUE(Checked(CProjectDlg::IDC_ESCALATOR));
  Edit(CProjectDlg::IDC_ESC_LENGTH)->setText("12,5");
  Button(CProjectDlg::IDC_SAVE)->click();
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_FLOAT_EQ(static_cast<float>(Column(1, "escalator_length").toDouble()), 12.5f);
  // The -5 would be refused in a visible field. Hidden, it neither stops the save nor is replaced;
  // the column keeps what it had.
  EXPECT_DOUBLE_EQ(Column(1, "stichmass").toDouble(), -5.0);
  // Its own fields are refused as the lift's are.
  Edit(CProjectDlg::IDC_ESC_WIDTH)->setText("-1");
  // The width is visible for an escalator, so its -1 is refused by name just as a lift field would
  // be.
  Button(CProjectDlg::IDC_SAVE)->click();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].strText.contains("„Breite“")) << m_boxes[0].strText.toStdString();
}

// A save the database refuses keeps the edits and the way to save them, and the box names the
// database file and why, in the UI language.
TEST_F(ProjectPageHandlers, AFailedSaveKeepsTheEditsAndSaveAndTellsTheUser) {
  const CPlatformTextsOfCatalogue platformTexts;
  // The box must name the database file, so the expected texts are built from the path that a
  // default-opened database reports.
  const QString file = CProjectDatabase().DatabaseName();
  const struct {
    const char* what;
    bool writeProtected;  // else a trigger refuses the change
    const char* language;
    QString text;
  } cases[] = {
      {"a refused change", false, "en",
       "The project data could not be saved in the project database:\n" + file +
           "\n\nthe project database failed (1811)"},
      {"a write-protected file", true, "en",
       "The project data could not be saved in the project database:\n" + file +
           "\n\nthe project database failed: the file is write-protected"},
      {"a write-protected file", true, "de",
       QString::fromUtf8("Die Projektdaten konnten nicht in der Projektdatenbank gespeichert werden:\n") + file +
           QString::fromUtf8("\n\ndie Projektdatenbank hat einen Fehler gemeldet: die Datei ist schreibgeschützt")},
  };
  AddProject(1, "Alpha");
  Open();
  Select(1);
  // The cases follow each other on the same page without showing the project again. This works
  // because a failed save leaves the row, the edits and the Save button as they were.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + c.language);
    ASSERT_TRUE(LoadUiTextsOfLanguage(c.language));
    m_boxes.clear();
    Edit(CProjectDlg::IDC_NAME)->setText("Beta");
    Edit(CProjectDlg::IDC_RATED_SPEED)->setText("2.5");
    if (c.writeProtected) {
      // The old permissions are kept so that the file can be written again afterwards; the later
      // checks and the next case need a database that works.
      const QFile::Permissions before = QFile::permissions(file);
      ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
      {
        // A process with root's capabilities ignores file modes and would save in spite of the
        // read-only mode. They are given up just for the click, and the inner block ends that
        // before the permissions are put back.
        const CWithoutFileOverride user;
        if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
        Button(CProjectDlg::IDC_SAVE)->click();
      }
      ASSERT_TRUE(QFile::setPermissions(file, before));
    } else {
      // The trigger aborts any UPDATE of the table, which SQLite reports with its extended result
      // code 1811, a constraint failed by a trigger (19 + 7 × 256). It must be dropped again, or
      // the later updates in this test would fail too.
      ASSERT_TRUE(Exec("CREATE TRIGGER refuse BEFORE UPDATE ON Projekte BEGIN SELECT RAISE(ABORT, 'refused'); END"));
      Button(CProjectDlg::IDC_SAVE)->click();
      ASSERT_TRUE(Exec("DROP TRIGGER refuse"));
    }

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].strText, c.text);
    EXPECT_EQ(m_boxes[0].nType, MB_ICONERROR);
    EXPECT_TRUE(SaveEnabled());
    EXPECT_TRUE(m_page->IsModified());
    // Node, name and speed still have the stored values while the field has the edit: nothing was
    // shown as saved before the database had taken it.
    EXPECT_EQ(Tree().GetItemText(Node(1)), "Alpha");
    EXPECT_EQ(Column(1, "Name").toString(), "Alpha");
    EXPECT_DOUBLE_EQ(Column(1, "ratedSpeed").toDouble(), 1.0);
    EXPECT_EQ(Edit(CProjectDlg::IDC_NAME)->text(), "Beta");
  }
}

TEST_F(ProjectPageHandlers, SwitchingTheInstallationTypeRebuildsTheNode) {
  AddProject(1, "Alpha");
  Open();
  Select(1);
  // The number of folders below a lift is the measure for both halves: it must stay the same after
  // a plain rename and fall to zero after the switch to an escalator.
  const std::size_t liftFolders = Children(Node(1)).size();
  ASSERT_GT(liftFolders, 0u);
  // Saving without a switch only names the node.
  Edit(CProjectDlg::IDC_NAME)->setText("Alpha 2");
  Button(CProjectDlg::IDC_SAVE)->click();
  EXPECT_EQ(Children(Node(1)).size(), liftFolders);

  m_page->show();
  // A simulated mouse click needs a visible button, so the page is shown first. The click goes the
  // way of a user's and must switch Save on by itself.
  QTest::mouseClick(Button(CProjectDlg::IDC_ESCALATOR), Qt::LeftButton);
  ASSERT_TRUE(SaveEnabled());
  Button(CProjectDlg::IDC_SAVE)->click();
  EXPECT_EQ(Column(1, "Installation_Type").toInt(), 1);
  int image = -1, selected = -1;
  ASSERT_TRUE(Tree().GetItemImage(Node(1), image, selected));
  // The node changes its picture with the type. The normal and the selected image are set
  // separately, so both are checked.
  EXPECT_EQ(image, 1);
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(Children(Node(1)).empty());  // an escalator without measurement sets
  EXPECT_EQ(Tree().GetItemText(Node(1)), "Alpha 2");
}

TEST_F(ProjectPageHandlers, SaveWritesTheProjectTheFieldsShowWhateverNodeIsCurrent) {
  AddProject(1, "Alpha");
  AddProject(2, "Bravo");
  Open();
  Select(1);
  // A right click makes another project's node current without showing it.
  Tree().SelectItem(Node(2));
  Edit(CProjectDlg::IDC_CITY)->setText("Alphaville");
  // The save goes to the project whose fields are shown, not to the tree's current node. Taken
  // from the node, "Alphaville" would land in project 2, together with Alpha's name.
  Button(CProjectDlg::IDC_SAVE)->click();
  EXPECT_EQ(Column(1, "aOrt").toString(), "Alphaville");
  EXPECT_TRUE(Column(2, "aOrt").isNull());
  EXPECT_EQ(Column(2, "Name").toString(), "Bravo");
  EXPECT_EQ(Tree().GetItemText(Node(2)), "Bravo");
}

// ----- project data sent by the views -----

TEST_F(ProjectPageHandlers, SentProjectDataIsWrittenByItsGroupsAndTheShownProjectShownAgain) {
  AddProject(1, "Alpha");
  AddProject(2, "Bravo");
  Open();
  Select(1);
  // A view sends a whole record, and lParam holds bits that say which groups of columns to write.
  // The row of record.DataID is the target, whatever project is shown.
  PROJECTRECORD record;
  record.DataID = 1;
  record.Name = "Alpha renamed";
  record.ratedSpeed = 2.0;
  record.ratedLoad = 800.0;
  Send(kSaveProjectData, 0, 0x01, MakeMessagePayload(record));
  EXPECT_EQ(Column(1, "Name").toString(), "Alpha renamed");
  EXPECT_EQ(Tree().GetItemText(Node(1)), "Alpha renamed");
  // The record is of the shown project, so its fields are filled again: 2.0 appears as "2.00".
  // This counts as stored, so Save stays off.
  EXPECT_EQ(Edit(CProjectDlg::IDC_RATED_SPEED)->text(), "2.00");
  EXPECT_FALSE(SaveEnabled());

  // Suspension and load (0x12) of another project: its 11 columns, and the fields stay.
  PROJECTRECORD other;
  other.DataID = 2;
  other.Name = "not written";
  other.SuspIn = 2, other.SuspOut = 1, other.GearIn = 3, other.GearOut = 4;
  other.DiaTraction = 640, other.Dia2Traction = 520, other.DiaCWRoller = 400, other.DiaCarRoller = 410;
  other.DiaOptCar = 1.5, other.DiaOptRope = 2.5, other.ratedLoad = 1250, other.ratedSpeed = 9.0;
  // 0x12 joins two groups, 0x02 and 0x10. Name and ratedSpeed belong to neither, so the values set
  // for them above, "not written" and 9.0, must not reach the row.
  Send(kSaveProjectData, 0, 0x12, MakeMessagePayload(other));
  const QVariant expected[] = {2, 1, 3, 4, 640.0, 520.0, 400.0, 410.0, 1.5, 2.5, 1250.0};
  const char* columns[] = {"SuspIn", "SuspOut", "GearIn", "GearOut", "DiaTraction", "Dia2Traction", "DiaCWRoller",
                           "DiaCarRoller", "DiaOptCar", "DiaOptRope", "ratedLoad"};
  // The two arrays are read in step, so a column added to one needs its value at the same place in
  // the other.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(Column(2, columns[i]).toDouble(), expected[i].toDouble()) << columns[i];
  EXPECT_EQ(Column(2, "Name").toString(), "Bravo");
  EXPECT_DOUBLE_EQ(Column(2, "ratedSpeed").toDouble(), 1.0);
  EXPECT_EQ(Tree().GetItemText(Node(2)), "Bravo");
  EXPECT_EQ(Edit(CProjectDlg::IDC_NAME)->text(), "Alpha renamed");
}

TEST_F(ProjectPageHandlers, DataSentForAnotherProjectKeepsTheShownProjectsUnsavedEdits) {
  AddProject(1, "Alpha");
  AddProject(2, "Bravo");
  Open();
  Select(1);
  // This edit is not saved before the message arrives. Filling the fields again for a record of
  // project 2 would lose it, with no question to the user.
  Edit(CProjectDlg::IDC_CITY)->setText("Alphaville");
  // A view stores the suspension of the other project while Alpha's edit is unsaved.
  PROJECTRECORD other;
  other.DataID = 2;
  other.SuspIn = 2, other.SuspOut = 1;
  Send(kSaveProjectData, 0, 0x02, MakeMessagePayload(other));
  EXPECT_EQ(Column(2, "SuspIn").toInt(), 2);
  EXPECT_EQ(Edit(CProjectDlg::IDC_CITY)->text(), "Alphaville");
  EXPECT_TRUE(SaveEnabled());

  // Leaving Alpha still asks, and Yes writes the edit into Alpha.
  m_boxes.clear();
  m_answers = {IDYES};
  // Selecting the other project triggers the question about unsaved edits. The edit must go into
  // project 1, which the fields still show at that time, and not into the newly chosen project 2.
  Select(2);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, "#346");
  EXPECT_EQ(Column(1, "aOrt").toString(), "Alphaville");
  EXPECT_TRUE(Column(2, "aOrt").isNull());
}

// ----- deleting -----

TEST_F(ProjectPageHandlers, DeletingAskedMarksTheRowAndRemovesNodeAndFolder) {
  AddProject(1, "Alpha");
  AddProject(2, "Bravo");
  // The stored file makes sure there is a project folder with content, so its removal can be seen.
  // It is put there before Open so that the tree has it too.
  PutFile(TestData("tml/tav/SINGLE.TML"), 1, "Load/SINGLE/00000001.TML");
  Open();
  Select(1);
  // The handle is taken while the node exists; the message needs the node in wParam and the DataID
  // in lParam.
  const auto node = static_cast<WPARAM>(Node(1));

  m_answers = {IDNO};
  Send(kTreeDeleteProject, node, 1);
  EXPECT_EQ(m_boxes.size(), 1u);
  // After No, the row, the node and the folder are all still there. The three are checked again
  // after Yes, when they must have changed together.
  EXPECT_EQ(Column(1, "bGeloescht").toInt(), 0);
  EXPECT_NE(Node(1), 0u);
  EXPECT_TRUE(QFileInfo::exists(ProjectFolder(1)));
  Send(kTreeDeleteProject, node, -1);  // no project: not even asked
  EXPECT_EQ(m_boxes.size(), 1u);

  m_answers = {IDYES};
  Send(kTreeDeleteProject, node, 1);
  EXPECT_EQ(m_boxes.size(), 2u);
  // Deleting only marks the row, which is why its column can still be read here. The node and the
  // folder really go.
  EXPECT_EQ(Column(1, "bGeloescht").toInt(), 1);
  EXPECT_EQ(Node(1), 0u);
  EXPECT_FALSE(QFileInfo::exists(ProjectFolder(1)));
  // The fields no longer hold the deleted project.
  EXPECT_NE(Edit(CProjectDlg::IDC_NAME)->text(), "Alpha");
  EXPECT_NE(m_page->CurrentProjectID(), 1);
}

// ----- units and limit sets -----

TEST_F(ProjectPageHandlers, UnitChangesConvertTheFieldsAndCountAsEdits) {
  AddProject(1, "Alpha");
  Open();
  Select(1);
  // The message carries the new unit in wParam and the old one in lParam. Worked cases: 1.60 m/s ×
  // 3.2808 = 5.25, shown as 5.2 fps; 2.50 kN ÷ 9.80665 m/s² = 254.9, shown as 255 kg; 1200 mm is
  // 1.200 m. An empty field stays empty and only its unit label changes.
  struct Case {
    unsigned message;
    int edit, label;
    const char* before;
    WPARAM to;
    LPARAM from;
    const char* after;
    const char* unit;
  } const cases[] = {
      {kUnitSpeedChanged, CProjectDlg::IDC_RATED_SPEED, CProjectDlg::IDC_SPEED_UNIT, "1.60", 1, 0, "5.2", "fps"},
      {kUnitLoadChanged, CProjectDlg::IDC_RATED_LOAD, CProjectDlg::IDC_LOAD_UNIT, "2.50", 0, 1, "255", "kg"},
      {kUnitLoadChanged, CProjectDlg::IDC_RATED_LOAD, CProjectDlg::IDC_LOAD_UNIT, "", 1, 0, "", "kN"},
      {kUnitDiameterChanged, CProjectDlg::IDC_RAIL_DISTANCE, CProjectDlg::IDC_RAIL_DISTANCE_UNIT, "1200", 2, 0, "1.200",
       "m"},
  };
  for (const Case& c : cases) {
    Select(1);
    m_page->OnTreeSelectProject(0, -1);  // shown afresh: Save off
    Select(1);
    // With signals blocked the page does not notice the new text, and Save stays off. If Save is
    // on after the message, the conversion alone switched it on.
    Edit(c.edit)->blockSignals(true);
    Edit(c.edit)->setText(c.before);
    Edit(c.edit)->blockSignals(false);
    ASSERT_FALSE(SaveEnabled());
    Send(c.message, c.to, c.from);
    // The result follows the text in the field, not the row: 1.60 becomes 5.2, whereas the stored
    // 1.0 m/s would give 3.3.
    EXPECT_EQ(Edit(c.edit)->text(), c.after) << c.before;
    EXPECT_EQ(static_cast<QLabel*>(m_page->Control(c.label))->text(), c.unit) << c.before;
    // The conversion counts as an edit exactly when it changed the text. The empty load stays "",
    // so Save stays off in that case.
    EXPECT_EQ(SaveEnabled(), QString(c.before) != c.after) << c.before;
  }
}

// The number fields show the stored values rounded to their units' decimals. A Save that
// changes only the street, in either UI language and with any display units, keeps every stored
// number exactly: a field still showing its rounded text stands for the value behind it. A unit
// changed while a project is shown shows the stored values in the new units, as the project
// shown afresh in them, and is no edit.
TEST_F(ProjectPageHandlers, ASaveOfTheStreetKeepsTheStoredNumbersBehindTheirRoundedTexts) {
  // The first lift's numbers are finer than the page shows them, for example 1.26 kg as "1". A
  // save that read such a text back would store 1, so these rows show whether the value behind the
  // text is used.
  struct NUMBERS {
    const char* name;
    int type;  // 0 lift, 1 escalator
    double ratedSpeed, ratedLoad, ropeDia_mm, stichmass, angle, length, width;
  } const projects[] = {
      {"lift typed finely", 0, 1.625, 1.26, 10.25, 1500.5, 0, 0, 0},
      {"lift 1.6 m/s 630 kg", 0, 1.6, 630, 8, 1500, 0, 0, 0},
      {"escalator", 1, 0.5, 0, 0, 0, 30.125, 12.345, 1.0049},
  };
  // The unit settings and the messages of their changes.
  static constexpr std::pair<const char*, unsigned> unitKeys[] = {{"Units/Speed", kUnitSpeedChanged},
                                                                  {"Units/Load", kUnitLoadChanged},
                                                                  {"Units/Diameter", kUnitDiameterChanged},
                                                                  {"Units/RopeDiameter", kUnitRopeDiameterChanged},
                                                                  {"Units/Distance", kUnitDistanceChanged}};
  struct UNITS {
    const char* name;
    // The length follows unitKeys, so a unit added there makes room here for its value; a set that
    // does not name one gets 0.
    int units[std::size(unitKeys)];  // in the order of unitKeys
    bool changedWhileShown;  // shown in the metric units first, then changed on the settings page
  } const unitSets[] = {
      {"metric", {SPEED_MS, LOAD_KG, DIA_MM, ROPEDIA_MM, DIST_M}, false},
      {"fps, short tons, inches, ft", {SPEED_FPS, LOAD_TNSH, DIA_IN, ROPEDIA_IN, DIST_FT}, false},
      {"fps, short tons, inches, ft changed while shown", {SPEED_FPS, LOAD_TNSH, DIA_IN, ROPEDIA_IN, DIST_FT}, true},
  };
  // The fields of both installation types are compared for every project, including those hidden
  // for its type.
  const int numberEdits[] = {CProjectDlg::IDC_RATED_SPEED, CProjectDlg::IDC_RATED_LOAD,  CProjectDlg::IDC_ROPE_DIA,
                             CProjectDlg::IDC_RAIL_DISTANCE, CProjectDlg::IDC_INCLINATION, CProjectDlg::IDC_ESC_LENGTH,
                             CProjectDlg::IDC_ESC_WIDTH};
  auto setUnits = [](const UNITS& u) {
    for (std::size_t i = 0; i < std::size(unitKeys); ++i) QSettings().setValue(unitKeys[i].first, u.units[i]);
  };
  AddProject(1, "Alpha");
  Open();
  for (const bool german : {false, true}) {
    QLocale::setDefault(german ? QLocale(QLocale::German, QLocale::Germany) : QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(LoadUiTextsFromCatalogue(
        QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", german ? ".de.txt" : ".en.txt")));
    for (const NUMBERS& p : projects) {
      for (const UNITS& u : unitSets) {
        SCOPED_TRACE(std::string(german ? "German, " : "English, ") + p.name + ", " + u.name);
        // Seventeen significant digits carry a double through text without loss. Only so can the
        // columns be compared for exact equality after the save.
        ASSERT_TRUE(Exec(QStringLiteral("UPDATE Projekte SET Installation_Type = %1, ratedSpeed = %2, ratedLoad = %3, "
                                        "ropeDia_mm = %4, stichmass = %5, escalator_angle = %6, escalator_length = %7, "
                                        "escalator_width = %8, aStrasse = NULL WHERE DataID = 1")
                             .arg(p.type)
                             .arg(p.ratedSpeed, 0, 'g', 17)
                             .arg(p.ratedLoad, 0, 'g', 17)
                             .arg(p.ropeDia_mm, 0, 'g', 17)
                             .arg(p.stichmass, 0, 'g', 17)
                             .arg(p.angle, 0, 'g', 17)
                             .arg(p.length, 0, 'g', 17)
                             .arg(p.width, 0, 'g', 17)));
        // The project shown afresh in the units.
        setUnits(u);
        // Showing no project first makes the page fill its fields anew, with the new row and the
        // new units.
        m_page->OnTreeSelectProject(0, -1);
        Select(1);
        // The texts of a freshly shown project are the measure for two later checks: after a
        // change of units while shown, and after the save.
        std::map<int, QString> fresh;
        for (int id : numberEdits) fresh[id] = Edit(id)->text();
        if (u.changedWhileShown) {
          // Goes back to the first set, the metric one, and shows the project in it, so the
          // messages below name its units as the old ones. The metric set must therefore stay
          // first in unitSets.
          setUnits(unitSets[0]);
          m_page->OnTreeSelectProject(0, -1);
          Select(1);
          // The settings hold all the new units before the first message is sent. The messages
          // then follow one by one, each with the new and the old unit of its own kind.
          setUnits(u);
          for (std::size_t i = 0; i < std::size(unitKeys); ++i)
            Send(unitKeys[i].second, u.units[i], unitSets[0].units[i]);
          for (int id : numberEdits) EXPECT_EQ(Edit(id)->text(), fresh[id]) << id;
          // Unlike in the test of typed texts, the fields still stand for stored values here, so
          // converting them is no edit and leaving the page would have nothing to ask.
          EXPECT_FALSE(SaveEnabled());
          EXPECT_FALSE(m_page->IsModified());
        }
        // The street is the only edit. It switches Save on and writes the row, which gives the
        // untouched numbers their chance to be spoiled.
        Edit(CProjectDlg::IDC_STREET)->setText("Hauptstrasse 1");
        ASSERT_TRUE(SaveEnabled());
        Button(CProjectDlg::IDC_SAVE)->click();

        EXPECT_TRUE(m_boxes.empty());
        EXPECT_EQ(Column(1, "aStrasse").toString(), "Hauptstrasse 1");
        // Compared for exact equality on purpose: a number that went through its rounded text or
        // through another unit and back would differ at least in its last digits.
        EXPECT_EQ(Column(1, "ratedSpeed").toDouble(), p.ratedSpeed);
        EXPECT_EQ(Column(1, "ratedLoad").toDouble(), p.ratedLoad);
        EXPECT_EQ(Column(1, "ropeDia_mm").toDouble(), p.ropeDia_mm);
        EXPECT_EQ(Column(1, "stichmass").toDouble(), p.stichmass);
        EXPECT_EQ(Column(1, "escalator_angle").toDouble(), p.angle);
        EXPECT_EQ(Column(1, "escalator_length").toDouble(), p.length);
        EXPECT_EQ(Column(1, "escalator_width").toDouble(), p.width);
        // The page shows what is stored, as it showed it before.
        for (int id : numberEdits) EXPECT_EQ(Edit(id)->text(), fresh[id]) << id;
        EXPECT_FALSE(SaveEnabled());
      }
    }
  }
  // The figures of the worked cases as the page shows them.
  const std::pair<const char*, const char*> lift16[] = {{"5.2", "0.69"}, {"5,2", "0,69"}};
  QSettings().remove("Units");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  ASSERT_TRUE(Exec("UPDATE Projekte SET Installation_Type = 0, ratedSpeed = 1.625, ratedLoad = 1.26, ropeDia_mm = 10.25 "
                   "WHERE DataID = 1"));
  m_page->OnTreeSelectProject(0, -1);
  Select(1);
  EXPECT_EQ(Edit(CProjectDlg::IDC_RATED_LOAD)->text(), "1");
  // 10.25 lies exactly between 10,2 and 10,3 and is shown as the lower. Read back from the field
  // it would be 10.2, which the save must not store.
  EXPECT_EQ(Edit(CProjectDlg::IDC_ROPE_DIA)->text(), "10,2");
  ASSERT_TRUE(Exec("UPDATE Projekte SET ratedSpeed = 1.6, ratedLoad = 630 WHERE DataID = 1"));
  for (const bool german : {false, true}) {
    QLocale::setDefault(german ? QLocale(QLocale::German, QLocale::Germany) : QLocale(QLocale::English, QLocale::UnitedStates));
    // Without stored units the page starts in m/s and kg, which are the old units the two messages
    // below name.
    QSettings().remove("Units");
    m_page->OnTreeSelectProject(0, -1);
    Select(1);
    QSettings().setValue("Units/Speed", SPEED_FPS);
    QSettings().setValue("Units/Load", LOAD_TNSH);
    Send(kUnitSpeedChanged, SPEED_FPS, SPEED_MS);
    Send(kUnitLoadChanged, LOAD_TNSH, LOAD_KG);
    // 1.6 m/s × 3.2808 = 5.249, shown as 5.2; 630 kg ÷ 907.185 = 0.694 short tons, shown as 0.69.
    // The bool picks the pair: false the English texts with a point, true the German ones with a
    // comma.
    EXPECT_EQ(Edit(CProjectDlg::IDC_RATED_SPEED)->text(), lift16[german].first);
    EXPECT_EQ(Edit(CProjectDlg::IDC_RATED_LOAD)->text(), lift16[german].second);
  }
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
}

// A value typed on the page never goes through the rounded text of another unit: shown in the
// other unit and back, or saved while shown there, it is stored as typed, in either UI language
// (633 kg through short tons "0.70", 1.625 m/s through fps "5.3").
TEST_F(ProjectPageHandlers, ATypedValueKeepsItsExactValueThroughAnotherUnit) {
  struct FIELD {
    const char* name;
    int edit;
    const char* key;
    unsigned message;
    int unit, other;
    const char* column;
    const char* typed[2];       // English, German
    const char* inOther[2];     // shown in the other unit
    double stored;              // what Save stores
    const char* shownBack[2];   // the field back in its unit, and after the save: the decimals of the unit
  } const fields[] = {
      {"load", CProjectDlg::IDC_RATED_LOAD, "Units/Load", kUnitLoadChanged, LOAD_KG, LOAD_TNSH, "ratedLoad",
       {"633", "633"}, {"0.70", "0,70"}, 633.0, {"633", "633"}},
      {"speed", CProjectDlg::IDC_RATED_SPEED, "Units/Speed", kUnitSpeedChanged, SPEED_MS, SPEED_FPS, "ratedSpeed",
       {"1.625", "1,625"}, {"5.3", "5,3"}, 1.625, {"1.62", "1,62"}},
  };
  AddProject(1, "Alpha");
  Open();
  for (const bool german : {false, true}) {
    QLocale::setDefault(german ? QLocale(QLocale::German, QLocale::Germany) : QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", german ? ".de.txt" : ".en.txt")));
    for (const FIELD& f : fields) {
      // Both ways run for every field: back in the first unit before the save, or saved while the
      // other unit is still shown.
      for (const bool savedInOther : {false, true}) {
        SCOPED_TRACE(std::string(german ? "German, " : "English, ") + f.name + (savedInOther ? ", saved in the other unit" : ""));
        ASSERT_TRUE(Exec("UPDATE Projekte SET ratedSpeed = 1.0, ratedLoad = 500 WHERE DataID = 1"));
        QSettings().setValue(f.key, f.unit);
        m_page->OnTreeSelectProject(0, -1);
        Select(1);
        QLineEdit* edit = Edit(f.edit);
        edit->selectAll();
        // The keys replace the selected text and reach the field as a user's typing does. Setting
        // the text from code would not emit textEdited.
        QTest::keyClicks(edit, f.typed[german]);
        QSettings().setValue(f.key, f.other);
        Send(f.message, f.other, f.unit);
        EXPECT_EQ(edit->text(), f.inOther[german]);
        EXPECT_TRUE(SaveEnabled());
        if (!savedInOther) {
          QSettings().setValue(f.key, f.unit);
          Send(f.message, f.unit, f.other);
          // The field shows the decimals of its unit again, so 1.625 comes back as "1.62" although
          // the value behind it is unchanged. This text alone cannot prove that: 5.3 fps is 1.615
          // m/s and would also show "1.62".
          EXPECT_EQ(edit->text(), f.shownBack[german]);
        }
        Button(CProjectDlg::IDC_SAVE)->click();
        EXPECT_TRUE(m_boxes.empty());
        // The stored value settles it. Taken from the text in the other unit, 0.70 short tons
        // would give about 635 kg instead of 633, and 5.3 fps about 1.615 m/s instead of 1.625.
        EXPECT_EQ(static_cast<float>(Column(1, f.column).toDouble()), static_cast<float>(f.stored));
        if (!savedInOther) EXPECT_EQ(edit->text(), f.shownBack[german]);
        EXPECT_FALSE(SaveEnabled());
        // The unit is removed again so that the next field is shown with the default units around
        // it.
        QSettings().remove(f.key);
      }
    }
  }
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
}

TEST_F(ProjectPageHandlers, ChangedLimitSetsKeepTheSelectedSetOrNoneWhenItWasDeleted) {
  AddProject(1, "Alpha");
  Open();
  Select(1);
  Send(kLimitsChanged, 0, 0);
  ASSERT_EQ(LimitSets()->count(), 4);  // the predefined sets
  // The project has no limit set, so filling the list must not choose its first entry on its own.
  EXPECT_EQ(LimitSets()->currentIndex(), -1);
  LimitSets()->setCurrentIndex(1);
  const int kept = LimitSets()->currentData().toInt();
  // The new set sorts before the others, so the selected one moves from index 1 to 2. The
  // selection must follow the id of the set; kept by index, it would now be a different set.
  ASSERT_TRUE(Exec("INSERT INTO Limits (limitID, name, deleted) VALUES (100, 'AAA first', 0)"));
  Send(kLimitsChanged, 0, 0);
  EXPECT_EQ(LimitSets()->count(), 5);
  EXPECT_EQ(LimitSets()->currentData().toInt(), kept);
  EXPECT_EQ(LimitSets()->currentIndex(), 2);

  // Limit sets are only marked as deleted. The marked one drops out of the list, and with it the
  // selection: -1 and not a neighbour.
  ASSERT_TRUE(Exec(QStringLiteral("UPDATE Limits SET deleted = 1 WHERE limitID = %1").arg(kept)));
  // The selection made above may have switched Save on. It is switched off by hand so that the
  // last check sees only what the message does.
  Button(CProjectDlg::IDC_SAVE)->setEnabled(false);
  Send(kLimitsChanged, 0, 0);
  EXPECT_EQ(LimitSets()->count(), 4);
  EXPECT_EQ(LimitSets()->currentIndex(), -1);
  EXPECT_FALSE(SaveEnabled());  // the list changed, the project did not
}

// ----- new measurements -----

TEST_F(ProjectPageHandlers, ANewMeasurementOfAnEscalatorIsANewSetInTheFirstFreeFolder) {
  AddProject(5, "Mall", 1);
  // The folder with number 1 is already taken, so the two requests must get 00000000 and then
  // 00000002: the gap is filled first and the existing set is left alone.
  ASSERT_TRUE(QDir().mkpath(ProjectFolder(5) + "/Escalators/00000001"));
  Open();
  Send(kOpenOnlineMeas, static_cast<WPARAM>(Node(5)), 5);
  Send(kOpenOnlineMeas, static_cast<WPARAM>(Node(5)), 5);

  // Each new set must be complete when its request goes out: readable header and sound files, and
  // the two folders for the recordings.
  for (const char* name : {"00000000", "00000002"}) {
    const QString set = ProjectFolder(5) + "/Escalators/" + name;
    CTMLFileEscalator header;
    EXPECT_TRUE(header.Load(set + "/PROJDATA.TML", 0xFFFF)) << name;
    EXPECT_FLOAT_EQ(header.m_Version.GetVersion(), 1.0f);
    EXPECT_TRUE(header.m_CampaignName.Get().startsWith("#151")) << header.m_CampaignName.Get().toStdString();
    CTMLFileEscalatorSound sound;
    EXPECT_TRUE(sound.Load(set + "/Sound/SOUND.TML", 0xFFFFFFFFu)) << name;
    EXPECT_TRUE(QFileInfo(set + "/Handrail").isDir());
    EXPECT_TRUE(QFileInfo(set + "/Steps").isDir());
  }
  Deliver();
  // One request for each new set, in the order they were made; the second, for 00000002, is looked
  // at in full.
  const auto campaigns = m_main.Of(kOpenEscalatorCampaign);
  ASSERT_EQ(campaigns.size(), 2u);
  ASSERT_TRUE(campaigns[1].ref);
  const MEASUREMENTREF& ref = *campaigns[1].ref;
  // wParam holds the tree node of the new set, so the checks below can tie the request to its
  // place under the project.
  const auto node = static_cast<HTREEITEM>(campaigns[1].wParam);
  EXPECT_EQ(ref.kind, 12);
  // Compared as QFileInfo, so that two spellings of the same path count as equal.
  EXPECT_EQ(QFileInfo(ref.path), QFileInfo(ProjectFolder(5) + "/Escalators/00000002/PROJDATA.TML"));
  EXPECT_EQ(ref.projectName, "Mall");
  EXPECT_EQ(ref.project.DataID, 5);
  ASSERT_NE(node, 0u);
  EXPECT_EQ(ref.measName, Tree().GetItemText(node));
  EXPECT_EQ(Tree().GetParentItem(node), Node(5));
  EXPECT_EQ(Children(node).size(), 3u);  // handrail, steps and the sound file
  // An escalator gets a set in its folder; the online measurement of lifts must not be asked for
  // as well.
  EXPECT_TRUE(m_main.Of(kOpenOnlineMeas).empty());
  EXPECT_EQ(m_page->Edit(CProjectDlg::IDC_NAME)->text(), "Mall");
}

TEST_F(ProjectPageHandlers, ANewMeasurementOfALiftAsksForTheOnlineMeasurement) {
  AddProject(3, "Tower");
  Open();
  Send(kOpenOnlineMeas, static_cast<WPARAM>(Node(3)), 3);
  Send(kOpenOnlineMeas, static_cast<WPARAM>(Node(3)), 77);  // no such project: fields emptied
  Deliver();
  const auto requests = m_main.Of(kOpenOnlineMeas);
  // Two messages were sent but only one request may come out. The one for DataID 77 finds no
  // project, empties the fields and ends there, although its node belongs to a real project.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].text, "Tower");
  EXPECT_EQ(requests[0].lParam, 3);
  EXPECT_TRUE(m_main.Of(kOpenEscalatorCampaign).empty());
  EXPECT_EQ(m_page->Edit(CProjectDlg::IDC_NAME)->text(), "");
}

TEST_F(ProjectPageHandlers, AForceMeasurementShowsTheProjectAndAsksForTheForcePage) {
  AddProject(3, "Tower");
  AddProject(5, "Mall", 1);  // escalators too: a force gauge is no lift-only instrument
  Open();
  // Each request first shows its project in the fields and only then asks the main window, which
  // gets the project's name as text and its DataID in lParam.
  Send(kOpenForce, static_cast<WPARAM>(Node(5)), 5);
  EXPECT_EQ(m_page->Edit(CProjectDlg::IDC_NAME)->text(), "Mall");
  Send(kOpenForce, static_cast<WPARAM>(Node(3)), 3);
  EXPECT_EQ(m_page->Edit(CProjectDlg::IDC_NAME)->text(), "Tower");
  Send(kOpenForce, static_cast<WPARAM>(Node(3)), 77);  // no such project: fields emptied, nothing opens
  Deliver();
  const auto requests = m_main.Of(kOpenForce);
  // The requests arrive in the order they were sent. The third message, for a project that does
  // not exist, adds none.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].text, "Mall");
  EXPECT_EQ(requests[0].lParam, 5);
  EXPECT_EQ(requests[1].text, "Tower");
  EXPECT_EQ(requests[1].lParam, 3);
  EXPECT_TRUE(m_main.Of(kOpenOnlineMeas).empty());
  EXPECT_TRUE(m_main.Of(kOpenEscalatorCampaign).empty());
  EXPECT_EQ(m_page->Edit(CProjectDlg::IDC_NAME)->text(), "");
}

// ----- stored files -----

TEST_F(ProjectPageHandlers, StoredLoadFilesGoBelowTheKindFolderOfTheirFolder) {
  AddProject(2, "Lift");
  Open();
  // BALANCE.TML is stored once under BALANCE and once under TRACTION. The same content gets kind 5
  // and kind 20, so the folder decides and not the file.
  struct Case {
    const char* fixture;
    const char* folder;
    std::uint32_t kind;
  } const cases[] = {
      {"SINGLE.TML", "SINGLE", 3},   {"BALANCE.TML", "BALANCE", 5}, {"BALANCE.TML", "TRACTION", 20},
      {"COMBPLAT.TML", "COMBPLAT", 24}, {"ADJUST.TML", "ADJUST", 4}, {"MEAS367.TML", "MEAS", 6},
  };
  for (const Case& c : cases) {
    const QString path = PutFile(TestData(QStringLiteral("tml/tav/") + c.fixture), 2,
                                 QStringLiteral("Load/%1/00000001.TML").arg(c.folder));
    // wParam is the project's DataID and the payload the path. The file already lies in the
    // project's folder, so the message only has to bring it into the tree.
    Send(kAddLoadFile, 2, 0, MakeMessagePayload(path));
    const HTREEITEM folder = Tree().FindItemInProject(Node(2), c.kind);
    ASSERT_NE(folder, 0u) << c.folder;
    const std::vector<HTREEITEM> children = Children(folder);
    // Each kind folder gets one file in this test, so exactly one child shows both that the node
    // was added and that it did not go below another kind.
    ASSERT_EQ(children.size(), 1u) << c.folder;
    EXPECT_EQ(Tree().GetMeasListItem(children[0]).path, path);
    EXPECT_EQ(Tree().GetMeasListItem(children[0]).kind, static_cast<int>(c.kind));
  }
  // A project that is not in the tree, or a message without its path, adds nothing.
  const int nodes = Tree().GetCount();
  Send(kAddLoadFile, 99, 0, MakeMessagePayload(TestData("tml/tav/SINGLE.TML")));
  Send(kAddAccelFile, 2, 0);
  EXPECT_EQ(Tree().GetCount(), nodes);
}

// ----- project data from devices -----

TEST_F(ProjectPageHandlers, TestControlUnitDataAreComparedAndTheChoiceWritten) {
  AddProject(3, "Stored");
  Open();
  Select(3);
  const QString path = m_root.filePath("PROJDATA.TML");
  // The record's default values are what the checks below expect from the device: serial number
  // S7, 1.6 m/s, 8.5 mm rope and 6 ropes.
  ASSERT_TRUE(tmltest::WriteFile(path, dovprojecttest::DovFile(dovprojecttest::DovRecord{}, 0, {})));

  // Cancel: nothing is written.
  {
    // The counter rejects the dialog as soon as it is up, which is the user's Cancel.
    CDialogCounter dialogs("CProjDataCompareDlg");
    Send(kDovProjectData, 0, 3, MakeMessagePayload(path));
    EXPECT_EQ(dialogs.Count(), 1);
  }
  EXPECT_DOUBLE_EQ(Column(3, "ratedSpeed").toDouble(), 1.0);
  EXPECT_TRUE(Column(3, "aFabriknummer").isNull());

  // Apply with the preset choices: the stored name, the device's other values.
  WhenDialogShows("CProjDataCompareDlg", [](QDialog& dialog) { dialog.findChild<QPushButton*>("button1")->click(); });
  // Send returns only after the dialog has closed, so the click had to be arranged beforehand.
  Send(kDovProjectData, 0, 3, MakeMessagePayload(path));
  EXPECT_EQ(Column(3, "Name").toString(), "Stored");
  EXPECT_EQ(Column(3, "aFabriknummer").toString(), "S7");
  EXPECT_DOUBLE_EQ(Column(3, "ratedSpeed").toDouble(), 1.6);
  EXPECT_DOUBLE_EQ(Column(3, "ropeDia_mm").toDouble(), 8.5);
  EXPECT_EQ(Edit(CProjectDlg::IDC_SERIAL)->text(), "S7");  // the shown project is shown again

  // Equal values: no question, but the whole record is written.
  ASSERT_TRUE(Exec("UPDATE Projekte SET Name = 'LIFT42', ropeCount = 1 WHERE DataID = 3"));
  {
    CDialogCounter dialogs("CProjDataCompareDlg");
    Send(kDovProjectData, 0, 3, MakeMessagePayload(path));
    // The row already has the device's values from the Apply above, and the UPDATE makes the name
    // equal too. ropeCount now differs, 1 against 6, but it is not among the compared values, so
    // no dialog comes up.
    EXPECT_EQ(dialogs.Count(), 0);
  }
  // The 6 shows that the record was written although nobody was asked.
  EXPECT_EQ(Column(3, "ropeCount").toInt(), 6);
  EXPECT_TRUE(m_boxes.empty());

  // A file that is no such file is reported; nothing is written.
  ASSERT_TRUE(tmltest::WriteFile(path, "garbage"));
  Send(kDovProjectData, 0, 3, MakeMessagePayload(path));
  EXPECT_EQ(m_boxes.size(), 1u);
  // Still the value from the step before, so the failed read did not touch the row.
  EXPECT_EQ(Column(3, "ropeCount").toInt(), 6);
}

TEST_F(ProjectPageHandlers, InspectionDeviceRecordingsAreComparedSilentlyWhenUnreadable) {
  AddProject(3, "Stored");
  Open();
  WhenDialogShows("CProjDataCompareDlg", [](QDialog& dialog) {
    dialog.findChild<QAbstractButton*>("radio1142")->click();  // the device's name
    dialog.findChild<QPushButton*>("button1")->click();
  });
  // The first recording can be read and its values differ, so the dialog comes up. The click on
  // the name's radio button is needed because the preset choice keeps the stored name.
  Send(kCompareCaldrixData, 0, 3, MakeMessagePayload(TestData("tml/caldrix/v103.yxr")));
  EXPECT_EQ(Column(3, "Name").toString(), "Lift 7");
  EXPECT_FLOAT_EQ(Column(3, "ratedSpeed").toFloat(), 1.6f);
  EXPECT_EQ(Tree().GetItemText(Node(3)), "Lift 7");

  CDialogCounter dialogs("CProjDataCompareDlg");
  // A recording that cannot be read ends without dialog and without box, and so does a project
  // that is not there. This differs from the test-control unit's file, where an unreadable file is
  // reported.
  Send(kCompareCaldrixData, 0, 3, MakeMessagePayload(TestData("tml/caldrix/v102.yxr")));
  Send(kCompareCaldrixData, 0, 99, MakeMessagePayload(TestData("tml/caldrix/v103.yxr")));
  EXPECT_EQ(dialogs.Count(), 0);
  EXPECT_TRUE(m_boxes.empty());
}

// ----- charts and comments -----

TEST_F(ProjectPageHandlers, ChartsOfLoadSoundAndForcePrintAndEveryPictureIsRemoved) {
  Open();
  CFakeChartPrinter printer;
  // Kind 7 has no report. It stands among the cases because its picture must be removed all the
  // same.
  struct Case {
    int kind;
    bool printed;
  } const cases[] = {{6, true}, {8, true}, {16, true}, {7, false}};
  for (const Case& c : cases) {
    const QString bitmap = m_root.filePath(QStringLiteral("chart%1.bmp").arg(c.kind));
    ASSERT_TRUE(tmltest::WriteFile(bitmap, "BM"));
    MEASUREMENTREF ref;
    ref.kind = c.kind;
    ref.path = "/data/m.TML";
    ref.project.Name = "Tower";
    m_page->SetChartReportPrinter(&printer);
    const std::size_t before = printer.m_printed.size();
    // The payload hands over the path of the picture together with the measurement. From then on
    // the page has to remove the picture, whether or not it prints.
    Send(kPrintChart, 0, 0, MakeMessagePayload(std::pair<QString, MEASUREMENTREF>(bitmap, ref)));
    EXPECT_FALSE(QFile::exists(bitmap)) << c.kind;
    ASSERT_EQ(printer.m_printed.size(), before + (c.printed ? 1 : 0)) << c.kind;
    if (c.printed) {
      EXPECT_EQ(printer.m_printed.back().kind, c.kind);
    }
  }
  ASSERT_EQ(printer.m_printed.size(), 3u);
  EXPECT_EQ(printer.m_printed[0].project, "Tower");
  EXPECT_EQ(printer.m_printed[0].measurement, "/data/m.TML");
  // The picture was still there when the printer got it, so it is removed after printing and not
  // before.
  EXPECT_TRUE(printer.m_printed[0].bitmapThere);
  EXPECT_EQ(printer.m_templates[0], std::make_pair(168, QString("REPORT")));
  // The written templates are temporary as well: none is left once the messages have been handled.
  for (const QString& file : printer.m_files) EXPECT_FALSE(QFile::exists(file)) << file.toStdString();

  // Without a report engine nothing prints, and the picture still goes.
  m_page->SetChartReportPrinter(nullptr);
  const QString bitmap = m_root.filePath("chart.bmp");
  ASSERT_TRUE(tmltest::WriteFile(bitmap, "BM"));
  MEASUREMENTREF ref;
  ref.kind = 6;
  // With no printer set the message is still handled to its end, because the removal of the
  // picture does not depend on printing.
  Send(kPrintChart, 0, 0, MakeMessagePayload(std::pair<QString, MEASUREMENTREF>(bitmap, ref)));
  EXPECT_FALSE(QFile::exists(bitmap));
  EXPECT_EQ(printer.m_printed.size(), 3u);
}

TEST_F(ProjectPageHandlers, TheCommentOfAMeasurementIsEditedInItsFile) {
  AddProject(4, "Comments");
  const QString path = PutFile(TestData("tml/tav/SINGLE.TML"), 4, "Load/SINGLE/00000001.TML");
  Open();
  const std::vector<HTREEITEM> files = Children(Tree().FindItemInProject(Node(4), 3));
  ASSERT_EQ(files.size(), 1u);
  const auto node = static_cast<LPARAM>(files[0]);
  // Reads the comment through the program's own editing function: the callback gets the stored
  // text, copies it and returns false, so nothing is written back.
  auto comment = [&path] {
    QString text;
    EditMeasurementComment(path, 3, [&text](QString& c) {
      text = c;
      return false;
    });
    return text;
  };

  QString shown;
  WhenDialogShows("CCommentEditDlg", [&shown](QDialog& dialog) {
    auto* edit = dialog.findChild<QPlainTextEdit*>("edit1261");
    shown = edit->toPlainText();
    edit->setPlainText("Rope 3 replaced");
    dialog.findChild<QPushButton*>("button1")->click();
  });
  // Read before the message is sent, because the dialog's Apply replaces the comment in the file.
  const QString before = comment();
  Send(kEditMeasComment, 4, node);
  EXPECT_EQ(shown, before);
  EXPECT_EQ(comment(), "Rope 3 replaced");

  // Cancel leaves the file as it is; a project that cannot be read asks nothing.
  const QByteArray bytes = tmltest::ReadFile(path);
  {
    CDialogCounter dialogs("CCommentEditDlg");
    Send(kEditMeasComment, 4, node);
    EXPECT_EQ(dialogs.Count(), 1);
    Send(kEditMeasComment, 99, node);
    Send(kEditMeasComment, 4, static_cast<LPARAM>(Node(4)));  // the project node has no file
    EXPECT_EQ(dialogs.Count(), 1);
  }
  EXPECT_EQ(tmltest::ReadFile(path), bytes);
  EXPECT_TRUE(m_boxes.empty());
}

// On a full disk Apply keeps the dialog open with the edited text and tells why; the file stays
// byte for byte. With space again the same Apply saves and closes.
TEST_F(ProjectPageHandlers, ACommentTheDiskDoesNotTakeKeepsItsDialogOpenAndSaysWhy) {
  AddProject(4, "Comments");
  const QString path = PutFile(TestData("tml/tav/SINGLE.TML"), 4, "Load/SINGLE/00000001.TML");
  // The bytes are read before the small disk is mounted on the file's folder, since the mount
  // hides what lies there. They are written again onto the mounted disk, so the page finds the
  // file in its usual place.
  const QByteArray bytes = tmltest::ReadFile(path);
  CFullDisk disk(QFileInfo(path).path());
  if (!disk.IsMounted()) GTEST_SKIP() << "no tmpfs can be mounted here: the project database would meet the file-size limit too";
  ASSERT_TRUE(tmltest::WriteFile(path, bytes));
  Open();
  const std::vector<HTREEITEM> files = Children(Tree().FindItemInProject(Node(4), 3));
  ASSERT_EQ(files.size(), 1u);

  bool keptOpen = false;
  QString textAfterFailure;
  std::size_t boxesAfterFailure = 0;
  WhenDialogShows("CCommentEditDlg", [&](QDialog& dialog) {
    auto* edit = dialog.findChild<QPlainTextEdit*>("edit1261");
    edit->setPlainText("Rope 3 replaced");
    // The disk is filled only now, with the dialog already open, so loading the tree and reading
    // the old comment still had space.
    disk.Fill();
    dialog.findChild<QPushButton*>("button1")->click();
    // These values are taken inside the callback, between the two clicks. After the second click
    // the dialog is closed and its text can no longer be asked for.
    keptOpen = dialog.isVisible();
    textAfterFailure = edit->toPlainText();
    boxesAfterFailure = m_boxes.size();
    // The failed attempt must not have cut or changed the old file, so it is compared while the
    // disk is still full.
    EXPECT_EQ(tmltest::ReadFile(path), bytes);
    disk.Free();
    // The second click saves the text that stayed in the dialog. It also closes the dialog,
    // without which the Send below would not return.
    dialog.findChild<QPushButton*>("button1")->click();
  });
  Send(kEditMeasComment, 4, static_cast<LPARAM>(files[0]));
  EXPECT_TRUE(keptOpen);
  EXPECT_EQ(textAfterFailure, "Rope 3 replaced");
  ASSERT_EQ(boxesAfterFailure, 1u);
  EXPECT_EQ(m_boxes[0].strText, UiTextOfId(1231) + "\n\n" + FileNotWrittenText(path, SaveFailureReason(ENOSPC)));
  // Still the one box from the failed attempt: the successful one tells nothing.
  EXPECT_EQ(m_boxes.size(), 1u);
  QString stored;
  EditMeasurementComment(path, 3, [&stored](QString& c) {
    stored = c;
    return false;
  });
  EXPECT_EQ(stored, "Rope 3 replaced");
  // Only the measurement file itself is on the disk, so neither attempt left a temporary file
  // behind.
  EXPECT_EQ(disk.Entries(), QStringList({"00000001.TML"}));
}

// ----- opening nodes -----

TEST_F(ProjectPageHandlers, OpenedNodesPrintTheirReportAskForTheirViewOrQueueTheDownload) {
  AddProject(5, "Tower");
  const QString single = PutFile(TestData("tml/tav/SINGLE.TML"), 5, "Load/SINGLE/00000001.TML");
  const QString meas = PutFile(TestData("tml/tav/MEAS367.TML"), 5, "Load/MEAS/00000002.TML");
  Open();
  CFakeChartPrinter printer;
  m_page->SetChartReportPrinter(&printer);
  // Records what arrives at the page itself. The main window's messages are kept apart in m_main,
  // so the test can tell a request to open a view from a queued download.
  testsupport::CMessageRecorder pageMessages(m_page.get());
  const HTREEITEM singleNode = Children(Tree().FindItemInProject(Node(5), 3)).at(0);
  const HTREEITEM measNode = Children(Tree().FindItemInProject(Node(5), 6)).at(0);
  MEASITEMREAD cloud;
  cloud.caption = "1700000000";
  cloud.entryPath = "/cloud/1700000000.TGZ";
  // A cloud entry has no file in the project's folder, so loading cannot produce its node. It is
  // added directly, with kind 19 and the path it has in the cloud.
  const HTREEITEM cloudNode = Tree().AddReadMeasurementItem(Node(5), cloud, 19, 0, false);
  ASSERT_NE(cloudNode, 0u);

  // A single-weights measurement prints its report; the template's folder is gone afterwards.
  Send(kTreeOpenItem, 5, static_cast<LPARAM>(singleNode));
  ASSERT_EQ(printer.m_printed.size(), 1u);
  // Single weights use template 166, while the load charts use 168.
  EXPECT_EQ(printer.m_templates.at(0), std::make_pair(166, QString("REPORT")));
  EXPECT_EQ(printer.m_printed[0].kind, 3);
  EXPECT_EQ(printer.m_printed[0].project, "Tower");
  EXPECT_EQ(printer.m_printed[0].measurement, single);
  // The template gets a folder of its own, and the whole folder is removed after printing, not
  // just the file in it.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(printer.m_files.at(0)).path()));

  // A load recording asks the main window for the chart view with the node's names.
  Send(kTreeOpenItem, 5, static_cast<LPARAM>(measNode));
  Deliver();
  const auto views = m_main.Of(kOpenChartView);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].wParam, 0u);
  ASSERT_TRUE(views[0].ref.has_value());
  EXPECT_EQ(views[0].ref->path, meas);
  EXPECT_EQ(views[0].ref->kind, 6);
  // The node's text holds several columns separated by tabs; the name sent to the view is the
  // first of them.
  EXPECT_EQ(views[0].ref->measName, Tree().GetItemText(measNode).section('\t', 0, 0));
  EXPECT_EQ(views[0].ref->projectName, "Tower");
  EXPECT_EQ(views[0].ref->project.DataID, 5);

  // A cloud-listed file is queued on the page itself; nothing opens.
  pageMessages.Clear();
  Send(kTreeOpenItem, 5, static_cast<LPARAM>(cloudNode));
  std::vector<testsupport::RECORDEDMESSAGE> queued;
  // The recorder also sees the open message this test has just sent, so that one is left out
  // before counting.
  for (const testsupport::RECORDEDMESSAGE& m : pageMessages.Messages())
    if (m.message != kTreeOpenItem) queued.push_back(m);
  ASSERT_EQ(queued.size(), 1u);
  // The page passes on the DataID and the node, and takes no step towards opening a view or
  // printing.
  EXPECT_EQ(queued[0], (testsupport::RECORDEDMESSAGE{kOstrelQueueAdd, 5, static_cast<LPARAM>(cloudNode)}));

  // Project and folder nodes, no node and a project row that cannot be read open nothing.
  const std::size_t received = m_main.m_received.size();
  // The count of received messages is taken beforehand and compared after all five have been
  // handled. A project node, a folder node and 0 have no measurement; DataID 99 has no row, so
  // even real measurement nodes open nothing for it.
  Send(kTreeOpenItem, 5, static_cast<LPARAM>(Node(5)));
  Send(kTreeOpenItem, 5, static_cast<LPARAM>(Tree().FindItemInProject(Node(5), 3)));
  Send(kTreeOpenItem, 5, 0);
  Send(kTreeOpenItem, 99, static_cast<LPARAM>(singleNode));
  Send(kTreeOpenItem, 99, static_cast<LPARAM>(measNode));
  Deliver();
  EXPECT_EQ(m_main.m_received.size(), received);
  EXPECT_EQ(printer.m_printed.size(), 1u);
  EXPECT_TRUE(m_boxes.empty());

  // A template that cannot be written prints nothing and says so, naming the template.
  SetUiText(1232, QStringLiteral("The report could not be printed: its template %1 is missing."));
  // Without a printer the template cannot be written. Opening a node tells the user so, because
  // the report was asked for; a chart message without a printer only removes its picture.
  m_page->SetChartReportPrinter(nullptr);
  Send(kTreeOpenItem, 5, static_cast<LPARAM>(singleNode));
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].strText.contains("166")) << m_boxes[0].strText.toStdString();
}

}  // namespace
