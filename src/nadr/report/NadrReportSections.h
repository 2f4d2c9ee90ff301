#pragma once
// The report record of one test, apart from its chart picture: the verdict field by standard,
// and the report section of each test kind, which fills the nine result lines
// (NadrReportLines.h).
#include <cstdint>

class CNadrEval;
struct PROJECTRECORD;

// What a section may need besides the evaluation: the view's safety-gear type (safeties) and
// project record (hydraulic kinds).
struct NADRREPORTSECTIONARGS {
  int job = 0;
  const CNadrEval* eval = nullptr;
  int standard = 0;
  bool chainImperial = false;
  int safetyGearType = -1;
  const PROJECTRECORD* project = nullptr;
};

using NadrReportSection = void (*)(const NADRREPORTSECTIONARGS& args);

// The section of a test code (2 and 32 share the brake section); null for a code without one.
NadrReportSection NadrReportSectionOf(std::uint8_t code);

// "results.passed": 1 passed, 0 failed, -1 no verdict: a standard the view has not, a
// hydraulic test (measured, never judged against a limit), a test whose verdict needs a lift
// weight the project lacks, or a safeties test of a type-3 safety gear under A17. The list
// and the report read the verdict here.
int NadrReportPassed(const CNadrEval& eval, std::uint8_t code, int standard);

void NadrReportBrakeSection(const NADRREPORTSECTIONARGS& args);
void NadrReportSafetiesSection(const NADRREPORTSECTIONARGS& args);
void NadrReportTractionSection(const NADRREPORTSECTIONARGS& args);
void NadrReportBufferSection(const NADRREPORTSECTIONARGS& args);
void NadrReportUimSection(const NADRREPORTSECTIONARGS& args);
void NadrReportOverPressureSwitchSection(const NADRREPORTSECTIONARGS& args);
void NadrReportPressureReliefValveSection(const NADRREPORTSECTIONARGS& args);
void NadrReportHandPumpReliefValveSection(const NADRREPORTSECTIONARGS& args);
void NadrReportRelevellingSection(const NADRREPORTSECTIONARGS& args);
void NadrReportRuptureValveSection(const NADRREPORTSECTIONARGS& args);
void NadrReportOneWayRestrictorSection(const NADRREPORTSECTIONARGS& args);
void NadrReportPipeRuptureSafetySection(const NADRREPORTSECTIONARGS& args);
void NadrReportSystemPressureSection(const NADRREPORTSECTIONARGS& args);
void NadrReportStaticPressureSection(const NADRREPORTSECTIONARGS& args);
void NadrReportWeightByPressureSection(const NADRREPORTSECTIONARGS& args);
