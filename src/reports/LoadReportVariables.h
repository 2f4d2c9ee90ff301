#pragma once
// The variables of the project page's load-measurement reports and chart pictures: the project
// and lift header, the template's label texts in the user's language, the load unit, the load
// device's identity and calibration state, and the results evaluated from the measurement
// file (single weights, tensioning with the service-life gain, balancing and traction, comb
// plate).
//
// Numbers are defined as the report contract names them ("%f" or "%d" text, numeric) and once
// more as display text under the prefix "shown" (shown.total, shown.balance_result, ...), in
// the user's locale with the load unit's decimals, since the report engine prints values as
// they were written.
#include <QString>

#include "projects/ProjectRecord.h"

// Defines every variable of report kind for the measurement at measurementPath; the chart
// picture (Bilder.Chart) when picturePath is not null. False for job 0 (nothing defined), when
// the kind's file cannot be loaded (its variables are skipped) or when a definition failed.
bool DefineLoadReportVariables(int job, int kind, PROJECTRECORD record, const QString& measurementPath,
                               const QString* picturePath);

// A number as the load reports show it: the user's decimal separator, no group separators.
QString LoadReportNumberText(double value, int decimals);

// The calibration state text of a calibration date for a measurement taken at measured:
// "Calibration expired" (UI string 155) when more than the period's days lie between them, else
// empty; empty too when either date is not valid.
class COleDateTime;
QString CalibrationExpiredText(const COleDateTime& measured, const COleDateTime& calibrated, bool twoYearPeriod);
