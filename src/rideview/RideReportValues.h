#pragma once
// The values of the ride reports that come from the recording, the project and the profile
// rather than from the evaluation: the logo, the measurement id, the installation caption,
// the sensor's calibration date and state, and the speed band of the project's limit set.
#include <QString>

class COleDateTime;

// "Report"/"LogoFileName" (no logo chosen by default) when it names a folder, else the
// acceleration device's "morvask.bmp" in g_strAccFolder (so the default gives that picture).
QString RideReportLogoFile();
// The measurement's name, or without one the file name of its path.
QString RideReportUserId(const QString& measurementName, const QString& path);
// The file name of a path (after its last separator, '/' or '\\'; the last 12 characters
// of a path without one) with every ".TML" (upper case) removed.
QString RideReportFileName(const QString& path);
// The installation caption by the escalator measuring position: 1 "Escalator/Moving Walk -
// Handrail", 2 "... - Steps/Pallet", otherwise "Elevator installation".
QString RideReportInstallationText(int escalatorPosition);
// The calibration date in the user's short date format; "unknown" (UI string 156) for a
// date the recording does not hold (not valid, or the zero date of files without one).
QString RideCalibrationDateText(const COleDateTime& calibrated);
// "Calibration expired" (UI string 155) when more than g_nDefaultCalibDays whole days lie
// between calibration and recording (the difference rounded by half a second toward its
// sign, then truncated); empty otherwise and for a calibration date the recording does not hold.
QString RideCalibrationExpiredText(const COleDateTime& recorded, const COleDateTime& calibrated);
// "lo - hi": rated speed × minimum and × maximum percent / 100 in the user's speed unit (as
// magnitudes); empty when the rated speed or either percentage is 0.
QString RideSpeedLimitText(double ratedSpeed, double minPercent, double maxPercent);
