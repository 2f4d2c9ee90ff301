/*
 * Drives one report job from the callbacks' definitions to a preview window, or to a PDF that is
 * mailed. Print calls Begin, asks for the record count, opens the job, lets the callbacks define
 * variables and fields, then lays out either a flat run of records or nested tables. The job
 * number in m_nJob ties the steps together: PrintTable and Export find the job through it, and
 * Fail closes it. Every way out of Print passes either Fail or its last lines, so the End
 * callback, when set, runs once for each Begin.
 */
#include "reports/CReportPrinter.h"

#include <QDir>

#include <optional>

#include "core/LanguageStrings.h"
#include "platform/MailSettings.h"
#include "platform/MessageBox.h"
#include "platform/report/CReportJob.h"
#include "platform/report/ReportPreview.h"
#include "reports/ReportMail.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportValueFormat.h"

namespace {

constexpr int kPrintingTextId = 157;  // "Printing..."
constexpr int kInspectionDeviceTestReport = 222;

// Stands in for both Begin and End, which take the same arguments, when a report has nothing to
// prepare or release.
bool NoWork(int, void*) { return true; }

// The message carries the error number; a missing printer adds a second text to it.
QString ErrorWhilePrinting(int code) {
  QString text = UiTextOfId(1251).arg(code);
  if (code == REPORT_ERR_NO_PRINTER) text += UiTextOfId(1252);
  return text;
}

}  // namespace

CReportPrinter::CReportPrinter(int user, int reportId, QWidget* parent, ReportDefineFieldsCallback defineFields,
                               ReportRecordCountCallback recordCount, ReportDefineVariablesCallback defineVariables,
                               ReportBeginCallback begin, ReportEndCallback end, ReportTableCountCallback tableCount,
                               ReportDefineTableFieldsCallback defineTableFields,
                               ReportDefineTablesCallback defineTables)
    : m_pParent(parent),
      m_pContext(parent),
      m_nReportId(reportId),
      m_strTemplatePath(ReportTemplatePath(reportId)),
      m_pfnDefineFields(defineFields),
      m_pfnRecordCount(recordCount),
      m_pfnDefineVariables(defineVariables),
      m_pfnBegin(begin),
      m_pfnEnd(end),
      m_pfnDefineTables(defineTables),
      m_pfnTableCount(tableCount),
      m_pfnDefineTableFields(defineTableFields),
      m_nUser(user) {}

// The delegated constructor sets the context to the parent window, so the caller's own context can
// replace it only in the body, after delegation. The three null table callbacks keep TableMode
// false.
CReportPrinter::CReportPrinter(QWidget* parent, void* context, ReportDefineFieldsCallback defineFields,
                               ReportRecordCountCallback recordCount, ReportDefineVariablesCallback defineVariables)
    : CReportPrinter(0, kInspectionDeviceTestReport, parent, defineFields, recordCount, defineVariables, NoWork,
                     NoWork, nullptr, nullptr, nullptr) {
  m_pContext = context;
}

// Stores the values without checking them. An empty file name is turned down by Export, which runs
// after the whole layout.
void CReportPrinter::SetPdfExport(const QString& fileName, const QString& folder, const QString& mailSubject,
                                  const QString& mailAttachments, const QString& mailRecipient) {
  m_strExportFile = fileName;
  m_strExportFolder = folder;
  m_strMailSubject = mailSubject;
  m_strMailAttachments = mailAttachments;
  m_strMailRecipient = mailRecipient;
  m_bExport = true;
}

// The shared way out for failures: closes the job, tells the user, then runs End. It returns false
// so that callers can return its result directly. An empty text or a null parent suppresses the
// message but not the clean-up.
bool CReportPrinter::Fail(const QString& text, const QString& caption, unsigned icon) {
  CReportJob::Close(m_nJob);
  m_nJob = 0;
  if (m_pParent && !text.isEmpty()) ShowMessageBox(m_pParent, text, caption, MB_OK | icon);
  if (m_pfnEnd) m_pfnEnd(m_nUser, m_pContext);
  return false;
}

// Prints one table with all its rows and sub-tables and returns what PrintFieldsEnd answered;
// REPORT_WRN_TABLECHANGE tells the caller that another table follows. If the first of two rows in
// A has a sub-table B, the order is A row 0, the rows of B with parent 0, the end of B, A row 1,
// the end of A. A table without rows goes straight to its end.
int CReportPrinter::PrintTable(const QString& table, int parentRecord) {
  CReportJob* job = CReportJob::Find(m_nJob);
  const int count = m_pfnTableCount(m_nUser, m_pContext, table);
  for (int record = 0; record < count; ++record) {
    m_pfnDefineTableFields(m_nJob, parentRecord, record, m_nUser, m_pContext, table);
    int result = job->PrintFields();
    // The row did not fit: the page objects start the next page, and the same row is tried again
    // without being defined anew.
    while (result == REPORT_WRN_REPEAT_DATA) {
      job->PrintPageObjects();
      result = job->PrintFields();
    }
    // The row's table has sub-tables: print them, each with this row as their parent.
    while (result == REPORT_WRN_TABLECHANGE) result = PrintTable(job->CurrentTableName(), record);
  }
  // The table's end moves to a new page when it does not fit the rest of this one.
  int result = job->PrintFieldsEnd();
  while (result == REPORT_WRN_REPEAT_DATA) {
    job->PrintPageObjects();
    result = job->PrintFieldsEnd();
  }
  return result;
}

bool CReportPrinter::Print() {
  // The units every figure of the job is printed in, read once.
  std::optional<CReportUnitsSnapshot> units(std::in_place);
  // Begin runs before the count is asked for, so the count can rely on what Begin prepared.
  if (m_pfnBegin) m_pfnBegin(m_nUser, m_pContext);
  const int count = m_pfnRecordCount ? m_pfnRecordCount(m_nUser, m_pContext) : 0;

  m_nJob = CReportJob::Open();
  if (m_nJob <= 0)
    return Fail(m_nJob == -1 ? UiTextOfId(1255) : UiTextOfId(1256),
                UiTextOfId(1257), MB_ICONERROR);
  CReportJob* job = CReportJob::Find(m_nJob);
  const bool tableMode = TableMode();
  if (tableMode) m_pfnDefineTables(m_nJob, m_nUser, m_pContext);

  const QString layoutError = UiTextOfId(1258);
  // A missing callback counts as a failed one: without variables and fields there is no layout to
  // print.
  if (!m_pfnDefineVariables || !m_pfnDefineVariables(m_nJob, m_nUser, m_pContext))
    return Fail(layoutError, UiTextOfId(182), MB_ICONWARNING);
  job->DefineFieldStart();
  // This pass with record 0 makes the field names known before printing starts; the record loop
  // defines the values again for each record.
  if (!m_pfnDefineFields || !m_pfnDefineFields(m_nJob, 0, m_nUser, m_pContext))
    return Fail(layoutError, UiTextOfId(182), MB_ICONWARNING);
  // Parent -1 stands for no parent row, as in the top-level call of PrintTable below.
  if (tableMode) m_pfnDefineTableFields(m_nJob, -1, 0, m_nUser, m_pContext, QStringLiteral("allForDesigner"));

  const QString printing = UiTextOfId(kPrintingTextId);
  const int started = job->PrintStart(m_strTemplatePath, m_pParent, printing);
  if (started < 0) return Fail(ErrorWhilePrinting(started), UiTextOfId(1254), MB_ICONWARNING);
  const int lastPage = job->LastPage();

  while (job->PrintPageObjects() == REPORT_WRN_REPEAT_DATA) {
  }
  if (tableMode) {
    job->TablePrepare();
    // Each round prints one top-level table; the loop ends when no further table is announced.
    while (PrintTable(job->CurrentTableName(), -1) == REPORT_WRN_TABLECHANGE) {
    }
  } else {
    int status = REPORT_OK;
    // The loop also stops once the current page lies beyond the last page to be printed. With no
    // records the body never runs, so the division by count below is never by zero.
    for (int i = 0; i < count && status == REPORT_OK && job->CurrentPage() <= lastPage; ++i) {
      if (m_pfnDefineFields) m_pfnDefineFields(m_nJob, i, m_nUser, m_pContext);
      // The progress is a whole percentage: record 3 of 8 gives 37. Cancelling ends the printing
      // before Fail closes the job, and the empty text makes Fail silent.
      if (job->SetBoxText(printing, 100 * i / count) == REPORT_ERR_USER_ABORTED) {
        job->PrintEnd();
        return Fail(QString(), QString(), 0);
      }
      // A record that does not fit the rest of the page moves whole to a new page.
      int result = job->PrintFields();
      if (result == REPORT_WRN_REPEAT_DATA) {
        while (result == REPORT_WRN_REPEAT_DATA) {
          job->PrintPageObjects();
          result = job->PrintFields();
        }
        // The outcome of the last attempt decides whether the loop goes on to the next record.
        status = result;
      }
    }
    // What follows the records moves to a new page when it does not fit the rest of this one.
    while (job->PrintFieldsEnd() == REPORT_WRN_REPEAT_DATA) job->PrintPageObjects();
  }
  job->PrintEnd();
  // The snapshot covers the layout alone and is dropped before the preview or the export; on the
  // early returns its destructor does this.
  units.reset();

  if (m_bExport) {
    if (!Export()) return false;  // Export has failed the job
  } else if (m_preview) {
    m_preview(*job->Document(), m_pParent);
  } else {
    ShowReportPreview(*job->Document(), m_pParent, UiTextOfId(1254), QString::fromLatin1(kSettingsGroup));
  }
  // The job is closed after the preview or export, since both read its document.
  CReportJob::Close(m_nJob);
  m_nJob = 0;
  if (m_pfnEnd) m_pfnEnd(m_nUser, m_pContext);
  return true;
}

// Returns false only after Fail has closed the job and run End, so Print must not do either again.
bool CReportPrinter::Export() {
  const CReportJob* job = CReportJob::Find(m_nJob);
  QDir().mkpath(m_strExportFolder);
  const QString path = QDir(m_strExportFolder).filePath(m_strExportFile);
  QString error;
  // The empty name is tested first, because the path would then be the folder itself. A folder
  // that could not be created shows up here as a failed write.
  if (m_strExportFile.isEmpty() || !job->Document()->WritePdf(path, QString::fromLatin1(kPdfTitle), &error))
    return Fail(ErrorWhilePrinting(REPORT_ERR_EXPORT) + QStringLiteral("\n") + path, UiTextOfId(1254),
                MB_ICONWARNING);
  const MAILSETTINGS settings = MAILSETTINGS::Load();
  const REPORTMAIL mail = MakeReportMail(path, m_strMailSubject, m_strMailAttachments, m_strMailRecipient, settings);
  // A failed mail fails the job, though the PDF has been written by then and is not removed here.
  if (!SendReportMail(mail, settings, &error)) return Fail(error, UiTextOfId(1259), MB_ICONWARNING);
  return true;
}
