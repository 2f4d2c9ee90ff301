#pragma once
// The project panel of an inspection test view: what the measurement's PROJDATA.TML says
// about the standard, the safety gear and the options, and the texts the panel shows for a
// project record under those facts. No widgets here: the view puts the texts into its
// controls by id.
#include <QString>

#include <cstdint>
#include <map>

#include "nadr/eval/NadrProjectNumbers.h"

struct PROJECTRECORD;
class CTMLDOVItemParameters;

// Where a measurement's standard stands: chosen (the parameter block names a standard), none
// chosen (no parameter block, as in a hydraulic test the program made, or a block naming
// none), or not read (a damaged block, or a code that is no standard).
enum class NADRSTANDARDSOURCE { Chosen, NoneChosen, Unread };
NADRSTANDARDSOURCE NadrStandardSourceOf(const CTMLDOVItemParameters& parameters);

// What the panel and the evaluation take from PROJDATA.TML.
struct NADRPROJECTFACTS {
  int standard = 255;               // of the parameter block; 255 without a valid block
  NADRSTANDARDSOURCE standardSource = NADRSTANDARDSOURCE::Unread;
  bool parametersValid = false;
  bool projectValid = false;
  int safetyGearType = -1;          // byte 65 of the project record; -1 without one
  std::uint8_t optionFlags = 0;     // byte 44 of the project record (NADROPTION_...)
  bool syncCorrectionsApplied = false;
  bool chainImperial = true;        // the unit-system byte before the standard; set without a block
};

// Option bits of the project record.
inline constexpr std::uint8_t NADROPTION_WEIGHING = 1;         // weighing files belong to the set
inline constexpr std::uint8_t NADROPTION_EMERGENCY_BRAKE = 2;  // show the emergency-brake type
inline constexpr std::uint8_t NADROPTION_SAFETIES = 4;         // show the safeties type

// False when PROJDATA.TML of the measurement cannot be read; `facts` is then unchanged.
bool ReadNadrProjectFacts(const QString& measurementFolder, NADRPROJECTFACTS& facts);

// The unit indices the panel uses (profile "Units"/"Load" and "Units"/"RopeDiameter").
struct NADRPANELUNITS {
  int load = 0;
  int ropeDiameter = 0;
};
NADRPANELUNITS NadrPanelUnitsFromProfile();

// Controls of the project panel.
enum NADRPANELID : int {
  NADRPANEL_SUSPENSION_GROUP = 1185,
  NADRPANEL_SUSPENSION_KIND = 1187,
  NADRPANEL_SIZE_LABEL = 1188,
  NADRPANEL_SIZE = 1189,
  NADRPANEL_ROPE_COUNT = 1191,
  NADRPANEL_SIZE_UNIT = 1192,
  NADRPANEL_COMPENSATION_GROUP = 1193,
  NADRPANEL_COMPENSATION_KIND = 1195,
  NADRPANEL_COMPENSATION_WEIGHT = 1197,
  NADRPANEL_COMPENSATION_UNIT = 1198,
  NADRPANEL_SAFETY_GROUP = 1199,
  NADRPANEL_SAFETIES_TYPE = 1201,
  NADRPANEL_EMERGENCY_BRAKE = 1203,
  NADRPANEL_WEIGHTS_GROUP = 1207,
  NADRPANEL_CAR_WEIGHT = 1209,
  NADRPANEL_CW_WEIGHT = 1211,
  NADRPANEL_CAR_UNIT = 1212,
  NADRPANEL_CW_UNIT = 1213,
};

// The fixed captions of the panel and the view, by control id.
std::map<int, QString> NadrPanelCaptions();

// The texts of the panel for `record` under `facts`, by control id. The safety components
// without their option bit or without a project record, and the weight of no compensation,
// show "-".
std::map<int, QString> NadrProjectPanelTexts(const PROJECTRECORD& record, const NADRPROJECTFACTS& facts,
                                             const NADRPANELUNITS& units);

// The name of a safeties type under a standard ("Type B" under A17, "progressive" under EN 81
// and SS 550); "-" for a type the standard has no name for and without a parameter block.
QString NadrSafetiesTypeText(int standard, bool parametersValid, int type);
// The name of an emergency-brake type; "-" for an unknown type.
QString NadrEmergencyBrakeText(int type);
// The name of a belt type; empty outside the table.
QString NadrBeltName(int type);
// "Results" followed by the standard's short name; "Results" alone for no standard.
QString NadrResultsHeading(int standard);
// The safety-gear type in the vocabulary of the standard `to`, for a type of the standard `from`.
int TranslateNadrSafetyGear(int from, int to, int type);
// The counterweight balancing factor of the panel and the report in percent, the text the
// load report prints too (BalancingPercentText); "-" without a rated load, a counterweight or
// a car weight, where it means nothing.
QString NadrBalanceText(const PROJECTRECORD& record);
// A lift figure the user may have left unset (a project number, or a weight or diameter whose
// 0 is no real value): `format` of the number entered, "-" for one never entered.
template <class Format>
QString NadrEnteredFigure(const NADRNUMBER& number, Format format) {
  return number ? format(*number) : QStringLiteral("-");
}
// The suspension ratio "in:out"; "-" while either number is 0 (never entered).
QString NadrSuspensionRatioText(int in, int out);
// The number of ropes of the panel and the report; "-" for one never entered.
QString NadrRopeCountText(const PROJECTRECORD& record);
// The compensation chain's weight of the panel and the report, in kg/m or, with the chain in
// imperial units, lbs/ft: the figure and its unit, "-" and none for a weight never entered.
struct NADRFIGURETEXT {
  QString value;
  QString unit;
};
NADRFIGURETEXT NadrChainWeightText(double chainWeight, bool imperial);
// A number for the panels and the report: fixed decimals rounded as printf rounds, the user's
// decimal separator, no group separators.
QString NadrUiNumber(double value, int decimals);
