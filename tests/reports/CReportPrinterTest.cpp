// The report printer: the order of the callbacks, failures, the record loop and the preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "ReportTestCallbacks.h"
#include "core/UiTextsForTest.h"
#include "platform/MessageBox.h"
#include "platform/report/CReportJob.h"
#include "reports/CReportPrinter.h"
#include "reports/ReportTemplates.h"

using namespace reporttest;

namespace {

// Runs `act` on the preview once it shows (not on the progress box, which may show first).
void OnPreview(const std::function<void(QPrintPreviewDialog&)>& act) {
  // Print blocks while the preview is open, so this has to be set up before it. The zero timer
  // fires inside the dialog's own event loop and, as long as another modal window or none is
  // active, sets itself up again for the next pass.
  QTimer::singleShot(0, [act] {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (preview) act(*preview);
    else OnPreview(act);
  });
}

// Numbers of the test templates; a report number is looked up in the template folder as
// report-<number>.html.
constexpr int kRecordReport = 9001;
constexpr int kTableReport = 9002;
constexpr int kTallRecordReport = 9003;

// The callbacks of reporttest are plain functions that share one script and one trace. Reset
// replaces the script and starts a new trace, so it has to come before the print it is meant for.
// Message boxes are collected in m_boxes as "caption: text" and answered at once, so a failing
// print cannot block the test.
class ReportPrinter : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadEnglishUiTexts());  // the messages are texts of the catalogue
    SetReportTemplateFolder(TemplateFolder());
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes << box.strCaption + ": " + box.strText;
      return IDOK;
    });
    Reset();
  }
  void TearDown() override {
    // The handler captures this fixture, so it must be gone before the fixture is destroyed.
    SetMessageBoxHandler({});
    SetReportTemplateFolder({});
  }
  // Closes the preview when it opens; its printer goes to `look` first.
  void ClosePreview(std::function<void(QPrinter&)> look = {}) {
    // `look` gets the printer while the dialog is still open, because the preview owns the moment
    // at which its settings can be read or changed. Rejecting the dialog afterwards lets Print
    // return; closing a preview does not count as a failed print.
    OnPreview([this, look](QPrintPreviewDialog& preview) {
      m_bPreviewShown = true;
      if (look) look(*preview.printer());
      preview.reject();
    });
  }
  QStringList m_boxes;
  bool m_bPreviewShown = false;
};

// The three null callbacks at the end are those for tables, so the report prints as a single
// table. The user number 7 comes back in the trace as "u7".
CReportPrinter SingleTable(int report, QWidget* parent, int user = 7) {
  return CReportPrinter(user, report, parent, DefineFields, RecordCount, DefineVariables, Begin, End, nullptr, nullptr,
                        nullptr);
}

TEST_F(ReportPrinter, ASingleTableReportCallsItsCallbacksInOrderAndShowsThePreview) {
  QWidget parent;
  CReportPrinter printer = SingleTable(kRecordReport, &parent);
  ClosePreview();
  EXPECT_TRUE(printer.Print());
  EXPECT_TRUE(m_bPreviewShown);
  // DefineFields runs once with record 0 before the record loop, to make the fields known, and
  // then once for each of the three records. That is why record 0 appears twice.
  EXPECT_EQ(Trace(), QStringList({"Begin u7 ctx", "RecordCount u7", "DefineVariables u7", "DefineFields 0 u7",
                                  "DefineFields 0 u7", "DefineFields 1 u7", "DefineFields 2 u7", "End u7 ctx"}));
  EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(ReportPrinter, WithoutRecordsOrRecordCountThePageStillPrints) {
  for (bool withCount : {true, false}) {
    // A negative count must behave like a missing RecordCount callback: no record is printed, and
    // only the DefineFields call ahead of the loop remains.
    Reset(SCRIPT{.nRecords = -2});
    CReportPrinter printer(0, kRecordReport, nullptr, DefineFields, withCount ? RecordCount : nullptr, DefineVariables,
                           Begin, End, nullptr, nullptr, nullptr);
    ClosePreview();
    EXPECT_TRUE(printer.Print());
    EXPECT_TRUE(m_bPreviewShown);
    EXPECT_EQ(Trace().filter("DefineFields"), QStringList({"DefineFields 0 u0"}));
  }
}

TEST_F(ReportPrinter, TableModePrintsSubTablesWithTheIndexOfTheirParentRecord) {
  // Two alerts with two rides and one note each, and one sensor at the top level.
  Reset(SCRIPT{.tableCounts = {{"Alerts", 2}, {"Rides", 2}, {"Notes", 1}, {"Sensors", 1}}});
  CReportPrinter printer(3, kTableReport, nullptr, DefineFields, RecordCount, DefineVariables, Begin, End, TableCount,
                         DefineTableFields, DefineTables);
  ClosePreview();
  EXPECT_TRUE(printer.Print());
  // The numbers of DefineTableFields are the parent's record, -1 for a top-level table, and the
  // record itself: "1 0 Rides" is the first ride of the second alert. A parent record is defined
  // before its sub-tables are counted, and they are counted again for each parent. The
  // allForDesigner call comes once, ahead of the data.
  EXPECT_EQ(Trace(), QStringList({"Begin u3 null", "RecordCount u3", "DefineTables u3", "DefineVariables u3",
                                  "DefineFields 0 u3", "DefineTableFields -1 0 allForDesigner",
                                  "TableCount Alerts", "DefineTableFields -1 0 Alerts",
                                  "TableCount Rides", "DefineTableFields 0 0 Rides", "DefineTableFields 0 1 Rides",
                                  "TableCount Notes", "DefineTableFields 0 0 Notes",
                                  "DefineTableFields -1 1 Alerts",
                                  "TableCount Rides", "DefineTableFields 1 0 Rides", "DefineTableFields 1 1 Rides",
                                  "TableCount Notes", "DefineTableFields 1 0 Notes",
                                  "TableCount Sensors", "DefineTableFields -1 0 Sensors", "End u3 null"}));
}

TEST_F(ReportPrinter, TwoOfTheThreeTableCallbacksPrintASingleTable) {
  CReportPrinter printer(0, kRecordReport, nullptr, DefineFields, RecordCount, DefineVariables, Begin, End, TableCount,
                         DefineTableFields, nullptr);
  ClosePreview();
  EXPECT_TRUE(printer.Print());
  EXPECT_TRUE(Trace().filter("Table").isEmpty());
  // One call ahead of the loop and three for the records, as in a plain single-table report. Table
  // mode needs all three table callbacks.
  EXPECT_EQ(Trace().filter("DefineFields").size(), 4);
}

TEST_F(ReportPrinter, EveryFailureShowsItsMessageCallsEndAndAnswersFalse) {
  // A callback that is missing and one that answers false lead to the same message.
  const QString layout = "Error: Error by calling LlDefineLayout";
  const struct {
    const char* name;
    SCRIPT script;
    bool withVariables;
    bool withFields;
    int report;
    QString box;
  } cases[] = {
      {"variables false", SCRIPT{.bVariablesResult = false}, true, true, kRecordReport, layout},
      {"no variables", SCRIPT{}, false, true, kRecordReport, layout},
      {"fields false", SCRIPT{.bFieldsResult = false}, true, true, kRecordReport, layout},
      {"no fields", SCRIPT{}, true, false, kRecordReport, layout},
      {"no template", SCRIPT{}, true, true, 4711, "Preview: Error While Printing\nError-Code: -10"},
  };
  // No preview is awaited in these runs, since each print has to fail before one opens. Without a
  // parent the failure is reported by the return value alone and no box is shown.
  for (const auto& c : cases) {
    for (bool withParent : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (withParent ? " with parent" : " without parent"));
      Reset(c.script);
      // Reset covers the script and the trace only; the boxes belong to the fixture and would add
      // up over the ten runs.
      m_boxes.clear();
      QWidget parent;
      CReportPrinter printer(1, c.report, withParent ? &parent : nullptr, c.withFields ? DefineFields : nullptr,
                             RecordCount, c.withVariables ? DefineVariables : nullptr, Begin, End, nullptr, nullptr,
                             nullptr);
      EXPECT_FALSE(printer.Print());
      EXPECT_EQ(m_boxes, withParent ? QStringList{c.box} : QStringList());
      EXPECT_EQ(Trace().first(), withParent ? "Begin u1 ctx" : "Begin u1 null");
      EXPECT_EQ(Trace().last(), withParent ? "End u1 ctx" : "End u1 null");
      // End has to be called exactly once even after a failure, so whatever Begin set up can be
      // released there.
      EXPECT_EQ(Trace().filter("End").size(), 1);
    }
  }
}

// Table records are filled by DefineTableFields, yet the DefineFields callback is still demanded,
// and its absence stops the print before the first table is asked for.
TEST_F(ReportPrinter, DefineFieldsIsRequiredInTableModeToo) {
  QWidget parent;
  CReportPrinter printer(0, kTableReport, &parent, nullptr, RecordCount, DefineVariables, Begin, End, TableCount,
                         DefineTableFields, DefineTables);
  EXPECT_FALSE(printer.Print());
  EXPECT_EQ(m_boxes, QStringList{"Error: Error by calling LlDefineLayout"});
  EXPECT_TRUE(Trace().filter("DefineTableFields").isEmpty());
}

// A script of `records` records of `lines` lines each, in the tall-record report's single table.
SCRIPT TallRecords(int records, int lines) {
  SCRIPT script{.nRecords = records};
  // The number of lines is captured by value because the script outlives this function. All lines
  // go into one field, so the height of the record's row decides where pages break.
  script.onFields = [lines](int job, int record) {
    QStringList text;
    for (int i = 0; i < lines; ++i) text << QString("record %1 line %2").arg(record).arg(i);
    ReportJobDefineField(job, "Row.index", QString::number(record));
    ReportJobDefineField(job, "Row.text", text.join('\n'));
  };
  return script;
}

// Prints through the preview and answers how many pages it showed (-1 when the print failed).
int PrintedPages(CReportPrinter& printer) {
  int pages = 0;
  OnPreview([&pages](QPrintPreviewDialog& preview) {
    // Counted before the dialog is rejected, as the preview widget goes away with it.
    if (auto* widget = preview.findChild<QPrintPreviewWidget*>()) pages = widget->pageCount();
    preview.reject();
  });
  // Print runs the dialog and so fills `pages` before the value is read.
  return printer.Print() ? pages : -1;
}

TEST_F(ReportPrinter, ThePageLimitStopsTheRecordLoop) {
  // Records of about 27 lines: two to a page, and the template allows two pages.
  Reset(TallRecords(10, 25));
  CReportPrinter printer = SingleTable(kTallRecordReport, nullptr);
  // Records 0 and 1 fill page 1, records 2 and 3 page 2. The page that record 4 needs is over the
  // limit and is not shown.
  EXPECT_EQ(PrintedPages(printer), 2);
  // Record 4 opened page 3; no record after it was defined.
  EXPECT_EQ(Trace().filter("DefineFields").last(), "DefineFields 4 u7");
  // Reaching the limit is a normal end: Print succeeds and End is still called.
  EXPECT_EQ(Trace().last(), "End u7 null");
}

TEST_F(ReportPrinter, AnEndThatDoesNotFitTheLastPageMovesToANewOne) {
  // Two records of 32 lines fill the first page: what follows them goes on page 2 instead of
  // being tried on the full page for ever.
  Reset(TallRecords(2, 32));
  CReportPrinter printer = SingleTable(kTallRecordReport, nullptr);
  EXPECT_EQ(PrintedPages(printer), 2);
}

TEST_F(ReportPrinter, CancelInTheProgressBoxStopsWithoutAMessage) {
  SCRIPT script{.nRecords = 5};
  // The cancel comes from inside the record loop, in the middle of the five records. The call
  // ahead of the loop passes record 0 and so does not trigger it. The box is searched among the
  // top-level windows because the printer does not hand it out.
  script.onFields = [](int, int record) {
    if (record != 2) return;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QProgressDialog*>(widget)) box->cancel();
  };
  Reset(script);
  QWidget parent;
  CReportPrinter printer = SingleTable(kRecordReport, &parent);
  // A cancelled print answers false like a failed one, but the user's own choice is not reported
  // as an error. Records 3 and 4 are never defined, and End still runs.
  EXPECT_FALSE(printer.Print());
  EXPECT_TRUE(m_boxes.isEmpty());
  EXPECT_EQ(Trace().filter("DefineFields").last(), "DefineFields 2 u7");
  EXPECT_EQ(Trace().last(), "End u7 ctx");
}

TEST_F(ReportPrinter, PrinterChoicesOfAPreviewAreKeptForTheNext) {
  {
    // The block destroys the first printer object before the second is made, so the choices have
    // to be kept outside the object. They are kept although the preview is closed by reject.
    CReportPrinter printer = SingleTable(kRecordReport, nullptr);
    ClosePreview([](QPrinter& p) {
      p.setCopyCount(3);
      p.setColorMode(QPrinter::GrayScale);
    });
    EXPECT_TRUE(printer.Print());
  }
  // Both start values differ from the expected ones, so the checks fail if the preview never
  // opens.
  int copies = 0;
  QPrinter::ColorMode color = QPrinter::Color;
  CReportPrinter printer = SingleTable(kRecordReport, nullptr);
  ClosePreview([&](QPrinter& p) {
    copies = p.copyCount();
    color = p.colorMode();
  });
  EXPECT_TRUE(printer.Print());
  EXPECT_EQ(copies, 3);
  EXPECT_EQ(color, QPrinter::GrayScale);
}

TEST_F(ReportPrinter, TheInspectionDeviceConstructorPrintsReport222WithItsContext) {
  QTemporaryDir folder;
  // The constructor without a report number looks for report 222, so a known template is put under
  // that name in a folder of its own. TearDown resets the template folder.
  ASSERT_TRUE(QFile::copy(TemplateFolder() + "/report-9001.html", folder.filePath("report-222.html")));
  SetReportTemplateFolder(folder.path());
  int context = 0;
  CReportPrinter printer(nullptr, &context, DefineFields, RecordCount, DefineVariables);
  ClosePreview();
  EXPECT_TRUE(printer.Print());
  // This constructor takes no Begin, no End and no user number: the trace starts with RecordCount
  // and shows user 0. The record loop is the same as for a single table.
  EXPECT_EQ(Trace(), QStringList({"RecordCount u0", "DefineVariables u0", "DefineFields 0 u0", "DefineFields 0 u0",
                                  "DefineFields 1 u0", "DefineFields 2 u0"}));
}

}  // namespace
