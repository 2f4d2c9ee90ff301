/*
 * Defines the variables a load report's template prints: labels, project data, measured figures
 * and device data. DefineLoadReportVariables opens the variable block, writes the project part,
 * reads the load unit and then hands over to one function per measurement kind, which loads the
 * file, has LoadReportEvaluation compute the figures and defines them. All definitions go through
 * one CLoadVariables, which carries the job, the unit and the success so far. Its unit and
 * decimals must be set before a kind's function runs. The result is true only if the file was
 * loaded and no definition was refused.
 */
#include "reports/LoadReportVariables.h"

#include "core/SettingDefaults.h"

#include <QDir>
#include <QLocale>

#include <cmath>
#include <optional>
#include <tuple>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/Profile.h"
#include "core/ProgramVersion.h"
#include "core/UnitSystem.h"
#include "platform/COleDateTime.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementItemReader.h"
#include "reports/BalancingText.h"
#include "reports/LoadReportEvaluation.h"
#include "reports/ReportDefinitions.h"
#include "reports/ReportValueFormat.h"
#include "tml/CTMLFileBRKForce.h"
#include "tml/CTMLFileSound.h"
#include "tml/CTMLFileTAVCWBalance.h"
#include "tml/CTMLFileTAVCombPlate.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileTAVTensioning.h"
#include "tml/CTMLFileTAVWeight.h"

namespace {

constexpr TMLRecordFlag kLoadVariablesAllRecords = 0xFFFF;
constexpr int kCalibExpiredText = 155;
constexpr int kServiceLifeText = 177;

// The definitions of one call; ok turns false at the first refused definition, the rest are
// still made.
struct CLoadVariables {
  int job;
  int decimals = 0;  // of the load unit
  QString unit;      // the load unit's name
  bool ok = true;

  void Text(const char* prefix, const char* name, const QString& text) {
    // The call stands before "&& ok" on purpose: the other way round, the first refusal would skip
    // all later definitions.
    ok = ReportDefineTextField(job, QLatin1String(prefix), QLatin1String(name), text) && ok;
  }
  // Labels go under the prefix "templ", with their text taken from the language strings by id.
  void Label(const char* name, int textId) { Text("templ", name, UiTextOfId(textId)); }
  void Int(const char* prefix, const char* name, int value) {
    ok = ReportDefineIntField(job, QLatin1String(prefix), QLatin1String(name), value) && ok;
  }
  // data.<name> as a number and shown.<name> as its display text with `places` decimals.
  void Number(const char* name, double value, int places) {
    // The raw number goes to "data" for the template to calculate with, the rounded text to
    // "shown" for reading.
    ok = ReportDefineDoubleField(job, QStringLiteral("data"), QLatin1String(name), value) && ok;
    Text("shown", name, LoadReportNumberText(value, places));
  }
  void Load(const char* name, double value) { Number(name, value, decimals); }
  // A figure that may have no meaning: then data.<name> is empty and shown.<name> is "-".
  void Number(const char* name, const std::optional<double>& value, int places) {
    // The dereferenced value picks the overload for a plain double, so this does not call itself.
    if (value) return Number(name, *value, places);
    // Both names are defined even without a value, so the template does not meet an unknown
    // variable.
    Text("data", name, QString());
    Text("shown", name, QStringLiteral("-"));
  }
  void Load(const char* name, const std::optional<double>& value) { Number(name, value, decimals); }
  // A load with its unit in one text, so that a load without meaning is "-" alone:
  // shown.<name> "262 kg" or "-", data.<name> the number or empty.
  void LoadWithUnit(const char* name, const std::optional<double>& value) {
    // This defines shown.<name> without the unit first; the next line then defines it again with
    // the unit, so the order matters. Without a value the "-" stays.
    Load(name, value);
    if (value) Text("shown", name, ReportFigureWithUnit(LoadReportNumberText(*value, decimals), unit));
  }
  // A percentage behind its load, in brackets: shown.<name> "(2.67 %)", or empty where it
  // means nothing (no active sensor, an average or a largest weight of 0).
  void Share(const char* name, const std::optional<double>& percent, int places) {
    // As in LoadWithUnit, the later definition of shown.<name> is the one meant to count: it puts
    // the brackets around the figure, or turns the "-" into an empty text so that no dash follows
    // the load's own.
    Number(name, percent, places);
    Text("shown", name, percent ? QStringLiteral("(%1 %)").arg(LoadReportNumberText(*percent, places)) : QString());
  }
};

// A load in the user's unit: `kg` times the factor `s`; none stays none.
std::optional<double> LoadIn(const std::optional<double>& kg, double s) {
  return kg ? std::optional<double>(*kg * s) : std::nullopt;
}

// An invalid time becomes an empty text rather than a made-up date.
QString LocalDateTime(const COleDateTime& value) {
  return value.IsValid() ? UiDateTimeText(value.ToQDateTime()) : QString();
}
QString LocalDate(const COleDateTime& value) {
  return value.IsValid() ? UiDateText(value.ToQDateTime().date()) : QString();
}

// Turns the sensors' active bytes into the flags that the evaluation functions take. LOADCHANNELS
// has 12 entries, so kChannels must not be larger.
LOADCHANNELS ActiveChannels(const CTMLTAVItemSensorData& sensors) {
  LOADCHANNELS active{};
  for (int i = 0; i < CTMLTAVItemSensorData::kChannels; ++i) active[i] = sensors.GetSensor(i).byActive != 0;
  return active;
}

// Header block: comment, unit, decimals, id, time stamp, suspension.
void DefineHeader(CLoadVariables& v, const CTMLFileTAV& file, int unit) {
  v.Text("data", "Comment", file.m_Comment.Get());
  v.Text("settings", "unit", GetLoadUnitName(unit));
  v.Int("settings", "nachkomma", v.decimals);
  v.Text("data", "userid", file.m_ID.GetID());
  v.Text("data", "timestamp", LocalDateTime(file.m_DateTime.GetDateTime()));
  v.Text("data", "suspension", file.m_Suspension.GetSuspensionText());
}

// Labels every printing kind shares (from templ.results on).
void DefineCommonLabels(CLoadVariables& v) {
  v.Label("results", 183);
  v.Label("userid", 160);
  v.Label("suspension", 161);
  v.Label("timestamp", 162);
  v.Label("page", 163);
  v.Label("equipment", 164);
  v.Label("channel", 165);
  v.Label("model", 166);
  v.Label("sensserial", 158);
  v.Label("lastcalib", 167);
  v.Label("total", 168);
  v.Label("load", 172);
}

// Needed by the two kinds that print a spread of rope loads, single weights and tensioning.
void DefineDeviationLabels(CLoadVariables& v) {
  v.Label("avdev", 169);
  v.Label("maxdev", 170);
  v.Label("devfromaverage", 171);
  v.Label("loaddist", 173);
}

// The logo: a bare file name lies in the load device's folder.
void DefineLogo(CLoadVariables& v) {
  // Without a logo of the user's the load device's own picture "qvlogo.tif" is printed.
  const QString chosen = ReportLogoFileSetting();
  const QString logo = chosen.isEmpty() ? QStringLiteral("qvlogo.tif") : chosen;
  // Both slash directions count as a folder. "logo.png" is looked up in the device folder, while
  // "pics/logo.png" is passed on unchanged.
  const bool hasFolder = logo.contains(QLatin1Char('/')) || logo.contains(QLatin1Char('\\'));
  v.Text("templ", "logofile", hasFolder ? logo : QDir(g_strTAVFolder).filePath(logo));
}

// Device block: serial, last calibration and its state at the measurement's time.
void DefineDevice(CLoadVariables& v, const CTMLFileTAV& file) {
  const CTMLTAVItemParameters& parameters = file.m_Parameters;
  v.Text("tav", "serial", parameters.GetSerialText());
  v.Text("tav", "lastcalib", LocalDate(parameters.GetCalibDate()));
  // Compares the calibration with the measurement's time, so the state printed does not change
  // with the day of printing. The flag 0x80 selects the two-year period.
  v.Text("tav", "expired", CalibrationExpiredText(file.m_DateTime.GetDateTime(), parameters.GetCalibDate(),
                                                  parameters.HasFlag(0x80)));
}

// The closing blocks of the load device's kinds: caption, labels, logo, device.
void DefineTail(CLoadVariables& v, const CTMLFileTAV& file, int captionId) {
  // A caption id of 0 defines no caption; the comb plate report passes it and has a header label
  // of its own.
  if (captionId != 0) v.Label("caption", captionId);
  DefineCommonLabels(v);
  DefineLogo(v);
  DefineDevice(v, file);
}

// Evaluates in kg and scales the loads afterwards. The percentages are ratios of two loads, so
// they need no scaling: ropes of 90, 100 and 110 kg at suspension ratio 2 give a total of 600 kg,
// while the mean deviation stays 6.67 %. It returns false just for a file that does not load;
// refused definitions show in v.ok.
bool SingleWeights(CLoadVariables& v, const QString& path, int unit, double F) {
  CTMLFileTAVWeight file;
  if (!file.Load(path, kLoadVariablesAllRecords)) return false;
  // F changes kg into the user's unit; the ratio accounts for the suspension.
  const double s = F * file.m_Suspension.GetRatio();
  const SINGLEWEIGHTSEVAL e = EvaluateSingleWeights(file.m_SingleWeights.m_nWeights, ActiveChannels(file.m_SensorData));
  DefineHeader(v, file, unit);
  // Without an active sensor no figure has a meaning: each is "-".
  v.LoadWithUnit("total", LoadIn(e.total, s));
  v.LoadWithUnit("average", LoadIn(e.average, s));
  v.LoadWithUnit("avdevload", LoadIn(e.avdevload, s));
  v.LoadWithUnit("maxdevload", LoadIn(e.maxdevload, s));
  v.Share("avdev", e.avdev, 2);
  v.Share("maxdev", e.maxdev, 1);
  DefineDeviationLabels(v);
  DefineTail(v, file, 153);
  return true;
}

// Works like SingleWeights for the weights before and after the adjustment, and adds the sentence
// on the rope service life.
bool Tensioning(CLoadVariables& v, const QString& path, int unit, double F) {
  CTMLFileTAVTensioning file;
  if (!file.Load(path, kLoadVariablesAllRecords)) return false;
  const double s = F * file.m_Suspension.GetRatio();
  const TENSIONINGEVAL e =
      EvaluateTensioning(file.m_WeightsBefore.m_nWeights, file.m_WeightsAfter.m_nWeights, ActiveChannels(file.m_SensorData));
  DefineHeader(v, file, unit);
  // Loads in the load unit, percentages (false) with two decimals.
  const std::tuple<const char*, const std::optional<double>&, bool> figures[] = {
      {"average_before", e.averageBefore, true},       {"average_after", e.averageAfter, true},
      {"avdevload_before", e.avdevloadBefore, true},   {"avdevload_after", e.avdevloadAfter, true},
      {"maxdevload_before", e.maxdevloadBefore, true}, {"maxdevload_after", e.maxdevloadAfter, true},
      {"avdev_before", e.avdevBefore, false},          {"avdev_after", e.avdevAfter, false},
      {"maxdev_before", e.maxdevBefore, false},        {"maxdev_after", e.maxdevAfter, false},
  };
  for (const auto& [name, value, load] : figures) {
    // The flag decides the treatment: loads are scaled and carry the unit, percentages stay as
    // they are and go in brackets.
    if (load) v.LoadWithUnit(name, LoadIn(value, s));
    else v.Share(name, value, 2);
  }
  DefineDeviationLabels(v);
  v.Label("before", 159);
  v.Label("after", 174);
  v.Label("before_adjustment", 175);
  v.Label("after_adjustment", 176);
  // Without a gain to tell (no active rope, unloaded ropes) the sentence ends in "-".
  const QString gain = e.gain ? FormatReportNumber(static_cast<double>(*e.gain), 1) + QStringLiteral(" %") : QStringLiteral("-");
  v.Text("templ", "header_servicelife", QStringLiteral("%1 %2").arg(UiTextOfId(kServiceLifeText), gain));
  v.Label("expl_servicelife", 178);
  DefineTail(v, file, 179);
  return true;
}

// Serves both the balancing and the traction kind, which share one file format. The rated speed
// comes from the project, not from the measurement file.
bool BalanceAndTraction(CLoadVariables& v, const QString& path, int unit, double F, double ratedSpeed) {
  CTMLFileTAVCWBalance file;
  if (!file.Load(path, kLoadVariablesAllRecords)) return false;
  v.Text("data", "Comment", file.m_Comment.Get());
  // The three weights are unsigned 16-bit kg; no suspension factor.
  const double carKg = static_cast<std::uint16_t>(file.m_CarWeight.GetValue());
  const double cwKg = static_cast<std::uint16_t>(file.m_CounterWeight.GetValue());
  const double ratedKg = static_cast<std::uint16_t>(file.m_RatedLoad.GetValue());
  const double car = carKg * F;
  const double cw = cwKg * F;
  const double rated = ratedKg * F;
  const CTMLTAVItemTraction& traction = file.m_Traction;
  // The weights go in already converted. Factor and traction are ratios and come out the same in
  // any unit, and the maximum loads come out in the user's unit, so no LoadIn follows.
  const TRACTIONEVAL e = EvaluateTraction(car, cw, rated, traction.HasRatio(), traction.GetRatioNumerator(),
                                          traction.GetRatioDenominator(), ratedSpeed);
  v.Label("statictraction", 425);
  v.Label("dynamictraction", 426);
  v.Label("traction", 427);
  v.Label("maxload", 428);
  v.Label("tractionheader", 396);
  v.Number("statictraction", e.staticTraction, 2);
  v.Number("dynamictraction", e.dynamicTraction, 2);
  v.LoadWithUnit("staticmaxload", e.staticMaxLoad);
  v.LoadWithUnit("dynamicmaxload", e.dynamicMaxLoad);
  // The traction figures above are defined in either case; this flag tells the template whether to
  // show them.
  const bool withTraction = traction.IsValid();
  v.Int("data", "withTraction", withTraction ? 1 : 0);
  // The traction rows of the template show only with a valid "Traction" record.
  if (withTraction) v.Text("shown", "withTraction", QStringLiteral("1"));
  // From here to the suspension the names are those of DefineHeader, so a change there has to be
  // made here as well.
  v.Text("settings", "unit", GetLoadUnitName(unit));
  v.Int("settings", "nachkomma", v.decimals);
  v.Text("data", "userid", file.m_ID.GetID());
  v.Text("data", "timestamp", LocalDateTime(file.m_DateTime.GetDateTime()));
  v.Text("data", "suspension", file.m_Suspension.GetSuspensionText());
  // Plain numbers, unlike the evaluated figures: a weight of 0 is printed as a number and not as
  // "-".
  v.Load("carweight", car);
  v.Load("cwweight", cw);
  v.Load("ratedload", rated);
  // The factor itself, such as 0.5, not a percentage; the percentage is defined separately below.
  v.Number("balance_result", e.balance, 6);
  // The percentage from the weights in kg, as the inspection report prints it.
  const QString balance = BalancingPercentText(carKg, cwKg, ratedKg);
  // The percent sign is left off when there is no figure, so that "-" stands alone.
  v.Text("shown", "balance_percent", balance == QLatin1String("-") ? balance : balance + QStringLiteral(" %"));
  v.Label("carweight", 185);
  v.Label("cwweight", 186);
  v.Label("ratedload", 187);
  v.Label("balance_result", 188);
  v.Label("balance_mod", 189);
  DefineTail(v, file, 184);
  return true;
}

// The first four characters of the serial number choose the name. An unknown, short or empty
// serial falls through to the last one.
QString LoadUnitType(const QString& serial) {
  const QString model = serial.left(4);
  if (model == QLatin1String("0001")) return QStringLiteral("PV12");
  if (model == QLatin1String("0014")) return QStringLiteral("PV12 CAN");
  if (model == QLatin1String("0016")) return QStringLiteral("PV12 alg");
  return QStringLiteral("TAV12");
}

// Prints no figures of its own; the curve comes as the picture that DefineLoadReportVariables
// defines. The closing blocks are those of DefineTail, with the unit type placed before the device
// data.
bool LoadChart(CLoadVariables& v, const QString& path, int unit) {
  CTMLFileTAVContinousData file;
  if (!file.Load(path, kLoadVariablesAllRecords)) return false;
  DefineHeader(v, file, unit);
  v.Label("caption", 194);
  DefineCommonLabels(v);
  DefineLogo(v);
  v.Text("tav", "unittype", LoadUnitType(file.m_Parameters.GetSerialText()));
  DefineDevice(v, file);
  return true;
}

// Sound and force charts: their own header; no load device.
template <class FILE>
void ChartHeader(CLoadVariables& v, const FILE& file, int unit, const QString& userid, int captionId) {
  // Both file classes offer the same comment and time members, which is all this template needs of
  // them. The user id is passed in because the sound chart may replace an empty one.
  v.Text("data", "Comment", file.m_Comment.Get());
  v.Text("settings", "unit", GetLoadUnitName(unit));
  v.Int("settings", "nachkomma", v.decimals);
  v.Text("data", "userid", userid);
  v.Text("data", "timestamp", LocalDateTime(file.m_DateTime.GetDateTime()));
  // There is no suspension to name here, but the variable is still defined as empty because the
  // load reports share its name.
  v.Text("data", "suspension", QString());
  v.Label("caption", captionId);
  DefineCommonLabels(v);
  DefineLogo(v);
}

bool SoundChart(CLoadVariables& v, const QString& path, int unit) {
  CTMLFileSound file;
  if (!file.Load(path, kLoadVariablesAllRecords)) return false;
  QString userid = file.m_ID.GetID();
  // A recording without an id is named by its file, so the report can still be told apart.
  if (userid.isEmpty()) userid = CaptionFileName(path);
  ChartHeader(v, file, unit, userid, 380);
  // The device variables are defined as empty in place of DefineDevice, which needs a load
  // device's file.
  v.Text("tav", "serial", QString());
  v.Text("tav", "lastcalib", QString());
  v.Text("tav", "expired", QString());
  return true;
}

bool ForceChart(CLoadVariables& v, const QString& path, int unit) {
  CTMLFileBRKForce file;
  if (!file.Load(path)) return false;
  ChartHeader(v, file, unit, file.m_ID.GetID(), 194);
  // The serial number is the one device detail taken from a force file; calibration date and state
  // stay empty.
  v.Text("tav", "serial", file.m_Serial.Get());
  v.Text("tav", "lastcalib", QString());
  v.Text("tav", "expired", QString());
  return true;
}

// Reports a force instead of a load, so it chooses its own unit and decimals and leaves v.unit and
// v.decimals unused.
bool CombPlate(CLoadVariables& v, const QString& path, int unit) {
  CTMLFileTAVCombPlate file;
  if (!file.Load(path, kLoadVariablesAllRecords)) return false;
  // The trigger force in lbf for the pound units, else in N.
  const bool pounds = unit == LOAD_LBS || unit == LOAD_TNSH || unit == LOAD_TNL;
  const QString forceUnit = pounds ? QStringLiteral("lbf") : QStringLiteral("N");
  // The stored value is in kilograms-force: 10 becomes 98 N, or 22 lbf, printed without decimals.
  const double forceFactor = pounds ? 2.20462317985 : 9.80665;
  v.Label("escalator", 516);
  v.Text("data", "Comment", file.m_Comment.Get());
  v.Label("switchingprocess", 765);
  v.Label("triggerforce", 766);
  v.Label("measuringchannel", 767);
  v.Label("combplateheader", 764);
  const CTMLTAVItemCombplate& plate = file.m_Combplate;
  // The channel is stored from 0 and printed from 1.
  v.Int("data", "combplatechannel", plate.GetChannel() + 1);
  v.Int("data", "combplatelastiolevel", plate.GetLastIOLevel() ? 1 : 0);
  v.Number("combplatetriggervalue", plate.GetTriggerValue() * forceFactor, 0);
  // The force unit goes into the variable that holds the load unit in the other reports.
  v.Text("settings", "unit", forceUnit);
  v.Int("settings", "nachkomma", 0);
  v.Text("data", "userid", file.m_ID.GetID());
  v.Text("data", "timestamp", LocalDateTime(file.m_DateTime.GetDateTime()));
  DefineTail(v, file, 0);
  return true;
}

}  // namespace

QString LoadReportNumberText(double value, int decimals) { return PrintfFixedForUser(value, decimals); }

// Returns the "expired" text or an empty one. A missing date on either side gives an empty text,
// as does a calibration later than the measurement.
QString CalibrationExpiredText(const COleDateTime& measured, const COleDateTime& calibrated, bool twoYearPeriod) {
  if (!measured.IsValid() || !calibrated.IsValid()) return QString();
  // COleDateTime counts in days with the time of day as a fraction. With a limit of 365, exactly
  // 365 days is still in time and 365.5 is expired.
  const double days = measured.m_dt - calibrated.m_dt;
  return days > CalibrationLimitDays(g_nDefaultCalibDays, twoYearPeriod) ? UiTextOfId(kCalibExpiredText) : QString();
}

// picturePath may be null when the report has no chart. The record is taken by value, so a change
// to its rope fraction below stays within this call.
bool DefineLoadReportVariables(int job, int kind, PROJECTRECORD record, const QString& measurementPath,
                               const QString* picturePath) {
  // Without a job, or when the job refuses to start its variables, nothing is defined.
  if (job == 0 || !ReportJobDefineVariableStart(job)) return false;
  CLoadVariables v{job};

  if (picturePath) v.Text("Bilder", "Chart", *picturePath);
  v.Label("elevator", 154);
  v.Label("project", 139);
  v.Label("serial", 140);
  v.Label("street", 141);
  v.Label("city", 142);
  v.Label("country", 143);
  v.Label("ropeDia", 472);
  v.Label("Comment", 448);
  v.Text("data", "project", record.Name);
  v.Text("data", "serial", record.aFabriknummer);
  v.Text("data", "street", record.aStrasse);
  v.Text("data", "city", record.aPLZ + QLatin1Char(' ') + record.aOrt);
  v.Text("data", "country", record.aCountry);
  v.Text("data", "version", PrintfFixed(static_cast<double>(kProgramVersion), 2));
  v.Label("version", 356);
  // Without a diameter (or an inch fraction for it) there is nothing to show: "-".
  QString ropeDia = QStringLiteral("-");
  if (ReadSettingInt("Units", "RopeDiameter") == ROPEDIA_MM) {
    if (record.ropeDia_mm > 0) ropeDia = FormatReportNumber(record.ropeDia_mm, 2) + QStringLiteral(" mm");
  } else if (RopeDiaToInchFraction(record.ropeDia_mm, record.ropeDiaZaehl, record.ropeDiaNenn)) {
    ropeDia = QString::asprintf("%d/%d in.", record.ropeDiaZaehl, record.ropeDiaNenn);
  }
  v.Text("data", "ropeDia", ropeDia);

  const int unit = ReadSettingInt("Units", "Load");
  // These must be set before the switch, because the functions it calls format their loads with
  // them.
  v.decimals = GetLoadUnitDecimals(unit);
  v.unit = GetLoadUnitName(unit);
  const double F = GetLoadUnitFactor(LOAD_KG, unit);

  // Stays true for a kind without a function of its own, which then prints the project data alone.
  bool loaded = true;
  switch (kind) {
    case MEASKIND_LOAD_SINGLE: loaded = SingleWeights(v, measurementPath, unit, F); break;
    case MEASKIND_LOAD_ADJUST: loaded = Tensioning(v, measurementPath, unit, F); break;
    case MEASKIND_LOAD_BALANCE:
    case MEASKIND_LOAD_TRACTION: loaded = BalanceAndTraction(v, measurementPath, unit, F, record.ratedSpeed); break;
    case MEASKIND_LOAD_MEAS: loaded = LoadChart(v, measurementPath, unit); break;
    case MEASKIND_SOUND: loaded = SoundChart(v, measurementPath, unit); break;
    case MEASKIND_FORCE: loaded = ForceChart(v, measurementPath, unit); break;
    case MEASKIND_LOAD_COMBPLATE: loaded = CombPlate(v, measurementPath, unit); break;
    default: break;
  }
  // A file that failed to load leaves the project variables defined, but the result tells the
  // caller not to print.
  return loaded && v.ok;
}
