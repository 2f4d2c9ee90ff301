// The inspection report of the test view: which tests become records in which order, the
// fields of a record with its chart picture, the nine result lines, and the job's folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <string>

#include "NadrViewReportFixture.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/view/NadrReportJob.h"
#include "nadr/report/NadrReportLines.h"
#include "nadr/report/NadrReportSections.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/report/CReportDocument.h"
#include "platform/report/CReportJob.h"
#include "reports/CReportPrinter.h"
#include "reports/ReportTemplates.h"
#include "support/PdfText.h"

namespace {

using namespace nadrviewtest;

// "No verdict: the chosen standard sets no limit for this test".
constexpr int kTextNoLimit = 1776;

TEST_F(NadrViewReport, TheCheckedTestsPrintInScreenOrderWithTheirPictures) {
  OpenEvaluated();
  EXPECT_EQ(m_view->ReportTemplateId(), IDR_REPORT_NADR);
  const QString text = PrintText();
  EXPECT_EQ(m_previews, 1);
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
  const QStringList headers = CheckedHeadersOnScreen();
  ASSERT_EQ(headers.size(), 7);
  EXPECT_TRUE(InOrder(text, headers)) << text.toStdString();
  EXPECT_TRUE(text.contains("UIM"));
  EXPECT_FALSE(text.contains("UIM - UIM")) << text.toStdString();
  // EN 81: every verdict true, and none for the unintended movement, which it sets no limit for.
  EXPECT_EQ(text.count("passed"), 6) << text.toStdString();
  EXPECT_EQ(text.count(UiTextOfId(kTextNoLimit)), 1) << text.toStdString();
  // One picture per record, two of one kind under two names; gone with the job's folder.
  EXPECT_EQ(m_picturesDuringJob.size(), 7);
  EXPECT_FALSE(m_folderDuringJob.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(m_folderDuringJob));
  EXPECT_TRUE(m_view->ReportFolder().isEmpty());

  // A second print: its own folder, again nothing left behind.
  const QString first = m_folderDuringJob;
  PrintText();
  EXPECT_EQ(m_previews, 2);
  EXPECT_NE(m_folderDuringJob, first);
  EXPECT_FALSE(QFileInfo::exists(m_folderDuringJob));
}

TEST_F(NadrViewReport, WithTheGermanTextsTheReportPrintsInGerman) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
  OpenEvaluated();
  // The check of the printed report finds any English catalogue text, and in a comma locale
  // any decimal point.
  const QString text = PrintText({.bGermanTexts = true});
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
  EXPECT_TRUE(text.contains("Aufzugsanlage")) << text.toStdString();
  // The result lines of the brake and unintended-movement records as the German panels show them.
  for (const char* line : {"erf. statische Kraft bei Nennlast", "gesch. Verzögerung abwärts, 125% Nennlast",
                           "ber. Anhalteweg mit Nennlast abwärts", "UCM-Reaktionszeit"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
  }
}

TEST_F(NadrViewReport, UncheckedRowsAreNoRecordsAndNoneCheckedIsAnError) {
  OpenEvaluated();
  CListCtrl_Category_Groups* list = m_view->TestList();
  // The first two checked rows unchecked: the rest still print in order.
  int unchecked = 0;
  for (int row = 0; row < list->GetItemCount() && unchecked < 2; ++row)
    if (list->GetCheck(row)) {
      list->SetCheck(row, false);
      ++unchecked;
    }
  EXPECT_EQ(NadrReportCountRecords(0, m_view), 5);
  EXPECT_EQ(NadrReportCountRecords(1, m_view), 0);  // another user value
  EXPECT_EQ(NadrReportCountRecords(0, nullptr), 0);
  const QString text = PrintText();
  EXPECT_TRUE(InOrder(text, CheckedHeadersOnScreen())) << text.toStdString();
  EXPECT_EQ(m_picturesDuringJob.size(), 5);

  for (int row = 0; row < list->GetItemCount(); ++row) list->SetCheck(row, false);
  m_folderDuringJob.clear();
  m_previews = 0;
  m_view->OnPrintReport();
  EXPECT_EQ(m_previews, 0);
  EXPECT_EQ(m_boxes, QStringList({"Error by calling LlDefineLayout"}));
  EXPECT_FALSE(NadrReportDefineRecord(0, 0, 0, m_view));
  EXPECT_FALSE(NadrReportHasOwner(0, nullptr));
  EXPECT_TRUE(NadrReportCleanup(0, nullptr));
}

// The callbacks of the report, each noting its call before doing its work; a record number
// may ask for the progress box to be cancelled while that record is defined.
std::vector<std::string> g_nadrReportCalls;
int g_nadrReportCancelAt = -1;

bool RecordedBegin(int user, void* owner) {
  g_nadrReportCalls.push_back("Begin");
  return NadrReportHasOwner(user, owner);
}
int RecordedCount(int user, void* owner) {
  g_nadrReportCalls.push_back("RecordCount");
  return NadrReportCountRecords(user, owner);
}
bool RecordedVariables(int job, int user, void* owner) {
  g_nadrReportCalls.push_back("DefineVariables");
  return NadrReportDefineVariables(job, user, owner);
}
bool RecordedFields(int job, int record, int user, void* owner) {
  g_nadrReportCalls.push_back("DefineFields(" + std::to_string(record) + ")");
  if (record == g_nadrReportCancelAt)
    for (QProgressDialog* box : static_cast<QWidget*>(owner)->findChildren<QProgressDialog*>()) box->cancel();
  return NadrReportDefineRecord(job, record, user, owner);
}
bool RecordedEnd(int user, void* owner) {
  g_nadrReportCalls.push_back("End");
  return NadrReportCleanup(user, owner);
}

TEST_F(NadrViewReport, TheCallbacksComeInTheirOrderAlsoWhenTheJobFails) {
  OpenEvaluated();
  const std::vector<std::string> head = {"Begin", "RecordCount", "DefineVariables", "DefineFields(0)"};
  const auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> calls = head;
    calls.insert(calls.end(), tail.begin(), tail.end());
    return calls;
  };
  QTemporaryDir noTemplates;
  struct CASE {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::string> calls;
    int previews;
  };
  const CASE cases[] = {
      {"all records", [] {},
       with({"DefineFields(0)", "DefineFields(1)", "DefineFields(2)", "DefineFields(3)", "DefineFields(4)",
             "DefineFields(5)", "DefineFields(6)", "End"}),
       1},
      {"cancelled in the progress box", [] { g_nadrReportCancelAt = 1; },
       with({"DefineFields(0)", "DefineFields(1)", "End"}), 0},
      {"no template", [&] { SetReportTemplateFolder(noTemplates.path()); }, with({"End"}), 0},
      {"no checked test",
       [&] {
         for (int row = 0; row < m_view->TestList()->GetItemCount(); ++row) m_view->TestList()->SetCheck(row, false);
       },
       with({"End"}), 0},
      {"no project file", [&] { QFile::remove(QDir(m_folder).filePath("DOV/PROJDATA.TML")); },
       {"Begin", "RecordCount", "DefineVariables", "End"}, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    g_nadrReportCalls.clear();
    g_nadrReportCancelAt = -1;
    m_previews = 0;
    c.arrange();
    {
      CReportPrinter printer(0, m_view->ReportTemplateId(), m_view, &RecordedFields, &RecordedCount,
                             &RecordedVariables, &RecordedBegin, &RecordedEnd, nullptr, nullptr, nullptr);
      printer.SetPreview([this](const CReportDocument&, QWidget*) { ++m_previews; });
      printer.Print();
    }
    SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
    EXPECT_EQ(g_nadrReportCalls, c.calls);
    EXPECT_EQ(m_previews, c.previews);
  }
}

TEST_F(NadrViewReport, ACheckedHydraulicTestPrintsTheHydraulicTemplate) {
  OpenEvaluated();
  // The buffer test stands in for a hydraulic one, as the hydraulic view lists them.
  std::vector<SINGLENADRTESTITEM> tests = m_view->Runner().Tests();
  const auto buffer = std::find_if(tests.begin(), tests.end(), [](const auto& t) { return t.type == NADRTEST_BUFFER; });
  ASSERT_NE(buffer, tests.end());
  const int index = static_cast<int>(buffer - tests.begin());
  buffer->type = 'A';
  buffer->name = NadrTestListText('A');
  const QString name = buffer->name;
  m_view->Runner().SetTests(tests);
  KeepChecked(2, index);
  CListCtrl_Category_Groups* list = m_view->TestList();
  int hydraulicRow = -1;
  for (int row = 0; row < list->GetItemCount(); ++row)
    if (static_cast<int>(list->GetItemData(row)) == index) hydraulicRow = row;
  ASSERT_GE(hydraulicRow, 0);
  ASSERT_TRUE(m_view->IsReportableRow(hydraulicRow));

  EXPECT_EQ(m_view->ReportTemplateId(), IDR_REPORT_NADR_HYD);
  const QString text = PrintText();
  EXPECT_EQ(m_previews, 1);
  EXPECT_TRUE(text.contains(name)) << text.toStdString();
  EXPECT_TRUE(InOrder(text, CheckedHeadersOnScreen())) << text.toStdString();
  EXPECT_EQ(m_picturesDuringJob.size(), 3);

  // Unchecked, the hydraulic test neither prints nor chooses the template.
  list->SetCheck(hydraulicRow, false);
  EXPECT_EQ(m_view->ReportTemplateId(), IDR_REPORT_NADR);
  EXPECT_FALSE(PrintText().contains(name));
}

// The result lines the two templates print: lines 1..7 by their own "show", line 0 only in
// the traction template and only with line 1, line 8 never.
TEST(NadrReportTemplates, TheResultLinesPrintByTheirShowValues) {
  SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
  QTemporaryDir dir;
  struct CASE {
    int reportId;
    bool lineOneShown;
    QStringList printed;
    QStringList left;
  };
  const CASE cases[] = {
      {IDR_REPORT_NADR, true, {"Caption0", "Caption1", "Caption5", "Caption7"}, {"Caption3", "Caption8"}},
      {IDR_REPORT_NADR, false, {"Caption5", "Caption7"}, {"Caption0", "Caption1", "Caption3", "Caption8"}},
      {IDR_REPORT_NADR_HYD, true, {"Caption1", "Caption5", "Caption7"}, {"Caption0", "Caption3", "Caption8"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reportId << " " << c.lineOneShown);
    const int handle = CReportJob::Open();
    CReportJob* job = CReportJob::Find(handle);
    ASSERT_NE(job, nullptr);
    NADRREPORTLINES lines;
    for (int i = 0; i < kNadrReportLines; ++i) {
      lines.text[static_cast<std::size_t>(i)] = QStringLiteral("Caption%1").arg(i);
      lines.val1Value[static_cast<std::size_t>(i)] = QStringLiteral("%1.25").arg(i);
      lines.val1Unit[static_cast<std::size_t>(i)] = "kN";
    }
    lines.show = {1, static_cast<std::uint8_t>(c.lineOneShown ? 1 : 0), 0, 0, 0, 1, 0, 1, 1};
    lines.color[5] = kNadrReportRed;
    ASSERT_TRUE(DefineNadrReportLines(handle, lines));
    const QString text = PrintOneRecord(handle, c.reportId, dir.filePath("lines.pdf"));
    for (const QString& caption : c.printed) EXPECT_TRUE(text.contains(caption)) << caption.toStdString() << "\n" << text.toStdString();
    for (const QString& caption : c.left) EXPECT_FALSE(text.contains(caption)) << caption.toStdString();
    if (c.printed.contains("Caption5")) EXPECT_TRUE(text.contains("5.25")) << text.toStdString();
  }
  SetReportTemplateFolder({});
}

TEST(NadrReportFields, PassedFollowsTheStandard) {
  struct CASE {
    std::uint8_t code;
    int standard;
    int gearType;
    int passed;
    double car = 1000.0, cw = 1450.0, rated = 1000.0;
    double speed = 1.0, rails = 1.5;  // m/s, m
    double ropes = 4.0;
    unsigned load = 0;  // the numbers the load rows rest on
  };
  const CASE cases[] = {
      {NADRTEST_EMERGENCY_BRAKE, NADRSTANDARD_EN81, 0, 1},
      {NADRTEST_EMERGENCY_BRAKE, NADRSTANDARD_A17, 0, 0},
      {NADRTEST_EMERGENCY_BRAKE, NADRSTANDARD_SS550, 0, 1},
      {NADRTEST_SAFETIES, NADRSTANDARD_A17, 3, -1},
      {NADRTEST_SAFETIES, NADRSTANDARD_A17, 2, 0},
      // A test none of whose lines the standard judges has no verdict, whatever its verdict
      // bytes say: an unintended movement under EN 81 and SS 550, a safety gear of types 2 to 4
      // under them.
      {NADRTEST_SAFETIES, NADRSTANDARD_EN81, 3, -1},
      {NADRTEST_SAFETIES, NADRSTANDARD_EN81, 2, -1},
      {NADRTEST_SAFETIES, NADRSTANDARD_SS550, 4, -1},
      {NADRTEST_SAFETIES, NADRSTANDARD_EN81, 1, 1},
      {NADRTEST_SAFETIES, NADRSTANDARD_SS550, 0, 1},
      {NADRTEST_UIM, NADRSTANDARD_EN81, 0, -1},
      {NADRTEST_UIM, NADRSTANDARD_SS550, 0, -1},
      {NADRTEST_UIM, NADRSTANDARD_A17, 0, 0},
      {NADRTEST_BUFFER, NADRSTANDARD_SS550, 0, 1},
      {NADRTEST_TRACTION, NADRSTANDARD_A17, 0, 0},
      {NADRTEST_BUFFER, NADRSTANDARD_NONE, 0, -1},
      {NADRTEST_SAFETIES, 7, 3, -1},
      // A hydraulic test is measured, never judged, whatever its verdict bytes hold.
      {NADRTEST_OVER_PRESSURE_SWITCH, NADRSTANDARD_EN81, 0, -1},
      {NADRTEST_HAND_PUMP_RELIEF_VALVE, NADRSTANDARD_A17, 0, -1},
      {NADRTEST_STATIC_PRESSURE, NADRSTANDARD_SS550, 0, -1},
      {NADRTEST_WEIGHT_BY_PRESSURE, NADRSTANDARD_EN81, 0, -1},
      // A verdict that needs a weight the project lacks is none.
      {NADRTEST_TRACTION, NADRSTANDARD_EN81, 0, -1, 0.0},
      {NADRTEST_EMERGENCY_BRAKE, NADRSTANDARD_SS550, 0, -1, 0.0},
      {NADRTEST_MACHINE_BRAKE, NADRSTANDARD_EN81, 0, -1, 1000.0, 0.0},
      {NADRTEST_UIM, NADRSTANDARD_A17, 0, -1, 1000.0, 1450.0, 0.0},
      {NADRTEST_SAFETIES, NADRSTANDARD_EN81, 0, -1, 0.0},
      {NADRTEST_SAFETIES, NADRSTANDARD_SS550, 0, -1, 1000.0, 1450.0, 0.0},
      // ... and only such a weight: safeties need no counterweight, the buffer none at all.
      {NADRTEST_SAFETIES, NADRSTANDARD_EN81, 0, 1, 1000.0, 0.0},
      {NADRTEST_BUFFER, NADRSTANDARD_EN81, 0, 1, 0.0, 0.0, 0.0},
      // Without a rated speed: no verdict on the traction's dynamic half, nor on a safeties
      // estimate with intact ropes or stopping distance; the brakes and EN 81 on a progressive
      // gear (the decelerations) need none.
      {NADRTEST_TRACTION, NADRSTANDARD_EN81, 0, -1, 1000.0, 1450.0, 1000.0, 0.0},
      {NADRTEST_EMERGENCY_BRAKE, NADRSTANDARD_EN81, 0, 1, 1000.0, 1450.0, 1000.0, 0.0},
      {NADRTEST_UIM, NADRSTANDARD_A17, 0, 0, 1000.0, 1450.0, 1000.0, 0.0},
      {NADRTEST_SAFETIES, NADRSTANDARD_A17, 0, -1, 1000.0, 1450.0, 1000.0, 0.0},
      {NADRTEST_SAFETIES, NADRSTANDARD_A17, 1, -1, 1000.0, 1450.0, 1000.0, 0.0},
      {NADRTEST_SAFETIES, NADRSTANDARD_EN81, 1, -1, 1000.0, 1450.0, 1000.0, 0.0},
      {NADRTEST_SAFETIES, NADRSTANDARD_EN81, 0, 1, 1000.0, 1450.0, 1000.0, 0.0},
      {NADRTEST_SAFETIES, NADRSTANDARD_SS550, 0, -1, 1000.0, 1450.0, 1000.0, 0.0},
      // Without the distance between the rails: no A17 verdict on a gear judged at the rails
      // (its level), the others keep theirs.
      {NADRTEST_SAFETIES, NADRSTANDARD_A17, 2, -1, 1000.0, 1450.0, 1000.0, 1.0, 0.0},
      {NADRTEST_SAFETIES, NADRSTANDARD_A17, 0, 0, 1000.0, 1450.0, 1000.0, 1.0, 0.0},
      {NADRTEST_SAFETIES, NADRSTANDARD_EN81, 0, 1, 1000.0, 1450.0, 1000.0, 1.0, 0.0},
      // Without the number of ropes the rows were scaled with: no verdict on what comes from the
      // rope load (the traction, every safeties verdict); the brakes and the movement need none.
      // The rows scaled to the car's weight need no number of ropes.
      {NADRTEST_TRACTION, NADRSTANDARD_EN81, 0, -1, 1000.0, 1450.0, 1000.0, 1.0, 1.5, 0.0, NADRNUMBER_ROPE_COUNT},
      {NADRTEST_SAFETIES, NADRSTANDARD_EN81, 0, -1, 1000.0, 1450.0, 1000.0, 1.0, 1.5, 0.0, NADRNUMBER_ROPE_COUNT},
      {NADRTEST_SAFETIES, NADRSTANDARD_A17, 1, -1, 1000.0, 1450.0, 1000.0, 1.0, 1.5, 0.0, NADRNUMBER_ROPE_COUNT},
      {NADRTEST_SAFETIES, NADRSTANDARD_SS550, 2, -1, 1000.0, 1450.0, 1000.0, 1.0, 1.5, 0.0, NADRNUMBER_ROPE_COUNT},
      {NADRTEST_EMERGENCY_BRAKE, NADRSTANDARD_EN81, 0, 1, 1000.0, 1450.0, 1000.0, 1.0, 1.5, 0.0, NADRNUMBER_ROPE_COUNT},
      {NADRTEST_UIM, NADRSTANDARD_A17, 0, 0, 1000.0, 1450.0, 1000.0, 1.0, 1.5, 0.0, NADRNUMBER_ROPE_COUNT},
      {NADRTEST_SAFETIES, NADRSTANDARD_EN81, 0, 1, 1000.0, 1450.0, 1000.0, 1.0, 1.5, 0.0, NADRWEIGHT_CAR},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.code) << " " << c.standard << " " << c.gearType << " " << c.car << " "
                                    << c.cw << " " << c.rated << " " << c.speed << " " << c.rails);
    CNadrEval eval;
    eval.verdictEN81 = true;
    eval.verdictA17 = false;
    eval.verdictSS550 = true;
    eval.safetyGearType = c.gearType;
    eval.numbers.weightCar = NadrEnteredNumber(c.car);
    eval.numbers.weightCW = NadrEnteredNumber(c.cw);
    eval.numbers.ratedLoad = NadrEnteredNumber(c.rated);
    eval.numbers.ratedSpeed = NadrEnteredNumber(c.speed);
    eval.numbers.railDistance = NadrEnteredNumber(c.rails);
    eval.numbers.ropeCount = NadrEnteredNumber(c.ropes);
    eval.loadNumbers = c.load;
    eval.safeties.levelValid = true;
    EXPECT_EQ(NadrReportPassed(eval, c.code, c.standard), c.passed);
  }
}

TEST(NadrReportFields, EveryKindHasItsSectionAndTheBrakesShareOne) {
  EXPECT_EQ(NadrReportSectionOf(NADRTEST_MACHINE_BRAKE), &NadrReportBrakeSection);
  EXPECT_EQ(NadrReportSectionOf(NADRTEST_EMERGENCY_BRAKE), &NadrReportBrakeSection);
  EXPECT_EQ(NadrReportSectionOf(NADRTEST_SAFETIES), &NadrReportSafetiesSection);
  EXPECT_EQ(NadrReportSectionOf(NADRTEST_UIM), &NadrReportUimSection);
  EXPECT_EQ(NadrReportSectionOf(NADRTEST_WEIGHT_BY_PRESSURE), &NadrReportWeightByPressureSection);
  EXPECT_EQ(NadrReportSectionOf(1), nullptr);
  EXPECT_EQ(NadrReportSectionOf('K'), nullptr);
}

TEST(NadrReportFields, AllNineLinesAreDefinedWithTheirDisplayFields) {
  const int job = CReportJob::Open();
  ASSERT_GT(job, 0);
  NADRREPORTLINES lines;
  lines.show[1] = 1;
  lines.text[1] = "Stopping distance";
  lines.val1Value[1] = "0.31";
  lines.val1Unit[1] = "m";
  lines.color[1] = kNadrReportRed;
  lines.show[3] = 1;
  lines.show[8] = 1;
  EXPECT_TRUE(DefineNadrReportLines(job, lines));
  const auto value = [fields = &CReportJob::Find(job)->Fields()](const QString& name) { return JobValue(*fields, name); };
  for (int i = 0; i < kNadrReportLines; ++i) {
    SCOPED_TRACE(i);
    for (const char* name : {"show", "color", "text", "val1.value", "val1.unit", "val2.value", "val2.unit"})
      EXPECT_NE(value(QStringLiteral("results.text%1.%2").arg(i).arg(name)), "<none>") << name;
  }
  EXPECT_EQ(value("results.text2.show"), "0");
  EXPECT_EQ(value("results.text2.color"), "0");
  EXPECT_EQ(value("results.text2.text"), "");
  EXPECT_EQ(value("results.text1.color"), QString::number(0x241ced));
  EXPECT_EQ(value("shown.color1"), "#ed1c24");
  EXPECT_EQ(value("shown.color0"), "#000000");
  // Line 0 shows with line 1.
  EXPECT_EQ(value("shown.text0"), "1");
  EXPECT_EQ(value("shown.text1"), "1");
  EXPECT_EQ(value("shown.text2"), "<none>");
  EXPECT_EQ(value("shown.text3"), "1");
  CReportJob::Close(job);
}

}  // namespace
