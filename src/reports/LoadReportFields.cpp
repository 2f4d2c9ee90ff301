/*
 * Defines the "sensor" values of one report row and tells how many rows there are.
 * LoadReportRecordCount opens the measurement to count its sensors, and DefineLoadReportFields
 * loads it again on each call, walks the channels and defines the row whose running number matches
 * the record. Nothing is kept between calls, so the records may be asked for in any order. Sound
 * and force measurements have no sensor channels and get the same fixed row for any record number.
 */
#include "reports/LoadReportFields.h"

#include <QLocale>

#include <algorithm>
#include <memory>

#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "projects/MeasKind.h"
#include "reports/LoadReportVariables.h"
#include "reports/ReportDefinitions.h"
#include "tml/CTMLFileBRKForce.h"
#include "tml/CTMLFileSound.h"
#include "tml/CTMLFileTAVCWBalance.h"
#include "tml/CTMLFileTAVCombPlate.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileTAVTensioning.h"
#include "tml/CTMLFileTAVWeight.h"
#include "core/PrintfNumber.h"

namespace {

constexpr TMLRecordFlag kLoadFieldsAllRecords = 0xFFFF;
constexpr TMLRecordFlag kLoadHeaderRecords = 0xF7FF;  // all but the single weights
constexpr int kUnknownText = 156;

// The load device's file of kind, loaded; null when it cannot be.
std::unique_ptr<CTMLFileTAV> LoadTavFile(int kind, const QString& path) {
  // SensorRecord casts the result back to the concrete class by the same kind, so this mapping and
  // the casts there must be changed together. A file that fails to load is released on return.
  std::unique_ptr<CTMLFileTAV> file;
  switch (kind) {
    case MEASKIND_LOAD_SINGLE: file = std::make_unique<CTMLFileTAVWeight>(); break;
    case MEASKIND_LOAD_ADJUST: file = std::make_unique<CTMLFileTAVTensioning>(); break;
    case MEASKIND_LOAD_BALANCE:
    case MEASKIND_LOAD_TRACTION: file = std::make_unique<CTMLFileTAVCWBalance>(); break;
    case MEASKIND_LOAD_MEAS: file = std::make_unique<CTMLFileTAVContinousData>(); break;
    case MEASKIND_LOAD_COMBPLATE: file = std::make_unique<CTMLFileTAVCombPlate>(); break;
    default: return nullptr;
  }
  if (!file->Load(path, kLoadFieldsAllRecords)) return nullptr;
  return file;
}

bool Field(int job, const char* name, const QString& text) {
  return ReportDefineTextVariable(job, QStringLiteral("sensor"), QLatin1String(name), text);
}

// sensor.<name> as a number and shown.sensor.<name> as its display text with the unit, kept
// on one line with it (a row without a sensor shows no unit alone).
void LoadField(int job, const char* name, double value, int decimals, const QString& unit) {
  // The number stays unrounded; only the display text is cut to the unit's decimals.
  ReportDefineDoubleVariable(job, QStringLiteral("sensor"), QLatin1String(name), value);
  ReportDefineTextVariable(job, QStringLiteral("shown.sensor"), QLatin1String(name),
                           LoadReportNumberText(value, decimals) + QChar(0x00A0) + unit);
}

// Fills a row that has no sensor behind it with ready texts. The calibration state is left empty,
// as there is no date to judge.
void FixedRecord(int job, const QString& channel, const QString& model, const QString& serial,
                 const QString& lastcalib) {
  Field(job, "channel", channel);
  Field(job, "model", model);
  Field(job, "serial", serial);
  ReportDefineTextField(job, QStringLiteral("sensor"), QStringLiteral("expired"), QString());
  Field(job, "lastcalib", lastcalib);
}

// Defines the row of channel j, counted from 0. The single and tensioning kinds add loads; the
// others show just the sensor itself.
void SensorRecord(int job, int kind, const CTMLFileTAV& file, int j) {
  const int unit = ReadSettingInt("Units", "Load");
  const int decimals = GetLoadUnitDecimals(unit);
  const QString unitName = GetLoadUnitName(unit);
  // One factor holds both the change from kg to the user's unit and the suspension ratio: with
  // ratio 2 and kg as the unit, a stored weight of 131 prints as 262.
  const double s = GetLoadUnitFactor(LOAD_KG, unit) * file.m_Suspension.GetRatio();
  const CTMLTAVItemSensorData& sensors = file.m_SensorData;
  // Channels are counted from 1 on paper.
  Field(job, "channel", QString::number(j + 1));
  if (kind == MEASKIND_LOAD_SINGLE) {
    LoadField(job, "load", static_cast<const CTMLFileTAVWeight&>(file).m_SingleWeights.GetWeight(j) * s, decimals, unitName);
  } else if (kind == MEASKIND_LOAD_ADJUST) {
    const auto& tensioning = static_cast<const CTMLFileTAVTensioning&>(file);
    LoadField(job, "load_before", tensioning.m_WeightsBefore.GetWeight(j) * s, decimals, unitName);
    LoadField(job, "load_after", tensioning.m_WeightsAfter.GetWeight(j) * s, decimals, unitName);
  }
  Field(job, "model", sensors.GetSensorTypeName(j));
  Field(job, "serial", sensors.GetSensorSerialText(j));
  const COleDateTime calibrated = sensors.GetCalibDate(j);
  // A date is printed only when the sensor's flag is set and the date is valid; otherwise a text
  // stands in its place.
  const bool dated = sensors.GetSensor(j).byFlag != 0 && calibrated.IsValid();
  Field(job, "lastcalib", dated ? UiDateText(calibrated.ToQDateTime().date())
                                : UiTextOfId(kUnknownText));
  // The state is judged at the time of the measurement, not today, so a later reprint gives the
  // same answer.
  ReportDefineTextField(job, QStringLiteral("sensor"), QStringLiteral("expired"),
                        CalibrationExpiredText(file.m_DateTime.GetDateTime(), calibrated, file.m_Parameters.HasFlag(0x80)));
}

}  // namespace

// The results of the single definitions are dropped; the return value speaks for the job number
// and the loading of the file.
bool DefineLoadReportFields(int job, int record, int kind, const QString& measurementPath) {
  if (job == 0) return false;
  if (kind == MEASKIND_SOUND) {
    CTMLFileSound file;
    if (!file.Load(measurementPath, kLoadFieldsAllRecords)) return false;
    constexpr int kTextSoundLevelMeter = 379;  // "Sound level meter"
    FixedRecord(job, QStringLiteral("-"), UiTextOfId(kTextSoundLevelMeter), QStringLiteral("-"), QStringLiteral("-"));
    return true;
  }
  if (kind == MEASKIND_FORCE) {
    CTMLFileBRKForce file;
    if (!file.Load(measurementPath)) return false;
    FixedRecord(job, QStringLiteral("1"), QStringLiteral("U2B"), file.m_Serial.Get(), QString());
    return true;
  }
  const bool tav = kind == MEASKIND_LOAD_SINGLE || kind == MEASKIND_LOAD_ADJUST || kind == MEASKIND_LOAD_BALANCE ||
                   kind == MEASKIND_LOAD_TRACTION || kind == MEASKIND_LOAD_MEAS || kind == MEASKIND_LOAD_COMBPLATE;
  if (!tav) return true;  // other kinds have no records: nothing to define
  const std::unique_ptr<CTMLFileTAV> file = LoadTavFile(kind, measurementPath);
  if (!file) return false;
  // Counts active sensors, not channels. With channels 1, 3 and 4 active, record 2 is found at j =
  // 2 and prints as channel 3. The count is raised before the comparison, so record 0 or one
  // beyond the last sensor defines nothing and still returns true.
  int counted = 0;
  for (int j = 0; j < CTMLTAVItemSensorData::kChannels; ++j) {
    if (file->m_SensorData.GetSensor(j).byActive == 0) continue;
    if (++counted == record) SensorRecord(job, kind, *file, j);
  }
  // Balancing, traction and comb plate show one blank row without any sensor.
  const bool blankRow = kind == MEASKIND_LOAD_BALANCE || kind == MEASKIND_LOAD_TRACTION || kind == MEASKIND_LOAD_COMBPLATE;
  // Matches the minimum of one record in LoadReportRecordCount, so that this one row has defined,
  // though blank, values.
  if (counted == 0 && blankRow) {
    const QString blank = QStringLiteral(" ");
    FixedRecord(job, blank, blank, blank, blank);
    // FixedRecord has just defined this field as empty, so the blank has to come after it.
    ReportDefineTextField(job, QStringLiteral("sensor"), QStringLiteral("expired"), blank);
  }
  return true;
}

// loaded may be null; when given, it tells a file that failed from one that was read.
int LoadReportRecordCount(int kind, const QString& measurementPath, bool* loaded) {
  bool ok = false;
  int count = 1;
  if (kind == MEASKIND_FORCE) {
    CTMLFileBRKForce file;
    ok = file.Load(measurementPath);
  } else if (kind == MEASKIND_SOUND) {
    CTMLFileSound file;
    ok = file.Load(measurementPath, kLoadFieldsAllRecords);
  } else {
    // The weight class serves all the remaining kinds here: just the sensor data is needed, and
    // the record mask leaves out the single weights that are particular to that class.
    CTMLFileTAVWeight file;
    ok = file.Load(measurementPath, kLoadHeaderRecords);
    // A measurement without sensors still prints one record.
    if (ok) count = std::max(1, file.m_SensorData.GetSensorCount());
  }
  if (loaded) *loaded = ok;
  return ok ? count : 0;
}
