// The inspection report of the test view: which tests become records in which order, the
// fields of a record with its chart picture, the nine result lines, and the job's folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "NadrViewFixture.h"
#include "nadr/CNadrEval.h"
#include "nadr/NadrReportJob.h"
#include "nadr/NadrReportLines.h"
#include "nadr/NadrReportSections.h"
#include "nadr/NadrTestTypes.h"
#include "platform/report/CReportDocument.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportTemplates.h"
#include "support/PdfText.h"

namespace {

using namespace nadrviewtest;

class NadrViewReport : public NadrView {
protected:
  void SetUp() override {
    NadrView::SetUp();
    SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes << box.strText;
      return IDOK;
    });
  }
  void TearDown() override {
    SetReportTemplateFolder({});
    NadrView::TearDown();
  }
  // Opens the full set evaluated, with the preview writing the PDF and noting the pictures
  // the job's folder holds while the report shows.
  void OpenEvaluated(const std::function<void(PROJECTRECORD&)>& change = {}) {
    ASSERT_TRUE(Write(FullTractionSet()));
    ASSERT_NE(Open(change), nullptr);
    m_view->Runner().SetEvaluator(KindDoubles(true, false));
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    m_pdf = QDir(m_folder).filePath("../report.pdf");
    m_view->SetReportPreview([this](const CReportDocument& document, QWidget*) {
      ++m_previews;
      m_folderDuringJob = m_view->ReportFolder();
      m_picturesDuringJob = QDir(m_folderDuringJob).entryList({"tmpBMP*.bmp"}, QDir::Files);
      ASSERT_TRUE(document.WritePdf(m_pdf, "Report"));
    });
  }
  QString PrintText() {
    QFile::remove(m_pdf);
    m_view->OnPrintReport();
    if (const QString keep = qEnvironmentVariable("QUILLON_REPORT_PDF"); !keep.isEmpty()) {
      QFile::remove(keep);
      QFile::copy(m_pdf, keep);
    }
    return testsupport::PdfText(m_pdf);
  }
  // The headers of the checked rows from the top of the list, as the report shows them.
  QStringList CheckedHeadersOnScreen() const {
    QStringList headers;
    for (int row = 0; row < m_view->TestList()->GetItemCount(); ++row) {
      if (!m_view->TestList()->GetCheck(row)) continue;
      const SINGLENADRTESTITEM& test = m_view->Runner().Tests()[static_cast<std::size_t>(m_view->TestList()->GetItemData(row))];
      headers << (test.type == NADRTEST_UIM ? "UIM - " + test.name : test.name);
    }
    return headers;
  }
  // The positions of `headers` in `text`, which must be ascending.
  static bool InOrder(const QString& text, const QStringList& headers) {
    qsizetype at = -1;
    for (const QString& header : headers) {
      const qsizetype next = text.indexOf(header, at + 1);
      if (next <= at) return false;
      at = next;
    }
    return true;
  }

  QString m_pdf;
  int m_previews = 0;
  QString m_folderDuringJob;
  QStringList m_picturesDuringJob;
  QStringList m_boxes;
};

TEST_F(NadrViewReport, TheCheckedTestsPrintInScreenOrderWithTheirPictures) {
  OpenEvaluated();
  EXPECT_EQ(m_view->ReportTemplateId(), IDR_REPORT_NADR);
  const QString text = PrintText();
  EXPECT_EQ(m_previews, 1);
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
  const QStringList headers = CheckedHeadersOnScreen();
  ASSERT_EQ(headers.size(), 7);
  EXPECT_TRUE(InOrder(text, headers)) << text.toStdString();
  EXPECT_TRUE(text.contains("UIM - UIM"));
  EXPECT_EQ(text.count("passed"), 7) << text.toStdString();  // EN 81: every verdict true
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

TEST(NadrReportFields, PassedFollowsTheStandard) {
  struct CASE {
    std::uint8_t code;
    int standard;
    int gearType;
    int passed;
  };
  const CASE cases[] = {
      {NADRTEST_EMERGENCY_BRAKE, NADRSTANDARD_EN81, 0, 1},
      {NADRTEST_EMERGENCY_BRAKE, NADRSTANDARD_A17, 0, 0},
      {NADRTEST_EMERGENCY_BRAKE, NADRSTANDARD_SS550, 0, 1},
      {NADRTEST_SAFETIES, NADRSTANDARD_A17, 3, -1},
      {NADRTEST_SAFETIES, NADRSTANDARD_A17, 2, 0},
      {NADRTEST_SAFETIES, NADRSTANDARD_EN81, 3, 1},
      {NADRTEST_BUFFER, NADRSTANDARD_NONE, 0, -1},
      {NADRTEST_SAFETIES, 7, 3, -1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.code) << " " << c.standard << " " << c.gearType);
    CNadrEval eval;
    eval.verdictEN81 = true;
    eval.verdictA17 = false;
    eval.verdictSS550 = true;
    eval.safetyGearType = c.gearType;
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
  const CReportValues& fields = CReportJob::Find(job)->Fields();
  const auto value = [&](const QString& name) {
    const REPORTVALUE* v = fields.Find(name);
    return v != nullptr ? v->strContents : QStringLiteral("<none>");
  };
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
