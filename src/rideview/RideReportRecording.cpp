/*
 * Turns one recording file into the values a ride report prints about it. The measurement kind
 * picks a family, and LoadRideReportRecording hands the path to that family's loader. The loader
 * opens its own file class as a local, fills a fresh RIDEREPORTRECORDING from it and returns
 * nothing when the load fails. The date and expiry texts of the sensor line come from the
 * RideReportValues functions, so the families differ mainly in where they find the dates.
 */
#include "rideview/RideReportRecording.h"

#include <QLocale>

#include "core/LanguageStrings.h"
#include "projects/MeasKind.h"
#include "rideview/RideReportValues.h"
#include "tml/CTMLFile.h"
#include "tml/CTMLFileBufferSimulation.h"
#include "tml/CTMLFileFenwyn.h"
#include "tml/CTMLFileOstrel.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {

constexpr int kRideRecordingTextCalibExpired = 155;
// The ride monitor's lift-ride files.
constexpr int kRideRecordingLumoraKind = 22;

// A sensor line with a calibration date held by the file, compared with the recording date.
RIDEREPORTSENSOR CalibratedSensor(const QString& model, const QString& serial, const COleDateTime& calibrated,
                                  const COleDateTime& recorded) {
  // RideCalibrationExpiredText takes the recording date first, this helper the calibration date
  // first. Both are COleDateTime, so a swap still compiles but reverses the sign of the day
  // difference.
  return {model, serial, RideCalibrationDateText(calibrated), RideCalibrationExpiredText(recorded, calibrated)};
}

std::optional<RIDEREPORTRECORDING> LoadVR3(const QString& path) {
  CTMLFileVR3 file;
  // The header records; the measurement itself is not printed from the file.
  if (!file.Load(path, kTMLAllRecords & ~TMLVR3Record::Measurement)) return std::nullopt;
  RIDEREPORTRECORDING r;
  // The id stored in the file wins and the file name is the fallback, the same rule as in
  // RideReportUserId.
  r.userId = file.m_ID.m_strID.isEmpty() ? RideReportFileName(path) : file.m_ID.m_strID;
  r.recorded = file.m_DateTime.GetDateTime();
  r.comment = file.m_Comment.Get();
  // Read before the validity check on purpose of the shared use below: the device type of an
  // invalid record matches no known model, which leaves the model text empty.
  const QString model = RideDeviceModelText(file.m_Parameters.GetDeviceType());
  if (!file.m_Parameters.IsValid()) {
    // Without a parameter record there is no calibration date: "unknown", and the
    // calibration counts as expired.
    r.sensor = {model, QString(), RideCalibrationDateText(COleDateTime()),
                UiTextOfId(kRideRecordingTextCalibExpired)};
  } else {
    r.sensor = CalibratedSensor(model, file.m_Parameters.GetSerialText(), file.m_Parameters.GetCalibDate(), r.recorded);
  }
  return r;
}

// The printing time fills only the calibration text. The expired text stays empty, so a recording
// of this family is not marked as expired however old it is.
std::optional<RIDEREPORTRECORDING> LoadOstrel(const QString& path, const COleDateTime& now) {
  CTMLFileOstrel file;
  if (!file.Load(path, kTMLAllRecords)) return std::nullopt;
  RIDEREPORTRECORDING r;
  r.userId = RideReportFileName(path);
  r.recorded = file.m_Date.m_dtDateTime;
  r.comment = file.m_Comment.Get();
  // The wear monitor keeps no calibration date: the report shows the day of printing.
  r.sensor = {QStringLiteral("Ostrel"), file.m_Serial.Get(), RideCalibrationDateText(now), QString()};
  return r;
}

std::optional<RIDEREPORTRECORDING> LoadFenwyn(const QString& path) {
  CTMLFileFenwyn file;
  if (!file.Load(path, kTMLAllRecords)) return std::nullopt;
  RIDEREPORTRECORDING r;
  r.userId = RideReportFileName(path);
  r.recorded = file.m_Date.m_dtDateTime;
  r.comment = file.m_Comment.Get();
  // An invalid record becomes the default date, which prints as "unknown" with an empty expired
  // text. LoadVR3 differs here: it reports a missing parameter record as expired.
  const COleDateTime calibrated = file.m_CalibDate.IsValid() ? file.m_CalibDate.GetDate() : COleDateTime();
  r.sensor = CalibratedSensor(QStringLiteral("Fenwyn"), file.m_Serial.Get(), calibrated, r.recorded);
  return r;
}

std::optional<RIDEREPORTRECORDING> LoadLumora(const QString& path) {
  CTMLFile file;
  // The mask names no comment record, and r.comment is left empty for this family.
  if (!file.Load(path, TMLFileRecord::Version | TMLFileRecord::ID_Index | TMLFileRecord::Parameters |
                           TMLFileRecord::DateTime | TMLFileRecord::ExtendedID))
    return std::nullopt;
  RIDEREPORTRECORDING r;
  r.userId = RideReportFileName(path);
  r.recorded = file.m_DateTime.GetDateTime();
  r.sensor = CalibratedSensor(QStringLiteral("Lumora"), file.m_Parameters.GetSerialText(),
                              file.m_Parameters.GetCalibDate(), r.recorded);
  return r;
}

std::optional<RIDEREPORTRECORDING> LoadBufferSimulation(const QString& path) {
  CTMLFileBufferSimulation file;
  if (!file.Load(path)) return std::nullopt;
  RIDEREPORTRECORDING r;
  r.userId = RideReportFileName(path);
  r.recorded = file.m_Date.Get();
  r.comment = file.m_Comment.Get();
  // The absent lastCalib is not the same as the "unknown" text: it says that this family has no
  // calibration at all, not that the date is missing.
  r.sensor = {QStringLiteral("none"), QStringLiteral("-"), std::nullopt, QString()};
  return r;
}

}  // namespace

RIDEREPORTFAMILY RideReportFamilyOf(int measKind, bool isoReport) {
  switch (measKind) {
    case MEASKIND_OSTREL: return RIDEREPORTFAMILY::Ostrel;
    case MEASKIND_FENWYN: return RIDEREPORTFAMILY::Fenwyn;
    case kRideRecordingLumoraKind: return RIDEREPORTFAMILY::Lumora;
    case MEASKIND_BUFFER: return isoReport ? RIDEREPORTFAMILY::VR3 : RIDEREPORTFAMILY::BufferSimulation;
    // An unlisted code is not refused here. It becomes VR3, and a file which that class cannot
    // load ends as nothing in LoadVR3.
    default: return RIDEREPORTFAMILY::VR3;
  }
}

QString RideDeviceModelText(std::uint32_t deviceType) {
  switch (deviceType) {
    case 0: return QStringLiteral("VR3");
    case 1: return QStringLiteral("VR2");
    case 2: return QStringLiteral("VEZ IVU");
    case 3: return QStringLiteral("Lumora");
    default: return QString();
  }
}

std::optional<RIDEREPORTRECORDING> LoadRideReportRecording(RIDEREPORTFAMILY family, const QString& path,
                                                           const COleDateTime& now) {
  switch (family) {
    case RIDEREPORTFAMILY::VR3: return LoadVR3(path);
    case RIDEREPORTFAMILY::Ostrel: return LoadOstrel(path, now);
    case RIDEREPORTFAMILY::Fenwyn: return LoadFenwyn(path);
    case RIDEREPORTFAMILY::Lumora: return LoadLumora(path);
    case RIDEREPORTFAMILY::BufferSimulation: return LoadBufferSimulation(path);
  }
  // Reached only with a value outside the enumerators. The switch has no default, so a compiler
  // can warn when a new family lacks its loader.
  return std::nullopt;
}
