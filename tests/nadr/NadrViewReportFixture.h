#pragma once
// The inspection test view with the report templates, its report written as a PDF in place of
// the preview, and message boxes recorded.
#include <QDir>
#include <QFile>

#include "NadrViewFixture.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/report/CReportDocument.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportTemplates.h"
#include "support/PdfText.h"

namespace nadrviewtest {

// A value of a job by name; "<none>" for a name not defined.
inline QString JobValue(const CReportValues& values, const QString& name) {
  const REPORTVALUE* value = values.Find(name);
  return value != nullptr ? value->strContents : QStringLiteral("<none>");
}

// Prints one record with the values defined in job `handle` and the template of `reportId`
// into `pdf`, laid out page by page as the report printer does; closes the job and returns
// the PDF's text.
inline QString PrintOneRecord(int handle, int reportId, const QString& pdf, const testsupport::PDFCHECK& check = {}) {
  CReportJob* job = CReportJob::Find(handle);
  QString text;
  if (job != nullptr && job->PrintStart(ReportTemplatePath(reportId), nullptr, "Printing") == REPORT_OK) {
    job->PrintPageObjects();
    while (job->PrintFields() == REPORT_WRN_REPEAT_DATA) job->PrintPageObjects();
    while (job->PrintFieldsEnd() == REPORT_WRN_REPEAT_DATA) job->PrintPageObjects();
    job->PrintEnd();
    if (job->Document()->WritePdf(pdf, "Report")) text = testsupport::PdfText(pdf, check);
  }
  CReportJob::Close(handle);
  return text;
}

// Prints the checked tests of `view` as its print button does, with the report templates, into
// `pdf`, and returns the PDF's text in one line; a print that waits for the evaluation of
// numbers just changed is waited for. With QUILLON_REPORT_PDF set, a copy of the PDF goes there.
inline QString PrintedReportText(CNADRA17ViewDlg* view, const QString& pdf, const testsupport::PDFCHECK& check = {}) {
  SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
  QFile::remove(pdf);
  bool printed = false;
  view->SetReportPreview([&](const CReportDocument& document, QWidget*) {
    EXPECT_TRUE(document.WritePdf(pdf, "Report"));
    printed = true;
  });
  view->OnPrintReport();
  EXPECT_TRUE(testsupport::WaitUntil([&printed] { return printed; }));
  view->SetReportPreview({});
  SetReportTemplateFolder({});
  if (const QString keep = qEnvironmentVariable("QUILLON_REPORT_PDF"); !keep.isEmpty()) {
    QFile::remove(keep);
    QFile::copy(pdf, keep);
  }
  return testsupport::PdfText(pdf, check).simplified();
}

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
  QString PrintText(const testsupport::PDFCHECK& check = {}) {
    QFile::remove(m_pdf);
    m_view->OnPrintReport();
    if (const QString keep = qEnvironmentVariable("QUILLON_REPORT_PDF"); !keep.isEmpty()) {
      QFile::remove(keep);
      QFile::copy(m_pdf, keep);
    }
    return testsupport::PdfText(m_pdf, check);
  }
  // Leaves the first `count` checked rows checked (a shorter report where the number of
  // records does not matter) and the row of test `alsoTest` when not -1.
  void KeepChecked(int count, int alsoTest = -1) {
    CListCtrl_Category_Groups* list = m_view->TestList();
    for (int row = 0; row < list->GetItemCount(); ++row)
      if (list->GetCheck(row) && static_cast<int>(list->GetItemData(row)) != alsoTest && count-- <= 0)
        list->SetCheck(row, false);
  }
  // The headers of the checked rows from the top of the list, as the report shows them.
  QStringList CheckedHeadersOnScreen() const {
    QStringList headers;
    for (int row = 0; row < m_view->TestList()->GetItemCount(); ++row) {
      if (!m_view->TestList()->GetCheck(row)) continue;
      const SINGLENADRTESTITEM& test = m_view->Runner().Tests()[static_cast<std::size_t>(m_view->TestList()->GetItemData(row))];
      // A movement test's own name already names its kind ("UIM"); another name gets it in front.
      headers << (test.type == NADRTEST_UIM && !test.name.startsWith("UIM") ? "UIM - " + test.name : test.name);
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

}  // namespace nadrviewtest
