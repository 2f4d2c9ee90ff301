// The inspection device's ISO ride-quality report: its variables (limits, units, headings)
// and the fields of one row (a travel or an average of travels) set against the project's
// limit set.
#include <QLocale>

#include <algorithm>

#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportAxisDefinitions.h"
#include "reports/ReportDefinitions.h"
#include "reports/ReportLimitDefinitions.h"
#include "reports/ReportPeakStats.h"
#include "reports/ReportValueFormat.h"
#include "rideview/CYXViewDlg.h"
#include "rideview/YXReportCallbacks.h"
#include "rideview/YXReportRows.h"
#include "rideview/YXReportValues.h"
#include "tml/CTMLFileCaldrix.h"

namespace {

const QString kYXRowPrefix = QStringLiteral("Fahrabschnitt");
// The measured values and deviations of the analysis go under this path. YXDefineIsoVariables
// spells the same path out for the speed limit, so a change here must be made there too.
const QString kYXAnalysePrefix = QStringLiteral("Fahrabschnitt.Analyse");

// A limit of the set by its column name; 0 (no limit) for a name the set does not have.
double YXLimit(const LIMITSETDEF& set, const char* column) {
  // The position of a name in kLimitColumnNames is also the position of its value in set.limits,
  // so both must keep the same order. Names are compared exactly, and a misspelt one yields 0
  // without any message.
  const auto it = std::find_if(kLimitColumnNames.begin(), kLimitColumnNames.end(),
                               [column](const char* name) { return qstrcmp(name, column) == 0; });
  return it == kLimitColumnNames.end() ? 0.0 : set.limits[static_cast<size_t>(it - kLimitColumnNames.begin())];
}

// Decides whether the report's raw columns show the unfiltered blocks or the FIR10 ones. The same
// setting puts "(10 Hz LP)" into Special.rawflag, so that the heading tells which values were
// printed.
bool UseLowPassForRaw() {
  return GetProfileInt(QStringLiteral("Report"), QStringLiteral("Use10LPDataForReport"), 0) != 0;
}

// A unit without a profile entry is number 0. The unit names in the report's heading are chosen by
// this number.
int YXUnitOf(const char* key) { return GetProfileInt(QStringLiteral("Units"), QLatin1String(key), 0); }

// Slots count from 0 but travels are numbered from 1, so slot 0 is titled "1." and the travel
// text. An average puts the number of travels it covers between two texts, the second of which
// tells up from down.
QString YXRowTitle(const YXREPORTROW& row) {
  switch (row.kind) {
    case YXROWKIND::Travel: return QStringLiteral("%1. %2").arg(row.nSlot + 1).arg(UiTextOfId(295));
    case YXROWKIND::UpAverage:
      return QStringLiteral("%1 %2 %3").arg(UiTextOfId(369)).arg(row.nAveraged).arg(UiTextOfId(370));
    case YXROWKIND::DownAverage:
      return QStringLiteral("%1 %2 %3").arg(UiTextOfId(369)).arg(row.nAveraged).arg(UiTextOfId(371));
  }
  return QString();
}

// The fields of a row (values of the current record).
struct YXROWFIELDS {
  int job;
  // The results of the field definitions are not collected here, unlike those of the variables: a
  // refused field does not stop the row.
  void Text(const QString& name, const QString& text) { ReportDefineTextVariable(job, kYXRowPrefix, name, text); }
};

// A horizontal (two blocks merged) or vertical (one block) analysis pair: <key>.value fields
// for the largest peak-to-peak and A95 and their deviations against the two limits.
void DefineYXAnalysis(int job, int slot, const char* maxKey, const char* a95Key, const VIBRATIONRESULT& merged,
                      double maxLimit, double a95Limit) {
  // The same slot is read for both values, so the caller must have filled it in the merged block
  // before this call. The unformatted numbers are kept because the deviations are worked out from
  // them, not from the rounded texts.
  const double maxValue = merged.dMaxPkPk[slot];
  const double a95Value = merged.dA95PkPk[slot];
  ReportDefineTextVariable(job, kYXAnalysePrefix, QLatin1String(maxKey) + QStringLiteral(".value"),
                           FormatAccelerationValue(maxValue, false, true));
  ReportDefineAccelDeviation(job, kYXAnalysePrefix, QLatin1String(maxKey), maxValue, maxLimit, true);
  ReportDefineTextVariable(job, kYXAnalysePrefix, QLatin1String(a95Key) + QStringLiteral(".value"),
                           FormatAccelerationValue(a95Value, false, true));
  ReportDefineAccelDeviation(job, kYXAnalysePrefix, QLatin1String(a95Key), a95Value, a95Limit, true);
}

// Defines two groups for a row: the results of seven single axes, then five analysis pairs set
// against the project's limits. The pairs are ISO horizontal, raw horizontal, ISO vertical over
// constant travel, ISO vertical over the zones and raw vertical.
void DefineYXVibration(int job, int slot, const CRideEvaluator& e, const LIMITSETDEF& limits) {
  // Read once for the whole row, so the axis columns and the analysis below cannot mix filtered
  // and unfiltered values.
  const bool lowPass = UseLowPassForRaw();
  // Pairs the name used in the report template with the engine's result block. The two ISO Z
  // entries differ in the block they read, and the three raw entries switch blocks together.
  const struct {
    const char* name;
    int block;
  } axes[] = {{"ISOX", VIB_WEIGHTED_X},
              {"ISOY", VIB_WEIGHTED_Y},
              {"ISOZconst", VIB_WEIGHTED_Z},
              {"ISOZNconst", VIB_WEIGHTED_Z_ZONES},
              {"RawX", lowPass ? VIB_FIR10_X : VIB_RAW_X},
              {"RawY", lowPass ? VIB_FIR10_Y : VIB_RAW_Y},
              {"RawZ", lowPass ? VIB_FIR10_Z : VIB_RAW_Z}};
  for (const auto& axis : axes)
    ReportDefineAxisResultVariables(job, slot, kYXRowPrefix, QLatin1String(axis.name), e.m_vibration[axis.block]);

  // The combined values of the row's slot (only that slot is written and read).
  VIBRATIONRESULT combined{};
  // The one buffer serves all five pairs in turn, so each DefineYXAnalysis must directly follow
  // the merge or copy that filled the slot. Moving a merge ahead of the previous pair would print
  // that pair with the wrong axes.
  MergeAxisResultsMax(combined, slot, e.m_vibration[VIB_WEIGHTED_X], e.m_vibration[VIB_WEIGHTED_Y]);
  DefineYXAnalysis(job, slot, "maxisohor", "a95isohor", combined, YXLimit(limits, "maxhorvib_iso"),
                   YXLimit(limits, "maxhora95_iso"));
  MergeAxisResultsMax(combined, slot, e.m_vibration[lowPass ? VIB_FIR10_X : VIB_RAW_X],
                      e.m_vibration[lowPass ? VIB_FIR10_Y : VIB_RAW_Y]);
  DefineYXAnalysis(job, slot, "maxrawhor", "a95rawhor", combined, YXLimit(limits, "maxhorvib_raw"),
                   YXLimit(limits, "maxhora95_raw"));
  // Vertical values come from one axis, so there is nothing to merge. The block is copied into the
  // same buffer to let DefineYXAnalysis handle both cases.
  CopyAxisResultsAbs(combined, slot, e.m_vibration[VIB_WEIGHTED_Z]);
  DefineYXAnalysis(job, slot, "maxisover.const", "a95isover.const", combined, YXLimit(limits, "maxvervibconst_iso"),
                   YXLimit(limits, "maxvera95const_iso"));
  CopyAxisResultsAbs(combined, slot, e.m_vibration[VIB_WEIGHTED_Z_ZONES]);
  DefineYXAnalysis(job, slot, "maxisover.nconst", "a95isover.nconst", combined, YXLimit(limits, "maxvervibnconst_iso"),
                   YXLimit(limits, "maxvera95nconst_iso"));
  // Raw vertical values have a single pair, set against the "const" limits of the raw columns.
  CopyAxisResultsAbs(combined, slot, e.m_vibration[lowPass ? VIB_FIR10_Z : VIB_RAW_Z]);
  DefineYXAnalysis(job, slot, "maxrawver", "a95rawver", combined, YXLimit(limits, "maxvervibconst_raw"),
                   YXLimit(limits, "maxvera95const_raw"));
}

void DefineYXSound(YXROWFIELDS& f, int slot, const CRideEvaluator& e, const LIMITSETDEF& limits) {
  const SOUNDRESULT& sound = e.m_sound[slot];
  // Formats one value of this slot's sound result. The deviation further down takes the plain
  // number instead, so that rounding for display does not affect it.
  const auto level = [&](SOUNDVALUE value) { return FormatSoundValue(sound.dValue[value], false, true); };
  f.Text(QStringLiteral("SoundMax.fullrun"), level(SOUND_MAX_A));
  // Of the eight sound values, the full-run maximum alone is compared with a limit.
  ReportDefineSoundDeviation(f.job, kYXAnalysePrefix, QStringLiteral("SoundMax"), sound.dValue[SOUND_MAX_A],
                             YXLimit(limits, "maxsound"), false);
  f.Text(QStringLiteral("SoundMax.prerun"), level(SOUND_MAX_B));
  f.Text(QStringLiteral("SoundMax.postrun"), level(SOUND_MAX_C));
  f.Text(QStringLiteral("SoundMax.fullrecord"), level(SOUND_MAX_D));
  // The mean levels follow the same order as the maxima: A is the full run, B the pre-run, C the
  // post-run and D the full record.
  f.Text(QStringLiteral("SoundLAleq.fullrun"), level(SOUND_MEAN_A));
  f.Text(QStringLiteral("SoundLAleq.prerun"), level(SOUND_MEAN_B));
  f.Text(QStringLiteral("SoundLAleq.postrun"), level(SOUND_MEAN_C));
  f.Text(QStringLiteral("SoundLAleq.fullrecord"), level(SOUND_MEAN_D));
}

void DefineYXPerformance(YXROWFIELDS& f, int slot, const CRideEvaluator& e, const PROJECTRECORD& project) {
  const LIMITSETDEF& limits = project.limitSet;
  // Both helpers read the travel values of this row's slot. acc also formats them as
  // accelerations, while the deviations call value directly to get the number itself.
  const auto value = [&](int index) { return e.GetTravelValue(slot, index); };
  const auto acc = [&](int index) { return FormatAccelerationValue(value(index), false, true); };
  f.Text(QStringLiteral("Performance.Speed.Max"), FormatSpeedValue(value(TV_PEAK_SPEED), false, true));
  // The limits are percentages of the rated speed: 2.0 m/s with 95 and 105 gives a band of 1.9 to
  // 2.1. The peak is taken without its sign, so a travel with negative speed is held against the
  // same band.
  ReportDefineSpeedDeviation(f.job, kYXAnalysePrefix, QStringLiteral("Speed"), std::abs(value(TV_PEAK_SPEED)),
                             project.ratedSpeed * YXLimit(limits, "minspeedpercent") / 100.0,
                             project.ratedSpeed * YXLimit(limits, "maxspeedpercent") / 100.0);
  f.Text(QStringLiteral("Performance.Speed.A95"), FormatSpeedValue(value(TV_V95), false, true));
  f.Text(QStringLiteral("Performance.Jerk.Max"), FormatJerkValue(value(TV_PEAK_JERK), false, true));
  ReportDefineJerkDeviation(f.job, kYXAnalysePrefix, QStringLiteral("Jerk"), value(TV_PEAK_JERK),
                            YXLimit(limits, "maxjerk"), true);
  f.Text(QStringLiteral("Performance.Acc.Max"), acc(TV_MAX_ACC));
  // Acceleration and deceleration have limit columns of their own. Just the two maxima are
  // compared; the A95 and mean values are printed without a deviation.
  ReportDefineAccelDeviation(f.job, kYXAnalysePrefix, QStringLiteral("Acc"), value(TV_MAX_ACC), YXLimit(limits, "maxacc"),
                             true);
  f.Text(QStringLiteral("Performance.Acc.A95"), acc(TV_A95_ACC));
  f.Text(QStringLiteral("Performance.Acc.Av"), acc(TV_MEAN_ACC));
  f.Text(QStringLiteral("Performance.Dec.Max"), acc(TV_MAX_DEC));
  ReportDefineAccelDeviation(f.job, kYXAnalysePrefix, QStringLiteral("Dec"), value(TV_MAX_DEC), YXLimit(limits, "maxdec"),
                             true);
  f.Text(QStringLiteral("Performance.Dec.A95"), acc(TV_A95_DEC));
  f.Text(QStringLiteral("Performance.Dec.Av"), acc(TV_MEAN_DEC));
  // The distance has no counterpart in the limit set and is printed as measured.
  f.Text(QStringLiteral("Performance.Distance"), FormatDistanceValue(value(TV_TRAVEL_DISTANCE)));
}

}  // namespace

bool YXDefineSensorValues(int job, const CTMLFileCaldrix& file, bool asVariables) {
  // The names run against their use here: ReportDefineTextField makes variables, as in the common
  // variables, and ReportDefineTextVariable makes the fields of a record, as in YXROWFIELDS.
  // Swapping them would put the sensor values into the wrong list of the job. Both must share one
  // signature for this choice to compile.
  const auto define = asVariables ? &ReportDefineTextField : &ReportDefineTextVariable;
  const QString prefix = QStringLiteral("sensor");
  bool ok = define(job, prefix, QStringLiteral("model"), QStringLiteral("Caldrix"));
  ok = define(job, prefix, QStringLiteral("serial"), file.GetSensorSerial()) && ok;
  ok = define(job, prefix, QStringLiteral("lastcalib"), YXCalibrationDateText(file.m_CalibDate)) && ok;
  // The expiry is judged from the date of the recording and the calibration date. Today's date is
  // not passed, so printing an old recording later does not depend on the day of printing.
  ok = define(job, prefix, QStringLiteral("expired"), YXCalibrationExpiredText(file.GetDateTime(), file.m_CalibDate)) && ok;
  return ok;
}

// Fills the parts of the ISO report that stay the same from row to row. YXReportDefineVariables
// calls it after the common variables, within the same variable list. A refused definition turns
// the result false, but the remaining ones are still made.
bool YXDefineIsoVariables(int job, CYXViewDlg& view, const CTMLFileCaldrix& file) {
  const PROJECTRECORD& project = view.Measurement().project;
  bool ok = ReportDefineLimitFields(job, kYXRowPrefix, QStringLiteral("Analyse"), project.limitSet);
  // The three helpers take the whole dotted name and share ok by reference. As elsewhere, the
  // definition is called before ok is looked at.
  const auto text = [&](const QString& name, const QString& value) {
    ok = ReportDefineTextField(job, QString(), name, value) && ok;
  };
  const auto label = [&](const QString& name, int textId) { text(name, UiTextOfId(textId)); };
  const auto number = [&](const QString& name, int value) { ok = ReportDefineIntField(job, QString(), name, value) && ok; };
  // The speed limit is given as one text because it is a band, built from the rated speed and the
  // two percentages that DefineYXPerformance also uses.
  text(QStringLiteral("Fahrabschnitt.Analyse.Speed.limit"),
       YXSpeedLimitText(project.ratedSpeed, YXLimit(project.limitSet, "minspeedpercent"),
                        YXLimit(project.limitSet, "maxspeedpercent")));
  ok = YXDefineSensorValues(job, file, true) && ok;
  // The five sections of the report are all switched on; no setting is consulted for them.
  for (const char* show : {"Show.ISOData", "Show.RawData", "Show.Sound", "Show.Performance", "Show.Analysis"})
    number(QLatin1String(show), 1);
  text(QStringLiteral("Unit.acc"), GetAccUnitName(YXUnitOf("Acceleration")));
  text(QStringLiteral("Unit.speed"), GetSpeedUnitName(YXUnitOf("Speed")));
  text(QStringLiteral("Unit.jerk"), GetJerkUnitName(YXUnitOf("Jerk")));
  text(QStringLiteral("Unit.distance"), GetDistanceUnitName(YXUnitOf("Distance")));
  text(QStringLiteral("Unit.sound"), QStringLiteral("dB(A)"));
  // An empty text is defined when the raw values are unfiltered, so the name exists in both cases.
  text(QStringLiteral("Special.rawflag"), UseLowPassForRaw() ? QStringLiteral("(10 Hz LP)") : QString());
  number(QStringLiteral("Special.02PkForISO"), 0);
  // Defined directly, not through the text helper, because the value is RTF code and has to be
  // passed with the RTF type. As plain text its control words would be printed as characters.
  ok = ReportJobDefineVariable(job, QStringLiteral("Special.Seitenumbruch"), QStringLiteral("{\\rtf1{page}}"),
                               REPORT_TYPE_RTF) &&
       ok;
  label(QStringLiteral("Head.ISOWerte"), 357);
  text(QStringLiteral("Head.X"), QStringLiteral("X"));
  text(QStringLiteral("Head.Y"), QStringLiteral("Y"));
  text(QStringLiteral("Head.Z"), QStringLiteral("Z"));
  // The two Z headings share the letter and differ in the translated text after it, matching the
  // ISOZconst and ISOZNconst columns of the rows.
  text(QStringLiteral("Head.Zconst"), QStringLiteral("Z %1").arg(UiTextOfId(320)));
  text(QStringLiteral("Head.Znconst"), QStringLiteral("Z %1").arg(UiTextOfId(321)));
  text(QStringLiteral("Head.Pk2Pk"), QStringLiteral("Pk to Pk"));
  text(QStringLiteral("Head.A95"), QStringLiteral("A95"));
  text(QStringLiteral("Head.02Pk"), QStringLiteral("0 to Pk"));
  text(QStringLiteral("Head.LAleq"), QStringLiteral("L Aleq"));
  text(QStringLiteral("Head.95"), QStringLiteral("95"));
  text(QStringLiteral("Head.ISO"), QStringLiteral("ISO"));
  text(QStringLiteral("Head.Raw"), QStringLiteral("RAW"));
  // Headings that depend on the program's language, each with the number of its UI text. The fixed
  // symbols above are the same in every language and need no number.
  const struct {
    const char* name;
    int textId;
  } headings[] = {{"Head.Rohdaten", 351},       {"Head.Sound", 358},         {"Head.Max", 229},
                  {"Head.FullRun", 359},        {"Head.PreRun", 360},        {"Head.PostRun", 361},
                  {"Head.FullRecord", 362},     {"Head.Performance", 340},   {"Head.Average", 363},
                  {"Head.Speed", 235},          {"Head.Jerk", 234},          {"Head.Acc", 233},
                  {"Head.Dec", 364},            {"Head.Distance", 236},      {"Head.Analysis", 365},
                  {"Head.Measured", 366},       {"Head.Limit", 367},         {"Head.LimitDeviation", 368},
                  {"Head.MaxHorVib", 332},      {"Head.A95Hor", 335},        {"Head.MaxVerVibConst", 333},
                  {"Head.A95VerConst", 336},    {"Head.MaxVerVibNConst", 334}, {"Head.A95VerNConst", 337}};
  for (const auto& heading : headings) label(QLatin1String(heading.name), heading.textId);
  return ok;
}

// Fills one row of the ISO report. It returns false for an engine without a valid evaluation or
// for a row number that has no place, in both cases before the fields of the job are touched.
bool YXDefineIsoRow(int job, int row, CYXViewDlg& view) {
  const CRideEvaluator& e = view.Engine();
  if (!e.m_bValid) return false;
  // The three counts must be the ones YXReportCountRecords used, or row numbers and travels would
  // no longer match. The place tells the kind of row, its slot in the engine's results and, for an
  // average, how many travels it covers.
  const std::optional<YXREPORTROW> place = YXReportRowOf(row, e.m_nTravels, e.CountUpTravels(), e.CountDownTravels());
  if (!place) return false;
  // Each row starts from no fields, so no value of the row before shows in it.
  ReportJobDefineFieldStart(job);
  YXROWFIELDS f{job};
  f.Text(QStringLiteral("Head.GesamtErgebnis"), YXRowTitle(*place));
  if (place->nSlot < 0) return true;  // an average the engine had no slot for: the title alone
  // The limits come from the project stored with the measurement. The same slot number indexes the
  // vibration, sound and travel values, which keeps the three groups of a row on the same travel
  // or average.
  const PROJECTRECORD& project = view.Measurement().project;
  DefineYXVibration(job, place->nSlot, e, project.limitSet);
  DefineYXSound(f, place->nSlot, e, project.limitSet);
  DefineYXPerformance(f, place->nSlot, e, project);
  return true;
}
