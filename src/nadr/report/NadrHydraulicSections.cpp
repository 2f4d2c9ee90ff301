// The report sections of the hydraulic tests: one behaviour for the ten kinds. Their lines
// are those of the result panel (NadrHydraulicLines), without colour and second value.
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrHydraulicValues.h"
#include "nadr/report/NadrReportLines.h"
#include "nadr/report/NadrReportSections.h"
#include "nadr/files/NadrTestTypes.h"

namespace {
// Copies the shown hydraulic lines into the report's parallel arrays. Without an evaluation the
// lines come back as constructed, with no text and no note set here.
NADRREPORTLINES NadrReportHydraulicSection(const NADRREPORTSECTIONARGS& args, std::uint8_t code) {
  NADRREPORTLINES lines;
  if (args.eval != nullptr) {
    const NADRHYDLINES hydraulic = NadrHydraulicLines(code, *args.eval, args.hydraulic, NadrHydraulicUnitsOfProfile());
    // Entry 0 is not copied. Each line keeps its index, so a hidden line leaves a gap rather than
    // moving later ones up: with 1 and 3 shown, slot 2 stays untouched. The arrays of
    // NADRREPORTLINES must therefore be at least as long as the hydraulic list.
    for (std::size_t i = 1; i < hydraulic.size(); ++i) {
      if (!hydraulic[i].shown) continue;
      lines.show[i] = 1;
      lines.text[i] = hydraulic[i].label;
      lines.val1Value[i] = hydraulic[i].value;
      lines.val1Unit[i] = hydraulic[i].unit;
    }
    // The note is taken over even when no line is shown.
    lines.note = hydraulic.note;
  }
  return lines;
}
}  // namespace

// These ten functions share one signature and differ only in the test code they pass on, so a
// change to the common behaviour belongs in NadrReportHydraulicSection. The code must match the
// function's test, because it alone selects which lines NadrHydraulicLines computes from the same
// arguments.
NADRREPORTLINES NadrReportOverPressureSwitchSection(const NADRREPORTSECTIONARGS& args) { return NadrReportHydraulicSection(args, NADRTEST_OVER_PRESSURE_SWITCH); }
NADRREPORTLINES NadrReportPressureReliefValveSection(const NADRREPORTSECTIONARGS& args) { return NadrReportHydraulicSection(args, NADRTEST_PRESSURE_RELIEF_VALVE); }
NADRREPORTLINES NadrReportHandPumpReliefValveSection(const NADRREPORTSECTIONARGS& args) { return NadrReportHydraulicSection(args, NADRTEST_HAND_PUMP_RELIEF_VALVE); }
NADRREPORTLINES NadrReportRelevellingSection(const NADRREPORTSECTIONARGS& args) { return NadrReportHydraulicSection(args, NADRTEST_RELEVELLING); }
NADRREPORTLINES NadrReportRuptureValveSection(const NADRREPORTSECTIONARGS& args) { return NadrReportHydraulicSection(args, NADRTEST_RUPTURE_VALVE); }
NADRREPORTLINES NadrReportOneWayRestrictorSection(const NADRREPORTSECTIONARGS& args) { return NadrReportHydraulicSection(args, NADRTEST_ONE_WAY_RESTRICTOR); }
NADRREPORTLINES NadrReportPipeRuptureSafetySection(const NADRREPORTSECTIONARGS& args) { return NadrReportHydraulicSection(args, NADRTEST_PIPE_RUPTURE_SAFETY); }
NADRREPORTLINES NadrReportSystemPressureSection(const NADRREPORTSECTIONARGS& args) { return NadrReportHydraulicSection(args, NADRTEST_SYSTEM_PRESSURE); }
NADRREPORTLINES NadrReportStaticPressureSection(const NADRREPORTSECTIONARGS& args) { return NadrReportHydraulicSection(args, NADRTEST_STATIC_PRESSURE); }
NADRREPORTLINES NadrReportWeightByPressureSection(const NADRREPORTSECTIONARGS& args) { return NadrReportHydraulicSection(args, NADRTEST_WEIGHT_BY_PRESSURE); }
