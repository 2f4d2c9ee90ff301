#pragma once
// A report job: the values a caller defines, the print calls that lay records out page by
// page, and the pages they make. Jobs are reached by a handle (an int above 0), which is what
// report callbacks are given. The calls follow the usual order of a list-report engine:
//   open; define variables; start the fields and define them; PrintStart (template);
//   PrintPageObjects; per record: define its fields, PrintFields (again after
//   REPORT_WRN_REPEAT_DATA and a new page); PrintFieldsEnd; PrintEnd; close.
// Table mode (TablePrepare) prints the template's tables and their sub-tables: PrintFields
// answers REPORT_WRN_TABLECHANGE when the row's table has sub-tables (CurrentTableName then
// names the first), PrintFieldsEnd when a further table follows on the same level.
// User-interface thread only.
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

#include "platform/report/CReportDocument.h"
#include "platform/report/CReportValues.h"

class QProgressDialog;
class CReportTextDocument;
class QWidget;

class CReportJob {
public:
  // Opens a job; its handle (above 0).
  static int Open();
  // The job of a handle; null for 0 or a closed or unknown handle.
  static CReportJob* Find(int job);
  // Closes a job; an unknown handle is ignored.
  static void Close(int job);

  ~CReportJob();

  // Forgets every variable, then defines them anew.
  void DefineVariableStart() { m_variables.Clear(); }
  bool DefineVariable(const QString& name, const QString& contents, unsigned type = REPORT_TYPE_TEXT);
  // Forgets every field, then defines them anew.
  void DefineFieldStart() { m_fields.Clear(); }
  bool DefineField(const QString& name, const QString& contents, unsigned type = REPORT_TYPE_TEXT);
  const CReportValues& Variables() const { return m_variables; }
  // Declares a table of the data for the report designer (the template decides what prints);
  // false for an empty or an already declared name.
  bool DefineTable(const QString& name, const QString& displayName);
  // Declares `child` a sub-table of `parent` under the relation's name; false unless both
  // tables are declared and the relation's name is new and not empty.
  bool DefineRelation(const QString& child, const QString& parent, const QString& relation);
  struct RELATION {
    QString strChild, strParent, strName;
  };
  const std::vector<QString>& DeclaredTables() const { return m_tables; }
  const std::vector<RELATION>& DeclaredRelations() const { return m_relations; }
  const CReportValues& Fields() const { return m_fields; }

  // Reads the template and starts printing with a progress box (owned by boxParent, which may
  // be null); REPORT_OK or a code below 0.
  int PrintStart(const QString& templatePath, QWidget* boxParent, const QString& boxTitle);
  // The progress box's text and percentage; REPORT_ERR_USER_ABORTED once the user cancelled.
  int SetBoxText(const QString& text, int percent);
  // Starts a new page with the template's page part at its top (the first call: page 1).
  int PrintPageObjects();
  // Prints the current record (or the current table's row) with the fields as defined now.
  // REPORT_WRN_REPEAT_DATA when it does not fit the rest of the page: nothing is printed, the
  // caller starts a new page and prints it again. A record taller than a whole page is
  // printed over as many pages as it needs.
  int PrintFields();
  // Prints what follows the last record (or the current table's last row).
  int PrintFieldsEnd();
  // Switches to table mode at the template's first table.
  void TablePrepare();
  QString CurrentTableName() const;
  // The number of the page being printed; 0 before the first.
  int CurrentPage() const { return static_cast<int>(m_pDocument ? m_pDocument->Pages().size() : 0); }
  // The last page the template lets the job print.
  int LastPage() const;
  // Ends printing: closes the progress box and drops pages beyond the last page.
  int PrintEnd();
  // The pages printed; null before PrintStart.
  std::shared_ptr<const CReportDocument> Document() const { return m_pDocument; }

private:
  CReportJob() = default;
  CReportValues CurrentValues() const;
  int PrintPart(const QString& part, bool mayMove);
  void PlaceDocument(std::shared_ptr<CReportTextDocument> doc);
  void NewPage();

  CReportValues m_variables;
  CReportValues m_fields;
  std::vector<QString> m_tables;
  std::vector<RELATION> m_relations;
  std::shared_ptr<CReportDocument> m_pDocument;
  QPointer<QProgressDialog> m_pBox;
  bool m_bPrinting = false;
  bool m_bTableMode = false;
  std::vector<QString> m_tablePath;  // the current table and the tables it lies in
  double m_dY = 0;                    // used height of the current page's content area
  bool m_bPageHasRecords = false;     // something besides the page part is on the page
  // A part sent back to a new page (REPORT_WRN_REPEAT_DATA) is printed again with the same
  // values: its text and laid-out document, so that the same text is not laid out twice.
  QString m_strMovedPart;
  std::shared_ptr<CReportTextDocument> m_pMovedPart;
  // The page part last placed: its text and laid-out document.
  QString m_strPagePart;
  std::shared_ptr<CReportTextDocument> m_pPagePart;
};

// The calls report callbacks use; each answers false for an unknown job.
bool ReportJobDefineVariableStart(int job);
bool ReportJobDefineVariable(int job, const QString& name, const QString& contents, unsigned type = REPORT_TYPE_TEXT);
bool ReportJobDefineFieldStart(int job);
bool ReportJobDefineField(int job, const QString& name, const QString& contents, unsigned type = REPORT_TYPE_TEXT);
bool ReportJobDefineTable(int job, const QString& name, const QString& displayName);
bool ReportJobDefineRelation(int job, const QString& child, const QString& parent, const QString& relation);
