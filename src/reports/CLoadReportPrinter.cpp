/*
 * Prints load-measurement reports: it copies a report template to a given path and runs a report
 * job that ends in a preview. Print counts the records, opens the job, defines variables and
 * fields, prints record by record and shows the finished document. The job is identified by a
 * number that must be closed on every way out, so failures after it is opened leave through Fail,
 * which closes it before any message appears.
 */
#include "reports/CLoadReportPrinter.h"

#include <QApplication>
#include <QFile>

#include "core/LanguageStrings.h"
#include "platform/CFileSaver.h"
#include "platform/MessageBox.h"
#include "platform/report/CReportJob.h"
#include "platform/report/ReportPreview.h"
#include "reports/LoadReportFields.h"
#include "reports/LoadReportVariables.h"
#include "reports/ReportTemplates.h"
#include "platform/ReadableFile.h"

namespace {

constexpr int kLoadPrintingTextId = 157;  // "Printing..."

// The extra sentence is appended only when no printer was found; other codes show just their
// number.
QString LoadPrintError(int code) {
  QString text = UiTextOfId(1251).arg(code);
  if (code == REPORT_ERR_NO_PRINTER) text += UiTextOfId(1252);
  return text;
}

}  // namespace

bool CLoadReportPrinter::WriteReportResource(int id, const QString& type, const QString& path) {
  if (type != QLatin1String("REPORT")) return false;
  QFile source(ReportTemplatePath(id));
  if (!OpenFileForReading(source)) return false;
  const QByteArray bytes = source.readAll();
  // readAll returns what it got even when reading breaks off, so the error is checked before a
  // partial template could replace the file at path.
  if (source.error() != QFileDevice::NoError) return false;
  return SaveFileBytes(path, bytes);
}

void CLoadReportPrinter::PrintLoadReport(int kind, const PROJECTRECORD& project, const QString& reportFile,
                                         const QString& measurementPath, const QString& bitmapPath) {
  // An empty picture path becomes a null pointer, which is how Print is told there is no picture.
  Print(kind, project, reportFile, measurementPath, bitmapPath.isEmpty() ? nullptr : &bitmapPath);
}

QWidget* CLoadReportPrinter::Parent() const {
  // The QPointer turns null when its widget is destroyed, so a late message box falls back to the
  // active window.
  return m_pParent ? m_pParent.data() : QApplication::activeWindow();
}

// An empty text closes the job without a message, as after a user's abort. The result is false in
// every case, so callers can return it directly.
bool CLoadReportPrinter::Fail(int job, const QString& text, const QString& caption, unsigned icon) const {
  CReportJob::Close(job);
  if (!text.isEmpty()) ShowMessageBox(Parent(), text, caption, MB_OK | icon);
  return false;
}

bool CLoadReportPrinter::Print(int kind, const PROJECTRECORD& project, const QString& reportFile,
                               const QString& measurementPath, const QString* picturePath) {
  bool loaded = false;
  const int count = LoadReportRecordCount(kind, measurementPath, &loaded);
  // Tests the flag and not the count, which keeps an unreadable file apart from one without
  // records. A count of 0 skips the loop below, so its division by count is never reached.
  if (!loaded)
    return Fail(0, UiTextOfId(1253).arg(measurementPath),
                UiTextOfId(1254), MB_ICONWARNING);

  const int job = CReportJob::Open();
  if (job <= 0)
    return Fail(job, job == -1 ? UiTextOfId(1255) : UiTextOfId(1256),
                UiTextOfId(1257), MB_ICONERROR);
  CReportJob* pJob = CReportJob::Find(job);
  const QString layoutError = UiTextOfId(1258);
  if (!DefineLoadReportVariables(job, kind, project, measurementPath, picturePath))
    return Fail(job, layoutError, UiTextOfId(182), MB_ICONWARNING);
  pJob->DefineFieldStart();
  if (!DefineLoadReportFields(job, 1, kind, measurementPath))
    return Fail(job, layoutError, UiTextOfId(182), MB_ICONWARNING);

  const QString printing = UiTextOfId(kLoadPrintingTextId);
  const int started = pJob->PrintStart(reportFile, Parent(), printing);
  if (started < 0) return Fail(job, LoadPrintError(started), UiTextOfId(1254), MB_ICONWARNING);
  const int lastPage = pJob->LastPage();
  while (pJob->PrintPageObjects() == REPORT_WRN_REPEAT_DATA) {
  }
  int result = REPORT_OK;
  for (int i = 1; i <= count && result == REPORT_OK; ++i) {
    if (pJob->CurrentPage() > lastPage) break;
    pJob->DefineFieldStart();
    DefineLoadReportFields(job, i, kind, measurementPath);
    // The percentage counts records already finished: with 4 records, the third shows 2 * 100 / 4
    // = 50.
    if (pJob->SetBoxText(printing, (i - 1) * 100 / count) == REPORT_ERR_USER_ABORTED) {
      pJob->PrintEnd();
      return Fail(job, QString(), QString(), 0);
    }
    result = pJob->PrintFields();
    // The record did not fit, so the fixed objects of the next page are printed and the same
    // record is tried again; moving on would lose it.
    while (result == REPORT_WRN_REPEAT_DATA) {
      pJob->PrintPageObjects();
      result = pJob->PrintFields();
    }
  }
  // What follows the records moves to a new page when it does not fit the rest of this one.
  while (pJob->PrintFieldsEnd() == REPORT_WRN_REPEAT_DATA) pJob->PrintPageObjects();
  pJob->PrintEnd();

  const std::shared_ptr<const CReportDocument> document = pJob->Document();
  if (m_preview) m_preview(*document, Parent());
  else ShowReportPreview(*document, Parent(), UiTextOfId(1254), QString::fromLatin1(kSettingsGroup));
  // Closed only after the preview call has returned.
  CReportJob::Close(job);
  return true;
}

void RegisterLoadReportPrinter() {
  // Static, so the registered pointer stays valid after this function returns.
  static CLoadReportPrinter printer;
  SetChartReportPrinter(&printer);
}
