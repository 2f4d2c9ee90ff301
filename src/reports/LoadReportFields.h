#pragma once
// The fields of one record of the project page's load-measurement reports: one record per
// active rope-load sensor of the measurement, in channel order (channel, model, serial, last
// calibration, calibration state and, for single weights and tensioning, the loads); for sound
// and force charts one fixed record naming the instrument.
#include <QString>

// Defines the fields of record `record` (counted from 1) of report kind for the measurement
// at measurementPath. True when the file could be loaded, whatever the single definitions
// answered; false for job 0 (nothing defined) or a file that cannot be loaded.
bool DefineLoadReportFields(int job, int record, int kind, const QString& measurementPath);

// The number of records a load report prints for the measurement: 1 for sound and force
// charts, else the active sensors of the file (at least 1). Nothing when the file cannot be
// loaded.
int LoadReportRecordCount(int kind, const QString& measurementPath, bool* loaded);
