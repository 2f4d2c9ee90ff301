#pragma once
// The test report of the lift inspection measuring device (REPORT 222): the verdicts the
// device stored in its recording, the lift from the project, the sensor with its calibration
// and the table of peak-to-peak violations. The report reads the file anew from disk; nothing
// of the view's own evaluation enters it.
#include <QString>

#include "projects/MeasurementRef.h"
#include "reports/CReportPrinter.h"
#include "tml/CTMLFileCaldrix.h"

class QWidget;

// The context of one test report, a local object of the command that prints it.
struct CALDRIXTESTREPORT {
  // Copies the entry and keeps path and view; loads nothing.
  CALDRIXTESTREPORT(const QString& path, QWidget* view, const MEASUREMENTREF& entry);

  MEASUREMENTREF entry;
  QString path;
  QWidget* view = nullptr;  // parent of the printer's message boxes; not owned
  CTMLFileCaldrix file;     // empty until the file is loaded
  // Where the pass and fail pictures are copied when the user has none of his own (the
  // printer's private folder); empty: the pictures are not copied.
  QString pictureFolder;
};

// The number of table rows: the longest violation list, at least 1; 0 for a null context or
// a user value other than 0.
int CaldrixReportRecordCount(int user, void* context);
// Every variable of the report; false only for a null context.
bool CaldrixReportDefineVariables(int job, int user, void* context);
// The seven fields of table row `record`; false only for a null context.
bool CaldrixReportDefineRecord(int job, int record, int user, void* context);

// Loads the recording at entry.path and prints its test report to the preview (`preview`
// replaces the window when set). A file that does not load prints nothing and shows nothing;
// the answer is then false.
bool PrintCaldrixTestReport(QWidget* view, const MEASUREMENTREF& entry, const CReportPrinter::PREVIEW& preview);
