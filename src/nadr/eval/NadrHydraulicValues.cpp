/*
 * Turns hydraulic results into the labelled text lines shown for a test. NadrHydraulicLines picks
 * the result block by test code and sends its figures through a HydLineWriter, which formats them
 * in the display units and adds factors against the given and the measured static pressure.
 * Calculations stay in kPa, kg and mm²; conversion happens when the text is made. Project numbers
 * that are lacking travel as bit flags from the calculations to the writer, which turns them into
 * one closing note.
 */
#include "nadr/eval/NadrHydraulicValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/files/NadrTestTypes.h"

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
  // A null result tells NadrHydraulicLines that the code belongs to another group, so a code must
  // not appear in both this switch and the one in HydDropBlock: the peak block would win.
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

// Writes into the caller's lines and gathers the flags of lacking numbers in m_missing. It holds
// references to the lines and units, so both must outlive it. Note comes after the last line, or
// flags added later would be lost.
class HydLineWriter {
public:
  HydLineWriter(NADRHYDLINES& lines, const NADRHYDNUMBERS& numbers, const NADRHYDUNITS& units)
      : m_lines(lines), m_units(units) {
    // This assignment has to stay in the constructor body. m_measuredMissing is declared after
    // m_measured, so in the initialiser list its default of 0 would be applied after the call and
    // wipe the flags.
    m_measured = NadrSetMeasuredStaticPressure(numbers, &m_measuredMissing);
    m_given = numbers.project.staticPressure;
  }

  void Value(int line, const QString& label, const QString& value, const QString& unit) {
    m_lines[static_cast<std::size_t>(line)] = {true, true, label, value, unit};
  }
  void Pressure(int line, const QString& label, double kPa) {
    Value(line, label, NadrPressureText(kPa, m_units), m_units.pressureText);
  }
  // A figure that needs the project numbers `numbers`, which the project lacks: "-" alone.
  void Missing(int line, const QString& label, unsigned numbers) {
    m_lines[static_cast<std::size_t>(line)] = {true, false, label, QStringLiteral("-"), {}};
    m_missing |= numbers;
  }
  // A pressure and its given and measured factors on the two lines after it.
  void PressureWithFactors(int line, const QString& label, double kPa) {
    // Takes three consecutive lines, so the next free one is line + 3. For 7000 kPa, a given 5000
    // and a measured 5600 the factors read 1.4 and 1.3.
    Pressure(line, label, kPa);
    Factor(line + 1, false, kPa, m_given, NADRNUMBER_STATIC_PRESSURE);
    Factor(line + 2, true, kPa, m_measured, m_measuredMissing);
  }
  // The note naming the numbers the lines lacked.
  void Note() { m_lines.note = NadrNumberNote(m_missing); }

private:
  void Factor(int line, bool measured, double kPa, NADRNUMBER reference, unsigned missing) {
    m_lines[static_cast<std::size_t>(line)] = {true, false, NadrPressureFactorLabel(measured),
                                               NadrPressureFactorText(kPa, reference), {}};
    // The flags count only when no factor could be formed, so a number that is lacking but not
    // needed by a shown line stays out of the note.
    if (!NadrPressureFactor(kPa, reference)) m_missing |= missing;
  }

  NADRHYDLINES& m_lines;
  const NADRHYDUNITS& m_units;
  NADRNUMBER m_given;
  NADRNUMBER m_measured;
  unsigned m_measuredMissing = 0;
  unsigned m_missing = 0;
};
}  // namespace

int NadrPressureDecimals(int pressureUnit) {
  // Whole numbers are too coarse for the large units: 20000 kPa is 200.0 bar but only about 2.901
  // ksi.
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

NADRNUMBER NadrPressureFactor(double kPa, NADRNUMBER reference) {
  // A reference of zero is treated like an absent one, which avoids the division and lets the text
  // show "-".
  if (!reference || *reference == 0.0) return std::nullopt;
  return kPa / *reference;
}

QString NadrPressureFactorText(double kPa, NADRNUMBER reference) {
  const NADRNUMBER factor = NadrPressureFactor(kPa, reference);
  return factor ? PrintfFixedForUser(*factor, 1) : QStringLiteral("-");
}

QString NadrPressureFactorLabel(bool measured) {
  return QStringLiteral("%1 (%2)").arg(NadrPressureFactorTitle(), UiTextOfId(measured ? kHydTextMeasured : kHydTextGiven));
}

QString NadrPressureFactorTitle() { return UiTextOfId(kHydTextFactor);
}

NADRNUMBER NadrWeightByPressure(double kPa, NADRNUMBER areaMm2) {
  if (!areaMm2) return std::nullopt;
  // kPa × 1000 gives Pa, mm² / 1000000 gives m², and the force divided by gravity gives kg. For
  // 5000 kPa on 2000 mm² that is 10000 N, about 1019.7 kg. An area of 0 gives 0 kg; only an absent
  // area gives no result.
  return kPa * 100000.0 / 100.0 * (*areaMm2 / 1000000.0) / kHydStandardGravity;
}

QString NadrWeightText(double kg, const NADRHYDUNITS& units) {
  return PrintfFixedForUser(kg * units.loadFactor, units.loadDecimals);
}

QString NadrRecordingDurationText(const CNadrEval& eval) {
  // Row 19 is the pressure row: 30000 samples at 0.001 s give 30.0 s.
  return PrintfFixedForUser(eval.channels.rowCount[19] * eval.channels.rowInterval[19], 1);
}

// Adds the pressure that the rated load would cause on the piston to the measured mean. All inputs
// are checked before returning, so `missing` names every lacking number at once, and it is set to
// 0 when none lacks.
NADRNUMBER NadrMeasuredStaticPressure(double meanKPa, const NADRPROJECTNUMBERS& numbers, unsigned* missing) {
  unsigned lacking = 0;
  if (!numbers.ratedLoad) lacking |= NADRWEIGHT_RATED_LOAD;
  // Area and suspension values must be positive, not just present, because the formula below
  // divides by the area and by suspensionIn.
  if (!numbers.pistonArea || *numbers.pistonArea <= 0.0) lacking |= NADRNUMBER_PISTON_AREA;
  if (!numbers.suspensionIn || !numbers.suspensionOut || *numbers.suspensionIn <= 0.0 || *numbers.suspensionOut <= 0.0)
    lacking |= NADRNUMBER_SUSPENSION;
  if (missing != nullptr) *missing = lacking;
  if (lacking != 0) return std::nullopt;
  // Newtons divided by thousandths of mm² give kPa directly, since 1 N/mm² is 1000 kPa.
  const double area = *numbers.pistonArea / 1000.0;
  // Both steps cut to whole kPa. For 1000 kg, 2000 mm², suspensionOut 1 and suspensionIn 2 the
  // load part is 9806.65 / 2 × 1 / 2 = 2451.66, cut to 2451; with a mean of 3000.7 the sum 5451.7
  // becomes 5451.
  const double load = std::trunc(*numbers.ratedLoad * kHydStandardGravity / area * *numbers.suspensionOut /
                                 *numbers.suspensionIn);
  const double measured = std::trunc(load + meanKPa);
  if (!std::isfinite(measured)) return std::nullopt;
  // The result stays a double but is held within the int range. Infinity and NaN were sorted out
  // just before, as clamp would turn the first into a limit and pass the second on.
  return std::clamp(measured, static_cast<double>(std::numeric_limits<int>::min()),
                    static_cast<double>(std::numeric_limits<int>::max()));
}

NADRNUMBER NadrSetMeasuredStaticPressure(const NADRHYDNUMBERS& numbers, unsigned* missing) {
  // Without a mean from a static pressure test this is the one flag reported; the project numbers
  // are not examined.
  if (!numbers.staticPressureMean) {
    if (missing != nullptr) *missing = NADRNUMBER_MEASURED_STATIC_PRESSURE;
    return std::nullopt;
  }
  return NadrMeasuredStaticPressure(*numbers.staticPressureMean, numbers.project, missing);
}

NADRHYDLINES NadrHydraulicLines(std::uint8_t code, const CNadrEval& eval, const NADRHYDNUMBERS& numbers,
                                const NADRHYDUNITS& units) {
  NADRHYDLINES lines;
  HydLineWriter write(lines, numbers, units);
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
    // What this test measured, from its own mean.
    const QString label = QStringLiteral("%1 (%2)").arg(UiTextOfId(kHydTextStaticPressure), UiTextOfId(kHydTextMeasured));
    unsigned missing = 0;
    // `missing` is written by the call in the condition, so the else branch can pass on exactly
    // the numbers that were lacking.
    if (const NADRNUMBER measured = NadrMeasuredStaticPressure(eval.hydStaticPressure.mean, numbers.project, &missing))
      write.Pressure(2, label, *measured);
    else
      write.Missing(2, label, missing);
  } else if (code == NADRTEST_WEIGHT_BY_PRESSURE) {
    write.Pressure(1, avgPressure, eval.hydWeightByPressure.mean);
    const QString label = UiTextOfId(kHydTextAvgMeasuredWeight);
    // The weight is held in single precision, as it always has been shown.
    if (const NADRNUMBER kg = NadrWeightByPressure(eval.hydWeightByPressure.mean, numbers.project.pistonArea))
      write.Value(2, label, NadrWeightText(static_cast<float>(*kg), units), units.loadText);
    else
      write.Missing(2, label, NADRNUMBER_PISTON_AREA);
  }
  write.Note();
  return lines;
}
