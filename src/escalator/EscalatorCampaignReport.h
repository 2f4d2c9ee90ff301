#pragma once
// The two printed documents of an escalator campaign, both driven by one set of report
// callbacks whose user value is the document's mode and whose context is the campaign tab:
// the ISO 8100-34 report (the header data, the instruments and one record per result row) and
// the in-situ form (the header data and one filler record).
//
// Each record carries the fields "leer.leer" ("_ "), and in the ISO report "strings.type" (the
// row kind, a number), the row's 13 texts ("strings.header1" .. "strings.entry5") and one
// section "strings.isTitle", "strings.isColumns", "strings.isValues" or "strings.isBlank", so
// that the template picks the row's line without logic of its own. The first record of both
// documents has the section "shown.first", above which the header data print. Each installed instrument
// slot n also has the section "shown.Sensor<n>", and "shown.Sensor<n>Expired" when its
// calibration was not valid.

inline constexpr int IDR_REPORT_ESCALATOR = 247;
inline constexpr int IDR_REPORT_ESCALATOR_INSITU = 248;

// The printer's user value.
enum ESCALATORREPORTMODE : int {
  ESCALATOR_REPORT_ISO = 0,
  ESCALATOR_REPORT_IN_SITU = 1,
};

// Begin: in the ISO report rebuilds the tab's result rows; false without context or when the
// sound file cannot be read (then the tab holds no rows). True at once in any other mode.
bool EscalatorReportBuildRows(int user, void* context);
// RecordCount: the number of result rows in the ISO report, 1 in any other mode, 0 without context.
int EscalatorReportRecordCount(int user, void* context);
// DefineVariables: the labels, the campaign and installation data and fifteen instrument slots
// (refilling the tab's instrument list); false without context or when the campaign file
// cannot be read.
bool EscalatorReportSetVariables(int job, int user, void* context);
// DefineFields of record `record`; false without context or, in the ISO report, for a record
// beyond the rows.
bool EscalatorReportDefineFields(int job, int record, int user, void* context);
// End: nothing to do.
bool EscalatorReportEnd(int user, void* context);
