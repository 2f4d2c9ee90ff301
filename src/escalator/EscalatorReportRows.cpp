/*
 * Turns a campaign's sound file and its evaluated recordings into one flat list of report rows.
 * BuildEscalatorReportRows drives the work: it loads the sound file first and gives up without it,
 * then appends the sound table, the step table and the handrail table, in that order. The table
 * helpers append to the caller's list through the Make functions, which set the row kind and the
 * texts that belong to it. The vibration figures come from the evaluation results in memory, while
 * direction, handrail side and measurement id are read again from each recording's file. Running
 * numbers restart at 1 in each table.
 */
#include "escalator/EscalatorReportRows.h"

#include <QDir>

#include <algorithm>

#include "core/LanguageStrings.h"
#include "core/UnitSystem.h"
#include "escalator/EscalatorCampaignTexts.h"
#include "escalator/EscalatorReportTexts.h"
#include "escalator/EscalatorSoundCheck.h"
#include "platform/PathNoCase.h"
#include "reports/ReportValueFormat.h"
#include "tml/CTMLFileEscalatorSound.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {

using namespace escalatortext;
using namespace escalatorreporttext;

// The rows need the header records of a recording, not its samples.
constexpr TMLRecordFlag kEscalatorRowRecordFlags = kTMLAllRecords & ~TMLVR3Record::Measurement;

// Element `index` of a sound array; 0 when the record is absent or the index lies beyond it.
double EscalatorRowSoundValue(const CTMLItemDoubleArrayEx& array, int index) {
  return array.IsValid() ? array.GetAt(index) : 0.0;
}

// A UI text on one line (the table titles are stored on three).
QString EscalatorRowOneLine(int id) { return UiTextOfId(id).replace(QLatin1Char('\n'), QLatin1Char(' ')); }

// "<label>: <value> dB(A)".
QString EscalatorLabelledLevel(int labelId, double value) {
  return QStringLiteral("%1: %2 dB(A)").arg(UiTextOfId(labelId), FormatReportNumber(value, 1));
}

// The positions worth visiting: those below "NoOfMeasPos" that at least one array holds.
int EscalatorRowPositionCount(const CTMLFileEscalatorSound& sound) {
  // A missing or non-positive count gives no positions. Otherwise the stored count is capped by
  // the longest array, so a count of 500 with at most 6 values held costs 6 passes.
  // m_PositionArray is left out of the comparison because a position with no level gives no row
  // anyway.
  if (!sound.m_NoOfMeasPos.IsValid() || sound.m_NoOfMeasPos.Get() <= 0) return 0;
  int held = 0;
  for (const CTMLItemDoubleArrayEx* array :
       {&sound.m_AmbientArray, &sound.m_RQupArray, &sound.m_RQdownArray, &sound.m_RQCorrectionArray,
        &sound.m_ISO11201upArray, &sound.m_ISO11201downArray, &sound.m_ISO11205upArray, &sound.m_ISO11205downArray})
    if (array->IsValid()) held = std::max(held, array->GetCount());
  return std::min(sound.m_NoOfMeasPos.Get(), held);
}

// Appends the title, the column heads, up to two value rows for each position (up before down) and
// a closing blank row. The method decides which levels fill the last two columns and which value
// must be positive for a row to appear.
void AddEscalatorSoundTable(const CTMLFileEscalatorSound& sound, int method, std::vector<ESCALATOR_REPORT_ENTRY>& rows) {
  const double uncertainty = sound.m_MeasurementUncertainty.IsValid() ? sound.m_MeasurementUncertainty.Get() : -1.0;
  if (method == ESCSOUND_RIDE_QUALITY)
    rows.push_back(MakeEscalatorTitleRow(EscalatorRowOneLine(kRideQualityInstrument), QString()));
  else if (method == ESCSOUND_ISO11201)
    rows.push_back(MakeEscalatorTitleRow(EscalatorRowOneLine(kIso11201Instrument),
                                         EscalatorLabelledLevel(kMeasurementUncertainty, uncertainty)));
  else if (method == ESCSOUND_ISO11205)
    rows.push_back(MakeEscalatorTitleRow(EscalatorRowOneLine(kIso11205Instrument),
                                         EscalatorLabelledLevel(kMeasurementUncertainty, uncertainty)));
  // Only the two emission methods have a head over the last column. In the ride quality table that
  // column stays without a head and carries the correction note, if there is one.
  const bool emission = method == ESCSOUND_ISO11201 || method == ESCSOUND_ISO11205;
  rows.push_back(MakeEscalatorColumnRow(UiTextOfId(kPosition), UiTextOfId(kRunningDirection),
                                        UiTextOfId(kAmbientMeasurement), UiTextOfId(kOperatingLevel),
                                        emission ? UiTextOfId(kEmissionInOperation) : QString()));

  // For ride quality these point at the ISO 11205 arrays, which does no harm because they are read
  // only when `emission` is true.
  const CTMLItemDoubleArrayEx* emissionUp = method == ESCSOUND_ISO11201 ? &sound.m_ISO11201upArray : &sound.m_ISO11205upArray;
  const CTMLItemDoubleArrayEx* emissionDown =
      method == ESCSOUND_ISO11201 ? &sound.m_ISO11201downArray : &sound.m_ISO11205downArray;
  const int distanceUnit = GetReportUnit(RQ_DISTANCE).nUnit;
  // Counts the rows written, not the positions. A direction that is skipped uses up no number, so
  // the printed numbers have no gaps.
  int number = 1;
  const int positions = EscalatorRowPositionCount(sound);
  for (int u = 0; u < positions; ++u) {
    for (const bool up : {true, false}) {
      const double level = EscalatorRowSoundValue(up ? sound.m_RQupArray : sound.m_RQdownArray, u);
      QString operating, last;
      if (method == ESCSOUND_RIDE_QUALITY) {
        // A level of zero or less means there is no measurement in this direction. A position with
        // 72.4 up and 0 down gives the up row alone.
        if (level <= 0) continue;
        const double correction = EscalatorRowSoundValue(sound.m_RQCorrectionArray, u);
        // The ride quality level is printed after the correction is taken off: 72.4 with a
        // correction of 1.5 prints 70.9, and the 1.5 is named in the last column. A correction of
        // 0 leaves that column empty.
        operating = EscalatorLevelText(level - correction);
        if (correction > 0) last = EscalatorLabelledLevel(kCorrectionValue, correction);
      } else if (emission) {
        const double value = EscalatorRowSoundValue(up ? *emissionUp : *emissionDown, u);
        // Here the emission value decides whether the row exists, not the operating level. The
        // operating level is then printed as stored, without the correction.
        if (value <= 0) continue;
        operating = EscalatorLevelText(level);
        last = EscalatorLevelText(value);
      } else {
        continue;
      }
      rows.push_back(MakeEscalatorValueRow(QString::number(number++),
                                           EscalatorPositionText(u, EscalatorRowSoundValue(sound.m_PositionArray, u),
                                                                 distanceUnit),
                                           UiTextOfId(up ? kUp : kDown),
                                           EscalatorLevelText(EscalatorRowSoundValue(sound.m_AmbientArray, u)), operating,
                                           last));
    }
  }
  rows.push_back(MakeEscalatorBlankRow());
}

// The vibration table of the evaluated recordings of `kind`; false when they found no movement.
bool AddEscalatorVibrationTable(const std::vector<ESCALATOR_EVAL_TYPE>& records, int kind, int titleId,
                                std::vector<ESCALATOR_REPORT_ENTRY>& rows) {
  // The movements are added up before anything is written, so that no title or heads appear for a
  // kind without movement. The wide type keeps the sum of many int counts from overflowing.
  long long movements = 0;
  for (const ESCALATOR_EVAL_TYPE& record : records)
    if (record.result == 0 && record.kind == kind) movements += record.movementCount;
  if (movements <= 0) return false;
  rows.push_back(MakeEscalatorTitleRow(UiTextOfId(titleId), QString()));
  rows.push_back(MakeEscalatorColumnRow(UiTextOfId(kRunningDirection), UiTextOfId(kMaxRms), UiTextOfId(kAvgRms),
                                        QString(), UiTextOfId(kMeasurementId)));
  int number = 1;
  for (const ESCALATOR_EVAL_TYPE& record : records) {
    if (record.result != 0 || record.kind != kind) continue;
    CTMLFileVR3 file;
    // A recording that cannot be read again, or that has no direction, is passed over without
    // stopping the table. The numbering goes on with the next one.
    if (!file.Load(record.path, kEscalatorRowRecordFlags) || !file.m_EscalatorDirection.IsValid()) continue;
    const int direction = file.m_EscalatorDirection.Get();
    // Only 0 (up) and 1 (down) can be printed. Without this test any other value would appear as
    // down in the next step.
    if (direction != 0 && direction != 1) continue;
    QString directionText = UiTextOfId(direction == 0 ? kUp : kDown);
    // Handrail rows add the side in brackets after the direction, as in "Up (Left)" in English. A
    // missing or unknown side leaves the direction alone and keeps the row.
    if (kind == ESCREC_HANDRAIL && file.m_EscalatorHandrailSide.IsValid()) {
      const int side = file.m_EscalatorHandrailSide.Get();
      if (side == 0 || side == 1) directionText += QStringLiteral(" (%1)").arg(UiTextOfId(side == 0 ? kLeft : kRight));
    }
    const QString measurement = EscalatorRecordingRow(record, file).id;
    // The movement count and the stored segments are separate values, so the loop is held to the
    // smaller: a count of 3 with 2 segments gives 2 rows, and a negative count gives none.
    const int segments = std::clamp(record.movementCount, 0, static_cast<int>(record.results.segments.size()));
    for (int j = 0; j < segments; ++j) {
      const ISOSEGMENT& segment = record.results.segments[static_cast<std::size_t>(j)];
      // Each movement gets its own row, so a recording with several movements repeats its
      // direction and measurement id.
      rows.push_back(MakeEscalatorValueRow(QString::number(number++), directionText,
                                           EscalatorVibrationText(segment.dMax), EscalatorVibrationText(segment.dMean),
                                           QString(), measurement));
    }
  }
  return true;
}

}  // namespace

// The texts are taken by value and moved into the row, so temporaries passed in are not copied
// again. The texts of the other row kinds keep their defaults, here and in the three functions
// below.
ESCALATOR_REPORT_ENTRY MakeEscalatorTitleRow(QString header1, QString header2) {
  ESCALATOR_REPORT_ENTRY row;
  row.type = ESCALATOR_ROW_TITLE;
  row.header1 = std::move(header1);
  row.header2 = std::move(header2);
  return row;
}

ESCALATOR_REPORT_ENTRY MakeEscalatorColumnRow(QString subheader1, QString subheader2, QString subheader3,
                                              QString subheader4, QString subheader5) {
  ESCALATOR_REPORT_ENTRY row;
  row.type = ESCALATOR_ROW_COLUMNS;
  row.subheader1 = std::move(subheader1);
  row.subheader2 = std::move(subheader2);
  row.subheader3 = std::move(subheader3);
  row.subheader4 = std::move(subheader4);
  row.subheader5 = std::move(subheader5);
  return row;
}

// entry0 is the running number already made into text. The caller counts, as the row knows nothing
// of its neighbours.
ESCALATOR_REPORT_ENTRY MakeEscalatorValueRow(QString entry0, QString entry1, QString entry2, QString entry3,
                                             QString entry4, QString entry5) {
  ESCALATOR_REPORT_ENTRY row;
  row.type = ESCALATOR_ROW_VALUES;
  row.entry0 = std::move(entry0);
  row.entry1 = std::move(entry1);
  row.entry2 = std::move(entry2);
  row.entry3 = std::move(entry3);
  row.entry4 = std::move(entry4);
  row.entry5 = std::move(entry5);
  return row;
}

ESCALATOR_REPORT_ENTRY MakeEscalatorBlankRow() {
  ESCALATOR_REPORT_ENTRY row;
  row.type = ESCALATOR_ROW_BLANK;
  return row;
}

// The instrument list uses this path too, so the result rows and the listed sound level meters
// come from the same file.
QString EscalatorSoundFilePath(const QString& campaignFolder) {
  return JoinPathNoCase(campaignFolder, QStringLiteral("Sound/Sound.tml"));
}

QString EscalatorLevelText(double level) { return QStringLiteral("%1 dB(A)").arg(FormatReportNumber(level, 1)); }

// Indexes 0 and 1 are the two landings and print as names, whatever distance is stored for them.
// From index 2 on the stored distance, in metres, is converted to the report unit. No unit name is
// appended here.
QString EscalatorPositionText(int index, double position, int distanceUnit) {
  if (index == 0) return UiTextOfId(kUpperLanding);
  if (index == 1) return UiTextOfId(kLowerLanding);
  return FormatReportNumber(position * GetDistanceUnitFactor(DIST_M, distanceUnit),
                            GetReportDecimals(RQ_DISTANCE, distanceUnit));
}

// The unit is looked up at the time of the call and becomes part of the text, so rows already
// built do not follow a later change of unit and must be built again.
QString EscalatorVibrationText(double value) {
  return QStringLiteral("%1 %2").arg(FormatAccelerationValue(value, false, true),
                                     GetAccUnitName(GetReportUnit(RQ_ACCELERATION).nUnit));
}

bool BuildEscalatorReportRows(const QString& campaignFolder, int direction,
                              const std::vector<ESCALATOR_EVAL_TYPE>& records,
                              std::vector<ESCALATOR_REPORT_ENTRY>& rows) {
  // Emptied before the load is tried, so that a failure cannot leave the rows of an earlier report
  // behind.
  rows.clear();
  CTMLFileEscalatorSound sound;
  if (campaignFolder.isEmpty() || !sound.Load(EscalatorSoundFilePath(campaignFolder), kTMLAllRecords)) return false;
  const int method = sound.m_SoundLevelMethod.IsValid() ? sound.m_SoundLevelMethod.Get() : -1;
  // Incomplete sound data drop only this table; the vibration tables still follow and the result
  // is still true. The check also rejects a missing method (-1), so the table is not built without
  // one.
  if (CheckEscalatorSound(sound, direction).complete) AddEscalatorSoundTable(sound, method, rows);
  // The blank row separates the step table from the handrail table and is added only when the step
  // table exists. The handrail table comes last, so its result is not needed and no blank row
  // follows it.
  if (AddEscalatorVibrationTable(records, ESCREC_STEPS, kStepsVibrationTitle, rows)) rows.push_back(MakeEscalatorBlankRow());
  AddEscalatorVibrationTable(records, ESCREC_HANDRAIL, kHandrailVibrationTitle, rows);
  return true;
}
