#include "nadr/eval/NadrHydraulicValues.h"

#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/files/NadrTestTypes.h"
#include "projects/ProjectRecord.h"

namespace {
constexpr int kHydTextStaticPressure = 574;
// The catalogue texts of the factor labels and of the result lines.
constexpr int kHydTextFactor = 1027;
constexpr int kHydTextGiven = 1028;
constexpr int kHydTextMeasured = 1029;
constexpr int kHydTextMaxPressure = 1030;
constexpr int kHydTextMinPressure = 1031;
constexpr int kHydTextAvgPressure = 1032;
constexpr int kHydTextMaxPressureDrop = 1033;
constexpr int kHydTextDuration = 1034;
constexpr int kHydTextAvgMeasuredWeight = 1035;
constexpr double kHydStandardGravity = 9.80665;

// The blocks of the kinds that report a peak, and a pressure drop.
const HYDPEAKRESULT* HydPeakBlock(std::uint8_t code, const CNadrEval& eval) {
  switch (code) {
    case NADRTEST_OVER_PRESSURE_SWITCH: return &eval.hydOverPressure;
    case NADRTEST_PRESSURE_RELIEF_VALVE: return &eval.hydReliefValve;
    case NADRTEST_RELEVELLING: return &eval.hydRelevelling;
    default: return nullptr;
  }
}

const HYDDROPRESULT* HydDropBlock(std::uint8_t code, const CNadrEval& eval) {
  switch (code) {
    case NADRTEST_RUPTURE_VALVE: return &eval.hydRuptureValve;
    case NADRTEST_ONE_WAY_RESTRICTOR: return &eval.hydRestrictor;
    case NADRTEST_PIPE_RUPTURE_SAFETY: return &eval.hydPipeRupture;
    default: return nullptr;
  }
}

class HydLineWriter {
public:
  HydLineWriter(NADRHYDLINES& lines, const PROJECTRECORD& project, const NADRHYDUNITS& units)
      : m_lines(lines), m_project(project), m_units(units) {}

  void Value(int line, const QString& label, const QString& value, const QString& unit) {
    m_lines[static_cast<std::size_t>(line)] = {true, true, label, value, unit};
  }
  void Pressure(int line, const QString& label, double kPa) {
    Value(line, label, NadrPressureText(kPa, m_units), m_units.pressureText);
  }
  // A figure that needs the project number `number`, which the project lacks: "-" alone.
  void Missing(int line, const QString& label, unsigned number) {
    m_lines[static_cast<std::size_t>(line)] = {true, false, label, QStringLiteral("-"), {}};
    m_missing |= number;
  }
  // A pressure and its given and measured factors on the two lines after it.
  void PressureWithFactors(int line, const QString& label, double kPa) {
    Pressure(line, label, kPa);
    m_lines[static_cast<std::size_t>(line + 1)] = {true, false, NadrPressureFactorLabel(false),
                                                   NadrPressureFactorText(kPa, m_project.hyd_static_pressure), {}};
    m_lines[static_cast<std::size_t>(line + 2)] = {true, false, NadrPressureFactorLabel(true),
                                                   NadrPressureFactorText(kPa, m_project.hyd_static_meas_pressure), {}};
    if (NadrNumberMissing(m_project.hyd_static_pressure)) m_missing |= NADRNUMBER_STATIC_PRESSURE;
    if (NadrNumberMissing(m_project.hyd_static_meas_pressure)) m_missing |= NADRNUMBER_MEASURED_STATIC_PRESSURE;
  }
  // The note naming the numbers the lines lacked.
  void Note() { m_lines.note = NadrNumberNote(m_missing); }

private:
  NADRHYDLINES& m_lines;
  const PROJECTRECORD& m_project;
  const NADRHYDUNITS& m_units;
  unsigned m_missing = 0;
};
}  // namespace

int NadrPressureDecimals(int pressureUnit) {
  switch (pressureUnit) {
    case PRESS_BAR: return 1;
    case PRESS_KSI: return 3;
    default: return 0;
  }
}

NADRHYDUNITS NadrHydraulicUnits(int pressureUnit, int loadUnit) {
  NADRHYDUNITS units;
  units.pressureUnit = pressureUnit;
  units.pressureFactor = GetPressureUnitFactor(pressureUnit);
  units.pressureText = GetPressureUnitName(pressureUnit);
  units.pressureDecimals = NadrPressureDecimals(pressureUnit);
  units.loadUnit = loadUnit;
  units.loadFactor = GetLoadUnitFactor(LOAD_KG, loadUnit);
  units.loadText = GetLoadUnitName(loadUnit);
  units.loadDecimals = GetLoadUnitDecimals(loadUnit);
  return units;
}

NADRHYDUNITS NadrHydraulicUnitsOfProfile() {
  return NadrHydraulicUnits(ReadSettingInt("Units", "Pressure"),
                            ReadSettingInt("Units", "Load"));
}

QString NadrPressureText(double kPa, const NADRHYDUNITS& units) {
  return PrintfFixedForUser(kPa * units.pressureFactor, units.pressureDecimals);
}

double NadrPressureFactor(double kPa, double reference) { return reference == 0.0 ? 0.0 : kPa / reference; }

QString NadrPressureFactorText(double kPa, double reference) {
  return reference == 0.0 ? QStringLiteral("-") : PrintfFixedForUser(kPa / reference, 1);
}

QString NadrPressureFactorLabel(bool measured) {
  return QStringLiteral("%1 (%2)").arg(NadrPressureFactorTitle(), UiTextOfId(measured ? kHydTextMeasured : kHydTextGiven));
}

QString NadrPressureFactorTitle() { return UiTextOfId(kHydTextFactor);
}

double NadrWeightByPressure(double kPa, double areaMm2) {
  return kPa * 100000.0 / 100.0 * (areaMm2 / 1000000.0) / kHydStandardGravity;
}

QString NadrWeightText(double kg, const NADRHYDUNITS& units) {
  return PrintfFixedForUser(kg * units.loadFactor, units.loadDecimals);
}

QString NadrRecordingDurationText(const CNadrEval& eval) {
  return PrintfFixedForUser(eval.channels.rowCount[19] * eval.channels.rowInterval[19], 1);
}

NADRHYDLINES NadrHydraulicLines(std::uint8_t code, const CNadrEval& eval, const PROJECTRECORD& project,
                                const NADRHYDUNITS& units) {
  NADRHYDLINES lines;
  HydLineWriter write(lines, project, units);
  const QString maxPressure = UiTextOfId(kHydTextMaxPressure);
  const QString minPressure = UiTextOfId(kHydTextMinPressure);
  const QString avgPressure = UiTextOfId(kHydTextAvgPressure);
  if (const HYDPEAKRESULT* peak = HydPeakBlock(code, eval)) {
    write.PressureWithFactors(1, maxPressure, peak->peak);
  } else if (const HYDDROPRESULT* drop = HydDropBlock(code, eval)) {
    write.PressureWithFactors(1, minPressure, drop->minimum);
    write.Pressure(4, UiTextOfId(kHydTextMaxPressureDrop), drop->drop);
  } else if (code == NADRTEST_HAND_PUMP_RELIEF_VALVE) {
    // The minimum after the peak is not presented.
    write.PressureWithFactors(1, maxPressure, eval.hydHandPump.peak);
  } else if (code == NADRTEST_SYSTEM_PRESSURE) {
    write.PressureWithFactors(1, maxPressure, eval.hydSystemPressure.maximum);
    write.PressureWithFactors(4, minPressure, eval.hydSystemPressure.minimum);
    write.Value(7, UiTextOfId(kHydTextDuration), NadrRecordingDurationText(eval), QStringLiteral("s"));
  } else if (code == NADRTEST_STATIC_PRESSURE) {
    write.Pressure(1, avgPressure, eval.hydStaticPressure.mean);
    const QString measured = QStringLiteral("%1 (%2)").arg(UiTextOfId(kHydTextStaticPressure), UiTextOfId(kHydTextMeasured));
    if (NadrNumberMissing(project.hyd_static_meas_pressure)) write.Missing(2, measured, NADRNUMBER_MEASURED_STATIC_PRESSURE);
    else write.Pressure(2, measured, project.hyd_static_meas_pressure);
  } else if (code == NADRTEST_WEIGHT_BY_PRESSURE) {
    write.Pressure(1, avgPressure, eval.hydWeightByPressure.mean);
    // The weight is held in single precision, as it always has been shown.
    const auto kg = static_cast<float>(NadrWeightByPressure(eval.hydWeightByPressure.mean, project.hyd_eff_area_total));
    if (NadrNumberMissing(project.hyd_eff_area_total)) write.Missing(2, UiTextOfId(kHydTextAvgMeasuredWeight), NADRNUMBER_PISTON_AREA);
    else write.Value(2, UiTextOfId(kHydTextAvgMeasuredWeight), NadrWeightText(kg, units), units.loadText);
  }
  write.Note();
  return lines;
}
