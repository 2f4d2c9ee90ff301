/*
 * Turns a project record and the facts read from a measurement's project file into panel texts
 * keyed by control id. ReadNadrProjectFacts and NadrPanelUnitsFromProfile gather the inputs;
 * NadrProjectPanelTexts then runs the helpers, which write into one shared map, with weights
 * passing through the entered-number accessors so that a stored 0 ends as "-". The text functions
 * after it take what they need as arguments and can be called singly. TranslateNadrSafetyGear
 * stands apart from that path and carries a gear type from one standard's numbering to another's.
 */
#include "nadr/eval/NadrProjectPanel.h"

#include <array>

#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "nadr/files/NadrTestFiles.h"
#include "nadr/files/NadrTestTypes.h"
#include "projects/ProjectRecord.h"
#include "reports/BalancingText.h"
#include "tml/CTMLFileDOV.h"
#include "tml/NadrCodes.h"
#include "tml/TMLRecordFlags.h"

namespace {
// The belt table of the project record's belt type.
constexpr std::array<const char*, 7> kNadrBeltNames = {"OTIS 32 kN",     "OTIS 43 kN",     "OTIS 64 kN",    "Schindler PV30",
                                                       "Schindler PV40", "Schindler PV50", "Schindler PV60"};

QString NadrPanelText(int id) { return UiTextOfId(id); }

// "Type %1": a safety gear type of the A17 standard, "Type A" to "Type C".
constexpr int kNadrTextSafetiesType = 534;

// A load in kg shown in the load unit with the panel's load format.
QString NadrPanelLoad(double kg, const NADRPANELUNITS& units) {
  // The large units need decimals: 630 kg is about 0.69 short tons, which a whole number would
  // show as 1. Kilograms and pounds are shown whole.
  const bool twoDecimals = units.load == LOAD_KN || units.load == LOAD_TNSH || units.load == LOAD_TNL;
  return NadrUiNumber(kg * GetLoadUnitFactor(LOAD_KG, units.load), twoDecimals ? 2 : 0);
}

// A figure and its unit into their two controls; an unset figure shows "-" and no unit.
template <class Format>
void NadrPanelFigure(std::map<int, QString>& texts, int valueId, int unitId, const NADRNUMBER& number, Format format,
                     const QString& unit) {
  texts[valueId] = NadrEnteredFigure(number, format);
  texts[unitId] = number ? unit : QString();
}

void NadrSuspensionTexts(const PROJECTRECORD& record, const NADRPANELUNITS& units, std::map<int, QString>& texts) {
  // Any other rope type leaves the kind, label and size entries out of the map, so a reader of the
  // map must not count on them; the rope count is written in every case.
  if (record.typeRope == 0) {
    texts[NADRPANEL_SUSPENSION_KIND] = NadrPanelText(412);
    texts[NADRPANEL_SIZE_LABEL] = NadrPanelText(316);
    if (units.ropeDiameter == ROPEDIA_IN) {
      int numerator = 0, denominator = 0;
      // The fraction is used only when the diameter was matched to one; otherwise numerator and
      // denominator mean nothing and the size reads "-" without a unit.
      const bool known = RopeDiaToInchFraction(record.ropeDia_mm, numerator, denominator);
      texts[NADRPANEL_SIZE] = known ? QStringLiteral("%1/%2").arg(numerator).arg(denominator) : QStringLiteral("-");
      texts[NADRPANEL_SIZE_UNIT] = known ? QStringLiteral("in.") : QString();
    } else {
      const bool known = record.ropeDia_mm > 0;
      texts[NADRPANEL_SIZE] = known ? NadrUiNumber(record.ropeDia_mm, 1) : QStringLiteral("-");
      texts[NADRPANEL_SIZE_UNIT] = known ? QStringLiteral("mm") : QString();
    }
  } else if (record.typeRope == 1) {
    texts[NADRPANEL_SUSPENSION_KIND] = NadrPanelText(413);
    texts[NADRPANEL_SIZE_LABEL] = NadrPanelText(194);
    texts[NADRPANEL_SIZE] = NadrBeltName(record.typeBelt);
  }
  texts[NADRPANEL_ROPE_COUNT] = NadrRopeCountText(record);
}

void NadrCompensationTexts(const PROJECTRECORD& record, const NADRPROJECTFACTS& facts, const NADRPANELUNITS& units,
                           std::map<int, QString>& texts) {
  // An unknown compensation type adds none of the three entries, whereas type 0 writes them with
  // "-" and an empty unit.
  switch (record.typeCompensation) {
    case 0:
      // Without a compensation there is no weight of it: "-" as the report prints it.
      texts[NADRPANEL_COMPENSATION_KIND] = NadrPanelText(414);
      texts[NADRPANEL_COMPENSATION_WEIGHT] = QStringLiteral("-");
      texts[NADRPANEL_COMPENSATION_UNIT] = QString();
      break;
    case 1:
      texts[NADRPANEL_COMPENSATION_KIND] = NadrPanelText(415);
      {
        // The chain weight follows the unit system stored in the measurement's project file, not
        // the profile units that the tie-down weight in the next case uses.
        const NADRFIGURETEXT weight = NadrChainWeightText(record.chainWeight, facts.chainImperial);
        texts[NADRPANEL_COMPENSATION_WEIGHT] = weight.value;
        texts[NADRPANEL_COMPENSATION_UNIT] = weight.unit;
      }
      break;
    case 2:
      texts[NADRPANEL_COMPENSATION_KIND] = NadrPanelText(416);
      NadrPanelFigure(texts, NADRPANEL_COMPENSATION_WEIGHT, NADRPANEL_COMPENSATION_UNIT,
                      NadrEnteredNumber(record.weightTieComp), [&](double kg) { return NadrPanelLoad(kg, units); },
                      GetLoadUnitName(units.load));
      break;
    default: break;
  }
}

}  // namespace

NADRSTANDARDSOURCE NadrStandardSourceOf(const CTMLDOVItemParameters& parameters) {
  if (!NadrStandardName(parameters.GetStandard()).empty()) return NADRSTANDARDSOURCE::Chosen;
  // Readable parameters count as "none chosen" only when they hold exactly that value; an unknown
  // number there is Unread. Unreadable parameters count as "none chosen" when there is no buffer
  // at all, and as Unread when a buffer exists but is not valid.
  const bool noneChosen =
      parameters.IsValid() ? parameters.GetStandard() == NADRSTANDARD_NONE : !parameters.HasBuffer();
  return noneChosen ? NADRSTANDARDSOURCE::NoneChosen : NADRSTANDARDSOURCE::Unread;
}

bool ReadNadrProjectFacts(const QString& measurementFolder, NADRPROJECTFACTS& facts) {
  CTMLFileDOV file;
  if (!file.Load(NadrProjectFilePath(measurementFolder), kTMLAllRecords)) return false;
  // Filled locally and assigned at the end, so a failed load leaves the caller's facts as they
  // were.
  NADRPROJECTFACTS read;
  read.parametersValid = file.m_Parameters.IsValid();
  read.standard = read.parametersValid ? file.m_Parameters.GetStandard() : NADRSTANDARD_NONE;
  read.standardSource = NadrStandardSourceOf(file.m_Parameters);
  // Imperial is also the fallback when the parameters cannot be read; only a valid unit system of
  // 0 gives metric.
  read.chainImperial = !read.parametersValid || file.m_Parameters.GetUnitSystem() != 0;
  read.projectValid = file.m_ProjectData.IsValid();
  read.safetyGearType = read.projectValid ? file.m_ProjectData.m_ProjectData.byTypeSafeties : -1;
  // Taken without a validity check, so the flags mean something only together with projectValid,
  // as NadrProjectPanelTexts tests them.
  read.optionFlags = file.m_ProjectData.GetFlags();
  read.syncCorrectionsApplied = file.m_TimeOffset.IsValid() && file.m_TimeOffset.Get() != 0;
  facts = read;
  return true;
}

NADRPANELUNITS NadrPanelUnitsFromProfile() {
  NADRPANELUNITS units;
  units.load = ReadSettingInt("Units", "Load");
  units.ropeDiameter = ReadSettingInt("Units", "RopeDiameter");
  return units;
}

std::map<int, QString> NadrPanelCaptions() {
  std::map<int, QString> captions;
  const std::pair<int, int> texts[] = {{1185, 402}, {1186, 403}, {1190, 404}, {1193, 405}, {1194, 406},
                                       {1196, 407}, {1199, 408}, {1200, 409}, {1202, 410}, {1207, 411},
                                       {1208, 185}, {1210, 186}, {1205, 445}, {1252, 446}, {1256, 447},
                                       {1260, 448}, {1101, 195}};
  for (const auto& [id, text] : texts) captions[id] = NadrPanelText(text);
  // These controls get an explicit empty text, which differs from having no entry in the map.
  for (int id : {1188, 1192, 1198, 1212, 1213}) captions[id] = QString();
  captions[1028] = QStringLiteral("V 3.14.2");
  return captions;
}

std::map<int, QString> NadrProjectPanelTexts(const PROJECTRECORD& record, const NADRPROJECTFACTS& facts,
                                             const NADRPANELUNITS& units) {
  std::map<int, QString> texts;
  NadrSuspensionTexts(record, units, texts);
  NadrCompensationTexts(record, facts, units, texts);
  // A type the unit's project never named shows "-", on the panel as in the report.
  const bool safeties = facts.projectValid && (facts.optionFlags & NADROPTION_SAFETIES) != 0;
  const bool emergencyBrake = facts.projectValid && (facts.optionFlags & NADROPTION_EMERGENCY_BRAKE) != 0;
  // The option flag and the standard come from the measurement's file, but the type itself comes
  // from the record.
  texts[NADRPANEL_SAFETIES_TYPE] = safeties ? NadrSafetiesTypeText(facts.standard, facts.parametersValid, record.typeSafeties)
                                            : QStringLiteral("-");
  texts[NADRPANEL_EMERGENCY_BRAKE] = emergencyBrake ? NadrEmergencyBrakeText(record.typeEmergencyBrake) : QStringLiteral("-");
  const NADRPROJECTNUMBERS numbers = NadrProjectNumbersOf(record);
  const auto load = [&](double kg) { return NadrPanelLoad(kg, units); };
  NadrPanelFigure(texts, NADRPANEL_CAR_WEIGHT, NADRPANEL_CAR_UNIT, numbers.weightCar, load, GetLoadUnitName(units.load));
  NadrPanelFigure(texts, NADRPANEL_CW_WEIGHT, NADRPANEL_CW_UNIT, numbers.weightCW, load, GetLoadUnitName(units.load));
  const QString balance = NadrBalanceText(record);
  // The three texts go in through one arg() call, which substitutes in a single pass, so a place
  // marker inside an inserted text is not replaced again. The percent sign is added only to a real
  // balance, never to "-".
  texts[NADRPANEL_WEIGHTS_GROUP] = QStringLiteral("%1 - %2: %3")
                                       .arg(NadrPanelText(411), NadrPanelText(137),
                                            balance == QLatin1String("-") ? balance : balance + QStringLiteral(" %"));
  return texts;
}

QString NadrBalanceText(const PROJECTRECORD& record) {
  const NADRPROJECTNUMBERS numbers = NadrProjectNumbersOf(record);
  // This check must stay ahead of the dereferences below, which are undefined on an empty
  // optional.
  if (!numbers.weightCar || !numbers.weightCW || !numbers.ratedLoad) return QStringLiteral("-");
  return BalancingPercentText(*numbers.weightCar, *numbers.weightCW, *numbers.ratedLoad);
}

QString NadrSafetiesTypeText(int standard, bool parametersValid, int type) {
  if (!parametersValid) return QStringLiteral("-");
  // Type numbers mean different things per standard: type 0 is "Type A" here but the first of two
  // European texts below, so a type has to be shown with the standard it was stored under.
  if (standard == NADRSTANDARD_A17) {
    switch (type) {
      case 0: return NadrPanelText(kNadrTextSafetiesType).arg(QLatin1Char('A'));
      case 1:
      case 4: return NadrPanelText(kNadrTextSafetiesType).arg(QLatin1Char('B'));
      case 2: return NadrPanelText(kNadrTextSafetiesType).arg(QLatin1Char('C'));
      case 3: return QStringLiteral("Tiller");
      default: return QStringLiteral("-");
    }
  }
  if (standard == NADRSTANDARD_EN81 || standard == NADRSTANDARD_SS550) {
    if (type == 0) return NadrPanelText(649);
    if (type == 1) return NadrPanelText(650);
  }
  return QStringLiteral("-");
}

QString NadrEmergencyBrakeText(int type) {
  switch (type) {
    case 0: return NadrPanelText(417);
    case 1: return NadrPanelText(418);
    case 2: return NadrPanelText(419);
    case 3: return NadrPanelText(420);
    default: return QStringLiteral("-");
  }
}

QString NadrBeltName(int type) {
  // The sign is tested before the cast to the unsigned index. A type outside the table gives an
  // empty text, not "-".
  if (type < 0 || static_cast<std::size_t>(type) >= kNadrBeltNames.size()) return {};
  return QString::fromLatin1(kNadrBeltNames[static_cast<std::size_t>(type)]);
}

QString NadrResultsHeading(int standard) {
  QString heading = NadrPanelText(183);
  // A value that is no known standard leaves the heading without a suffix.
  switch (standard) {
    case NADRSTANDARD_EN81: heading += QStringLiteral(" EN81"); break;
    case NADRSTANDARD_A17: heading += QStringLiteral(" A17"); break;
    case NADRSTANDARD_SS550: heading += QStringLiteral(" SS550"); break;
    default: break;
  }
  return heading;
}

int TranslateNadrSafetyGear(int from, int to, int type) {
  const auto european = [](int standard) { return standard == NADRSTANDARD_EN81 || standard == NADRSTANDARD_SS550; };
  // A17 types 1, 3 and 4 become European type 0 and the rest type 1; the way back knows only 0 to
  // 1 and anything else to 0. Details are lost on a round trip: A17 type 3 becomes 0 and returns
  // as 1. Between the two European standards, or with a value that is neither they nor A17, the
  // type stays unchanged.
  if (from == NADRSTANDARD_A17 && european(to)) return type == 1 || type == 3 || type == 4 ? 0 : 1;
  if (european(from) && to == NADRSTANDARD_A17) return type == 0 ? 1 : 0;
  return type;
}

QString NadrSuspensionRatioText(int in, int out) {
  if (in == 0 || out == 0) return QStringLiteral("-");
  return QStringLiteral("%1:%2").arg(in).arg(out);
}

QString NadrRopeCountText(const PROJECTRECORD& record) {
  // QString::number without a format drops trailing zeros, so 6 ropes read "6".
  return NadrEnteredFigure(NadrProjectNumbersOf(record).ropeCount, [](double ropes) { return QString::number(ropes); });
}

NADRFIGURETEXT NadrChainWeightText(double chainWeight, bool imperial) {
  const NADRNUMBER weight = NadrEnteredNumber(chainWeight);
  if (!weight) return {QStringLiteral("-"), QString()};
  if (!imperial) return {NadrUiNumber(*weight, 1), QStringLiteral("kg/m")};
  // Pounds per metre divided by the feet in a metre: 3 kg/m is 6.61 lbs per metre, over 3.28 gives
  // 2.02, shown with one decimal as 2.0.
  const double lbsPerFt = *weight * GetLoadUnitFactor(LOAD_KG, LOAD_LBS) / GetDistanceUnitFactor(DIST_M, DIST_FT);
  return {NadrUiNumber(lbsPerFt, 1), QStringLiteral("lbs/ft")};
}

QString NadrUiNumber(double value, int decimals) { return PrintfFixedForUser(value, decimals); }
