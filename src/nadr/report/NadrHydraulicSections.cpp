// The report sections of the hydraulic tests: one behaviour for the ten kinds. Their lines
// are those of the result panel (NadrHydraulicLines), without colour and second value.
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrHydraulicValues.h"
#include "nadr/report/NadrReportLines.h"
#include "nadr/report/NadrReportSections.h"
#include "nadr/files/NadrTestTypes.h"
#include "projects/ProjectRecord.h"

namespace {
void NadrReportHydraulicSection(const NADRREPORTSECTIONARGS& args, std::uint8_t code) {
  NADRREPORTLINES lines;
  if (args.eval != nullptr && args.project != nullptr) {
    const NADRHYDLINES hydraulic = NadrHydraulicLines(code, *args.eval, *args.project, NadrHydraulicUnitsOfProfile());
    for (std::size_t i = 1; i < hydraulic.size(); ++i) {
      if (!hydraulic[i].shown) continue;
      lines.show[i] = 1;
      lines.text[i] = hydraulic[i].label;
      lines.val1Value[i] = hydraulic[i].value;
      lines.val1Unit[i] = hydraulic[i].unit;
    }
  }
  DefineNadrReportLines(args.job, lines);
}
}  // namespace

void NadrReportOverPressureSwitchSection(const NADRREPORTSECTIONARGS& args) { NadrReportHydraulicSection(args, NADRTEST_OVER_PRESSURE_SWITCH); }
void NadrReportPressureReliefValveSection(const NADRREPORTSECTIONARGS& args) { NadrReportHydraulicSection(args, NADRTEST_PRESSURE_RELIEF_VALVE); }
void NadrReportHandPumpReliefValveSection(const NADRREPORTSECTIONARGS& args) { NadrReportHydraulicSection(args, NADRTEST_HAND_PUMP_RELIEF_VALVE); }
void NadrReportRelevellingSection(const NADRREPORTSECTIONARGS& args) { NadrReportHydraulicSection(args, NADRTEST_RELEVELLING); }
void NadrReportRuptureValveSection(const NADRREPORTSECTIONARGS& args) { NadrReportHydraulicSection(args, NADRTEST_RUPTURE_VALVE); }
void NadrReportOneWayRestrictorSection(const NADRREPORTSECTIONARGS& args) { NadrReportHydraulicSection(args, NADRTEST_ONE_WAY_RESTRICTOR); }
void NadrReportPipeRuptureSafetySection(const NADRREPORTSECTIONARGS& args) { NadrReportHydraulicSection(args, NADRTEST_PIPE_RUPTURE_SAFETY); }
void NadrReportSystemPressureSection(const NADRREPORTSECTIONARGS& args) { NadrReportHydraulicSection(args, NADRTEST_SYSTEM_PRESSURE); }
void NadrReportStaticPressureSection(const NADRREPORTSECTIONARGS& args) { NadrReportHydraulicSection(args, NADRTEST_STATIC_PRESSURE); }
void NadrReportWeightByPressureSection(const NADRREPORTSECTIONARGS& args) { NadrReportHydraulicSection(args, NADRTEST_WEIGHT_BY_PRESSURE); }
