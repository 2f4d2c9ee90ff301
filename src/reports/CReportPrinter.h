#pragma once
// The one way the views print, preview and export a report. A caller constructs a printer
// with a report id, its parent window and its callbacks, calls Print once and destroys the
// printer. Print runs one report job: the callbacks define the variables, fields and tables
// (see ReportCallbacks.h for when each is called), the records are laid out page by page
// behind a progress box, then the preview opens or, after SetPdfExport, the PDF is written
// without asking and handed to the mail program.
#include <QString>
#include <QTemporaryDir>

#include <functional>

#include "reports/ReportCallbacks.h"

class CReportDocument;
class QWidget;

class CReportPrinter {
public:
  // The report `reportId` with the callbacks of its caller; context for every callback is
  // the parent window. Table mode is on when TableCount, DefineTableFields and DefineTables
  // are all set.
  CReportPrinter(int user, int reportId, QWidget* parent, ReportDefineFieldsCallback defineFields,
                 ReportRecordCountCallback recordCount, ReportDefineVariablesCallback defineVariables,
                 ReportBeginCallback begin, ReportEndCallback end, ReportTableCountCallback tableCount,
                 ReportDefineTableFieldsCallback defineTableFields, ReportDefineTablesCallback defineTables);
  // The test report of the lift inspection measuring device (report 222, user value 0, no
  // Begin or End work, single table) with its three callbacks.
  CReportPrinter(QWidget* parent, void* context, ReportDefineFieldsCallback defineFields,
                 ReportRecordCountCallback recordCount, ReportDefineVariablesCallback defineVariables);
  CReportPrinter(const CReportPrinter&) = delete;
  CReportPrinter& operator=(const CReportPrinter&) = delete;

  // Runs the job; true when it ran to its end (preview shown, or PDF written and mailed);
  // false on every failure and when the user cancelled.
  bool Print();
  // Switches the next print to a silent PDF export into folder/fileName, then mailed with
  // subject, extra attachments (separated by ";") and recipient.
  void SetPdfExport(const QString& fileName, const QString& folder, const QString& mailSubject,
                    const QString& mailAttachments, const QString& mailRecipient);

  // Replaces the preview window (tests write the document instead); none: the window.
  using PREVIEW = std::function<void(const CReportDocument&, QWidget* parent)>;
  void SetPreview(PREVIEW preview) { m_preview = std::move(preview); }

  // A private folder of this printer for the job's temporary files (chart pictures), removed
  // with the printer.
  QString JobFolder() const { return m_jobFolder.path(); }

  // The profile group that keeps the printer's choices between previews.
  static constexpr const char* kSettingsGroup = "ReportPrinter";
  // The title of an exported PDF.
  static constexpr const char* kPdfTitle = "Calibration Certificate";

private:
  bool TableMode() const { return m_pfnTableCount && m_pfnDefineTableFields && m_pfnDefineTables; }
  int PrintTable(const QString& table, int parentRecord);
  bool Fail(const QString& text, const QString& caption, unsigned icon);
  bool Export();

  PREVIEW m_preview;
  QWidget* m_pParent = nullptr;
  void* m_pContext = nullptr;
  int m_nJob = 0;
  int m_nReportId = 0;
  QString m_strTemplatePath;
  ReportDefineFieldsCallback m_pfnDefineFields = nullptr;
  ReportRecordCountCallback m_pfnRecordCount = nullptr;
  ReportDefineVariablesCallback m_pfnDefineVariables = nullptr;
  ReportBeginCallback m_pfnBegin = nullptr;
  ReportEndCallback m_pfnEnd = nullptr;
  ReportDefineTablesCallback m_pfnDefineTables = nullptr;
  ReportTableCountCallback m_pfnTableCount = nullptr;
  ReportDefineTableFieldsCallback m_pfnDefineTableFields = nullptr;
  bool m_bExport = false;
  QString m_strExportFile;
  QString m_strExportFolder;
  QString m_strMailSubject;
  QString m_strMailAttachments;
  QString m_strMailRecipient;
  int m_nUser = 0;
  QTemporaryDir m_jobFolder;
};
