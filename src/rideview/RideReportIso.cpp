// The ISO ride-quality report: its variables (limits, units, headings)
// and the fields of one record (a travel or an average of travels) set against the project's
// limit set.
#include <QLocale>

#include <algorithm>
#include <cmath>

#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportAxisDefinitions.h"
#include "reports/ReportDefinitions.h"
#include "reports/ReportLimitDefinitions.h"
#include "reports/ReportPeakStats.h"
#include "reports/ReportValueFormat.h"
#include "evaluation/CRideEvaluator.h"
#include "projects/ProjectRecord.h"
#include "rideview/RideReportAddOns.h"
#include "rideview/RideReportCallbacks.h"
#include "rideview/RideReportRows.h"
#include "rideview/RideReportValues.h"
#include "rideview/RideViewTexts.h"

namespace {

const QString kRideIsoPrefix = QStringLiteral("Fahrabschnitt");
// Checked values and their deviations lie below this path: the key maxisohor gives
// Fahrabschnitt.Analyse.maxisohor.value. DefineRideIsoVariables passes the same path in two parts
// for the limits, so the two must stay equal.
const QString kRideIsoAnalysePrefix = QStringLiteral("Fahrabschnitt.Analyse");

// A limit of the set by its column name; 0 (no limit) for a name the set does not have.
double RideIsoLimit(const LIMITSETDEF& set, const char* column) {
  // The contents are compared, not the pointers, and case counts. A misspelt column finds nothing
  // and silently becomes 0, which switches its check off.
  const auto it = std::find_if(kLimitColumnNames.begin(), kLimitColumnNames.end(),
                               [column](const char* name) { return qstrcmp(name, column) == 0; });
  // The position of the name is also the index of the value: the third name reads limits[2]. The
  // name table and the limits array must therefore keep the same order.
  return it == kLimitColumnNames.end() ? 0.0 : set.limits[static_cast<size_t>(it - kLimitColumnNames.begin())];
}

// Decides both which blocks the Raw fields read and whether the report carries the "(10 Hz LP)"
// note, so the note matches the figures.
bool UseLowPassForRaw() {
  return ReadSettingInt("Report", "Use10LPDataForReport") != 0;
}

int RideIsoUnitOf(const char* key) { return GetProfileInt(QStringLiteral("Units"), QLatin1String(key), 0); }

QString RideIsoRecordTitle(const RIDEREPORTROW& row) {
  switch (row.kind) {
    // Slots count from 0 and titles from 1, so slot 0 is headed "1." and the travel caption.
    case RIDEREPORTROWKIND::Travel: return QStringLiteral("%1. %2").arg(row.nSlot + 1).arg(UiTextOfId(295));
    case RIDEREPORTROWKIND::UpAverage:
      // The number in the title is how many travels went into the average, not a row number.
      return QStringLiteral("%1 %2 %3").arg(UiTextOfId(369)).arg(row.nAveraged).arg(UiTextOfId(370));
    case RIDEREPORTROWKIND::DownAverage:
      return QStringLiteral("%1 %2 %3").arg(UiTextOfId(369)).arg(row.nAveraged).arg(UiTextOfId(371));
  }
  return QString();
}

// The fields of a row (values of the current record).
struct RIDEISOFIELDS {
  int job;
  // The record's fields go through ReportDefineTextVariable, while the report-wide variables of
  // this report go through ReportDefineTextField.
  void Text(const QString& name, const QString& text) { ReportDefineTextVariable(job, kRideIsoPrefix, name, text); }
};

// A horizontal (two blocks merged) or vertical (one block) analysis pair: <key>.value fields
// for the largest peak-to-peak and A95 and their deviations against the two limits.
void DefineRideIsoAnalysis(int job, int slot, const char* maxKey, const char* a95Key, const VIBRATIONRESULT& merged,
                      double maxLimit, double a95Limit) {
  // The numbers are kept unformatted for the deviation calls below; only the .value fields get
  // text in the user's unit.
  const double maxValue = merged.dMaxPkPk[slot];
  const double a95Value = merged.dA95PkPk[slot];
  ReportDefineTextVariable(job, kRideIsoAnalysePrefix, QLatin1String(maxKey) + QStringLiteral(".value"),
                           FormatAccelerationValue(maxValue, false, true));
  ReportDefineAccelDeviation(job, kRideIsoAnalysePrefix, QLatin1String(maxKey), maxValue, maxLimit, true);
  ReportDefineTextVariable(job, kRideIsoAnalysePrefix, QLatin1String(a95Key) + QStringLiteral(".value"),
                           FormatAccelerationValue(a95Value, false, true));
  ReportDefineAccelDeviation(job, kRideIsoAnalysePrefix, QLatin1String(a95Key), a95Value, a95Limit, true);
}

// Defines the figures of each axis first, then five pairs of maximum and A95 set against limits:
// horizontal weighted and raw, and vertical weighted, zoned and raw.
void DefineRideIsoVibration(int job, int slot, const CRideEvaluator& e, const LIMITSETDEF& limits) {
  const bool lowPass = UseLowPassForRaw();
  // With the low-pass setting the Raw names stay and only the block behind them changes, so the
  // report needs no second set of names.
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
    ReportDefineAxisResultVariables(job, slot, kRideIsoPrefix, QLatin1String(axis.name), e.m_vibration[axis.block]);

  // The combined values of the row's slot (only that slot is written and read).
  VIBRATIONRESULT combined{};
  // The struct is used again for every pair, so each pair must be defined before the next call
  // refills the slot. The horizontal pairs take X and Y together and are held against one
  // horizontal limit.
  MergeAxisResultsMax(combined, slot, e.m_vibration[VIB_WEIGHTED_X], e.m_vibration[VIB_WEIGHTED_Y]);
  DefineRideIsoAnalysis(job, slot, "maxisohor", "a95isohor", combined, RideIsoLimit(limits, "maxhorvib_iso"),
                   RideIsoLimit(limits, "maxhora95_iso"));
  // The same low-pass choice as in the axis table; with different blocks the pair would not match
  // the RawX and RawY figures printed beside it.
  MergeAxisResultsMax(combined, slot, e.m_vibration[lowPass ? VIB_FIR10_X : VIB_RAW_X],
                      e.m_vibration[lowPass ? VIB_FIR10_Y : VIB_RAW_Y]);
  DefineRideIsoAnalysis(job, slot, "maxrawhor", "a95rawhor", combined, RideIsoLimit(limits, "maxhorvib_raw"),
                   RideIsoLimit(limits, "maxhora95_raw"));
  // The vertical direction has a single axis, so its block is copied instead of merged.
  CopyAxisResultsAbs(combined, slot, e.m_vibration[VIB_WEIGHTED_Z]);
  DefineRideIsoAnalysis(job, slot, "maxisover.const", "a95isover.const", combined, RideIsoLimit(limits, "maxvervibconst_iso"),
                   RideIsoLimit(limits, "maxvera95const_iso"));
  // The zoned Z block has its own two limits, the nconst columns, apart from those of the plain
  // weighted Z.
  CopyAxisResultsAbs(combined, slot, e.m_vibration[VIB_WEIGHTED_Z_ZONES]);
  DefineRideIsoAnalysis(job, slot, "maxisover.nconst", "a95isover.nconst", combined, RideIsoLimit(limits, "maxvervibnconst_iso"),
                   RideIsoLimit(limits, "maxvera95nconst_iso"));
  // The raw vertical keys have no const or nconst part, but their limits come from the const
  // columns.
  CopyAxisResultsAbs(combined, slot, e.m_vibration[lowPass ? VIB_FIR10_Z : VIB_RAW_Z]);
  DefineRideIsoAnalysis(job, slot, "maxrawver", "a95rawver", combined, RideIsoLimit(limits, "maxvervibconst_raw"),
                   RideIsoLimit(limits, "maxvera95const_raw"));
}

void DefineRideIsoSound(RIDEISOFIELDS& f, int slot, const CRideEvaluator& e, const LIMITSETDEF& limits) {
  // The slot chooses one travel or average; the entries of dValue are the periods and measures
  // within it.
  const SOUNDRESULT& sound = e.m_sound[slot];
  const auto level = [&](SOUNDVALUE value) { return FormatSoundValue(sound.dValue[value], false, true); };
  f.Text(QStringLiteral("SoundMax.fullrun"), level(SOUND_MAX_A));
  // Only the maximum of the full run is checked against a limit; the other seven levels are
  // printed without a check.
  ReportDefineSoundDeviation(f.job, kRideIsoAnalysePrefix, QStringLiteral("SoundMax"), sound.dValue[SOUND_MAX_A],
                             RideIsoLimit(limits, "maxsound"), false);
  // The letters B, C and D stand for pre-run, post-run and full record, in the maxima here and in
  // the means below; A is the full run.
  f.Text(QStringLiteral("SoundMax.prerun"), level(SOUND_MAX_B));
  f.Text(QStringLiteral("SoundMax.postrun"), level(SOUND_MAX_C));
  f.Text(QStringLiteral("SoundMax.fullrecord"), level(SOUND_MAX_D));
  f.Text(QStringLiteral("SoundLAleq.fullrun"), level(SOUND_MEAN_A));
  f.Text(QStringLiteral("SoundLAleq.prerun"), level(SOUND_MEAN_B));
  f.Text(QStringLiteral("SoundLAleq.postrun"), level(SOUND_MEAN_C));
  f.Text(QStringLiteral("SoundLAleq.fullrecord"), level(SOUND_MEAN_D));
}

void DefineRideIsoPerformance(RIDEISOFIELDS& f, int slot, const CRideEvaluator& e, const PROJECTRECORD& project) {
  const LIMITSETDEF& limits = project.limitSet;
  // Both helpers are bound to this slot. value gives the engine's number for the checks, acc the
  // same number as text in the user's unit.
  const auto value = [&](int index) { return e.GetTravelValue(slot, index); };
  const auto acc = [&](int index) { return FormatAccelerationValue(value(index), false, true); };
  f.Text(QStringLiteral("Performance.Speed.Max"), FormatSpeedValue(value(TV_PEAK_SPEED), false, true));
  // Without a rated speed or either percentage there is no speed band and no check.
  const double minPercent = RideIsoLimit(limits, "minspeedpercent"), maxPercent = RideIsoLimit(limits, "maxspeedpercent");
  // The comparison with exactly 0.0 works because RideIsoLimit returns exactly that for a column
  // it does not find.
  const bool band = project.ratedSpeed != 0.0 && minPercent != 0.0 && maxPercent != 0.0;
  // The band is a share of the rated speed: 2.0 with 90 and 110 percent gives 1.8 to 2.2. The peak
  // is taken without its sign, so -1.95 counts as 1.95 and lies inside; with the sign it would
  // fall below the band. The printed maximum above goes to the formatter with its sign.
  ReportDefineSpeedDeviation(f.job, kRideIsoAnalysePrefix, QStringLiteral("Speed"), std::abs(value(TV_PEAK_SPEED)),
                             band ? project.ratedSpeed * minPercent / 100.0 : 0.0,
                             band ? project.ratedSpeed * maxPercent / 100.0 : 0.0);
  f.Text(QStringLiteral("Performance.Speed.A95"), FormatSpeedValue(value(TV_V95), false, true));
  f.Text(QStringLiteral("Performance.Jerk.Max"), FormatJerkValue(value(TV_PEAK_JERK), false, true));
  ReportDefineJerkDeviation(f.job, kRideIsoAnalysePrefix, QStringLiteral("Jerk"), value(TV_PEAK_JERK),
                            RideIsoLimit(limits, "maxjerk"), true);
  f.Text(QStringLiteral("Performance.Acc.Max"), acc(TV_MAX_ACC));
  // The check gets the number and not the text, so the user's unit does not enter into the
  // comparison with maxacc.
  ReportDefineAccelDeviation(f.job, kRideIsoAnalysePrefix, QStringLiteral("Acc"), value(TV_MAX_ACC), RideIsoLimit(limits, "maxacc"),
                             true);
  f.Text(QStringLiteral("Performance.Acc.A95"), acc(TV_A95_ACC));
  f.Text(QStringLiteral("Performance.Acc.Av"), acc(TV_MEAN_ACC));
  f.Text(QStringLiteral("Performance.Dec.Max"), acc(TV_MAX_DEC));
  // Deceleration has its own limit, maxdec, so it can be stricter or looser than acceleration.
  ReportDefineAccelDeviation(f.job, kRideIsoAnalysePrefix, QStringLiteral("Dec"), value(TV_MAX_DEC), RideIsoLimit(limits, "maxdec"),
                             true);
  f.Text(QStringLiteral("Performance.Dec.A95"), acc(TV_A95_DEC));
  f.Text(QStringLiteral("Performance.Dec.Av"), acc(TV_MEAN_DEC));
  const struct {
    const char* suffix;
    int max, a95, mean;
  } decAxes[] = {{"_x", TV_MAX_DEC_X, TV_A95_DEC_X, TV_MEAN_DEC_X},
                 {"_y", TV_MAX_DEC_Y, TV_A95_DEC_Y, TV_MEAN_DEC_Y},
                 {"_z", TV_MAX_DEC_Z, TV_A95_DEC_Z, TV_MEAN_DEC_Z}};
  // The suffix goes at the end of the name, as in Performance.Dec.Max_x. The values by axis are
  // for information; only the overall deceleration is checked.
  for (const auto& axis : decAxes) {
    f.Text(QStringLiteral("Performance.Dec.Max") + QLatin1String(axis.suffix), acc(axis.max));
    f.Text(QStringLiteral("Performance.Dec.A95") + QLatin1String(axis.suffix), acc(axis.a95));
    f.Text(QStringLiteral("Performance.Dec.Av") + QLatin1String(axis.suffix), acc(axis.mean));
  }
  f.Text(QStringLiteral("Performance.Distance"), FormatDistanceValue(value(TV_TRAVEL_DISTANCE)));
}

}  // namespace

bool DefineRideSensorValues(int job, const RIDEREPORTSENSOR& sensor, bool asVariables) {
  // The helper names run against their use here: ReportDefineTextField makes the report-wide
  // variable, ReportDefineTextVariable the field of a record. Both share one signature, so a
  // single pointer serves the calls below.
  const auto define = asVariables ? &ReportDefineTextField : &ReportDefineTextVariable;
  const QString prefix = QStringLiteral("sensor");
  bool ok = define(job, prefix, QStringLiteral("model"), sensor.model);
  ok = define(job, prefix, QStringLiteral("serial"), sensor.serial) && ok;
  // Without a calibration date the name is left alone, so an empty lastcalib defined beforehand,
  // as for the buffer simulation, stays in place.
  if (sensor.lastCalib) ok = define(job, prefix, QStringLiteral("lastcalib"), *sensor.lastCalib) && ok;
  // The call comes first and ok second, so all names are tried even after one was refused.
  ok = define(job, prefix, QStringLiteral("expired"), sensor.expired) && ok;
  return ok;
}

bool DefineRideIsoVariables(int job, const CRideEvaluator& engine, const PROJECTRECORD& project,
                            const RIDEREPORTSENSOR& sensor) {
  // Starts the result that the three lambdas below change by reference; from here on each
  // definition is made and a refusal only turns ok to false.
  bool ok = ReportDefineLimitFields(job, kRideIsoPrefix, QStringLiteral("Analyse"), project.limitSet);
  // The prefix is empty, so the names passed to these lambdas must carry their whole path, as in
  // Unit.acc.
  const auto text = [&](const QString& name, const QString& value) {
    ok = ReportDefineTextField(job, QString(), name, value) && ok;
  };
  const auto label = [&](const QString& name, int textId) { text(name, UiTextOfId(textId)); };
  const auto number = [&](const QString& name, int value) { ok = ReportDefineIntField(job, QString(), name, value) && ok; };
  // Takes the same rated speed and percentages as the band in DefineRideIsoPerformance, so the
  // printed limit and the check rest on the same inputs.
  text(QStringLiteral("Fahrabschnitt.Analyse.Speed.limit"),
       RideSpeedLimitText(project.ratedSpeed, RideIsoLimit(project.limitSet, "minspeedpercent"),
                        RideIsoLimit(project.limitSet, "maxspeedpercent")));
  ok = DefineRideSensorValues(job, sensor, true) && ok;
  // The sections are all switched on; the names are variables of the report, so they must be
  // defined before it asks for them.
  for (const char* show : {"Show.ISOData", "Show.RawData", "Show.Sound", "Show.Performance", "Show.Analysis"})
    number(QLatin1String(show), 1);
  text(QStringLiteral("Unit.acc"), GetAccUnitName(RideIsoUnitOf("Acceleration")));
  text(QStringLiteral("Unit.speed"), GetSpeedUnitName(RideIsoUnitOf("Speed")));
  text(QStringLiteral("Unit.jerk"), GetJerkUnitName(RideIsoUnitOf("Jerk")));
  text(QStringLiteral("Unit.distance"), GetDistanceUnitName(RideIsoUnitOf("Distance")));
  text(QStringLiteral("Unit.sound"), QStringLiteral("dB(A)"));
  // The variable is defined in both cases, empty when the raw figures are unfiltered.
  text(QStringLiteral("Special.rawflag"), UseLowPassForRaw() ? QStringLiteral("(10 Hz LP)") : QString());
  number(QStringLiteral("Special.02PkForISO"), 0);
  ok = ReportJobDefineVariable(job, QStringLiteral("Special.Seitenumbruch"), QStringLiteral("{\\rtf1{page}}"),
                               REPORT_TYPE_RTF) &&
       ok;
  label(QStringLiteral("Label.xAxis"), 274);
  label(QStringLiteral("Label.yAxis"), 275);
  label(QStringLiteral("Label.zAxis"), 276);
  label(QStringLiteral("Head.ISOWerte"), 357);
  text(QStringLiteral("Head.X"), QStringLiteral("X"));
  text(QStringLiteral("Head.Y"), QStringLiteral("Y"));
  text(QStringLiteral("Head.Z"), QStringLiteral("Z"));
  // The two vertical columns are the axis letter with a translated word behind it; only the word
  // changes with the language.
  text(QStringLiteral("Head.Zconst"), QStringLiteral("Z %1").arg(UiTextOfId(320)));
  text(QStringLiteral("Head.Znconst"), QStringLiteral("Z %1").arg(UiTextOfId(321)));
  label(QStringLiteral("Head.Pk2Pk"), kRideTextPeakToPeak);
  text(QStringLiteral("Head.A95"), QStringLiteral("A95"));
  label(QStringLiteral("Head.02Pk"), kRideTextZeroToPeak);
  text(QStringLiteral("Head.LAleq"), QStringLiteral("L Aleq"));
  text(QStringLiteral("Head.95"), QStringLiteral("95"));
  text(QStringLiteral("Head.ISO"), QStringLiteral("ISO"));
  text(QStringLiteral("Head.Raw"), QStringLiteral("RAW"));
  // Plain captions that need no more than a translated text; a new one is just another entry here.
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
  label(QStringLiteral("Head.InstallationAngle"), 630);
  // The number keeps the engine's value even when it is negative. The text made from it prints
  // 30.04 as "30.0°", and 0 as "0.0°" since only values below zero become "-".
  ok = ReportDefineDoubleField(job, QString(), QStringLiteral("data.InstallationAngle"), engine.m_dInclination) && ok;
  // Degrees to one decimal, as the platform angle prints; a negative angle means none was used.
  text(QStringLiteral("shown.InstallationAngle"), engine.m_dInclination < 0.0
                                                      ? QStringLiteral("-")
                                                      : RideReportNumber(1, engine.m_dInclination) + QStringLiteral("°"));
  return ok;
}

// Called once for each record. False is returned only for an engine without a valid evaluation or
// a row outside the travels and averages; refused fields do not change the result.
bool DefineRideIsoRecord(int job, int row, const CRideEvaluator& e, const PROJECTRECORD& project) {
  if (!e.m_bValid) return false;
  // Turns the running record number into a travel or an average and its slot, from the same counts
  // that GetRideReportRecordCount uses. The two must agree, or a counted record would find no row.
  const std::optional<RIDEREPORTROW> place = RideReportRowOf(row, e.m_nTravels, e.CountUpTravels(), e.CountDownTravels());
  if (!place) return false;
  // Each row starts from no fields, so no value of the row before shows in it.
  ReportJobDefineFieldStart(job);
  RIDEISOFIELDS f{job};
  // The title is defined before the slot is tested, so a row without values still has its heading.
  f.Text(QStringLiteral("Head.GesamtErgebnis"), RideIsoRecordTitle(*place));
  if (place->nSlot < 0) return true;  // an average the engine had no slot for: the title alone
  // One slot number serves vibration, sound and travel values alike, so the three parts of a
  // record describe the same travel or average.
  DefineRideIsoVibration(job, place->nSlot, e, project.limitSet);
  DefineRideIsoSound(f, place->nSlot, e, project.limitSet);
  DefineRideIsoPerformance(f, place->nSlot, e, project);
  return true;
}
