#pragma once
// What the inspection-system page decides about its three units without touching them: the
// firmware version word its messages carry, which firmware and display-image versions call
// for an update, when a calibration counts as expired, and the texts of the shared status
// line.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// The three units, in the order the main window's close check counts them.
enum NADRUNIT : int {
  NADRUNIT_TAV = 0,  // the load device in its 12-channel form ("TAV12")
  NADRUNIT_KL2 = 1,  // the sensor unit
  NADRUNIT_DOV = 2,  // the test-control unit
  NADRUNIT_COUNT = 3,
};

// The page's messages about one unit, from the UI texts: read-all stopped because the unit
// could not be read; the unit was busy, so the named projects were not deleted on it.
QString NadrReadAllStoppedText(NADRUNIT unit);
QString NadrUnitBusyText(NADRUNIT unit, const QString& projects);
// The unit did not answer on `places` ("USB", "COM7"), with the hint what to check.
QString NadrUnitNoAnswerText(NADRUNIT unit, const QString& places);
// The unit could not be read to its end: its test files are missing.
QString NadrUnitNotReadText(NADRUNIT unit);

// The firmware version below which a unit's firmware is updated.
float NadrFirmwareThreshold(NADRUNIT unit);

// The version word of the version messages: the version times 1000, cut to an integer and
// kept to its low 16 bits. A version that was not read (-1) becomes 64536.
uint16_t NadrVersionWord(float version);
// The version a word stands for; nothing for a word that came from a negative version (the
// unit's version was not read), which as a number would read as 64.536.
std::optional<double> NadrVersionOfWord(uintptr_t word);

// Whether a version offers a firmware update: rounded to two decimals, below the unit's
// threshold rounded the same way. The version messages and the update commands use this.
bool NadrFirmwareOutdated(NADRUNIT unit, double version);
// Whether the update thread flashes: the version as read, below the threshold, in float.
bool NadrFirmwareBelowThreshold(NADRUNIT unit, float version);
// Whether an image version offers a display-image update: load device at most 60,
// test-control unit below 45; never for -1 (no version read) nor for the sensor unit.
bool NadrImagesOutdated(NADRUNIT unit, int imageVersion);

// Whole days (fractions dropped) from `calibrated` to `now`.
int64_t NadrWholeDaysSince(const QDateTime& calibrated, const QDateTime& now);
// Whether a calibration is older than `periodDays` whole days.
bool NadrCalibrationExpired(const QDateTime& calibrated, const QDateTime& now, int periodDays);

// The status line's text for code 0..6; nothing for any other code (the line stays).
std::optional<QString> NadrStatusText(uintptr_t code);
