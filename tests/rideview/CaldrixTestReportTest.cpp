// The test report of the lift inspection measuring device: the table rows from the violation
// lists, the device's checks at their bounds, numbers in the user's units, the sensor slots and
// header texts, recordings that print nothing, and the printed PDF with its pictures. The
// recordings are the fixtures of tests/tools/caldrix_files.py, changed where a case needs it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "UiTextsForTest.h"
#include "core/AppGlobals.h"
#include "core/Profile.h"
#include "platform/MessageBox.h"
#include "platform/report/CReportDocument.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportTemplates.h"
#include "rideview/CaldrixTestReport.h"
#include "rideview/CYXViewDlg.h"
#include "support/PdfText.h"
#include "core/PrintfNumber.h"

namespace {

// Offsets in the fixtures of versions 103 and 105.
constexpr int kCaldrixRatedSpeedAt = 122;
// The first of three consecutive floats, X, Y and Z, at 146, 150 and 154.
constexpr int kCaldrixMeasuredA95At = 146;
constexpr int kCaldrixSpeedAt = 170;
constexpr int kCaldrixViolationsAt = 174;
// Three counts of 4 bytes and two entries of 12 bytes (index, peak-to-peak, position) make 36
// bytes, and 174 + 36 = 210. A fixture with other lists would need another end.
constexpr int kCaldrixViolationsEnd = 210;  // the fixture's lists: X none, Y two, Z none

QByteArray CaldrixFixture(const char* name) {
  // The folder comes from the environment. A fixture that cannot be opened gives an empty array
  // and no error at this point, so the failure shows in the test that uses the bytes.
  QFile file(qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/caldrix/" + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void PutCaldrixI32(QByteArray& out, std::int32_t v) {
  // Shifting the unsigned value writes the low byte first whatever the host's byte order: 258
  // becomes 02 01 00 00.
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
}
void PutCaldrixF32(QByteArray& out, float v) {
  std::uint32_t bits = 0;
  // Copies the bit pattern instead of converting the number: 1.5f becomes 0x3FC00000 and is
  // written as 00 00 c0 3f.
  std::memcpy(&bits, &v, 4);
  PutCaldrixI32(out, static_cast<std::int32_t>(bits));
}
void SetCaldrixF32(QByteArray& bytes, int at, float v) {
  QByteArray four;
  PutCaldrixF32(four, v);
  // Four bytes take the place of four, so the offsets behind them stay valid and several fields
  // can be set one after another.
  bytes.replace(at, 4, four);
}

// One entry of a violation list in the file's units: the peak-to-peak acceleration in m/s² and the
// travel position in metres.
struct CALDRIXPEAK {
  float pk2pk;
  float position;
};
using CALDRIXLISTS = std::vector<CALDRIXPEAK>[3];

// The version-103 fixture with other violation lists.
QByteArray WithCaldrixViolations(const CALDRIXLISTS& lists, const char* fixture = "v103.yxr") {
  QByteArray bytes = CaldrixFixture(fixture);
  QByteArray block;
  for (int axis = 0; axis < 3; ++axis) {
    // The count is written for an empty list too, as the next axis is found only by walking over
    // the one before it. The index of each entry starts again at 0 on every axis.
    PutCaldrixI32(block, static_cast<std::int32_t>(lists[axis].size()));
    for (size_t i = 0; i < lists[axis].size(); ++i) {
      PutCaldrixI32(block, static_cast<std::int32_t>(i));
      PutCaldrixF32(block, lists[axis][i].pk2pk);
      PutCaldrixF32(block, lists[axis][i].position);
    }
  }
  // The new block may differ in length from the 36 bytes it replaces: three entries on X and one
  // on Y take 12 + 48 = 60 bytes. What follows the lists then moves, so the fixed offsets hold
  // only up to the start of the lists.
  return bytes.replace(kCaldrixViolationsAt, kCaldrixViolationsEnd - kCaldrixViolationsAt, block);
}

// A text as the user reads it: a point between digits is the user's decimal separator.
QString CaldrixFigures(const QString& text) {
  // The look-behind and look-ahead demand a digit on both sides, so "1.250" becomes "1,250" in a
  // comma locale while a point after a word stays. A version number would be changed as well,
  // which is why the tests compare versions without this function.
  static const QRegularExpression point(QStringLiteral("(?<=\\d)\\.(?=\\d)"));
  return QString(text).replace(point, QLocale().decimalPoint());
}

QString CaldrixValue(const CReportValues& values, const QString& name) {
  // The marker tells a variable that was never defined from one defined with an empty text; the
  // tests expect both cases.
  const REPORTVALUE* value = values.Find(name);
  return value != nullptr ? value->strContents : QStringLiteral("<none>");
}

class CaldrixTestReport : public ::testing::Test {
protected:
  // Loaded once for the whole suite, so a test that switches to another language has to load the
  // English texts again before it ends.
  static void SetUpTestSuite() { LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_CATALOGUE)); }
  void SetUp() override {
    SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
    // Boxes are answered at once and their texts kept, so no test hangs on a dialog and each can
    // check that none came up.
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes << box.strText;
      return IDOK;
    });
    // The profile outlives a single test. Unit 0 stands for m/s², m/s, m and kg, which the
    // expected figures assume unless a test sets other units.
    for (const char* key : {"Acceleration", "Speed", "Distance", "Load"}) WriteProfileInt("Units", key, 0);
    WriteProfileString("Report", "LogoFileName", QString());
    m_savedNadrFolder = g_strNADRFolder;
    // Points the global folder at a place in the temporary folder that does not exist yet, so no
    // pictures of the user's own get into the report until a test creates them. TearDown puts the
    // old path back.
    g_strNADRFolder = m_dir.filePath(QStringLiteral("NADR"));
    // The tags must come out in the report as plain characters, which shows that project texts are
    // not read as markup.
    m_entry.projectName = QStringLiteral("Tower <b>A</b>");
    m_entry.measName = QStringLiteral("Ride 1");
    m_entry.kind = 11;
    m_entry.project.aFabriknummer = QStringLiteral("F-1001");
    m_entry.project.aStrasse = QStringLiteral("Hauptplatz 1");
    m_entry.project.aPLZ = QStringLiteral("4020");
    m_entry.project.aOrt = QStringLiteral("Linz");
    m_entry.project.aCountry = QStringLiteral("Austria");
    m_entry.project.ratedLoad = 630.0;
  }
  void TearDown() override {
    // Jobs stay open until here because Variables() hands out references into them.
    for (int job : m_jobs) CReportJob::Close(job);
    g_strNADRFolder = m_savedNadrFolder;
    // The handler captures this fixture, so it has to go before the fixture does.
    SetMessageBoxHandler({});
    SetReportTemplateFolder({});
  }

  QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("ride.yxr")) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // Compares the number of bytes written, so a short write fails the test here and not later as
    // an odd load error.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
  }
  // The report's context with the recording loaded.
  std::unique_ptr<CALDRIXTESTREPORT> Loaded(const QByteArray& bytes) {
    // The entry and the report context have to name the same file, so the path goes into m_entry
    // before the context is built from it.
    m_entry.path = Write(bytes);
    auto report = std::make_unique<CALDRIXTESTREPORT>(m_entry.path, nullptr, m_entry);
    EXPECT_TRUE(report->file.Load(report->path)) << report->file.LastError().toStdString();
    return report;
  }
  int Job() {
    // Remembers the job for TearDown; callers use as many as they like without closing them.
    m_jobs.push_back(CReportJob::Open());
    return m_jobs.back();
  }
  const CReportValues& Variables(CALDRIXTESTREPORT& report) {
    // A new job on each call, so the variables are formatted with the units in force now. The
    // returned reference is valid until TearDown closes the job.
    const int job = Job();
    EXPECT_TRUE(CaldrixReportDefineVariables(job, 0, &report));
    return CReportJob::Find(job)->Variables();
  }
  // The seven fields of row `record`, "no|Pk2PkX|TravelX|Pk2PkY|TravelY|Pk2PkZ|TravelZ".
  QString Row(CALDRIXTESTREPORT& report, int record) {
    // `record` counts from 0 while the printed number counts from 1: record 0 gives "1|..." when
    // there are violations. With none, the single row prints "0" and empty cells.
    const int job = Job();
    ReportJobDefineFieldStart(job);
    EXPECT_TRUE(CaldrixReportDefineRecord(job, record, 0, &report));
    QStringList cells;
    for (const char* name : {"no", "Pk2PkX", "TravelX", "Pk2PkY", "TravelY", "Pk2PkZ", "TravelZ"})
      cells << CaldrixValue(CReportJob::Find(job)->Fields(), QStringLiteral("result.") + name);
    return cells.join('|');
  }
  // Prints through the starting sequence; the preview writes the PDF. Its text, or nothing
  // when no report was shown.
  QString Print(const QString& path, bool* shown = nullptr, const testsupport::PDFCHECK& check = {}) {
    const QString pdf = m_dir.filePath(QStringLiteral("report.pdf"));
    // A test may print more than once under the same name; without this a PDF left from the last
    // print could be read as the new one.
    QFile::remove(pdf);
    bool previewed = false;
    m_entry.path = path;
    QWidget view;
    PrintCaldrixTestReport(&view, m_entry, [&](const CReportDocument& document, QWidget*) {
      // Set before the PDF is written. The ASSERT leaves only this lambda, so a report that was
      // shown but could not be saved still counts as shown, while the test fails.
      previewed = true;
      ASSERT_TRUE(document.WritePdf(pdf, "Report"));
    });
    if (shown) *shown = previewed;
    if (const QString keep = qEnvironmentVariable("QUILLON_REPORT_PDF"); !keep.isEmpty() && previewed) {
      // QFile::copy does not overwrite, so the last kept copy is removed first.
      QFile::remove(keep);
      QFile::copy(pdf, keep);
    }
    return previewed ? testsupport::PdfText(pdf, check) : QString();
  }

  QTemporaryDir m_dir;
  MEASUREMENTREF m_entry;
  QStringList m_boxes;
  QString m_savedNadrFolder;
  std::vector<int> m_jobs;
};

}  // namespace

// --- Rows -------------------------------------------------------------------------------------

TEST_F(CaldrixTestReport, RowsFollowTheLongestViolationList) {
  // The number of rows is the length of the longest list, with a minimum of one. A shorter list
  // leaves its cells empty: with three entries on X and one on Y, rows 2 and 3 have figures for X
  // only. An axis passes its check only when its list is empty, so counts "310" go with checks
  // "001".
  const struct {
    const char* name;
    QByteArray bytes;
    int count;
    QStringList rows;
    const char* noPk2Pk;  // X, Y, Z
    const char* pk2PkOk;
  } cases[] = {
      {"no violation", WithCaldrixViolations({{}, {}, {}}), 1, {"0||||||"}, "000", "111"},
      {"3 on X, 1 on Y",
       WithCaldrixViolations({{{1.25f, 3.5f}, {1.5f, 7.0f}, {2.0f, 9.25f}}, {{1.75f, 4.0f}}, {}}),
       3,
       {"1|1.250|3.500|1.750|4.000||", "2|1.500|7.000||||", "3|2.000|9.250||||"},
       "310",
       "001"},
      {"fixture, version 101", CaldrixFixture("v101.yxr"), 2, {"1|||1.250|3.500||", "2|||1.500|7.000||"}, "020", "101"},
      {"fixture, version 105", CaldrixFixture("v105.yxr"), 2, {"1|||1.250|3.500||", "2|||1.500|7.000||"}, "020", "101"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto report = Loaded(c.bytes);
    // Fatal, because the loop below asks for exactly as many records as the case expects.
    ASSERT_EQ(CaldrixReportRecordCount(0, report.get()), c.count);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(Row(*report, i), CaldrixFigures(c.rows[i])) << i;
    const CReportValues& v = Variables(*report);
    QString counts, checks;
    for (const char* axis : {"X", "Y", "Z"}) {
      counts += CaldrixValue(v, QStringLiteral("data.results.NoPk2Pk") + axis);
      checks += CaldrixValue(v, QStringLiteral("data.results.Pk2Pk%1OK").arg(axis));
    }
    EXPECT_EQ(counts, c.noPk2Pk);
    EXPECT_EQ(checks, c.pk2PkOk);
  }
}

TEST_F(CaldrixTestReport, NoContextOrAnotherUserValueGivesNothing) {
  auto report = Loaded(CaldrixFixture("v103.yxr"));
  // No context means 0 rows, unlike a recording without violations, which has one. The next line
  // shows that a user value other than 0 gives no rows even with a loaded report.
  EXPECT_EQ(CaldrixReportRecordCount(0, nullptr), 0);
  EXPECT_EQ(CaldrixReportRecordCount(1, report.get()), 0);
  EXPECT_FALSE(CaldrixReportDefineVariables(Job(), 0, nullptr));
  EXPECT_FALSE(CaldrixReportDefineRecord(Job(), 0, 0, nullptr));
}

TEST_F(CaldrixTestReport, AFileNotReadFailsEveryCheckAndReadsAsZero) {
  // The context is built directly and not through Loaded(), so the file on disk is valid but was
  // never read.
  CALDRIXTESTREPORT report(Write(CaldrixFixture("v103.yxr")), nullptr, m_entry);  // not loaded
  // Rows look the same as for a loaded recording without violations. Only the checks tell the two
  // apart: peak-to-peak fails here although its lists are empty.
  EXPECT_EQ(CaldrixReportRecordCount(0, &report), 1);
  EXPECT_EQ(Row(report, 0), "0||||||");
  const CReportValues& v = Variables(report);
  for (const char* check : {"speedOK", "A95XOK", "A95YOK", "A95ZOK", "Pk2PkXOK", "Pk2PkYOK", "Pk2PkZOK"})
    EXPECT_EQ(CaldrixValue(v, QStringLiteral("data.results.") + check), "0") << check;
  // The tolerance stays empty instead of reading "0 % - 0 %", while the other figures print as
  // zero with their unit.
  EXPECT_EQ(CaldrixValue(v, "data.limit.speed"), "");
  EXPECT_EQ(CaldrixValue(v, "data.results.speed"), CaldrixFigures("0.000 m/s"));
  EXPECT_EQ(CaldrixValue(v, "data.limit.A95XLimit"), CaldrixFigures("0.000 m/s²"));
}

// --- Checks -----------------------------------------------------------------------------------

TEST_F(CaldrixTestReport, ChecksIncludeTheirBounds) {
  // Rated 1.6 m/s, tolerance 90 % .. 110 %, A95 limits 0.5, 0.6, 0.7 m/s².
  const float lower = 90.0f * 1.6f / 100.0f;
  // The bounds come to 1.44 and 1.76 m/s. They are worked out in float as percentage times rated
  // speed, then divided by 100; another order could round to a neighbouring float, and the
  // nextafter cases lie just one float beyond the bound.
  const float upper = 110.0f * 1.6f / 100.0f;
  // A comparison with NaN is false, so a check written as "not above the limit" would let it pass.
  // It has to fail.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    float speed;
    float a95[3];
    const char* expected;  // speedOK, A95XOK, A95YOK, A95ZOK
  } cases[] = {
      {"speed at the lower bound, A95 at the limits", lower, {0.5f, 0.6f, 0.7f}, "1111"},
      {"speed at the upper bound", upper, {0.4f, 0.6f, 0.7f}, "1111"},
      {"negative speed by its magnitude", -1.44f, {0.4f, 0.6f, 0.7f}, "1111"},
      {"speed below, A95 above", std::nextafter(lower, 0.0f), {0.51f, 0.6f, 0.71f}, "0010"},
      {"speed above, NaN A95", std::nextafter(upper, 2.0f), {nan, nan, 0.7f}, "0001"},
      {"negative speed beyond", -1.8f, {0.4f, 0.6f, 0.7f}, "0111"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray bytes = CaldrixFixture("v105.yxr");
    SetCaldrixF32(bytes, kCaldrixSpeedAt, c.speed);
    // Steps through X, Y and Z four bytes apart. In the case "speed below, A95 above", 0.51
    // exceeds 0.5 and 0.71 exceeds 0.7 while 0.6 equals its limit, which gives "0010" together
    // with the failed speed.
    for (int a = 0; a < 3; ++a) SetCaldrixF32(bytes, kCaldrixMeasuredA95At + 4 * a, c.a95[a]);
    auto report = Loaded(bytes);
    const CReportValues& v = Variables(*report);
    QString checks;
    for (const char* check : {"speedOK", "A95XOK", "A95YOK", "A95ZOK"})
      checks += CaldrixValue(v, QStringLiteral("data.results.") + check);
    EXPECT_EQ(checks, c.expected);
  }
}

// --- Texts ------------------------------------------------------------------------------------

TEST_F(CaldrixTestReport, NumbersFollowTheUnitsOfTheNextReport) {
  // One violation on X is enough to see the table's figures converted as well as the variables.
  auto report = Loaded(WithCaldrixViolations({{{1.25f, 3.5f}}, {}, {}}));
  EXPECT_EQ(CaldrixValue(Variables(*report), "data.limit.A95XLimit"), CaldrixFigures("0.500 m/s²"));
  // The recording stays loaded while the units change, so the next report has to convert anew: 0.5
  // m/s² / 9.80665 = 0.051 g and 42.5 m / 0.3048 = 139.436 ft. Speed and load keep m/s and kg, as
  // their units are not touched.
  WriteProfileInt("Units", "Acceleration", 2);  // g
  WriteProfileInt("Units", "Distance", 1);      // ft
  const CReportValues& v = Variables(*report);
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"data.limit.A95XLimit", "0.051 g"},          {"data.limit.A95YLimit", "0.061 g"},
      {"data.limit.Pk2PkZLimit", "0.122 g"},         {"data.results.A95Z", "0.092 g"},
      {"data.results.TotalPk2PkX", "0.082 g"},      {"data.results.TotalTravelDistance", "139.436 ft"},
      {"data.results.speed", "1.440 m/s"},          {"data.elevator.speed", "1.600 m/s"},
      {"data.elevator.load", "630.000 kg"},         {"data.limit.speed", "90 % - 110 %"},
      {"templ.accunit", "g"},                       {"templ.distunit", "ft"},
      {"data.elevator.city", "4020 Linz"},          {"data.elevator.project", "Tower <b>A</b>"},
  };
  for (const auto& c : cases) EXPECT_EQ(CaldrixValue(v, c.name), CaldrixFigures(QString::fromUtf8(c.text))) << c.name;
  // The same conversion in the table: 1.25 m/s² is 0.127 g and 3.5 m is 11.483 ft.
  EXPECT_EQ(Row(*report, 0), CaldrixFigures("1|0.127|11.483||||"));

  m_entry.project.aPLZ.clear();
  // This context is not loaded, which is enough here because the city comes from the project entry
  // and not from the recording. Without a postal code there must be no leading space.
  CALDRIXTESTREPORT noZip(report->path, nullptr, m_entry);
  EXPECT_EQ(CaldrixValue(Variables(noZip), "data.elevator.city"), "Linz");
}

TEST_F(CaldrixTestReport, SensorSlotsAndHeaderTexts) {
  auto report = Loaded(CaldrixFixture("v103.yxr"));
  ASSERT_EQ(report->file.m_arrSensorItems.GetSize(), 1);
  const CReportValues& v = Variables(*report);
  // Day zero of the OLE date format, which is what an empty slot shows as its calibration date.
  const QString zeroDate = UiDateText(QDate(1899, 12, 30));
  EXPECT_EQ(CaldrixValue(v, "data.Sensor1.Installed"), "1");
  // Compared as text, because the leading zero belongs to the printed number.
  EXPECT_EQ(CaldrixValue(v, "data.Sensor1.Serial"), "01234567");
  EXPECT_EQ(CaldrixValue(v, "data.Sensor1.LastCalib"), UiDateText(QDate(2024, 6, 15)));
  for (int k = 2; k <= 15; ++k) {
    const QString prefix = QStringLiteral("data.Sensor%1.").arg(k);
    EXPECT_EQ(CaldrixValue(v, prefix + "Installed"), "0") << k;
    EXPECT_EQ(CaldrixValue(v, prefix + "CalibValid"), "0") << k;
    EXPECT_EQ(CaldrixValue(v, prefix + "LastCalib"), zeroDate) << k;
    for (const char* text : {"Serial", "Model", "Version"}) EXPECT_EQ(CaldrixValue(v, prefix + text), "") << k << text;
  }
  EXPECT_EQ(CaldrixValue(v, "data.Sensor16.Installed"), "<none>");
  EXPECT_EQ(CaldrixValue(v, "data.testHeader.version"), "1.99");
  EXPECT_EQ(CaldrixValue(v, "data.testHeader.UserID"), "Lift 7");
  EXPECT_EQ(CaldrixValue(v, "data.testHeader.timestamp"), UiDateText(QDate(2025, 3, 14)));
  // SetUp emptied the logo's file name, so the variable exists without a text and shown.logo is
  // not defined.
  EXPECT_EQ(CaldrixValue(v, "templ.logofile"), "");
  EXPECT_EQ(CaldrixValue(v, "shown.logo"), "<none>");
  EXPECT_EQ(CaldrixValue(v, "templ.Header"), "Caldrix Report");
}

// --- Printing ---------------------------------------------------------------------------------

TEST_F(CaldrixTestReport, FilesThatDoNotLoadPrintNothing) {
  QByteArray v102 = CaldrixFixture("v102.yxr");
  const struct {
    const char* name;
    QString path;
  } cases[] = {{"missing", m_dir.filePath(QStringLiteral("none.yxr"))},
               {"version 102", Write(v102, QStringLiteral("v102.yxr"))},
               {"ends early", Write(CaldrixFixture("v103.yxr").left(200), QStringLiteral("short.yxr"))}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as true so that the check proves Print has set it to false.
    bool shown = true;
    Print(c.path, &shown);
    EXPECT_FALSE(shown);
  }
  // Such files are passed over without a message box as well.
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
}

TEST_F(CaldrixTestReport, PrintedReportShowsValuesBesideCaptions) {
  const QString path = Write(WithCaldrixViolations({{{1.25f, 3.5f}, {1.5f, 7.0f}, {2.0f, 9.25f}}, {{1.75f, 4.0f}}, {}}));
  bool shown = false;
  const QString text = Print(path, &shown);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
  // The text of the PDF pads its columns with spaces. Runs of them are reduced to one but line
  // breaks stay, so a match means that caption and value stand on the same line.
  const QString lineFlat = QString(text).replace(QRegularExpression(QStringLiteral("[ ]+")), QStringLiteral(" "));
  for (const char* line : {"Project Tower <b>A</b>", "ZIP/City 4020 Linz", "Rated speed 1.600 m/s",
                           "Limit 90 % - 110 %", "Measured 1.440 m/s", "Travel height 42.500 m",
                           "A95 Limit 0.500 m/s²", "A95 Measured 0.400 m/s²", "Pk/Pk Limit 1.000 m/s²",
                           "Pk/Pk Max. 0.800 m/s²", "# of violations 3", "Measurement-ID Lift 7",
                           "1 1.250 3.500 1.750 4.000", "2 1.500 7.000", "3 2.000 9.250"})
    EXPECT_TRUE(lineFlat.contains(CaldrixFigures(QString::fromUtf8(line)))) << line << "\n" << text.toStdString();
  // Searched for as it stands, without CaldrixFigures, so a comma in the version would fail here.
  EXPECT_TRUE(lineFlat.contains("Version 1.99")) << "a version keeps its point";
  EXPECT_EQ(text.count(QStringLiteral("Caldrix Report")), 1);
}

TEST_F(CaldrixTestReport, WithTheGermanTextsTheReportPrintsInGerman) {
  // The German catalogue's path is made from the English one, so both files have to lie in the
  // same folder.
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QString::fromUtf8(QUILLON_EN_CATALOGUE).replace(".en.txt", ".de.txt")));
  const QString path = Write(WithCaldrixViolations({{{1.25f, 3.5f}, {1.5f, 7.0f}}, {{1.75f, 4.0f}}, {}}));
  bool shown = false;
  // The check of the printed report finds any English catalogue text, and in a comma locale
  // any decimal point but the sensor's version in the instrument table's column headed "Version".
  const QString text = Print(path, &shown, {.bGermanTexts = true});
  // The figures in the German UI's form, read before the English texts (and UI) come back.
  QStringList expected;
  for (const char* line : {"PLZ/Ort 4020 Linz", "1 1.250 3.500 1.750 4.000"}) expected << CaldrixFigures(QString::fromUtf8(line));
  // Comes before the checks on the result: a failed ASSERT leaves the test at once, and the tests
  // after it would then run with German texts.
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_CATALOGUE)));
  ASSERT_TRUE(shown);
  const QString lineFlat = QString(text).replace(QRegularExpression(QStringLiteral("[ ]+")), QStringLiteral(" "));
  for (const QString& line : expected) EXPECT_TRUE(lineFlat.contains(line)) << line.toStdString() << "\n" << text.toStdString();
}

// The widths of the PDF's pictures in drawing order (pdfimages, poppler-utils).
QString CaldrixPictureWidths(const QString& pdf) {
  QProcess process;
  process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
  // A tool that is missing, hangs for ten seconds or fails gives a marker text, so the comparison
  // shows the cause and not just an empty list.
  if (!process.waitForFinished(10000) || process.exitCode() != 0) return QStringLiteral("<pdfimages failed>");
  QStringList widths;
  for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
    const QStringList columns = line.simplified().split(' ');
    // In the tool's table the third column is the type and the fourth the width. Asking for
    // "image" skips the heading, the rule below it and entries of other types such as masks.
    if (columns.size() > 4 && columns[2] == QLatin1String("image")) widths << columns[3];
  }
  return widths.join(',');
}

TEST_F(CaldrixTestReport, EachCheckShowsThePictureItsVariableSelects) {
  // Checks in print order: speed, then per axis A95 and peak-to-peak. Passed: speed, A95 X and
  // Y (Y equal to its limit), Pk/Pk Z; failed: Pk/Pk X and Y, A95 Z.
  const QString path = Write(WithCaldrixViolations({{{1.25f, 3.5f}}, {{1.75f, 4.0f}}, {}}));
  const QString pdf = m_dir.filePath(QStringLiteral("report.pdf"));
  bool shown = false;
  Print(path, &shown);
  ASSERT_TRUE(shown);
  // All built-in pictures are 64 wide, so this proves only that seven are drawn, one per check.
  // Which of the two each check takes is seen below.
  EXPECT_EQ(CaldrixPictureWidths(pdf), "64,64,64,64,64,64,64") << "our pictures";

  // The user's own pictures in the inspection data folder take their place.
  const QDir dovedi(QDir(g_strNADRFolder).filePath(QStringLiteral("Dovedi")));
  ASSERT_TRUE(QDir().mkpath(dovedi.path()));
  // The two pictures differ in width, 10 for passed and 12 for failed, so the list of widths reads
  // as the list of results.
  QImage up(10, 10, QImage::Format_RGB32);
  up.fill(Qt::green);
  QImage down(12, 12, QImage::Format_RGB32);
  down.fill(Qt::red);
  ASSERT_TRUE(up.save(dovedi.filePath(QStringLiteral("thump_up.bmp")), "BMP"));
  ASSERT_TRUE(down.save(dovedi.filePath(QStringLiteral("thump_down.bmp")), "BMP"));
  Print(path, &shown);
  ASSERT_TRUE(shown);
  // Speed 10; X: A95 10, peak-to-peak 12; Y: 10 and 12; Z: A95 12, peak-to-peak 10.
  EXPECT_EQ(CaldrixPictureWidths(pdf), "10,10,12,10,12,12,10");
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
}
