// The report engine: templates, values as plain text, page-by-page layout, PDF and pictures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>

#include "platform/report/CReportDocument.h"
#include "platform/report/CReportJob.h"
#include "platform/report/CReportTemplate.h"
#include "platform/report/CReportTextDocument.h"
#include "support/PdfText.h"

namespace {

// Runs report templates through the engine and checks what comes out: parse errors, inserted
// values, page breaks, PDF text and pictures. The layout tests share one path: StartJob writes and
// starts a template, values are defined, PrintPageObjects opens a page, PrintRecord prints and
// PrintEnd finishes the document before it is read. The fixture keeps the job's handle, a
// temporary folder and the PDF text once read. A test that runs several jobs must therefore close
// the old job and empty that text before the next StartJob.
QString Data(const QString& name) { return qEnvironmentVariable("QUILLON_TEST_DATA") + "/reports/" + name; }

class ReportEngine : public ::testing::Test {
protected:
  // Writes a template and starts a job on it; the job's handle.
  int StartJob(const QByteArray& templateText) {
    // The name is the same for every job of a test; WriteOnly empties the file first, so nothing
    // of a longer earlier template remains.
    const QString path = m_dir.filePath("report.html");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(templateText);
    // Closed before the start, because the job opens the file by its path and needs all bytes on
    // disk.
    file.close();
    // Overwrites the handle without closing the job it named, so a caller that starts a second job
    // closes the first itself.
    m_nJob = CReportJob::Open();
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a method that
    // returns int doesn't allow.
    EXPECT_EQ(CReportJob::Find(m_nJob)->PrintStart(path, nullptr, "Printing"), REPORT_OK);
    return m_nJob;
  }
  // Looks the job up on each call and dereferences the result, so it may be used only while m_nJob
  // names an open job.
  CReportJob& Job() { return *CReportJob::Find(m_nJob); }
  // Prints a record as the report printer does: a full page starts a new one.
  void PrintRecord() {
    // REPORT_WRN_REPEAT_DATA asks for the same record again after a new page is opened, so the
    // fields must stay unchanged during the loop. Any other result ends it, and an error then
    // fails the expectation below.
    int result = Job().PrintFields();
    while (result == REPORT_WRN_REPEAT_DATA) {
      Job().PrintPageObjects();
      result = Job().PrintFields();
    }
    EXPECT_EQ(result, REPORT_OK);
  }
  // The page (from 1) on which a text stands in the document's PDF.
  int PageOf(const QString& text) {
    const QStringList pages = PdfPages();
    // The first page that contains the text wins, so a text looked up here should be unique in the
    // report. Index 0 gives page 1.
    for (int i = 0; i < pages.size(); ++i)
      if (pages[i].contains(text)) return i + 1;
    // 0 can't be mistaken for a page, as pages count from 1.
    return 0;
  }
  // The text of the finished job's PDF, page by page (written and read once).
  const QStringList& PdfPages() {
    // An empty list means "not read yet". The reference returned is to the member itself, so
    // clearing m_pages also empties what a caller still holds by reference.
    if (!m_pages.isEmpty()) return m_pages;
    const QString pdf = m_dir.filePath("out.pdf");
    EXPECT_TRUE(Job().Document()->WritePdf(pdf, "Title"));
    // Form feeds part the pages: "a\fb\f" splits into "a", "b" and an empty piece, which the next
    // line drops.
    m_pages = testsupport::PdfText(pdf).split(QChar('\f'));
    if (!m_pages.isEmpty() && m_pages.last().trimmed().isEmpty()) m_pages.removeLast();
    return m_pages;
  }
  // Closes only the job started last; earlier ones are closed by the tests that loop.
  void TearDown() override { CReportJob::Close(m_nJob); }

  // Deleted with its contents when the fixture goes; every test gets a fixture, and so a folder,
  // of its own.
  QTemporaryDir m_dir;
  int m_nJob = 0;
  QStringList m_pages;
};

QString Lines(int count) {
  QStringList lines;
  for (int i = 0; i < count; ++i) lines << QString("line %1").arg(i);
  return lines.join('\n');
}

TEST(ReportTemplate, MalformedTemplatesAreRefusedWithAReason) {
  const struct {
    const char* text;
    // A fragment that the message must contain, so the rest of its wording may change.
    const char* reason;
  } cases[] = {
      {"<!--part headline-->x", "unknown part"},
      {"<!--report paper=\"A4\"-->", "unknown setting"},
      {"<!--report page-size=\"B7\"-->", "page-size"},
      {"<!--report margins=\"1 2\"-->", "margins"},
      {"<!--report last-page=\"0\"-->", "last-page"},
      {"<!--part record-->a<!--part record-->b", "given twice"},
      {"<!--part table Rides in Alerts-->x", "unknown table"},
      {"<!--part record-->{{#open}}never closed", "part \"record\""},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so that the reason of an earlier one can't satisfy the check.
    QString error;
    EXPECT_FALSE(CReportTemplate::Parse(c.text, QString(), &error)) << c.text;
    EXPECT_TRUE(error.contains(c.reason)) << c.text << " -> " << error.toStdString();
  }
  QString error;
  EXPECT_FALSE(CReportTemplate::Load(Data("report-missing.html"), &error));
  EXPECT_TRUE(error.contains("cannot read"));
}

TEST(ReportTemplate, ValuesAreInsertedAsPlainTextUnderNestedNames) {
  const auto tmpl = CReportTemplate::Parse(
      "<!--part record-->[{{data.a}}|{{{data.a}}}|{{&data.a}}|{{data.b.c}}|{{data.b._}}|{{undefined.name}}|{{n}}]",
      QString());
  // Fatal, because the template is dereferenced below.
  ASSERT_TRUE(tmpl);
  CReportValues values;
  values.Set("data.a", "<b>bold</b> & \"q\"\nnext");
  values.Set("data.b", "parent");
  values.Set("data.b.c", "child");
  values.Set("n", "12.5", REPORT_TYPE_NUMBER);
  const QString html = tmpl->Render("record", values);
  const QString plain = "&lt;b&gt;bold&lt;/b&gt; &amp; &quot;q&quot;<br/>next";
  // The three spellings of the tag give the same escaped text; unlike in common Mustache, triple
  // braces and & don't let markup through. "data.b._" reads the value of data.b itself although
  // data.b.c exists, and an undefined name prints nothing.
  EXPECT_EQ(html, "[" + plain + "|" + plain + "|" + plain + "|child|parent||12.5]");
  // A value is refused when its type is 0x4 or its name is empty.
  EXPECT_FALSE(values.Set("x", "y", 0x4));
  EXPECT_FALSE(values.Set("", "y"));
}

// "a.b" defined beside "a.b.c" and "a.b.d": the tag of "a.b" prints its value, also inside a
// section, and "a.b" still opens its longer names to a section.
TEST(ReportTemplate, ANameThatIsAlsoTheStartOfLongerNamesPrintsItsValue) {
  const auto tmpl = CReportTemplate::Parse(
      "<!--part record-->[{{data.b}} kg|{{{data.b}}}|{{&data.b}}|{{data.b._}}|{{data.b.c}} %|"
      "{{#shown.row}}{{data.b}}{{/shown.row}}|{{#data.b}}{{c}}/{{d}}{{/data.b}}|{{data}}]",
      QString());
  ASSERT_TRUE(tmpl);
  CReportValues values;
  values.Set("data.b", "262");
  values.Set("data.b.c", "5.15");
  values.Set("data.b.d", "x");
  values.Set("shown.row", "1");
  // Inside shown.row the full name data.b is still found outside the section, giving 262. The
  // section data.b resolves c and d to 5.15 and x. The name data has longer names but no value of
  // its own, so its tag stays empty.
  EXPECT_EQ(tmpl->Render("record", values), "[262 kg|262|262|262|5.15 %|262|5.15/x|]");
}

TEST_F(ReportEngine, PdfShowsEachValueBesideItsLabelAndMarkupAsText) {
  StartJob("<!--part footer--><p>Page {{report.page}} of {{report.pages}}</p>"
           "<!--part record--><table><tr><td>Project:</td><td>{{data.project}}</td></tr>"
           "<tr><td>Speed:</td><td>{{Fahrt.speed}}</td></tr></table>");
  Job().DefineVariable("data.project", "Lift <b>7</b>");
  Job().PrintPageObjects();
  // Typed as a number but given with a comma; the text is expected to print as it is, not
  // reformatted.
  Job().DefineField("Fahrt.speed", "1,60", REPORT_TYPE_NUMBER);
  PrintRecord();
  Job().PrintFieldsEnd();
  Job().PrintEnd();
  const QString text = PdfPages().join('\f');
  // The space between label and value depends on how the PDF text is read, so any run of it will
  // do; the tags in the value must show as characters.
  EXPECT_TRUE(text.contains(QRegularExpression("Project:\\s+Lift <b>7</b>"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("Speed:\\s+1,60"))) << text.toStdString();
  EXPECT_TRUE(text.contains("Page 1 of 1"));
}

TEST_F(ReportEngine, AVariableRedefinedWhileRecordsPrintCountsAsItIsWhenTheRecordPrints) {
  StartJob("<!--part header--><p>Header {{data.state}}</p>"
           "<!--part record--><p>Row {{Row.i}} {{data.state}}</p><p>{{Row.text}}</p>");
  Job().DefineVariable("data.state", "first");
  Job().PrintPageObjects();
  for (int i = 1; i <= 3; ++i) {
    // Changed after page 1 has been opened and before record 2 is printed, so page 1 keeps "first"
    // in its header.
    if (i == 2) Job().DefineVariable("data.state", "second");
    Job().DefineField("Row.i", QString::number(i));
    // Record 1 fills most of page 1 with 50 lines, so record 2 with 30 can't fit and opens page 2,
    // whose header must already show the new value. Record 3 is short enough to stay there.
    Job().DefineField("Row.text", Lines(i == 1 ? 50 : i == 2 ? 30 : 1));
    PrintRecord();
  }
  Job().PrintEnd();
  const QStringList pages = PdfPages();
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains("Header first"));
  EXPECT_TRUE(pages[0].contains("Row 1 first"));
  EXPECT_TRUE(pages[1].contains("Row 2 second"));
  EXPECT_TRUE(pages[1].contains("Header second"));
}

TEST_F(ReportEngine, ARecordTallerThanTheRestOfThePageStartsTheNext) {
  StartJob("<!--part page--><p>Head {{report.page}}</p>"
           "<!--part footer--><p>Page {{report.page}} of {{report.pages}}</p>"
           "<!--part record--><p>Begin {{Row.i}}<br/>{{Row.text}}<br/>End {{Row.i}}</p>");
  Job().PrintPageObjects();
  for (int i = 1; i <= 3; ++i) {
    Job().DefineField("Row.i", QString::number(i));
    Job().DefineField("Row.text", Lines(25));
    PrintRecord();
  }
  Job().PrintEnd();
  // About 27 lines a record: two fit a page, the third moves whole.
  EXPECT_EQ(Job().Document()->PageCount(), 2);
  // Begin and End are the first and last lines of the record; both on page 2 shows that it wasn't
  // divided.
  EXPECT_EQ(PageOf("Begin 3"), 2);
  EXPECT_EQ(PageOf("End 3"), 2);
  EXPECT_EQ(PageOf("Head 2"), 2);
  // The total stands in the footer, though it is known only when printing ends.
  EXPECT_EQ(PageOf("Page 2 of 2"), 2);
}

TEST_F(ReportEngine, ARecordTallerThanAWholePageRunsOverPagesBetweenLines) {
  StartJob("<!--part record--><p>{{Row.text}}</p>");
  Job().PrintPageObjects();
  Job().DefineField("Row.text", Lines(150));
  PrintRecord();
  Job().PrintEnd();
  const QStringList pages = PdfPages();
  // Without a second page there would be no break to test.
  ASSERT_GE(pages.size(), 2);
  // Every line is printed once and whole.
  const QString all = pages.join('\n');
  for (int i = 0; i < 150; ++i)
    EXPECT_EQ(all.count(QRegularExpression(QString("\\bline %1\\b").arg(i))), 1) << i;
}

TEST_F(ReportEngine, ATableTallerThanAWholePageRunsOverPagesBetweenRows) {
  QString rows;
  for (int i = 0; i < 120; ++i) rows += QString("<tr><td>row %1</td><td>value %1</td></tr>").arg(i);
  StartJob("<!--part record--><table border=\"1\">" + rows.toUtf8() + "</table>");
  Job().PrintPageObjects();
  PrintRecord();
  Job().PrintEnd();
  const QStringList pages = PdfPages();
  ASSERT_GE(pages.size(), 2);
  // The upper limit catches a layout that breaks far too often: 120 rows on five pages still means
  // 24 a page on average.
  ASSERT_LE(pages.size(), 5);
  const QString all = pages.join('\n');
  for (int i = 0; i < 120; ++i)
    EXPECT_EQ(all.count(QRegularExpression(QString("\\brow %1\\b").arg(i))), 1) << i;
}

TEST_F(ReportEngine, AHeadingStaysWithItsFirstLinesAndATableRowIsNeverCut) {
  // The lines in front move the multi-line row and the heading past every point of the first
  // page's end (about 65 lines fit a page).
  for (int before = 60; before <= 75; ++before) {
    // Names the number of lines in front in the message when a round fails.
    SCOPED_TRACE(before);
    CReportJob::Close(m_nJob);
    // Otherwise PdfPages would answer with the text of the round before.
    m_pages.clear();
    StartJob("<!--part footer--><p>Footer {{report.page}}</p>"
             "<!--part record--><p>{{Row.text}}</p>"
             "<table border=\"1\"><tr><td>top</td><td>one<br/>two<br/>three<br/>bottom</td></tr>"
             "<tr><td>next row</td><td>x</td></tr></table>"
             "<h3>Brake test</h3><p>first<br/>second<br/>third</p>");
    Job().PrintPageObjects();
    Job().DefineField("Row.text", Lines(before));
    PrintRecord();
    Job().PrintEnd();
    ASSERT_EQ(PdfPages().size(), 2);
    // The heading must keep two lines with it; the third may go to the next page.
    EXPECT_EQ(PageOf("Brake test"), PageOf("first"));
    EXPECT_EQ(PageOf("Brake test"), PageOf("second"));
    // "top" is in the first cell and "bottom" ends the second, so one page for both means the row
    // is whole. The next check does the same for the two ends of the tall cell.
    EXPECT_EQ(PageOf("top"), PageOf("bottom"));
    EXPECT_EQ(PageOf("one"), PageOf("bottom"));
    // Nothing is lost or printed twice.
    const QString all = PdfPages().join('\n');
    // PageOf gives 0 for a missing text, so two lost texts would compare as equal above; these
    // counts rule that out.
    for (const char* text : {"Brake test", "first", "second", "third", "top", "bottom", "next row"})
      EXPECT_EQ(all.count(QLatin1String(text)), 1) << text;
  }
}

// The text lines that a page's band cuts, or that stand below the page's content area: "page
// N: line" for each; empty when every line lies whole on one page.
QStringList LinesCutByAPageEnd(const CReportDocument& document) {
  QStringList cut;
  for (int page = 0; page < document.PageCount(); ++page)
    for (const REPORTSLICE& slice : document.Pages()[static_cast<size_t>(page)].slices) {
      // A slice shows the band from dTop to dTop + dHeight of its document, placed at dY on the
      // page. Both limits are in the document's coordinates, as are the line positions below.
      const double top = slice.dTop;
      const double bottom = slice.dTop + slice.dHeight;
      auto* layout = slice.pDocument->documentLayout();
      // Goes through the whole document for every slice, since one document can be spread over the
      // slices of several pages.
      for (QTextBlock block = slice.pDocument->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        const QRectF box = layout->blockBoundingRect(block);
        for (int i = 0; lines && i < lines->lineCount(); ++i) {
          const QTextLine line = lines->lineAt(i);
          // A line's y counts from its block, so the block's top is added.
          const double lineTop = box.top() + line.y();
          const double lineBottom = lineTop + line.height();
          // Half a unit of tolerance absorbs rounding. With a band from 0 to 900, a line from 890
          // to 905 is neither inside nor outside and counts as cut; one from 900 to 915 is outside
          // and left to another slice.
          const bool inside = lineTop >= top - 0.5 && lineBottom <= bottom + 0.5;
          const bool outside = lineBottom <= top + 0.5 || lineTop >= bottom - 0.5;
          const QString text = block.text().mid(line.textStart(), line.textLength());
          if (text.trimmed().isEmpty()) continue;  // nothing to see
          // A whole line can still stand too low: its bottom is moved from document to page
          // coordinates first. With dY 100, top 900 and lineBottom 1000 it ends at 200 on the
          // page.
          if (!inside && !outside) cut << QString("page %1: cut '%2'").arg(page + 1).arg(text);
          else if (inside && slice.dY + lineBottom - top > document.ContentHeight() + 0.5)
            cut << QString("page %1: below the page '%2'").arg(page + 1).arg(text);
        }
      }
    }
  return cut;
}

TEST_F(ReportEngine, NoLineIsCutByThePageEnd) {
  // Lines in front move the end of each kind of band past every point of the first page's end
  // (about 65 lines fit a page): headings with short tables (the inspection report's form),
  // paragraphs, and a table whose columns are sized by all of its rows.
  struct BAND {
    const char* name;
    QByteArray html;
    QStringList texts;  // each printed once
  };
  const std::vector<BAND> bands{
      {"headings and tables",
       "<h3>Suspension</h3><table width=\"100%\"><tr><td width=\"34%\">Type</td><td>Ropes</td></tr>"
       "<tr><td width=\"34%\">Quantity</td><td>6</td></tr></table>"
       "<h3>Compensation</h3><table width=\"100%\"><tr><td width=\"34%\">Compensation type</td><td>Chain</td></tr>"
       "<tr><td width=\"34%\">Compensation weight</td><td>12 kg/m</td></tr></table>"
       "<h3>Safety Components</h3><table width=\"100%\"><tr><td width=\"34%\">Safeties</td><td>Progressive</td></tr>"
       "<tr><td width=\"34%\">Brake</td><td>Disc</td></tr></table>",
       {"Suspension", "Quantity", "Compensation weight", "12 kg/m", "Safety Components", "Brake", "Disc"}},
      {"paragraphs", "<p>Alpha one<br/>Alpha two</p><h3>Bravo heading</h3><p>Bravo one<br/>Bravo two<br/>Bravo three</p>"
                     "<p>Charlie one</p><p>Charlie two</p>",
       {"Alpha two", "Bravo heading", "Bravo three", "Charlie one", "Charlie two"}},
      {"a table with a column that grows",
       "<table><tr><td>Model</td><td>Serial</td></tr><tr><td>Sensor</td><td>7</td></tr>"
       "<tr><td>Another sensor</td><td>8</td></tr><tr><td>Load cell of the car</td><td>SN 123456789012</td></tr></table>",
       {"Another sensor", "Load cell of the car", "SN 123456789012"}}};
  for (const auto& [name, band, texts] : bands)
    for (int before = 55; before <= 70; ++before) {
      // Three bands with 16 line counts each make 48 reports, so a failure has to name its own.
      SCOPED_TRACE(QString("%1 after %2 lines").arg(name).arg(before).toStdString());
      CReportJob::Close(m_nJob);
      m_pages.clear();
      // The record part is the last one, so the band appended to it prints in the same record,
      // directly after the lines.
      StartJob("<!--report page-size=\"A4\" orientation=\"portrait\" margins=\"15\"-->"
               "<style>td { padding: 2px; } p { margin: 0; } h3 { margin: 6px 0 2px 0; }</style>"
               "<!--part footer--><p>Footer {{report.page}}</p>"
               "<!--part record--><p>{{Row.text}}</p>" + band);
      Job().PrintPageObjects();
      Job().DefineField("Row.text", Lines(before));
      PrintRecord();
      Job().PrintEnd();
      // Measured on the layout, because the text of a PDF would not show that a line is cut
      // through its height.
      const QStringList cut = LinesCutByAPageEnd(*Job().Document());
      EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
      // The PDF holds every text of the band once (read without the report check, which the
      // other tests run: it would take most of this test's time).
      const QString pdf = m_dir.filePath("band.pdf");
      ASSERT_TRUE(Job().Document()->WritePdf(pdf, "Band"));
      const QString all = testsupport::PdfText(pdf, {.bChecked = false});
      // The layout check takes a line that lies in no slice for one shown elsewhere, so lost text
      // is noticed only here. Count finds parts of words too, so the texts are chosen to be
      // unique: "Compensation" alone would be found three times.
      for (const QString& text : texts) EXPECT_EQ(all.count(text), 1) << text.toStdString();
    }
}

TEST_F(ReportEngine, AColumnTooNarrowForAWordGrowsInsteadOfCuttingIt) {
  // A head word wider than its column's share of the page: the word stays whole on one line.
  StartJob("<!--part record--><table width=\"100%\"><tr><td width=\"4%\"><b>Vergleichszeitraum</b></td>"
           "<td width=\"4%\"><b>Berichtszeitraum</b></td><td>{{data.project}}</td></tr></table>");
  Job().DefineVariable("data.project", "Lift 7");
  Job().PrintPageObjects();
  PrintRecord();
  Job().PrintFieldsEnd();
  Job().PrintEnd();
  const QString text = PdfPages().join('\f');
  // A word broken inside its cell would have a gap in it and not match; the order also shows the
  // three cells side by side.
  EXPECT_TRUE(text.contains(QRegularExpression("Vergleichszeitraum\\s+Berichtszeitraum\\s+Lift 7"))) << text.toStdString();
}

TEST_F(ReportEngine, APageBreakValueStartsANewPageInsideTheRecord) {
  StartJob("<!--part record--><p>Before</p>{{Special.Seitenumbruch}}<p>After</p>{{Plain.text}}");
  // Only a value of this type with {page} in it breaks the page, at the place where its tag
  // stands.
  Job().DefineVariable("Special.Seitenumbruch", "{\r\tf1{page}}", REPORT_TYPE_RTF);
  // A form feed in a plain value must not start a page; it prints as a space. The text is expected
  // on page 2 together with "After".
  Job().DefineField("Plain.text", QString("form\ffeed"));
  Job().PrintPageObjects();
  PrintRecord();
  Job().PrintEnd();
  EXPECT_EQ(PageOf("Before"), 1);
  EXPECT_EQ(PageOf("After"), 2);
  EXPECT_EQ(PageOf("form feed"), 2);
}

TEST_F(ReportEngine, TheLastPageOfTheTemplateLimitsTheOutput) {
  StartJob("<!--report last-page=\"2\"--><!--part record--><p>{{Row.text}}</p>");
  Job().PrintPageObjects();
  Job().DefineField("Row.text", Lines(200));
  // 200 lines need about four pages. Going past the limit is no error: the record still ends with
  // REPORT_OK.
  PrintRecord();
  EXPECT_EQ(Job().LastPage(), 2);
  // The job keeps counting beyond the last page while it prints; the document is held to two pages
  // when it is finished.
  EXPECT_GT(Job().CurrentPage(), 2);
  Job().PrintEnd();
  EXPECT_EQ(Job().Document()->PageCount(), 2);
}

TEST_F(ReportEngine, TablesAnswerTableChangesForSubTablesAndFollowingTables) {
  StartJob("<!--part table A-->a<!--part table B in A-->b<!--part table C in A-->c<!--part table D-->d");
  Job().PrintPageObjects();
  Job().TablePrepare();
  EXPECT_EQ(Job().CurrentTableName(), "A");
  // B and C are sub-tables of A, so printing a record of A moves on to its first sub-table and
  // says so with the warning.
  EXPECT_EQ(Job().PrintFields(), REPORT_WRN_TABLECHANGE);
  EXPECT_EQ(Job().CurrentTableName(), "B");
  // B has no sub-tables, so its record leaves the current table as it is.
  EXPECT_EQ(Job().PrintFields(), REPORT_OK);
  EXPECT_EQ(Job().PrintFieldsEnd(), REPORT_WRN_TABLECHANGE);
  EXPECT_EQ(Job().CurrentTableName(), "C");
  // After the last sub-table the job returns to A with REPORT_OK and not with a table change, so
  // that A can print its next record.
  EXPECT_EQ(Job().PrintFieldsEnd(), REPORT_OK);
  EXPECT_EQ(Job().CurrentTableName(), "A");
  // Ending A itself leads to the next table of the top level; after D no table is current and the
  // name is empty.
  EXPECT_EQ(Job().PrintFieldsEnd(), REPORT_WRN_TABLECHANGE);
  EXPECT_EQ(Job().CurrentTableName(), "D");
  EXPECT_EQ(Job().PrintFieldsEnd(), REPORT_OK);
  EXPECT_EQ(Job().CurrentTableName(), "");
}

TEST_F(ReportEngine, PagesAreSavedAsPictures) {
  const QString picture = m_dir.filePath("chart.png");
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(picture));
  // Without margins the first picture starts at the corner of the page, so its pixels can be
  // checked at fixed places. The other two can't be loaded and must neither fail the job nor add a
  // page.
  StartJob("<!--report margins=\"0\"--><!--part record--><img src=\"{{Bilder.Chart1}}\" width=\"96\" height=\"48\"/>"
           "<img src=\"{{Bilder.Missing}}\"/><img src=\"http://127.0.0.1:9/x.png\"/>");
  Job().DefineVariable("Bilder.Chart1", picture);
  Job().DefineVariable("Bilder.Missing", m_dir.filePath("none.png"));
  Job().PrintPageObjects();
  PrintRecord();
  Job().PrintEnd();
  for (const char* format : {"png", "jpg", "tif"}) {
    QStringList written;
    ASSERT_TRUE(Job().Document()->SaveImages(m_dir.path(), "page", format, 96, &written)) << format;
    ASSERT_EQ(written.size(), 1);
    // The reader calls the formats jpeg and tiff, while the files are asked for as jpg and tif.
    EXPECT_EQ(QImageReader(written[0]).format(), QByteArray(format == QString("jpg") ? "jpeg" : format == QString("tif") ? "tiff" : "png"));
    const QImage page(written[0]);
    // 210 mm / 25.4 * 96 is 793.7 and 297 mm / 25.4 * 96 is 1122.5, rounded to whole pixels.
    EXPECT_EQ(page.size(), QSize(794, 1123));  // A4 at 96 dots per inch
    // The picture, scaled to one inch by half an inch, at the page's top left corner.
    EXPECT_GT(qRed(page.pixel(48, 24)), 200);
    EXPECT_LT(qGreen(page.pixel(48, 24)), 60);
    EXPECT_EQ(page.pixel(150, 24), QColor(Qt::white).rgb());
  }
}

// A logo in the header shows on every page; the PDF holds its picture once for all of them, and
// so the nothing a missing logo shows (a transparent dot with its mask).
TEST_F(ReportEngine, ALogoOnEveryPageIsWrittenIntoThePdfOnce) {
  // An opaque logo, one with a transparent edge (a picture and its mask) and a missing one.
  const QString logo = m_dir.filePath("logo.png"), edged = m_dir.filePath("edged.png");
  QImage blue(60, 20, QImage::Format_ARGB32);
  blue.fill(Qt::blue);
  ASSERT_TRUE(blue.save(logo));
  // Makes the leftmost column transparent, which leaves 59 of 60 blue columns.
  for (int y = 0; y < 20; ++y) blue.setPixel(0, y, qRgba(0, 0, 0, 0));
  ASSERT_TRUE(blue.save(edged));
  const struct {
    QString file;
    int pictures;  // image objects in the PDF
    int bluePixels;  // in each page's header
  } cases[] = {{logo, 1, 60 * 20}, {edged, 2, 59 * 20}, {m_dir.filePath("none.png"), 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    CReportJob::Close(m_nJob);
    m_pages.clear();
    // The height given is the logo's own, so at 96 dots per inch it isn't scaled and its pixels
    // can be counted exactly.
    StartJob("<!--part header--><p><img src=\"{{templ.logofile}}\" height=\"20\"/> Harbour House</p>"
             "<!--part page--><p>Inspection of lift 7</p>"
             "<!--part record--><p>Row {{Row.i}}<br/>{{Row.text}}</p>");
    Job().DefineVariable("templ.logofile", c.file);
    Job().PrintPageObjects();
    for (int i = 1; i <= 3; ++i) {
      Job().DefineField("Row.i", QString::number(i));
      // With its first line a record has 41 lines; two would need 82 and a page holds about 65, so
      // the three records take three pages.
      Job().DefineField("Row.text", Lines(40));
      PrintRecord();
    }
    Job().PrintEnd();
    const QStringList pages = PdfPages();
    ASSERT_EQ(pages.size(), 3);
    for (const QString& page : pages) {
      EXPECT_TRUE(page.contains("Harbour House")) << page.toStdString();
      EXPECT_TRUE(page.contains("Inspection of lift 7")) << page.toStdString();
    }
    // PdfPages wrote this file, so it has to be called first.
    QFile pdf(m_dir.filePath("out.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Counted in the raw bytes of the file; a picture stored anew for each page would give three
    // times the number.
    EXPECT_EQ(pdf.readAll().count("/Subtype /Image"), c.pictures);
    for (int page = 0; page < 3; ++page) {
      const QImage shown = Job().Document()->PageImage(page, 96);
      int blueShown = 0;
      // The top left corner, large enough for the whole logo. Only exact blue counts, so a blurred
      // or shifted edge would change the sum.
      for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) blueShown += shown.pixel(x, y) == QColor(Qt::blue).rgb();
      EXPECT_EQ(blueShown, c.bluePixels) << page;
    }
  }
}

TEST_F(ReportEngine, AMissingTemplateFailsTheStartOfPrinting) {
  // Opened here and not through StartJob, which expects the start to succeed.
  m_nJob = CReportJob::Open();
  EXPECT_EQ(Job().PrintStart(m_dir.filePath("none.html"), nullptr, "Printing"), REPORT_ERR_NO_TEMPLATE);
  QFile bad(m_dir.filePath("bad.html"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("<!--part nonsense-->");
  bad.close();
  // The same job may be started again after a failed start, and the two failures have different
  // codes.
  EXPECT_EQ(Job().PrintStart(bad.fileName(), nullptr, "Printing"), REPORT_ERR_BAD_TEMPLATE);
  // No start has succeeded, so there is nothing to print into.
  EXPECT_EQ(Job().PrintFields(), REPORT_ERR_BAD_JOB);
  EXPECT_FALSE(ReportJobDefineVariable(0, "a", "b"));
  // An open handle is enough to define a variable, even though printing never started; the handle
  // 0 is refused.
  EXPECT_TRUE(ReportJobDefineVariable(m_nJob, "a", "b"));
}

}  // namespace
