#pragma once
// The values of the inspection device's ride reports that come from its recording, the
// project and the profile rather than from the evaluation: the logo, the measurement id, the
// sensor's calibration date and state, and the speed band of the project's limit set.
#include <QString>

class COleDateTime;

// "Report"/"LogoFileName" (default "qvlogo.tif") when it names a folder, else the
// acceleration device's "morvask.bmp" in g_strAccFolder (so the default gives that picture).
QString YXReportLogoFile();
// The measurement's name, or without one the file name of its path without ".TML".
QString YXReportUserId(const QString& measurementName, const QString& path);
// The calibration date in the user's short date format; "unknown" (UI string 156) for a
// date the recording does not hold (not valid, or the zero date of files without one).
QString YXCalibrationDateText(const COleDateTime& calibrated);
// "Calibration expired" (UI string 155) when more than g_nDefaultCalibDays whole days lie
// between calibration and recording (the difference rounded by half a second toward its
// sign, then truncated); empty otherwise and for a calibration date the recording does not hold.
QString YXCalibrationExpiredText(const COleDateTime& recorded, const COleDateTime& calibrated);
// "lo - hi": rated speed × minimum and × maximum percent / 100 in the user's speed unit (as
// magnitudes); empty when the rated speed or either percentage is 0.
QString YXSpeedLimitText(double ratedSpeed, double minPercent, double maxPercent);
