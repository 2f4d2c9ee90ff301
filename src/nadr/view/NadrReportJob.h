#pragma once
// The inspection report job of a test view: the callbacks the view hands to CReportPrinter
// (context: the view) and the fields of one record. The report's records are the reportable
// tests (row checked, an evaluation object, valid data) in the order of the list on screen.
#include <cstdint>

#include "nadr/report/NadrReportLines.h"

class CNADRA17ViewDlg;
class CNadrEval;
struct SINGLENADRTESTITEM;

// Report templates: the traction-lift report and the one with a hydraulic test in it.
inline constexpr int IDR_REPORT_NADR = 221;
inline constexpr int IDR_REPORT_NADR_HYD = 255;

bool NadrReportHasOwner(int user, void* owner);
int NadrReportCountRecords(int user, void* owner);
bool NadrReportDefineVariables(int job, int user, void* owner);
bool NadrReportDefineRecord(int job, int record, int user, void* owner);
// Deletes every test's chart picture from the job's folder; true.
bool NadrReportCleanup(int user, void* owner);

// The fields of test `test` (its evaluation `eval`) as the current record: header, passed,
// measid, timestamp, the chart picture drawn into the view's report chart and saved in the
// job's folder ("chart" stays undefined when it cannot be saved), and its kind's nine lines.
void NadrReportTestFields(CNADRA17ViewDlg& view, int job, const SINGLENADRTESTITEM& test, const CNadrEval& eval,
                          int standard, bool chainImperial);
// The nine lines of test `test` as the report and the result panel show them: its kind's
// lines; every figure "-" when its evaluation gave no result; in front of the note, why it
// has no verdict (no result, no standard read).
NADRREPORTLINES NadrTestLines(const CNADRA17ViewDlg& view, const SINGLENADRTESTITEM& test, const CNadrEval& eval,
                              int standard, bool chainImperial);
