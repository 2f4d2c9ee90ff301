/*
 * Fills one report job with the named fields that the inspection report's templates print.
 * Captions go under "templ", values under "data" and print conditions under "shown".
 * DefineNadrReportVariables loads the measurement's project file, reads the user's units once and
 * passes both, with the project record, through the group functions in turn. They all define their
 * fields through one CNadrVariables, which holds the job and remembers whether a definition was
 * refused. The rope tensions come from separate weighing files, and NadrTensions does their
 * arithmetic without touching the job. The verdict pictures are written by a function of their
 * own, while the definitions only pass on the paths found in the source.
 */
#include "nadr/report/NadrReportVariables.h"

#include "core/SettingDefaults.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/Profile.h"
#include "core/SensorRegistry.h"
#include "core/SensorReportList.h"
#include "core/UnitSystem.h"
#include "nadr/eval/NadrProjectPanel.h"
#include "nadr/files/NadrTestFiles.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/PathNoCase.h"
#include "projects/ProjectRecord.h"
#include "reports/ReportDefinitions.h"
#include "reports/ReportValueFormat.h"
#include "tml/CTMLFileDOV.h"
#include "tml/CTMLFileTAVWeight.h"
#include "tml/NadrCodes.h"
#include "tml/TMLRecordFlags.h"

namespace {
// NadrSensors defines exactly this many blocks: a shorter list leaves the rest marked as not
// installed, and sensors after the fifteenth are not printed.
constexpr int kNadrReportSensorBlocks = 15;
// Marks a percentage that has no base to be taken of. NadrTensions assigns it and NadrTensionGroup
// compares with it exactly, so it must reach the comparison unscaled and unrounded.
constexpr double kNadrNoPercent = 999.99;
// The test header's code when the project file holds no standard: none was chosen, or the
// standard could not be read.
constexpr int kNadrTextNoStandardChosen = 1815;
constexpr int kNadrTextStandardUnread = 1693;

// The definitions of one job; ok turns false at the first refused definition, the rest are
// still made.
struct CNadrVariables {
  // Must stay the first member: `CNadrVariables v{job}` sets it by position and leaves `ok` at its
  // default of true.
  int job;
  bool ok = true;

  void Text(const QString& prefix, const QString& name, const QString& text) {
    // The definition stands left of `&&` so that it still runs when `ok` is already false.
    // Swapped, the first refusal would suppress all later fields. The other define methods keep
    // the same order.
    ok = ReportDefineTextField(job, prefix, name, text) && ok;
  }
  void Caption(const QString& prefix, const QString& name, int textId) { Text(prefix, name, UiTextOfId(textId)); }
  void Int(const QString& prefix, const QString& name, int value) {
    ok = ReportDefineIntField(job, prefix, name, value) && ok;
  }
  void Real(const QString& prefix, const QString& name, double value) {
    ok = ReportDefineDoubleField(job, prefix, name, value) && ok;
  }
  void ValueUnit(const QString& prefix, const QString& name, const QString& value, const QString& unit) {
    ok = ReportDefineValueUnitField(job, prefix, name, value, unit) && ok;
  }
  // A lift figure the user may have left unset: `format` of the number, "-" and no unit for
  // one never entered.
  template <class Format>
  void Figure(const QString& prefix, const QString& name, const NADRNUMBER& number, Format format, const QString& unit) {
    // An unset number loses its unit too, so that the report shows "-" and not "- kg".
    ValueUnit(prefix, name, NadrEnteredFigure(number, format), number ? unit : QString());
  }
  // A print condition of the templates: "1" under "shown." + name when `on`.
  void Flag(const QString& name, bool on) {
    // Nothing is defined when `on` is false, so a template has to test whether the field exists,
    // not whether it is "0".
    if (on) Text(QStringLiteral("shown"), name, QStringLiteral("1"));
  }
};

// The user's units of the report and their number formats.
struct NADRREPORTUNITS {
  // The four integers are unit codes as stored in the profile, to be passed to the matching
  // Get...Unit functions; they are not factors.
  int load = 0;
  int speed = 0;
  int diameter = 0;
  int ropeDiameter = 0;
  double loadFactor = 1;  // kg -> load unit
  // Converts first and formats afterwards, so the decimals are those of the target unit.
  QString Load(double kg) const { return NadrUiNumber(kg * loadFactor, GetLoadUnitDecimals(load)); }
};

NADRREPORTUNITS NadrReportUnitsFromProfile() {
  NADRREPORTUNITS units;
  units.load = ReadSettingInt("Units", "Load");
  units.speed = ReadSettingInt("Units", "Speed");
  units.diameter = ReadSettingInt("Units", "Diameter");
  units.ropeDiameter = ReadSettingInt("Units", "RopeDiameter");
  // Needs `units.load`, so it has to follow the reading of that setting.
  units.loadFactor = GetLoadUnitFactor(LOAD_KG, units.load);
  return units;
}

// An invalid date becomes an empty text, which leaves the field blank in the report.
// NadrLocalDateTime does the same.
QString NadrLocalDate(const COleDateTime& value) {
  return value.IsValid() ? UiDateText(value.ToQDateTime().date()) : QString();
}
QString NadrLocalDateTime(const COleDateTime& value) {
  return value.IsValid() ? UiDateTimeText(value.ToQDateTime()) : QString();
}

// Defines the texts that label the report, nearly all from the language catalogue. Only the logo,
// the two pictures, the diameter caption and the weights heading depend on settings, the source,
// the project or the file.
void NadrCaptions(CNadrVariables& v, const CTMLFileDOV& file, const PROJECTRECORD& project,
                  const NADRREPORTSOURCE& source) {
  const QString templ = QStringLiteral("templ");
  const QString logo = ReportLogoFileSetting();
  v.Text(templ, QStringLiteral("logofile"), logo);
  v.Flag(QStringLiteral("logo"), !logo.isEmpty());
  v.Caption(templ, QStringLiteral("Header"), 449);
  v.Caption(templ, QStringLiteral("page"), 163);
  v.Caption(templ, QStringLiteral("CalibExpired"), 155);
  v.Caption(templ, QStringLiteral("passed"), 423);
  v.Caption(templ, QStringLiteral("failed"), 424);
  v.Text(templ, QStringLiteral("ThumpUp"), source.passedPicture);
  v.Text(templ, QStringLiteral("ThumpDown"), source.failedPicture);

  // Each group pairs a prefix with its field names and catalogue ids. For example, {"speed", 348}
  // under "templ.elevator" defines the field "speed" of that prefix with text 348. A new caption
  // needs only an entry here.
  const std::pair<const char*, std::vector<std::pair<const char*, int>>> groups[] = {
      {"templ.elevator",
       {{"elevator", 154}, {"project", 139}, {"serial", 140}, {"street", 141}, {"city", 142}, {"country", 143},
        {"speed", 348}, {"load", 187}}},
      {"templ.testHeader",
       {{"version", 356}, {"UserID", 160}, {"timestamp", 162}, {"Company", 445}, {"Conductor", 446},
        {"Witness", 447}, {"Comments", 448}, {"Code", 450}}},
      {"templ.SensorHeader", {{"equipment", 164}, {"model", 166}, {"sensserial", 158}, {"lastcalib", 167}}},
      {"templ.elevatorData.Suspension", {{"Header", 402}, {"MeansType", 403}, {"Quantity", 404}, {"Ratio", 161}}},
      {"templ.elevatorData.InstallationDetails", {{"Header", 602}, {"Type", 154}}},
      {"templ.elevatorData.Compensation", {{"Header", 405}, {"Type", 406}, {"Weight", 407}}},
      {"templ.elevatorData.SafetyComponents", {{"Header", 408}, {"Safeties", 409}, {"EBrake", 410}, {"DBG", 443}}},
      {"templ.elevatorData.Weights", {{"Car", 185}, {"CW", 186}, {"Balance", 137}}},
  };
  for (const auto& [prefix, names] : groups)
    for (const auto& [name, textId] : names) v.Caption(QLatin1String(prefix), QLatin1String(name), textId);
  // The caption follows the same test on `typeRope` as NadrRopeDiameterText, which supplies the
  // value beside it; change both together.
  v.Caption(QStringLiteral("templ.elevatorData.Suspension"), QStringLiteral("DiaType"), project.typeRope == 0 ? 316 : 194);
  // With the weighing option set, the heading gets text 366 in brackets after text 411; otherwise
  // it is text 411 alone.
  const QString weights = (file.m_ProjectData.GetFlags() & NADROPTION_WEIGHING) != 0
                              ? QStringLiteral("%1 (%2)").arg(UiTextOfId(411), UiTextOfId(366))
                              : UiTextOfId(411);
  v.Text(QStringLiteral("templ.elevatorData.Weights"), QStringLiteral("Header"), weights);
}

void NadrLift(CNadrVariables& v, const PROJECTRECORD& project, const QString& projectName, const NADRREPORTUNITS& units) {
  const QString prefix = QStringLiteral("data.elevator");
  v.Text(prefix, QStringLiteral("project"), projectName);
  v.Text(prefix, QStringLiteral("serial"), project.aFabriknummer);
  v.Text(prefix, QStringLiteral("street"), project.aStrasse);
  // Joined with a blank only when aPLZ is filled, so that an empty one leaves no leading blank
  // before aOrt.
  v.Text(prefix, QStringLiteral("city"), project.aPLZ.isEmpty() ? project.aOrt : project.aPLZ + QLatin1Char(' ') + project.aOrt);
  v.Text(prefix, QStringLiteral("country"), project.aCountry);
  const NADRPROJECTNUMBERS numbers = NadrProjectNumbersOf(project);
  // Takes metres per second and formats them in the user's speed unit.
  const auto speed = [&](double ms) {
    return NadrUiNumber(ms * GetSpeedUnitFactor(SPEED_MS, units.speed), GetSpeedUnitDecimals(units.speed));
  };
  // Speed and load are defined as a single text with the unit already attached, unlike the weights
  // further down, which use a value and unit field.
  v.Text(prefix, QStringLiteral("speed"),
         ReportFigureWithUnit(NadrEnteredFigure(numbers.ratedSpeed, speed), GetSpeedUnitName(units.speed)));
  v.Text(prefix, QStringLiteral("load"),
         ReportFigureWithUnit(NadrEnteredFigure(numbers.ratedLoad, [&](double kg) { return units.Load(kg); }),
                              GetLoadUnitName(units.load)));
}

// Gives an empty text for any other code. NadrTestHeader relies on that to print the reason for
// the missing standard instead.
QString NadrStandardCode(int standard) {
  switch (standard) {
    case NADRSTANDARD_EN81: return QStringLiteral("EN 81");
    case NADRSTANDARD_A17: return QStringLiteral("A17.1/B44");
    case NADRSTANDARD_SS550: return QStringLiteral("SS 550");
    default: return {};
  }
}

void NadrTestHeader(CNadrVariables& v, const CTMLFileDOV& file) {
  const QString prefix = QStringLiteral("data.testHeader");
  // The float nearest to 1.985 lies slightly above it, at about 1.98500001, so printf rounding to
  // two decimals gives "1.99".
  v.Text(prefix, QStringLiteral("version"), PrintfFixed(static_cast<double>(1.985f), 2));
  v.Text(prefix, QStringLiteral("UserID"), file.m_ProjectData.GetProjectName());
  v.Text(prefix, QStringLiteral("timestamp"), NadrLocalDate(file.m_DateTime.GetDateTime()));
  // The entries point into `file`, so they are valid only as long as it lives; the loop below
  // reads them at once.
  const std::pair<const char*, const CTMLItemStringEx*> lines[] = {
      {"Company1", &file.m_CompanyLine1},         {"Company2", &file.m_CompanyLine2},
      {"Company3", &file.m_CompanyLine3},         {"Company4", &file.m_CompanyLine4},
      {"Conductor1", &file.m_ConductorLine1},     {"Conductor2", &file.m_ConductorLine2},
      {"Conductor3", &file.m_ConductorLine3},     {"Witness1", &file.m_WitnessLine1},
      {"Witness2", &file.m_WitnessLine2},         {"Witness3", &file.m_WitnessLine3},
      {"Comments", &file.m_Comment},              {"ConductorCert1", &file.m_ConductorCertLine1},
      {"ConductorCert2", &file.m_ConductorCertLine2}, {"ConductorCert3", &file.m_ConductorCertLine3},
  };
  for (const auto& [name, record] : lines) v.Text(prefix, QLatin1String(name), record->Get());
  // Without a standard the heading says why there is none (and so nothing is judged): none was
  // chosen, or it could not be read.
  const QString code = NadrStandardCode(file.m_Parameters.GetStandard());
  // Only matters when `code` is empty; it then picks between the two explanations.
  const bool chosenNone = NadrStandardSourceOf(file.m_Parameters) == NADRSTANDARDSOURCE::NoneChosen;
  v.Text(prefix, QStringLiteral("Code"),
         !code.isEmpty() ? code : UiTextOfId(chosenNone ? kNadrTextNoStandardChosen : kNadrTextStandardUnread));
}

void NadrSensors(CNadrVariables& v, const CSensorReportList& sensors) {
  const int count = sensors.GetSize();
  // Block numbers start at 1 and list indexes at 0. Blocks past the end of the list are defined as
  // well: with 3 sensors, blocks 4 to 15 get Installed 0. The sensor getters are therefore called
  // with indexes beyond the list and must accept them.
  for (int k = 1; k <= kNadrReportSensorBlocks; ++k) {
    const int i = k - 1;
    const QString prefix = QStringLiteral("data.Sensor%1").arg(k);
    const bool installed = i < count;
    const bool valid = IsSensorCalibrationValid(sensors, i);
    v.Int(prefix, QStringLiteral("Installed"), installed ? 1 : 0);
    v.Text(prefix, QStringLiteral("Serial"), GetSensorShortSerial(sensors, i));
    v.Text(prefix, QStringLiteral("Model"), GetSensorModelName(sensors, i));
    const QDateTime calibrated = GetSensorCalibDate(sensors, i);
    // A sensor without a valid calibration date gets an empty text here.
    v.Text(prefix, QStringLiteral("LastCalib"),
           calibrated.isValid() ? UiDateText(calibrated.date()) : QString());
    v.Int(prefix, QStringLiteral("CalibValid"), valid ? 1 : 0);
    v.Text(prefix, QStringLiteral("Version"), GetSensorVersion(sensors, i));
    v.Flag(QStringLiteral("Sensor%1Installed").arg(k), installed);
    // Tied to `installed` so that an unused block, whose calibration may not count as valid
    // either, does not print the expired mark.
    v.Flag(QStringLiteral("Sensor%1Expired").arg(k), installed && !valid);
  }
}

// Chooses by suspension: a diameter with its unit for `typeRope` 0, otherwise nothing for
// Elevator_Type 1 and the belt name for the rest. Rope unit 0 prints a decimal number in
// millimetres, any other unit an inch fraction.
QString NadrRopeDiameterText(const PROJECTRECORD& project, const NADRREPORTUNITS& units) {
  if (project.typeRope == 0) {
    const QString unit = GetRopeDiaUnitName(units.ropeDiameter);
    // Without a diameter (or an inch fraction for it) there is nothing to show: "-".
    if (units.ropeDiameter == 0)
      return project.ropeDia_mm > 0
                 ? NadrUiNumber(project.ropeDia_mm, GetRopeDiaUnitDecimals(units.ropeDiameter)) + QLatin1Char(' ') + unit
                 : QStringLiteral("-");
    // Filled by RopeDiaToInchFraction. A numerator of 1 and a denominator of 2, for example, print
    // as "1/2" followed by the unit name.
    int numerator = 0, denominator = 0;
    if (!RopeDiaToInchFraction(project.ropeDia_mm, numerator, denominator)) return QStringLiteral("-");
    return QStringLiteral("%1/%2 %3").arg(numerator).arg(denominator).arg(unit);
  }
  // Returns an empty text, not "-", matching the empty MeansType that NadrLiftData defines for the
  // same case.
  if (project.Elevator_Type == 1) return {};
  return NadrBeltName(project.typeBelt);
}

// Prints "-" unless the safeties option is set and the standard is one of the three known ones,
// since the wording of the type depends on the standard.
QString NadrReportSafetiesText(int standard, bool parametersValid, std::uint8_t flags, int type) {
  if ((flags & NADROPTION_SAFETIES) == 0) return QStringLiteral("-");
  if (standard != NADRSTANDARD_EN81 && standard != NADRSTANDARD_A17 && standard != NADRSTANDARD_SS550)
    return QStringLiteral("-");
  return NadrSafetiesTypeText(standard, parametersValid, type);
}

// Combines both sources: the lift's properties come from the project record, while the option
// flags, the standard and the unit system come from the measurement's file.
void NadrLiftData(CNadrVariables& v, const CTMLFileDOV& file, const PROJECTRECORD& project, const NADRREPORTUNITS& units) {
  const std::uint8_t flags = file.m_ProjectData.GetFlags();
  const QString suspension = QStringLiteral("data.elevatorData.Suspension");
  const NADRPROJECTNUMBERS numbers = NadrProjectNumbersOf(project);
  v.Text(suspension, QStringLiteral("Quantity"), NadrRopeCountText(project));
  v.Text(suspension, QStringLiteral("Ratio"), NadrSuspensionRatioText(project.SuspIn, project.SuspOut));
  // Starts with text 413 and replaces it for `typeRope` 0, or clears it for Elevator_Type 1. The
  // order of the tests is that of NadrRopeDiameterText, so means and diameter agree.
  QString means = UiTextOfId(413);
  if (project.typeRope == 0) means = UiTextOfId(412);
  else if (project.Elevator_Type == 1) means.clear();
  v.Text(suspension, QStringLiteral("MeansType"), means);
  v.Text(suspension, QStringLiteral("DiaType"), NadrRopeDiameterText(project, units));

  const QString compensation = QStringLiteral("data.elevatorData.Compensation");
  const int type = project.typeCompensation;
  // Type 0 gives text 414, type 1 gives 415 and any other value 416. The weight below branches the
  // same way, so an unknown type is treated like a tie-down.
  v.Text(compensation, QStringLiteral("Type"), UiTextOfId(type == 0 ? 414 : type == 1 ? 415 : 416));
  if (type == 0) {
    v.ValueUnit(compensation, QStringLiteral("Weight"), QStringLiteral("-"), QString());
  } else if (type == 1) {
    // The chain weight follows the unit system stored in the measurement's file, not the profile's
    // load unit that the other weights use.
    const NADRFIGURETEXT weight = NadrChainWeightText(project.chainWeight, file.m_Parameters.GetUnitSystem() != 0);
    v.ValueUnit(compensation, QStringLiteral("Weight"), weight.value, weight.unit);
  } else {
    // The tie-down weight is a load in kilograms and is shown in the profile's load unit, or as
    // "-" when it was not entered.
    v.Figure(compensation, QStringLiteral("Weight"), NadrEnteredNumber(project.weightTieComp),
             [&](double kg) { return units.Load(kg); }, GetLoadUnitName(units.load));
  }

  const int elevator = project.Elevator_Type;
  // Type 2 gives text 573 and type 1 gives 572. Every other value falls back to 412, the text also
  // used for the suspension means of `typeRope` 0.
  v.Text(QStringLiteral("data.elevatorData.InstallationDetails"), QStringLiteral("Type"),
         UiTextOfId(elevator == 2 ? 573 : elevator == 1 ? 572 : 412));

  const QString safety = QStringLiteral("data.elevatorData.SafetyComponents");
  v.Text(safety, QStringLiteral("Safeties"),
         NadrReportSafetiesText(file.m_Parameters.GetStandard(), file.m_Parameters.IsValid(), flags, project.typeSafeties));
  // The rail distance is kept in millimetres and shown in the user's diameter unit.
  v.Figure(
      safety, QStringLiteral("DBG"), numbers.railDistance,
      [&](double mm) {
        return NadrUiNumber(mm * GetDiameterUnitFactor(DIA_MM, units.diameter), GetDiameterUnitDecimals(units.diameter));
      },
      GetDiameterUnitName(units.diameter));
  // Without the emergency brake option in the file, the type in the project record is ignored.
  v.Text(safety, QStringLiteral("EBrake"),
         (flags & NADROPTION_EMERGENCY_BRAKE) == 0 ? QStringLiteral("-") : NadrEmergencyBrakeText(project.typeEmergencyBrake));
}

// Takes the weights from the project record, not from the weighing files, which feed only the
// tension groups.
void NadrWeights(CNadrVariables& v, const PROJECTRECORD& project, const NADRREPORTUNITS& units) {
  const QString prefix = QStringLiteral("data.elevatorData.Weights");
  const QString unit = GetLoadUnitName(units.load);
  const NADRPROJECTNUMBERS numbers = NadrProjectNumbersOf(project);
  const auto load = [&](double kg) { return units.Load(kg); };
  v.Figure(prefix, QStringLiteral("Car"), numbers.weightCar, load, unit);
  v.Figure(prefix, QStringLiteral("CW"), numbers.weightCW, load, unit);
  // Without a counterweight, a car weight or a rated load the balancing factor means nothing:
  // "-", no unit.
  const QString balance = NadrBalanceText(project);
  // The percent sign depends on an exact match with "-", so NadrBalanceText must keep returning
  // just that text for a missing balance.
  v.ValueUnit(prefix, QStringLiteral("Balance"), balance,
              balance == QLatin1String("-") ? QString() : QStringLiteral("%"));
}

// One rope-tension group; `file` null for an empty group.
void NadrTensionGroup(CNadrVariables& v, const QString& prefix, int headerId, const CTMLFileTAVWeight* file,
                      const NADRREPORTUNITS& units) {
  // Swaps the first part of the prefix: "data.tensionCar" becomes "shown.tensionCar". The "data"
  // fields carry raw numbers, the "shown" fields the formatted texts.
  const QString shown = QStringLiteral("shown.") + prefix.section(QLatin1Char('.'), 1);
  NADRTENSIONS t;
  // Stays 0 without a file, so the weights and deviations of an empty group are still defined, as
  // 0.
  double scale = 0;
  const int decimals = GetLoadUnitDecimals(units.load);
  if (file != nullptr) {
    std::array<bool, 12> active{};
    // The active marks decide which of the 12 stored weights count, as a file can hold weights at
    // inactive positions too.
    for (int i = 0; i < 12; ++i) active[static_cast<std::size_t>(i)] = file->m_SensorData.GetSensor(i).byActive != 0;
    t = NadrTensions(file->m_SingleWeights.m_nWeights, active);
    // Applies the suspension ratio and the unit conversion in one step. With a ratio of 2 and a
    // load factor of 1, a stored weight of 350 is reported as 700.
    scale = file->m_Suspension.GetRatio() * units.loadFactor;
  }
  v.Int(prefix, QStringLiteral("bPrint"), file != nullptr ? 1 : 0);
  for (int k = 1; k <= 12; ++k) {
    const QString K = QString::number(k);
    const double value = t.weights[static_cast<std::size_t>(k - 1)] * scale;
    v.Real(prefix, K + QStringLiteral(".value"), value);
    v.Text(prefix, K + QStringLiteral(".name"), file != nullptr ? K : QString());
    // NadrTensions leaves inactive positions unwritten, so they show "-"; an active rope with a
    // weight of 0 looks the same.
    if (file != nullptr) v.Text(shown, K, value == 0 ? QStringLiteral("-") : NadrUiNumber(value, decimals));
  }
  // The deviations are scaled like the weights. The percentages are quotients of two weights, from
  // which the scale cancels out, so they are passed on unchanged.
  const std::tuple<const char*, int, double, double> deviations[] = {
      {"avdev", 169, t.averageDeviation * scale, t.averagePercent},
      {"maxdev", 170, t.largestDeviation * scale, t.largestPercent},
      {"a17dev", 655, t.spread * scale, t.spreadPercent},
  };
  for (const auto& [name, textId, value, percent] : deviations) {
    const QString n = QLatin1String(name);
    v.Real(prefix, n + QStringLiteral(".value"), value);
    v.Real(prefix, n + QStringLiteral(".percent"), percent);
    v.Caption(prefix, n + QStringLiteral(".name"), textId);
    // Without an active rope no deviation has a meaning, nor a percentage of a mean or a
    // largest weight of 0: "-" alone, without its unit.
    if (file != nullptr) {
      v.Text(shown, n, t.active > 0 ? NadrUiNumber(value, decimals) + QLatin1Char(' ') + GetLoadUnitName(units.load)
                                    : QStringLiteral("-"));
      // The test comes before formatting, so that the marker itself never appears as a percentage
      // in the shown text; the "percent" field above does carry it.
      v.Text(shown, n + QStringLiteral(".percent"),
             percent == kNadrNoPercent ? QStringLiteral("-") : NadrUiNumber(percent, 2) + QStringLiteral(" %"));
    }
  }
  v.Text(prefix, QStringLiteral("unit"), file != nullptr ? GetLoadUnitName(units.load) : QString());
  // The field is an integer with a file but a real 0 without one.
  if (file != nullptr) v.Int(prefix, QStringLiteral("nachkomma"), decimals);
  else v.Real(prefix, QStringLiteral("nachkomma"), 0);
  v.Text(prefix, QStringLiteral("Timestamp"), file != nullptr ? NadrLocalDateTime(file->m_DateTime.GetDateTime()) : QString());
  v.Caption(prefix, QStringLiteral("Header"), headerId);
  // Defines for example "tensionCarTable" under "shown", and only when there is a file, so the
  // whole table can be left out.
  v.Flag(prefix.section(QLatin1Char('.'), 1) + QStringLiteral("Table"), file != nullptr);
}

// Defines both groups in every case, so that their "data" fields exist even when nothing is to be
// printed.
void NadrTensionGroups(CNadrVariables& v, const QString& measurementFolder, std::uint8_t flags, const NADRREPORTUNITS& units) {
  // Needs both the user's report setting and the weighing option of the measurement; if either is
  // missing, the weighing files are not opened.
  const bool print = ReadSettingInt("Report", "PrintTensioninNADR") != 0 &&
                     (flags & NADROPTION_WEIGHING) != 0;
  const std::tuple<const char*, const char*, int> groups[] = {
      {"data.tensionCar", "carweigh.tml", 653},
      {"data.tensionCW", "cw_weigh.tml", 654},
  };
  for (const auto& [prefix, name, headerId] : groups) {
    // Created anew for each group, so nothing from the car's file can show up in the
    // counterweight's group when the second file fails to load.
    CTMLFileTAVWeight file;
    const QString path = JoinPathNoCase(measurementFolder, QStringLiteral("Load/MEAS/") + QLatin1String(name));
    // A file that fails to load counts as no file: the group is then defined empty and `ok` is not
    // affected.
    const bool loaded = print && file.Load(path, kTMLAllRecords);
    NadrTensionGroup(v, QLatin1String(prefix), headerId, loaded ? &file : nullptr, units);
  }
}
}  // namespace

NADRTENSIONS NadrTensions(const std::array<std::int16_t, 12>& weights, const std::array<bool, 12>& active) {
  NADRTENSIONS t;
  // The mean is that of the active ropes: the file's total also counts the weights its
  // inactive positions hold, which would put every rope far below the mean.
  double total = 0;
  for (std::size_t i = 0; i < 12; ++i) {
    if (!active[i]) continue;
    ++t.active;
    // Summed as a double, so twelve 16-bit weights cannot overflow.
    total += weights[i];
  }
  t.mean = t.active > 0 ? total / t.active : 0.0;
  // The starting value of `smallest` is above any 16-bit weight, so the first active rope always
  // replaces it.
  double sum = 0, smallest = 9999999.0, largest = 0;
  for (std::size_t i = 0; i < 12; ++i) {
    if (!active[i]) continue;
    const double w = weights[i];
    t.weights[i] = w;
    const double d = std::fabs(w - t.mean);
    sum += d;
    t.largestDeviation = std::max(t.largestDeviation, d);
    smallest = std::min(smallest, w);
    largest = std::max(largest, w);
  }
  // With no active rope the sum is 0 and is used as it is, which avoids dividing by zero.
  t.averageDeviation = t.active > 0 ? sum / t.active : sum;
  // Without an active position there is no spread (not 0 minus the starting smallest value).
  t.spread = t.active > 0 ? largest - smallest : 0.0;
  // The first two percentages refer to the mean, the spread to the largest weight. A base of 0
  // yields the marker instead of a division by zero.
  t.averagePercent = t.mean > 0 ? t.averageDeviation / t.mean * 100.0 : kNadrNoPercent;
  t.largestPercent = t.mean > 0 ? t.largestDeviation / t.mean * 100.0 : kNadrNoPercent;
  t.spreadPercent = t.active > 0 && largest > 0 ? t.spread / largest * 100.0 : kNadrNoPercent;
  return t;
}

// Returns false before defining anything when the project, the sensor list or the project file is
// missing. A later false means that at least one definition was refused, while the others have
// been made.
bool DefineNadrReportVariables(int job, const NADRREPORTSOURCE& source) {
  if (source.project == nullptr || source.sensors == nullptr) return false;
  CTMLFileDOV file;
  if (!file.Load(NadrProjectFilePath(source.measurementFolder), kTMLAllRecords)) return false;
  CNadrVariables v{job};
  const NADRREPORTUNITS units = NadrReportUnitsFromProfile();
  NadrCaptions(v, file, *source.project, source);
  NadrLift(v, *source.project, source.projectName, units);
  NadrTestHeader(v, file);
  NadrSensors(v, *source.sensors);
  NadrLiftData(v, file, *source.project, units);
  NadrWeights(v, *source.project, units);
  NadrTensionGroups(v, source.measurementFolder, file.m_ProjectData.GetFlags(), units);
  return v.ok;
}

// Both paths are set before anything is copied, so they are filled even when the result is false
// and do not prove that the files exist.
bool WriteNadrVerdictPictures(const QString& folder, QString& passed, QString& failed) {
  passed = QDir(folder).filePath(QStringLiteral("thump_up.png"));
  failed = QDir(folder).filePath(QStringLiteral("thump_down.png"));
  // QFile::copy does not overwrite an existing file, so pictures from an earlier run must go
  // first. The results are ignored because usually there may be nothing to remove.
  QFile::remove(passed);
  QFile::remove(failed);
  // If the first copy fails, the second is not tried.
  return QFile::copy(QStringLiteral(":/nadr/verdict_passed.png"), passed) &&
         QFile::copy(QStringLiteral(":/nadr/verdict_failed.png"), failed);
}
