#pragma once
// The report record of one test, apart from its chart picture: the verdict field by standard,
// and the report section of each test kind, which makes the nine result lines
// (NadrReportLines.h) that the record defines.
#include <QString>

#include <cstdint>

#include "nadr/eval/NadrHydraulicValues.h"
#include "nadr/eval/NadrProjectPanel.h"
#include "nadr/report/NadrReportLines.h"

class CNadrEval;

// What a section may need besides the evaluation: the view's safety-gear type (safeties) and
// the numbers of the hydraulic kinds (the project's, and the static pressure its test set
// measured).
struct NADRREPORTSECTIONARGS {
  const CNadrEval* eval = nullptr;
  int standard = 0;
  bool chainImperial = false;
  int safetyGearType = -1;
  NADRHYDNUMBERS hydraulic;
};

using NadrReportSection = NADRREPORTLINES (*)(const NADRREPORTSECTIONARGS& args);

// The section of a test code (2 and 32 share the brake section); null for a code without one.
NadrReportSection NadrReportSectionOf(std::uint8_t code);

// "results.passed": 1 passed, 0 failed, -1 no verdict: a standard the view has not, a
// hydraulic test (measured, never judged against a limit), a test none of whose lines the
// standard judges (by the kind's table, NadrKindNumbers.h: an unintended movement under EN 81
// or SS 550, a safety gear of types 2 to 4 under them, a type-3 gear under A17), a test whose
// verdict needs a project number the project lacks, a safeties test whose gear took no force,
// or an unintended-movement test whose weights allow no movement down to calculate. The list
// and the report read the verdict here.
int NadrReportPassed(const CNadrEval& eval, std::uint8_t code, int standard);

// Why a test of kind `code` with a result, judged under `standard`, has no verdict besides its
// own lines' notes: it is a hydraulic test, which is never judged; the measurement has no
// standard: none was chosen, or, only where `source` says so, it could not be read; or the
// standard judges none of the test's lines. Empty otherwise.
QString NadrNoVerdictReason(const CNadrEval& eval, std::uint8_t code, int standard, NADRSTANDARDSOURCE source);
// Why a test of kind `code` has no result: its recording too short for the kind's evaluation,
// with its length and the length needed, or that its recordings could not be evaluated.
QString NadrNoResultReason(const CNadrEval& eval, std::uint8_t code);
// The lines of a test whose evaluation gave no result: every figure "-" without a unit,
// nothing red (nothing was judged).
void NadrLinesWithoutResult(NADRREPORTLINES& lines);
// Adds `reason` (when not empty) in front of the note of `lines`.
void NadrAddNoteReason(NADRREPORTLINES& lines, const QString& reason);

NADRREPORTLINES NadrReportBrakeSection(const NADRREPORTSECTIONARGS& args);
NADRREPORTLINES NadrReportSafetiesSection(const NADRREPORTSECTIONARGS& args);
NADRREPORTLINES NadrReportTractionSection(const NADRREPORTSECTIONARGS& args);
NADRREPORTLINES NadrReportBufferSection(const NADRREPORTSECTIONARGS& args);
NADRREPORTLINES NadrReportUimSection(const NADRREPORTSECTIONARGS& args);
NADRREPORTLINES NadrReportOverPressureSwitchSection(const NADRREPORTSECTIONARGS& args);
NADRREPORTLINES NadrReportPressureReliefValveSection(const NADRREPORTSECTIONARGS& args);
NADRREPORTLINES NadrReportHandPumpReliefValveSection(const NADRREPORTSECTIONARGS& args);
NADRREPORTLINES NadrReportRelevellingSection(const NADRREPORTSECTIONARGS& args);
NADRREPORTLINES NadrReportRuptureValveSection(const NADRREPORTSECTIONARGS& args);
NADRREPORTLINES NadrReportOneWayRestrictorSection(const NADRREPORTSECTIONARGS& args);
NADRREPORTLINES NadrReportPipeRuptureSafetySection(const NADRREPORTSECTIONARGS& args);
NADRREPORTLINES NadrReportSystemPressureSection(const NADRREPORTSECTIONARGS& args);
NADRREPORTLINES NadrReportStaticPressureSection(const NADRREPORTSECTIONARGS& args);
NADRREPORTLINES NadrReportWeightByPressureSection(const NADRREPORTSECTIONARGS& args);
